// The head-office calls kept in the shop database (the invoices' account calls), sent to a
// head-office stand-in on both engines: a call the head office refuses stays with its words and
// the calls behind it go, round after round until it is taken; two tills sending at once (as
// processes) send every call once; a sender killed inside a call leaves the calls it took to
// another round once they lapsed, the cut one at most once more.

#include "support/databases/fixture.h"
#include "support/databases/pgrelay.h"
#include "support/databases/tillprocess.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "core/headoffice.h"
#include "core/headofficequeue.h"
#include "core/session.h"
#include "wholesale/earlierreceipts.h"

#include "platform/clock.h"
#include "platform/db/rowinserter.h"
#include "platform/outsidewords.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

using kv::db::Database;
using kv::test::EngineUnderTest;
using kv::test::engineName;
using kv::test::readUntil;

namespace {

const QDateTime T(QDate(2026, 5, 14), QTime(10, 30));
const QString kCustomAccount = QStringLiteral("CustomAccount");
const QString kRefusal = QStringLiteral("is closed at the head office.");

QString invoice(int i)
{
    return QStringLiteral("0705%1").arg(i, 4, 10, QLatin1Char('0'));
}

// `count` invoices' account rows (invoice i: total 1000 + i, paid i), their calls kept, oldest
// first in number order.
void keepCalls(Database &db, int count)
{
    kv::db::Transaction tx(db);
    std::vector<QVariantList> rows;
    QStringList numbers;
    for (int i = 1; i <= count; ++i) {
        rows.push_back({invoice(i), QStringLiteral("C1"), 1000 + i, 0, i, 1000, T.date()});
        numbers << invoice(i);
    }
    kv::db::RowInserter::insertAll(db,
                                   QStringLiteral("CustomerAccount"),
                                   {QStringLiteral("SBillno"),
                                    QStringLiteral("cus_code"),
                                    QStringLiteral("TotalAmount"),
                                    QStringLiteral("TotalDiscount"),
                                    QStringLiteral("PaidAmount"),
                                    QStringLiteral("DueAmount"),
                                    QStringLiteral("InvoiceDate")},
                                   rows);
    kv::core::queueHeadOfficeCalls(db, kCustomAccount, numbers);
    tx.commit();
}

// How often the head office took each invoice's account call.
std::map<QString, int> received(const kv::test::HeadOfficeStandIn &office)
{
    std::map<QString, int> times;
    for (const QStringList &call : office.calls(kCustomAccount))
        ++times[call.value(0)];
    return times;
}

// The invoices whose calls are kept, each with its refusals and the head office's words.
QStringList kept(Database &db)
{
    QStringList rows;
    for (kv::db::RecordSet r = db.query(QStringLiteral(
             "SELECT record_key, refusals, refusal FROM HeadOfficeQueue ORDER BY record_key"));
         !r.eof();
         r.moveNext())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(r.field(0).toString(), r.field(1).toString(), r.field(2).toString())
                    .trimmed();
    return rows;
}

// A shop on the row's engine beside a head-office stand-in that its link reaches.
struct Shop
{
    explicit Shop(EngineUnderTest engine)
        : shop(engine)
    {
        if (office.ok())
            office.useAsHeadOffice(folder);
        kv::wholesale::registerEarlierReceipts();
    }
    bool ok() const { return office.ok() && shop.ok(); }
    QString error() const { return office.error() + shop.error(); }
    // A sender started as a till of its own: its clock at `at`.
    void start(QProcess &sender, const QDateTime &at) const
    {
        sender.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--sender"), engineName(engine()), shop.spec().database,
                      folder.path(), gHeadOfficeServer, at.toString(Qt::ISODate)});
    }
    EngineUnderTest engine() const
    {
        return shop.spec().engine == kv::db::Engine::Postgres ? EngineUnderTest::Postgres
                                                              : EngineUnderTest::Sqlite;
    }

    kv::test::ProgramFolder folder;
    kv::test::HeadOfficeStandIn office;
    kv::test::ShopDb shop;
};

} // namespace

