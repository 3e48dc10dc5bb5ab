// Tills on one server database: a row another connection holds (a style's pieces, its stock
// line, the invoice number) is waited for a bounded while and told, as a held file is on the
// embedded database: a notice within a second, the failure after the limit, nothing stored, and
// the same work stored once when the rows come free. A till whose program stops in the middle
// of its Finish (a till process of its own, stopped) does not hold its rows for longer than the
// server's bound on a connection idle inside a transaction; run again, it is told that its
// connection was lost and connects again for its next sale.

#include "support/databases/fixture.h"
#include "support/shops/shopsession.h"
#include "support/shops/tillsale.h"
#include "support/shops/wholesale_seed.h"

#include "core/headoffice.h"
#include "core/session.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"
#include "wholesale/invoicebook.h"

#include "platform/db/database.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/ui/net.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <QMap>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <vector>

using kv::test::ShopSession;

namespace {

const QDate kDay(2024, 5, 30);
const QString kStyle = QStringLiteral("ST0000000001");
const QString kCustomer = QStringLiteral("1712345678");
constexpr int kLimitMs = 2000;

// A shop of one style at 1000, four pieces in stock, and a customer for invoices.
void seed(ShopSession &shop)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kDay, QTime(10, 0)));
    kv::test::wholesale::receive(shop.db(), kStyle, 4, kDay.addDays(-3));
}

// One piece of the style sold at the till, as its Finish stores it.
void sellAtTill(kv::db::Database &db, const QString &terminal = QStringLiteral("TILL1"))
{
    kv::till::TillSettings settings;
    settings.shopNo = QStringLiteral("00000107");
    settings.initial = QStringLiteral("S");
    kv::test::sellAtTill(db, settings, kStyle, kDay, QStringLiteral("1000"), terminal);
}

void saveInvoice()
{
    kv::test::wholesale::sell(kCustomer,
                              {kv::wholesale::InvoiceLine {QStringLiteral("P01"), kStyle, 1, 1,
                                                           kv::Money::whole(1000), kv::Money(),
                                                           true}},
                              kDay);
}

enum class Work { TillFinish, InvoiceSave };

// The notices a unit of work gave while it waited, with the wait limited to kLimitMs.
class WaitWatch
{
public:
    WaitWatch()
    {
        kv::db::setBusyWaitLimitMs(kLimitMs);
        m_before = kv::db::setBusyWaitObserver(
            [this](const kv::db::BusyWait &w) { seen.push_back(w); });
    }
    ~WaitWatch()
    {
        kv::db::setBusyWaitObserver(m_before);
        kv::db::setBusyWaitLimitMs(0);
    }
    std::vector<kv::db::BusyWait> seen;

private:
    kv::db::BusyWaitObserver m_before;
};

int tillSales(ShopSession &shop)
{
    return shop.count(QStringLiteral("SaleAccount"));
}