class TestHeadOfficeQueue : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::clock::setFixed(T); }
    void cleanup()
    {
        gHeadOfficeConnection.close();
        kv::clock::setFixed(QDateTime());
    }

    // Three invoices' calls kept, the first one refused by the head office and the two behind
    // it good, and a fourth kept for an invoice no longer there. Each start's round sends the
    // good ones and keeps the refused one with the head office's words and how often it was
    // refused; once the head office takes it, it goes, and every call reached the head office
    // once. A kept call whose record is gone is dropped.
    void aRefusedCallStaysAndTheRestGo_data() { kv::test::engineRowsOnly(); }
    void aRefusedCallStaysAndTheRestGo()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        Database &db = shop.shop.db();
        keepCalls(db, 3);
        kv::core::queueHeadOfficeCalls(db, kCustomAccount, {QStringLiteral("GONE")});
        shop.office.refuseCalls(kCustomAccount, {invoice(1)});
        QVERIFY(korv_ConnectHeadOffice());

        const QString refused = QStringLiteral("Invoice %1 %2").arg(invoice(1), kRefusal);
        for (int start = 1; start <= 3; ++start) {
            kv::clock::setFixed(T.addSecs(3600 * start));
            const kv::core::QueuedCallsSent round
                = kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection);
            QCOMPARE(round.refused, 1);
            QCOMPARE(round.sent, start == 1 ? 3 : 0);
            QVERIFY(!round.linkLost);
            QCOMPARE(kept(db).size(), 1);
            QVERIFY2(kept(db).constFirst().startsWith(
                         QStringLiteral("%1 %2 ").arg(invoice(1)).arg(start)),
                     qPrintable(kept(db).constFirst()));
            QVERIFY2(kept(db).constFirst().contains(refused), qPrintable(kept(db).constFirst()));
        }
        const kv::core::KeptHeadOfficeCalls seen = kv::core::keptHeadOfficeCalls(db, 10);
        QCOMPARE(seen.kept, 1);
        QCOMPARE(seen.refused, 1);
        QCOMPARE(seen.refusedShown.size(), size_t(1));
        QCOMPARE(seen.refusedShown[0].recordKey, invoice(1));
        QCOMPARE(seen.refusedShown[0].refusals, 3);
        QCOMPARE(seen.refusedShown[0].refusedAt, T.addSecs(3 * 3600));
        QCOMPARE(seen.refusedShown[0].keptSince, T);
        QVERIFY(seen.refusedShown[0].refusal.contains(refused));

        // Taken at last: from the row as it stands then.
        shop.office.refuseCalls(kCustomAccount, {});
        db.exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = 700 WHERE SBillno = ?"),
                {invoice(1)});
        kv::clock::setFixed(T.addSecs(4 * 3600));
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 1);
        QVERIFY(kept(db).isEmpty());
        QCOMPARE(kv::core::keptHeadOfficeCalls(db, 10).kept, 0);
        QCOMPARE(received(shop.office),
                 (std::map<QString, int> {{invoice(1), 1}, {invoice(2), 1}, {invoice(3), 1}}));
        const QStringList last = shop.office.calls(kCustomAccount).constLast();
        QCOMPARE(last.value(0), invoice(1));
        QCOMPARE(last.value(5).toDouble(), 700.0);
    }

    // The head office's words at any length and with anything in them (a megabyte, a bell, a
    // right-to-left mark, lines): the refusal is kept on one line, readable, at most
    // kOutsideWordsKept characters, and read back so.
    void aRefusalIsKeptReadable_data() { kv::test::engineRowsOnly(); }
    void aRefusalIsKeptReadable()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        Database &db = shop.shop.db();
        keepCalls(db, 1);
        QString words = QStringLiteral("\u200FInvoice closed\a\n");
        while (words.size() < (1 << 20))
            words += QStringLiteral("closed ");
        shop.office.refuseCalls(kCustomAccount, {invoice(1)}, words);
        QVERIFY(korv_ConnectHeadOffice());
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).refused, 1);

        const QString kept = db.scalar(QStringLiteral("SELECT refusal FROM HeadOfficeQueue")).toString();
        QCOMPARE(kept.size(), kv::kOutsideWordsKept);
        QVERIFY2(kept.contains(QStringLiteral("Invoice closed\uFFFD closed closed")), qPrintable(kept.left(200)));
        QVERIFY(!kept.contains(QChar(0x200F)) && !kept.contains(QLatin1Char('\n')));
        QVERIFY(kept.endsWith(QChar(0x2026)));
        const kv::core::KeptHeadOfficeCalls seen = kv::core::keptHeadOfficeCalls(db, 10);
        QCOMPARE(seen.refusedShown.size(), size_t(1));
        QCOMPARE(seen.refusedShown[0].refusal, kept);
    }

    // A round whose link goes marks nothing refused: what it had not sent stays as it was and
    // goes with the next round.
    void aLostLinkRefusesNothing_data() { kv::test::engineRowsOnly(); }
    void aLostLinkRefusesNothing()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        Database &db = shop.shop.db();
        keepCalls(db, 3);
        gHeadOfficeConnection.close();
        const kv::core::QueuedCallsSent round
            = kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection);
        QVERIFY(round.linkLost);
        QCOMPARE(round.taken(), 0);
        QCOMPARE(kept(db), (QStringList {invoice(1) + QStringLiteral(" 0"),
                                         invoice(2) + QStringLiteral(" 0"),
                                         invoice(3) + QStringLiteral(" 0")}));
        QVERIFY(korv_ConnectHeadOffice());
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 3);
        QVERIFY(kept(db).isEmpty());
    }

    // A head office that took the connection and then never answers: the call under way is
    // given up at the answer limit, as the link gone, never as a refusal; every call stays kept,
    // taken by no one, and the next round, once it answers, sends each once.
    void aCallNotAnsweredInTimeStaysKept_data() { kv::test::engineRowsOnly(); }
    void aCallNotAnsweredInTimeStaysKept()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        Database &db = shop.shop.db();
        kv::test::PgRelay relay(shop.office.spec().host, shop.office.spec().port);
        QVERIFY2(relay.ok(), qPrintable(relay.error()));
        shop.folder.setSetting(QStringLiteral("HeadOffice/Port"), relay.port());
        gHeadOfficeServer = QStringLiteral("127.0.0.1");
        const kv::test::ShortHeadOfficeLimits limits({.connectSeconds = 2, .answerSeconds = 1});
        keepCalls(db, 3);
        QVERIFY(korv_ConnectHeadOffice());

        relay.setSilent(true);
        const kv::core::QueuedCallsSent round
            = kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection);
        QVERIFY(round.linkLost);
        QCOMPARE(round.taken(), 0);
        QCOMPARE(kept(db),
                 (QStringList {invoice(1) + QStringLiteral(" 0"),
                               invoice(2) + QStringLiteral(" 0"),
                               invoice(3) + QStringLiteral(" 0")}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue WHERE taken_by "
                                          "IS NOT NULL"))
                     .toInt(),
                 0);
        QVERIFY(received(shop.office).empty());

        relay.setSilent(false);
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 3);
        QVERIFY(kept(db).isEmpty());
        QCOMPARE(received(shop.office),
                 (std::map<QString, int> {{invoice(1), 1}, {invoice(2), 1}, {invoice(3), 1}}));
    }

    // Two tills start at the same moment and send the kept calls together, one of them refused
    // by the head office: every other call reaches the head office once, the refused one stays
    // kept once with its words, refused once.
    void twoSendersAtOnce_data() { kv::test::engineRowsOnly(); }
    void twoSendersAtOnce()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        constexpr int kCalls = 360;
        keepCalls(shop.shop.db(), kCalls);
        shop.office.refuseCalls(kCustomAccount, {invoice(5)});
        QProcess senders[2];
        for (QProcess &sender : senders)
            shop.start(sender, T);
        for (QProcess &sender : senders) {
            const QString said = readUntil(sender, QStringLiteral("ready"));
            QVERIFY2(said.contains(QStringLiteral("ready")),
                     qPrintable(said + QString::fromLocal8Bit(sender.readAllStandardError())));
        }
        for (QProcess &sender : senders) {
            sender.write("go\n");
            QVERIFY(sender.waitForBytesWritten(10000));
        }
        int sent = 0, refused = 0;
        for (QProcess &sender : senders) {
            QVERIFY(sender.waitForFinished(120000));
            const QString said = QString::fromLocal8Bit(sender.readAllStandardOutput());
            QVERIFY2(sender.exitCode() == 0,
                     qPrintable(said + QString::fromLocal8Bit(sender.readAllStandardError())));
            const QStringList words = said.section(QStringLiteral("sent "), 1).split(QLatin1Char(' '));
            sent += words.value(0).toInt();
            refused += words.value(2).toInt();
        }
        QCOMPARE(sent, kCalls - 1);
        QCOMPARE(refused, 1);
        std::map<QString, int> once;
        for (int i = 1; i <= kCalls; ++i)
            if (i != 5)
                once[invoice(i)] = 1;
        QCOMPARE(received(shop.office), once);
        const QStringList left = kept(shop.shop.db());
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].startsWith(QStringLiteral("%1 1 ").arg(invoice(5)))
                     && left[0].contains(QStringLiteral("Invoice %1 %2").arg(invoice(5), kRefusal)),
                 qPrintable(left[0]));
    }

    // A sender killed while the head office holds one of its calls: the calls it took stay its
    // own until they lapse (another round meanwhile sends only the others), then another round
    // sends them; the cut call reaches the head office at most once more, every other once.
    void aKilledSendersCallsLapse_data() { kv::test::engineRowsOnly(); }
    void aKilledSendersCallsLapse()
    {
        KV_REQUIRE_PG();
        KV_OPEN_SHOP_AS(Shop, shop);
        Database &db = shop.shop.db();
        constexpr int kCalls = 40;
        keepCalls(db, kCalls);
        shop.office.holdCalls(kCustomAccount, invoice(3));
        QProcess sender;
        shop.start(sender, T);
        QVERIFY(readUntil(sender, QStringLiteral("ready")).contains(QStringLiteral("ready")));
        sender.write("go\n");
        QVERIFY(sender.waitForBytesWritten(10000));
        QElapsedTimer waited;
        waited.start();
        while (shop.office.callsHeld() == 0 && waited.elapsed() < 60000)
            QThread::msleep(50);
        QCOMPARE(shop.office.callsHeld(), 1);
        ::kill(pid_t(sender.processId()), SIGKILL);
        QVERIFY(sender.waitForFinished(10000));
        shop.office.releaseCalls(kCustomAccount);

        // The sender took the first twenty: within their time only the rest go.
        QVERIFY(korv_ConnectHeadOffice());
        kv::clock::setFixed(T.addSecs(60 * (kv::core::kTakenCallLapseMinutes - 1)));
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, kCalls - 20);
        QCOMPARE(kept(db).size(), 18);
        kv::clock::setFixed(T.addSecs(60 * (kv::core::kTakenCallLapseMinutes + 1)));
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 18);
        QVERIFY(kept(db).isEmpty());
        std::map<QString, int> times = received(shop.office);
        QVERIFY(times[invoice(3)] == 1 || times[invoice(3)] == 2);
        times.erase(invoice(3));
        std::map<QString, int> once;
        for (int i = 1; i <= kCalls; ++i)
            if (i != 3)
                once[invoice(i)] = 1;
        QCOMPARE(times, once);
    }
};

namespace {

// A till that sends the kept calls: its program folder and head office given, its clock at
// `at`. Says "ready" once its link answered, sends when told "go", then says what it sent.
int sender(const QStringList &args)
{
    kv::setProgramFolder(args.value(3));
    gHeadOfficeServer = args.value(4);
    kv::clock::setFixed(QDateTime::fromString(args.value(5), Qt::ISODate));
    kv::wholesale::registerEarlierReceipts();
    Database db;
    if (!db.open(kv::test::tillSpec(args.value(1), args.value(2))) || !korv_ConnectHeadOffice())
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const kv::core::QueuedCallsSent round
        = kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection);
    std::printf("sent %d refused %d\n", round.sent, round.refused);
    std::fflush(stdout);
    return round.linkLost ? 3 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && qstrcmp(argv[1], "--sender") == 0)
        return sender(app.arguments().mid(1));
    TestHeadOfficeQueue t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_headoffice_queue.moc"