// The till process stopped inside its Finish: sells one piece on the database named by its
// argument, after telling its server connection's number; the parent stops it there and lets
// it run again later. Then tells, one "name=value" a line, what became of that Finish (how its
// clerk is told a failure, and the longest wait on another till it told meanwhile) and of the
// next sale.
int stoppedTill(const QString &database)
{
    kv::db::setIdleInTransactionLimitMs(2 * kLimitMs);
    kv::db::setBusyWaitLimitMs(kLimitMs);
    int longestWait = 0;
    kv::db::setBusyWaitObserver(
        [&](const kv::db::BusyWait &w) { longestWait = std::max(longestWait, w.waitedMs); });
    kv::db::Database db;
    if (!db.open(kv::test::PgServer::fromEnvironment().spec(database)))
        return 2;
    std::printf("%lld\n", db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    std::fflush(stdout);
    const auto sale = [&] {
        try {
            sellAtTill(db, QStringLiteral("TILL2"));
            return QStringLiteral("stored");
        } catch (const kv::db::DbError &e) {
            return QStringLiteral("%1 (cause %2)")
                .arg(kv::ui::plainReason(e))
                .arg(int(e.cause()));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    };
    const QString finish = sale();
    std::printf("finish=%s\nlongestWait=%d\n", qPrintable(finish), longestWait);
    std::printf("next=%s\n", qPrintable(sale()));
    kv::db::setBusyWaitObserver({});
    return 0;
}

} // namespace

class TestHeldRows : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }

    void heldRowIsBoundedAndTold_data()
    {
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<Work>("work");
        QTest::newRow("the style's pieces")
            << QStringLiteral("SELECT Barcodenum FROM Barcode WHERE StyleNo = ? FOR UPDATE")
            << kStyle << Work::TillFinish;
        QTest::newRow("the style's stock line")
            << QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? FOR UPDATE")
            << kStyle << Work::TillFinish;
        QTest::newRow("the invoice number")
            << kv::db::Dialect(kv::db::Engine::Postgres).transactionLockSql()
            << QStringLiteral("invoice number") << Work::InvoiceSave;
    }
    // Another connection holds what the work needs: within a second the window hears what it
    // waits for; at the limit one failure says the records are in use, nothing is stored; once
    // the rows are free the same work stores once. A statement whose slice ran out inside the
    // transaction is freed once the transaction is rolled back, without a word on stderr.
    void heldRowIsBoundedAndTold()
    {
        QFETCH(QString, holding);
        QFETCH(QString, argument);
        QFETCH(Work, work);
        KV_REQUIRE_PG();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("free statement")));
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        const auto stored = [&] {
            return work == Work::TillFinish ? tillSales(shop)
                                            : shop.count(QStringLiteral("product_sales"));
        };
        const auto run = [&] {
            if (work == Work::TillFinish)
                sellAtTill(shop.db());
            else
                saveInvoice();
        };

        kv::db::Database holder;
        QVERIFY(holder.open(shop.spec()));
        holder.beginTransaction();
        holder.query(holding, {argument});

        QElapsedTimer took;
        QString failure;
        kv::db::Cause cause = kv::db::Cause::Refused;
        {
            WaitWatch watch;
            took.start();
            try {
                run();
            } catch (const kv::db::DbError &e) {
                failure = kv::ui::plainReason(e);
                cause = e.cause();
            }
            // The first notice at the second slice (the first past the notice's threshold),
            // the last when the limit is reached, and never more than the clerk waited.
            const qint64 clerkWaited = took.elapsed();
            QVERIFY(!watch.seen.empty());
            QVERIFY2(watch.seen.front().waitedMs >= 2 * kv::db::kRowWaitSliceMs
                         && watch.seen.front().waitedMs < 3 * kv::db::kRowWaitSliceMs + 1000,
                     qPrintable(QString::number(watch.seen.front().waitedMs)));
            QVERIFY(watch.seen.front().rows);
            QVERIFY(watch.seen.back().over);
            QVERIFY2(watch.seen.back().waitedMs >= kLimitMs - kv::db::kRowWaitSliceMs / 2
                         && watch.seen.back().waitedMs <= clerkWaited,
                     qPrintable(QStringLiteral("%1 of %2 ms")
                                    .arg(watch.seen.back().waitedMs)
                                    .arg(clerkWaited)));
            for (size_t i = 0; i + 1 < watch.seen.size(); ++i)
                QVERIFY(!watch.seen[i].over); // one notice, over once at the end
        }
        // The server waited the slices out (however slow the machine, never less).
        QVERIFY2(took.elapsed() >= kLimitMs - kv::db::kRowWaitSliceMs,
                 qPrintable(QString::number(took.elapsed())));
        QCOMPARE(cause, kv::db::Cause::Held);
        QVERIFY2(failure.contains(QStringLiteral("in use by another till"))
                     && failure.contains(QStringLiteral("2 seconds")),
                 qPrintable(failure));
        QCOMPARE(stored(), 0);
        QVERIFY(!shop.db().inTransaction());

        holder.rollback();
        run();
        QCOMPARE(stored(), 1);
    }

    // On a busy machine each run of the work between two slices of the wait takes longer
    // than the slice: the wait still ends at its limit by the clerk's clock, told as long as
    // the clerk waited, not after the limit's worth of slices.
    void heldRowBoundedWhenRunsAreSlow()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        kv::db::Database holder;
        QVERIFY(holder.open(shop.spec()));
        holder.beginTransaction();
        holder.query(QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? FOR UPDATE"),
                     {kStyle});

        constexpr int kRunMs = 500;
        int runs = 0;
        QElapsedTimer took;
        kv::db::Cause cause = kv::db::Cause::Refused;
        WaitWatch watch;
        took.start();
        try {
            kv::db::retryTransient(shop.db(), [&] {
                ++runs;
                QThread::msleep(kRunMs);
                kv::db::Transaction tx(shop.db());
                shop.db().query(QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? "
                                               "FOR UPDATE"),
                                {kStyle});
                tx.commit();
            });
        } catch (const kv::db::DbError &e) {
            cause = e.cause();
        }
        const qint64 clerkWaited = took.elapsed();
        holder.rollback();
        QCOMPARE(cause, kv::db::Cause::Held);
        // Counted in slices alone the wait would have taken five runs.
        QVERIFY2(runs <= 3, qPrintable(QString::number(runs)));
        QVERIFY(!watch.seen.empty() && watch.seen.back().over);
        QVERIFY2(watch.seen.back().waitedMs >= kLimitMs - kv::db::kRowWaitSliceMs / 2
                     && watch.seen.back().waitedMs <= clerkWaited,
                 qPrintable(QString::number(watch.seen.back().waitedMs)));
    }

    void stoppedTillFreesItsRows_data()
    {
        QTest::addColumn<bool>("heldOn");
        QTest::newRow("its statement through, then idle") << false;
        QTest::newRow("waiting for a held row") << true;
    }
    // A till's program stops in the middle of its Finish, its transaction open and the
    // style's rows locked: another till's Finish of the style waits, is told and stores
    // nothing; once the server has ended the stopped till's connection (idle inside its
    // transaction past the bound), the Finish pressed again stores the bill once, and nothing
    // of the stopped till's bill is stored. The stopped till run again is told that its
    // connection to the server was lost (never that rows were in use: the time it did not
    // run is not a wait), and its next sale connects again and stores. The stopped till's
    // statement either went through once the row came free (its session then idle), or the
    // row stayed held and its wait ran out while it was stopped.
    void stoppedTillFreesItsRows()
    {
        QFETCH(bool, heldOn);
        KV_REQUIRE_PG();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("free statement")));
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        auto &db = shop.db();

        // The stopped till is caught inside its Finish: it has locked the pieces and waits
        // for the stock line this connection holds.
        kv::db::Database holder;
        QVERIFY(holder.open(shop.spec()));
        QProcess till;
        qint64 backend = 0;
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            holder.beginTransaction();
            holder.query(QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? FOR "
                                        "UPDATE"),
                         {kStyle});
            till.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--stopped-till"), shop.spec().database});
            QVERIFY(till.waitForStarted());
            QVERIFY(till.waitForReadyRead(10000));
            backend = till.readLine().trimmed().toLongLong();
            QVERIFY(backend > 0);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000) {
                const QString waits = db.scalar(QStringLiteral("SELECT wait_event_type FROM "
                                                               "pg_stat_activity WHERE pid = ?"),
                                                {backend})
                                          .toString();
                if (waits == QLatin1String("Lock")) {
                    ::kill(pid_t(till.processId()), SIGSTOP);
                    // Stopped while its Finish held the pieces (not between two runs of it).
                    caught = db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = "
                                                      "? AND locktype = 'transactionid' AND "
                                                      "granted"),
                                       {backend})
                                 .toInt()
                        > 0;
                    break;
                }
                QThread::msleep(2);
            }
            if (!caught || !heldOn)
                holder.rollback();
            if (!caught) {
                till.kill();
                till.waitForFinished();
            }
        }
        QVERIFY(caught);

        {
            WaitWatch watch;
            QVERIFY_THROWS_EXCEPTION(kv::db::DbError, sellAtTill(db));
            QVERIFY(!watch.seen.empty() && watch.seen.front().waitedMs < 1000);
        }
        QCOMPARE(tillSales(shop), 0);

        // The server ends the stopped till's connection and rolls its Finish back.
        QElapsedTimer gone;
        gone.start();
        while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"),
                         {backend})
                   .toInt()
               > 0) {
            QVERIFY2(gone.elapsed() < 15000, "the stopped till's connection was kept");
            QThread::msleep(50);
        }
        if (holder.inTransaction())
            holder.rollback();

        sellAtTill(db);
        QCOMPARE(tillSales(shop), 1);
        QCOMPARE(shop.count(QStringLiteral("SaleDetail")), 1);

        // The stopped till runs again.
        ::kill(pid_t(till.processId()), SIGCONT);
        QVERIFY(till.waitForFinished(60000));
        QCOMPARE(till.exitCode(), 0);
        const QString complained = QString::fromLocal8Bit(till.readAllStandardError());
        QVERIFY2(!complained.contains(QStringLiteral("free statement"))
                     && !complained.contains(QStringLiteral("not open")),
                 qPrintable(complained));
        QMap<QString, QString> said;
        for (const QByteArray &line : till.readAllStandardOutput().split('\n'))
            if (const int eq = line.indexOf('='); eq > 0)
                said.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        QCOMPARE(said.value(QStringLiteral("finish")),
                 QStringLiteral("the connection to the database server was lost (cause %1)")
                     .arg(int(kv::db::Cause::Lost)));
        QVERIFY2(said.value(QStringLiteral("longestWait")).toInt() < kLimitMs,
                 qPrintable(said.value(QStringLiteral("longestWait"))));
        QCOMPARE(said.value(QStringLiteral("next")), QStringLiteral("stored"));

        // Two bills of one piece each, and nothing of the lost Finish.
        QCOMPARE(tillSales(shop), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE ComputerName "
                                          "= 'TILL2'"))
                     .toInt(),
                 1);
        QCOMPARE(shop.count(QStringLiteral("SaleDetail")), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status = '0'"))
                     .toInt(),
                 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock")).toInt(), 2);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--stopped-till") == 0) {
        QCoreApplication app(argc, argv);
        return stoppedTill(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestHeldRows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_heldrows.moc"
