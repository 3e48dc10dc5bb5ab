// The database layer on both engines: bound values round-trip, codes compare as text,
// money stays exact, and the transaction guard leaves nothing half-written.

#include "support/databases/fixture.h"
#include "support/databases/pgrelay.h"
#include "support/databases/privatepg.h"
#include "support/databases/statementlog.h"
#include "support/standins/pop3standin.h"

#include "platform/db/copyin.h"
#include "platform/db/cursor.h"
#include "platform/db/nativestatement.h"
#include "platform/db/numbering.h"
#include "platform/db/retry.h"
#include "platform/db/rowinserter.h"
#include "platform/db/rownumbers.h"
#include "platform/db/rowsbyday.h"
#include "platform/db/storedtime.h"
#include "platform/db/storeonce.h"
#include "platform/db/worklocks.h"
#include "platform/money.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

Q_DECLARE_METATYPE(kv::test::PgRelay::Cut)

using kv::Money;
using kv::db::DbError;

class TestDatabase : public QObject
{
    Q_OBJECT

    // Both engines, each read into a static record set and walked forward only.
    // Statements the connection holds prepared whose text holds `marker`: SQLite's own list of
    // the connection's statements, PostgreSQL's of the session's.
    static int preparedWith(kv::db::Database &db, const QString &marker)
    {
        if (db.engine() == kv::db::Engine::Postgres)
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE "
                                            "strpos(statement, '%1') > 0")
                                 .arg(marker))
                .toInt();
        const QVariant h = db.handle().driver()->handle();
        auto *handle = *static_cast<sqlite3 *const *>(h.constData());
        int n = 0;
        for (sqlite3_stmt *st = sqlite3_next_stmt(handle, nullptr); st;
             st = sqlite3_next_stmt(handle, st))
            n += QString::fromUtf8(sqlite3_sql(st)).contains(marker) ? 1 : 0;
        return n;
    }

private slots:
    void valuesRoundTrip_data() { kv::test::engineRowsOnly(); }
    void valuesRoundTrip()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString name = QStringLiteral("Rahim's \"best\" -- shop; DROP TABLE Product");
        const QDate day(2026, 2, 28);
        const QTime at(18, 5, 9);
        const Money amount = *Money::parse(QStringLiteral("1234567.8901"));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType, "
                               "UserName, SaleDate, SaleTime, Status) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {41, amount.toVariant(), QStringLiteral("Cash"), name, day, at, QStringLiteral("1")});
        auto rs = db.query(QStringLiteral("SELECT * FROM SaleAccount WHERE UserName = ? AND SaleDate = ?"),
                           {name, day});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.field(10).toString(), name);
        QCOMPARE(rs.field(QStringLiteral("username")).toString(), name); // names case-insensitive
        QCOMPARE(Money::fromVariant(rs.field(QStringLiteral("TotalAmount"))), amount);
        QCOMPARE(rs.field(QStringLiteral("SaleDate")).toDate(), day);
        QCOMPARE(rs.field(QStringLiteral("SaleTime")).toTime(), at);
        QCOMPARE(rs.field(0).toInt(), 41);
        QVERIFY(db.tableExists(QStringLiteral("Product")));

        // date ranges compare as dates
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SaleDate >= ? "
                                          "AND SaleDate <= ?"),
                           {day.addDays(-1), day})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SaleDate > ?"),
                           {day})
                     .toInt(),
                 0);
    }

    // Dates and times written through the layer read back as written, whichever engine keeps
    // them (a server's typed values, a file's texts).
    void storedDatesReadBack_data() { kv::test::engineRowsOnly(); }
    void storedDatesReadBack()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QDate day(2026, 2, 28);
        const QTime at(18, 5, 9);
        const QDateTime received(day, at), midnight(day, QTime(0, 0));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, SaleDate, SaleTime, Status) "
                               "VALUES (?, ?, ?, ?)"),
                {41, day, at, QStringLiteral("1")});
        const QString receipt = QStringLiteral("INSERT INTO ReceiveProduct (Billno, Pid, ReciveDate) VALUES (?, ?, ?)");
        db.exec(receipt, {QStringLiteral("A"), QStringLiteral("P1"), received});
        db.exec(receipt, {QStringLiteral("B"), QStringLiteral("P1"), midnight});

        const auto sale = db.query(QStringLiteral("SELECT SaleDate, SaleTime FROM SaleAccount"));
        QCOMPARE(kv::db::readDate(sale.field(0)), day);
        QCOMPARE(kv::db::readDateTime(sale.field(0)), midnight);
        QCOMPARE(kv::db::readTime(sale.field(1)), at);
        auto dates = db.query(QStringLiteral("SELECT ReciveDate FROM ReceiveProduct ORDER BY Billno"));
        QCOMPARE(kv::db::readDateTime(dates.field(0)), received);
        QCOMPARE(kv::db::readDate(dates.field(0)), day);
        QCOMPARE(kv::db::readDateTime(dates.field(0)).time(), at);
        dates.moveNext();
        QCOMPARE(kv::db::readDateTime(dates.field(0)), midnight);
        QCOMPARE(kv::db::readDate(dates.field(0)), day);
    }

    // The texts a file, a packet or a head office keeps, each read as one date, date and
    // time, and time of day (or as none).
    void storedTextsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QTime>("time");
        const QDate day(2026, 2, 28);
        const QTime at(18, 5, 9);
        const QDateTime received(day, at), midnight(day, QTime(0, 0));
        // clang-format off
        QTest::newRow("a file's date")           << "2026-02-28" << day << midnight << QTime();
        QTest::newRow("a file's date and time")  << "2026-02-28 18:05:09" << day << received << QTime();
        QTest::newRow("a packet's ISO form")     << "2026-02-28T18:05:09" << day << received << QTime();
        QTest::newRow("milliseconds, spaces")    << " 2026-02-28T18:05:09.250 " << day << received.addMSecs(250) << QTime();
        QTest::newRow("a day and no time")       << "2026-02-28 noon" << day << midnight << QTime();
        QTest::newRow("a file's time")           << "18:05:09" << QDate() << QDateTime() << at;
        QTest::newRow("a time to the minute")    << "18:05" << QDate() << QDateTime() << QTime(18, 5);
        QTest::newRow("not a date")              << "28/02/2026" << QDate() << QDateTime() << QTime();
        QTest::newRow("empty")                   << "" << QDate() << QDateTime() << QTime();
        // clang-format on
    }
    void storedTextsRead()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QDateTime, dateTime);
        QFETCH(QTime, time);
        QCOMPARE(kv::db::readDate(QVariant(text)), date);
        QCOMPARE(kv::db::readDateTime(QVariant(text)), dateTime);
        QCOMPARE(kv::db::readTime(QVariant(text)), time);
        QCOMPARE(kv::db::readDate(text), date);
        QCOMPARE(kv::db::readDateTime(text), dateTime);
        QCOMPARE(kv::db::readTime(text), time);
    }

    // A NUL inside a bound text is refused with one message on every engine, before the
    // engine sees it; nothing is stored. Other control characters are text like any other.
    void nulInBoundTextRefused_data() { kv::test::engineRowsOnly(); }
    void nulInBoundTextRefused()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString nul = QStringLiteral("ST01") + QChar(u'\0') + QStringLiteral("9");
        const QString insert = QStringLiteral("INSERT INTO Product (Pid, Pname) VALUES (?, ?)");
        const auto refusal = [](const std::function<void()> &statement) {
            try {
                statement();
            } catch (const DbError &e) {
                return e.text();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { db.exec(insert, {QStringLiteral("P1"), nul}); }),
                 kv::db::nulInTextMessage());
        QCOMPARE(refusal([&] {
                     db.query(QStringLiteral("SELECT * FROM Product WHERE Pname = ?"), {nul});
                 }),
                 kv::db::nulInTextMessage());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 0);

        const QString tab = QStringLiteral("Shirt\tM");
        db.exec(insert, {QStringLiteral("P2"), tab});
        QCOMPARE(db.scalar(QStringLiteral("SELECT Pname FROM Product")).toString(), tab);
    }

    void textComparesWithoutCase_data() { kv::test::engineRowsOnly(); }
    void textComparesWithoutCase()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("KB0001"), QStringLiteral("KARIM"), QStringLiteral("Secret"), 1});
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM login WHERE Initial = ?"),
                           {QStringLiteral("karim")})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM login WHERE Initial LIKE ?"),
                           {QStringLiteral("kar%")})
                     .toInt(),
                 1);
        // the value itself keeps its case
        QCOMPARE(db.scalar(QStringLiteral("SELECT Password FROM login")).toString(),
                 QStringLiteral("Secret"));
    }

    void codeWrittenAsNumberMatchesQuotedCode_data() { kv::test::engineRowsOnly(); }
    void codeWrittenAsNumberMatchesQuotedCode()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO Barcode (Billno, Barcodenum, Status) VALUES (?, ?, ?)"),
                {QStringLiteral("0000007"), QStringLiteral("0001"), 1});
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status='1'")).toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status=?"),
                           {QStringLiteral("1")})
                     .toInt(),
                 1);
        db.exec(QStringLiteral("UPDATE Barcode SET Status = ? WHERE Billno = ?"),
                {0, QStringLiteral("0000007")});
        QCOMPARE(db.scalar(QStringLiteral("SELECT Status FROM Barcode")).toString(),
                 QStringLiteral("0"));
    }

    void yesNoColumns_data() { kv::test::engineRowsOnly(); }
    void yesNoColumns()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, ChangeStatus) "
                               "VALUES (?, ?, ?, ?)"),
                {1, QStringLiteral("A"), QStringLiteral("1"), true});
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, ChangeStatus) "
                               "VALUES (?, ?, ?, ?)"),
                {1, QStringLiteral("A"), QStringLiteral("2"), false});
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE ChangeStatus = ?"),
                           {true})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE ChangeStatus = %1")
                               .arg(db.dialect().trueLiteral()))
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ChangeStatus FROM SaleDetail WHERE Barcodenum='2'"))
                     .toBool(),
                 false);
    }

    void moneySumsAreExact_data() { kv::test::engineRowsOnly(); }
    void moneySumsAreExact()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        kv::db::Transaction tx(db);
        for (int i = 0; i < 2000; ++i)
            db.exec(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount) "
                                   "VALUES (?, ?, ?)"),
                    {1, QStringLiteral("tea"), Money::parse(QStringLiteral("0.01"))->toVariant()});
        tx.commit();
        const Money total = Money::fromVariant(
            db.scalar(QStringLiteral("SELECT SUM(ExpenseAmount) FROM ShopExpense")));
        QCOMPARE(total, Money::whole(20));
        const Money big = *Money::parse(QStringLiteral("98765432.1234"));
        db.exec(QStringLiteral("UPDATE ShopExpense SET ExpenseAmount = ?"), {big.toVariant()});
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT ExpenseAmount FROM ShopExpense"))),
                 big);
    }

    void transactionGuard_data() { kv::test::engineRowsOnly(); }
    void transactionGuard()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const auto count = [&db] {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")).toInt();
        };
        const QString ins = QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)");

        // an exception mid-way leaves nothing written
        try {
            kv::db::Transaction tx(db);
            db.exec(ins, {1, 2});
            db.exec(ins, {3, 4});
            throw std::runtime_error("screen failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(count(), 0);

        // a rejected statement mid-way: the same
        try {
            kv::db::Transaction tx(db);
            db.exec(ins, {1, 2});
            db.exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            QFAIL("the statement should have been rejected");
        } catch (const DbError &) {
        }
        QCOMPARE(count(), 0);

        // an inner unit that fails spoils the outer one
        try {
            kv::db::Transaction outer(db);
            db.exec(ins, {5, 6});
            {
                kv::db::Transaction inner(db);
                db.exec(ins, {7, 8});
            } // left without commit
            outer.commit();
            QFAIL("commit after a failed inner unit must throw");
        } catch (const DbError &) {
        }
        QCOMPARE(count(), 0);

        {
            kv::db::Transaction tx(db);
            db.exec(ins, {1, 2});
            db.exec(ins, {3, 4});
            tx.commit();
        }
        QCOMPARE(count(), 2);
    }

    // Reads kept together: on the file database they see one state of it, whatever another
    // connection commits meanwhile; afterwards, however they ended, the connection reads
    // the latest rows and writes as before. Inside a transaction it changes nothing.
    void readSnapshotSeesOneStateAndLeavesTheConnectionFree_data() { kv::test::engineRowsOnly(); }
    void readSnapshotSeesOneStateAndLeavesTheConnectionFree()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        kv::db::Database other;
        QVERIFY(other.open(shop.spec()));
        const QString ins = QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)");
        const auto count = [](kv::db::Database &on) {
            return on.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")).toInt();
        };
        try {
            const kv::db::ReadSnapshot snapshot(db);
            QCOMPARE(count(db), 0);
            other.exec(ins, {1, 2});
            if (db.engine() == kv::db::Engine::Sqlite)
                QCOMPARE(count(db), 0);
            throw std::runtime_error("the reading failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(count(db), 1);
        {
            kv::db::Transaction tx(db);
            const kv::db::ReadSnapshot inside(db);
            db.exec(ins, {3, 4});
            tx.commit();
        }
        other.exec(ins, {5, 6}); // nothing of db's is left holding the file
        QCOMPARE(count(db), 3);
        QVERIFY(!db.inTransaction());
    }

    // An order stated with its missing values first or last gives the same rows in the same
    // order on both engines, whatever the engine's own place for a null.
    void orderPutsMissingValuesWhereAsked_data() { kv::test::engineRowsOnly(); }
    void orderPutsMissingValuesWhereAsked()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // PrevBillNo, CurBillNo
        const QList<QVariantList> links {{3, 1}, {QVariant(), 2}, {1, QVariant()}, {QVariant(), 1}, {2, 2}};
        for (const QVariantList &l : links)
            db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)"), l);
        const auto order = [&db](const QStringList &columns, kv::db::Missing missing) {
            QStringList rows;
            for (auto rs = db.query(QStringLiteral("SELECT PrevBillNo, CurBillNo FROM ChangeProduct ")
                                    + db.dialect().orderBy(columns, missing));
                 !rs.eof(); rs.moveNext())
                rows << (rs.isNull(0) ? QString() : rs.text(0)) + QLatin1Char('/')
                            + (rs.isNull(1) ? QString() : rs.text(1));
            return rows.join(QLatin1Char(' '));
        };
        const QStringList prevCur {QStringLiteral("PrevBillNo"), QStringLiteral("CurBillNo")};
        const QStringList curPrev {QStringLiteral("CurBillNo"), QStringLiteral("PrevBillNo")};
        QCOMPARE(order(prevCur, kv::db::Missing::First), QStringLiteral("/1 /2 1/ 2/2 3/1"));
        QCOMPARE(order(prevCur, kv::db::Missing::Last), QStringLiteral("1/ 2/2 3/1 /1 /2"));
        QCOMPARE(order(curPrev, kv::db::Missing::First), QStringLiteral("1/ /1 3/1 /2 2/2"));
        QCOMPARE(order(curPrev, kv::db::Missing::Last), QStringLiteral("3/1 /1 2/2 /2 1/"));
    }

    // A period's rows a day at a time: each day asked for gives its own rows in their order,
    // once; the days passed over and a day without rows give none.
    void rowsByDayGivesEachDaysRows_data() { kv::test::engineRowsOnly(); }
    void rowsByDayGivesEachDaysRows()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // SaleDate, SBillno
        const QList<QVariantList> lines {{QDate(2031, 4, 2), 7}, {QDate(2031, 4, 1), 5},
                                         {QDate(2031, 4, 2), 6}, {QDate(2031, 4, 1), QVariant()},
                                         {QDate(2031, 4, 3), 9}, {QDate(2031, 4, 5), 11},
                                         {QDate(2031, 4, 2), 6}, {QDate(2031, 3, 31), 4},
                                         {QDate(2031, 4, 6), 12}};
        for (const QVariantList &l : lines)
            db.exec(QStringLiteral("INSERT INTO SaleDetail (SaleDate, SBillno) VALUES (?, ?)"), l);
        kv::db::RowsByDay rows(db, QStringLiteral("SaleDetail"), QStringLiteral("SaleDate"),
                               QStringLiteral("SBillno"), QStringLiteral("SBillno"),
                               QDate(2031, 4, 1), QDate(2031, 4, 5));
        // the day's bills in the order read, then "-" for each line without one
        const auto day = [&rows](const char *text) {
            rows.startDay(text);
            QStringList bills;
            int none = 0;
            while (rows.next()) {
                const kv::db::StoredValue bill = rows.column(0);
                if (bill.type == kv::db::StoredValue::Type::Null)
                    ++none;
                else
                    bills << QString::number(bill.integer);
            }
            return (bills + QStringList(none, QStringLiteral("-"))).join(QLatin1Char(' '));
        };
        QCOMPARE(day("2031-04-01"), QStringLiteral("5 -"));
        QCOMPARE(day("2031-04-02"), QStringLiteral("6 6 7"));
        QCOMPARE(day("2031-04-04"), QString());
        QCOMPARE(day("2031-04-05"), QStringLiteral("11"));
        QVERIFY(!rows.next());
        QVERIFY(rows.inOrder());
    }

    // Writers on their own connections whose units read before they write: each waits for
    // the other instead of failing with "database is locked", and no change is lost.
    void writersReadingFirstWaitForEachOther_data() { kv::test::engineRowsOnly(); }
    void writersReadingFirstWaitForEachOther()
    {
        KV_OPEN_SHOP_DB(shop);
        shop.db().exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES "
                                      "(?, ?)"),
                       {1, 0});
        constexpr int kWriters = 4;
        constexpr int kUnits = 50;
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), kWriters, kUnits, [](kv::db::Database &db, int) {
                kv::db::Transaction tx(db);
                db.scalar(QStringLiteral("SELECT CurBillNo FROM ChangeProduct"));
                db.exec(QStringLiteral("UPDATE ChangeProduct SET CurBillNo = CurBillNo + 1 WHERE "
                                       "PrevBillNo = 1"));
                db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo) VALUES (?)"), {2});
                tx.commit();
            });
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 failed, first: %2")
                                                    .arg(failures.size())
                                                    .arg(failures.value(0))));
        auto &db = shop.db();
        QCOMPARE(db.scalar(QStringLiteral("SELECT CurBillNo FROM ChangeProduct WHERE PrevBillNo = 1"))
                     .toInt(),
                 kWriters * kUnits);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = 2"))
                     .toInt(),
                 kWriters * kUnits);
    }

    // Rows numbered by several units of work at once: a number another unit of work holds is
    // passed by at once, never waited for, and the numbers run on from the highest stored; on
    // the file, where the write transaction holds the whole file, one after another.
    void numberedRowsPassByNumbersHeld_data() { kv::test::engineRowsOnly(); }
    void numberedRowsPassByNumbersHeld()
    {
        KV_OPEN_SHOP_DB(shop);
        const QString table = QStringLiteral("SaleAccount");
        const QStringList columns {QStringLiteral("SBillNo"), QStringLiteral("Status")};
        const auto store = [&](kv::db::Database &db) {
            return kv::db::insertUnderNextNumber(db, table, columns, {QStringLiteral("1")});
        };
        auto &db = shop.db();
        QCOMPARE(store(db), std::optional<qint64>(1));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, Status) VALUES (9999999, '1')"));
        QCOMPARE(store(db), std::optional<qint64>(10000000));
        if (db.engine() != kv::db::Engine::Postgres)
            return;
        kv::db::Database other;
        QVERIFY(other.open(shop.spec()));
        // The first holds its number until it ends; the second passes it by, and a third
        // after the second ended takes the next after both.
        kv::db::Transaction first(db);
        QCOMPARE(store(db), std::optional<qint64>(10000001));
        {
            kv::db::Transaction second(other);
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(store(other), std::optional<qint64>(10000002));
            // Never the wait for a held row (the whole limit, in a transaction of its own).
            QVERIFY2(clock.elapsed() < kv::db::busyWaitLimitMs() / 3,
                     qPrintable(QString::number(clock.elapsed())));
            second.commit();
        }
        first.commit();
        QCOMPARE(store(other), std::optional<qint64>(10000003));
        // A number given up by a unit of work that ended without storing it is taken again.
        {
            kv::db::Transaction dropped(db);
            QCOMPARE(store(db), std::optional<qint64>(10000004));
        }
        QCOMPARE(store(other), std::optional<qint64>(10000004));
    }

    // A lock shared and a read after it in one round trip: the read sees what the holder of
    // the whole lock stored before it let go, however long the shared lock waited for it.
    void lockSharedThenReadSeesWhatTheHolderStored_data() { kv::test::engineRowsOnly(); }
    void lockSharedThenReadSeesWhatTheHolderStored()
    {
        KV_OPEN_SHOP_DB(shop);
        const QString name = QStringLiteral("kelvora test lock");
        // Its values travel with it: a number, a date and a name.
        const QString read = QStringLiteral("SELECT MAX(CurBillNo) FROM ChangeProduct WHERE "
                                            "PrevBillNo <= ? AND ? = '2026-12-16' AND ? = "
                                            "'Day close'");
        const QVariantList values {5, QDate(2026, 12, 16), QStringLiteral("Day close")};
        const auto readAfterLock = [&](kv::db::Database &on) {
            const kv::db::SharedLockRead locked
                = kv::db::lockNameSharedForWork(on, name, read, values);
            // The file's write transaction holds it alone; the server shares it.
            if (locked.alone != (on.engine() == kv::db::Engine::Sqlite))
                return -2;
            return locked.row ? locked.row->value(0).toInt() : -1;
        };
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (1, 1)"));
        {
            kv::db::Transaction tx(db);
            QCOMPARE(readAfterLock(db), 1);
            tx.commit();
        }
        if (db.engine() != kv::db::Engine::Postgres)
            return;
        // Text that is no plain name never goes into the message, however it would be quoted.
        for (const QString &text : {QStringLiteral("it's"), QStringLiteral("a\\b"),
                                    QStringLiteral("x'); DROP TABLE ChangeProduct; --")}) {
            kv::db::Transaction tx(db);
            QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                     kv::db::lockNameSharedForWork(db, name, read, {5, text, text}));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")).toInt(), 1);
        kv::test::StatementLog log(db);
        if (log.available()) {
            kv::db::Transaction tx(db);
            log.restart();
            QCOMPARE(readAfterLock(db), 1);
            QCOMPARE(log.count(), 1);
            tx.commit();
        }
        kv::db::Database holder;
        QVERIFY(holder.open(shop.spec()));
        kv::db::Transaction whole(holder);
        kv::db::lockNameForWork(holder, name);
        holder.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (2, 2)"));
        std::optional<int> seen;
        QString failure;
        std::thread reader([&] {
            kv::db::Database db2;
            if (!db2.open(shop.spec())) {
                failure = db2.errorText();
                return;
            }
            try {
                kv::db::Transaction tx(db2);
                seen = readAfterLock(db2);
                tx.commit();
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        // Once the reader waits for the lock, the holder stores its row and lets go.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000
               && db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = "
                                           "'advisory' AND NOT granted"))
                          .toInt()
                      == 0)
            QThread::msleep(5);
        whole.commit();
        reader.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(seen, std::optional<int>(2));
    }

    // The lock's mode chosen in its own statement by what is stored as it is asked for, the
    // read after it in the same round trip, and which mode was taken said.
    void lockChosenInItsOwnStatement_data() { kv::test::engineRowsOnly(); }
    void lockChosenInItsOwnStatement()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString name = QStringLiteral("kelvora test lock");
        const QString when = QStringLiteral("EXISTS (SELECT 1 FROM ChangeProduct WHERE PrevBillNo = ?)");
        const QString read = QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE CurBillNo >= ?");
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (1, 7)"));
        const bool server = db.engine() == kv::db::Engine::Postgres;
        kv::test::StatementLog log(db);
        for (const auto &[bill, alone] : {std::pair {1, true}, std::pair {2, false}}) {
            kv::db::Transaction tx(db);
            log.restart();
            const kv::db::SharedLockRead locked
                = kv::db::lockNameForWorkAloneWhen(db, name, when, {bill}, read, {7});
            if (server && log.available())
                QCOMPARE(log.count(), 1);
            QCOMPARE(locked.row.value_or(QVariantList {}).value(0).toInt(), 1);
            // The file's write transaction holds the whole file.
            QCOMPARE(locked.alone, alone || !server);
            if (server)
                QCOMPARE(db.scalar(QStringLiteral("SELECT mode FROM pg_locks WHERE locktype = "
                                                  "'advisory' AND pid = pg_backend_pid()"))
                             .toString(),
                         alone ? QStringLiteral("ExclusiveLock") : QStringLiteral("ShareLock"));
            tx.commit();
        }
        if (!server)
            return;
        // A failing condition fails the whole, and the connection goes on.
        {
            kv::db::Transaction tx(db);
            QVERIFY_THROWS_EXCEPTION(
                kv::db::DbError,
                kv::db::lockNameForWorkAloneWhen(db, name, QStringLiteral("1 / (? - 1) = 1"), {1},
                                                 read, {7}));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")).toInt(), 1);
    }

    // Several statements run together, in one round trip to a server: each reads what the ones
    // before it wrote and gives its rows or the rows it touched, and the values travel as they
    // are bound (an amount, a date, a date and time, a number, a name). One that fails fails
    // the whole, and runs none after it; text that is no plain name is never sent so.
    void statementsTogether_data() { kv::test::engineRowsOnly(); }
    void statementsTogether()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const bool server = db.engine() == kv::db::Engine::Postgres;
        const QDate day(2024, 1, 5);
        const QDateTime at(day, QTime(13, 45, 12, 250));
        const Money amount = *Money::parse(QStringLiteral("1234.5678"));
        const QString keep = QStringLiteral("INSERT INTO HeadOfficeQueue (procedure_name, "
                                            "record_key, queued_at, refusals) VALUES (?, ?, ?, ?)");
        db.exec(keep, {QStringLiteral("Bound"), QStringLiteral("2024-01-05"), at, 0});
        kv::test::StatementLog log(db);
        {
            kv::db::Transaction tx(db);
            log.restart();
            const std::vector<kv::db::StatementOutcome> outcomes = db.together(
                {{QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, "
                                 "RecordDate, VatAmount) VALUES (?, ?, ?, ?)"),
                  {amount.toVariant(), amount.toVariant(), day, 7}},
                 {QStringLiteral("UPDATE AccountRecord SET RestAmount = RestAmount + ? WHERE "
                                 "RecordDate >= ?"),
                  {Money::whole(-1000).toVariant(), day}},
                 {keep, {QStringLiteral("Together"), QStringLiteral("2024-01-05"), at, 0}},
                 {QStringLiteral("SELECT RestAmount, RecordDate, VatAmount FROM AccountRecord "
                                 "WHERE RecordDate >= ? ORDER BY RecordDate"),
                  {day.addDays(-1)}}});
            if (server && log.available())
                QCOMPARE(log.count(), 1);
            QCOMPARE(outcomes.size(), size_t(4));
            QCOMPARE(outcomes[1].touched, 1);
            QCOMPARE(outcomes[2].touched, 1);
            QCOMPARE(outcomes[3].rows.size(), size_t(1));
            const QVariantList &row = outcomes[3].rows.front();
            QCOMPARE(Money::fromVariant(row.value(0)), *Money::parse(QStringLiteral("234.5678")));
            QCOMPARE(row.value(1).toDate(), day);
            QCOMPARE(Money::fromVariant(row.value(2)), Money::whole(7));
            tx.commit();
        }
        // The moment stored as the bound one is.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT queued_at) FROM HeadOfficeQueue"))
                     .toInt(),
                 1);
        {
            kv::db::Transaction tx(db);
            QVERIFY_THROWS_EXCEPTION(
                DbError,
                db.together({{QStringLiteral("UPDATE AccountRecord SET RestAmount = 0"), {}},
                             {QStringLiteral("SELECT * FROM Nowhere"), {}},
                             {QStringLiteral("DELETE FROM HeadOfficeQueue"), {}}}));
        }
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT RestAmount FROM AccountRecord"))),
                 *Money::parse(QStringLiteral("234.5678")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue")).toInt(), 2);
        if (!server)
            return;
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.together({{keep, {QStringLiteral("it's"), QStringLiteral("k"), at, 0}},
                                  {QStringLiteral("SELECT 1"), {}}}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue")).toInt(), 2);
    }

    void errorsAreLoud_data() { kv::test::engineRowsOnly(); }
    void errorsAreLoud()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        QVERIFY_THROWS_EXCEPTION(DbError, db.query(QStringLiteral("SELECT * FROM Nowhere")));
        auto rs = db.query(QStringLiteral("SELECT * FROM AppConfigure"));
        QVERIFY(rs.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field(0)); // no current row
        rs = db.query(QStringLiteral("SELECT * FROM sysinfo"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field(QStringLiteral("NoSuchColumn")));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field(99));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo) VALUES (?)"), {5});
        // the bill number is unique
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo) VALUES (?)"),
                                         {5}));
        db.close();
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("DELETE FROM Product")));
    }

    // Every value reads back as the driver gave it: same type, same value, nulls typed,
    // text of any script; by position and by name, at the current row and by row number.
    void recordSetGivesWhatTheDriverGives_data() { kv::test::engineRowsOnly(); }
    void recordSetGivesWhatTheDriverGives()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString ins = QStringLiteral(
            "INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType, CardName, Status, "
            "SaleDate, UserName, SaleTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // clang-format off
        db.exec(ins, {1, 1250.5, QStringLiteral("Cash"), QString(""), QStringLiteral("1"), QDate(2026, 3, 1), QStringLiteral("KARIM AHMED CHOWDHURY"), QTime(12, 30, 15)});
        db.exec(ins, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        db.exec(ins, {3, -0.0001, QStringLiteral("Card"), QStringLiteral("Müller"), QStringLiteral("2"), QDate(2025, 12, 31), QStringLiteral("রহিম করিম"), QTime(0, 0)});
        // clang-format on
        const QString sql = QStringLiteral("SELECT * FROM SaleAccount WHERE SBillNo >= ? ORDER BY SBillNo");

        QSqlQuery driver(db.handle());
        QVERIFY(driver.prepare(sql));
        driver.addBindValue(1);
        QVERIFY(driver.exec());
        auto rs = db.query(sql, {1});
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.fieldCount(), driver.record().count());
        int row = 0;
        for (; driver.next(); ++row, rs.moveNext()) {
            QVERIFY(!rs.eof());
            QCOMPARE(rs.position(), row);
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant want = driver.value(c);
                const QString name = driver.record().fieldName(c);
                const QString at = QStringLiteral("row %1 %2").arg(row).arg(name);
                QCOMPARE(rs.fieldName(c), name);
                QCOMPARE(rs.indexOf(name.toUpper()), c);
                for (const QVariant &got : {rs.field(c), rs.field(name.toLower()), rs.value(row, c),
                                            rs.value(row, name)}) {
                    QVERIFY2(got.metaType() == want.metaType(), qPrintable(at));
                    QVERIFY2(got.isNull() == want.isNull(), qPrintable(at));
                    QVERIFY2(got == want, qPrintable(at));
                }
                // read as text for one use, as toString() gives it
                QVERIFY2(rs.text(c) == want.toString(), qPrintable(at));
                QVERIFY2(rs.text(c).isNull() == want.toString().isNull(), qPrintable(at));
                // typed reads, as the value's own conversions give them
                QVERIFY2(rs.isNull(c) == want.isNull(), qPrintable(at));
                QVERIFY2(rs.money(c) == kv::Money::fromVariant(want), qPrintable(at));
                QVERIFY2(rs.integer(c) == want.toLongLong(), qPrintable(at));
                QVERIFY2(rs.real(c) == want.toDouble(), qPrintable(at));
            }
        }
        QCOMPARE(row, 3);
        QVERIFY(rs.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field(0));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(3, 0));
        QCOMPARE(rs.value(2, QStringLiteral("UserName")).toString(), QStringLiteral("রহিম করিম"));
        rs.moveFirst();
        QCOMPARE(rs.field(QStringLiteral("SBillNo")).toInt(), 1);
        const auto copy = rs; // copies share the rows and keep their own place
        rs.moveNext();
        QCOMPARE(copy.field(0).toInt(), 1);
        QCOMPARE(rs.field(0).toInt(), 2);

        // Texts handed out stay as they were while the set moves on (a text nobody kept gives
        // its room to the next row's).
        auto again = db.query(sql, {1});
        QStringList kept;
        for (; !again.eof(); again.moveNext())
            kept << again.text(4) << again.text(10);
        QCOMPARE(kept, (QStringList {QStringLiteral("Cash"), QStringLiteral("KARIM AHMED CHOWDHURY"), QString(),
                                     QString(), QStringLiteral("Card"), QStringLiteral("রহিম করিম")}));

        // an empty result still knows its fields
        auto none = db.query(sql, {99});
        QVERIFY(none.eof());
        QVERIFY(none.isEmpty());
        QCOMPARE(none.recordCount(), 0);
        QCOMPARE(none.fieldCount(), rs.fieldCount());
        QCOMPARE(none.indexOf(QStringLiteral("UserName")), 10);
        QVERIFY_THROWS_EXCEPTION(DbError, none.field(0));
        QVERIFY_THROWS_EXCEPTION(DbError, none.value(0, 0));
    }

    // A look-up run for its first row reads it as query() reads it (same types, nulls typed),
    // gives nothing when there is no row and refuses a NUL in a text; on SQLite its statement
    // is prepared once, and closing the connection frees it before the file is closed.
    void firstRowReadsAsQueryReads_data() { kv::test::engineRowsOnly(); }
    void firstRowReadsAsQueryReads()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString ins = QStringLiteral(
            "INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType, CardName, Status, "
            "SaleDate, UserName, SaleTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // clang-format off
        db.exec(ins, {1, 1250.5, QStringLiteral("Cash"), QString(""), QStringLiteral("1"), QDate(2026, 3, 1), QStringLiteral("রহিম করিম"), QTime(12, 30, 15)});
        db.exec(ins, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // clang-format on
        const QString sql = QStringLiteral("SELECT * FROM SaleAccount WHERE SBillNo = ? /*first row*/");
        const QString same = QStringLiteral("SELECT * FROM SaleAccount WHERE SBillNo = ? /*as query*/");
        for (int bill : {1, 2, 1}) {
            const std::optional<QVariantList> got = db.firstRow(sql, {bill});
            const kv::db::RecordSet want = db.query(same, {bill});
            QVERIFY(got);
            QCOMPARE(got->size(), want.fieldCount());
            for (int c = 0; c < want.fieldCount(); ++c) {
                const QString at = QStringLiteral("bill %1 %2").arg(bill).arg(want.fieldName(c));
                QVERIFY2(got->at(c).metaType() == want.field(c).metaType(), qPrintable(at));
                QVERIFY2(got->at(c).isNull() == want.field(c).isNull(), qPrintable(at));
                QVERIFY2(got->at(c) == want.field(c), qPrintable(at));
            }
        }
        QVERIFY(!db.firstRow(sql, {3}));
        QVERIFY_THROWS_EXCEPTION(DbError, db.firstRow(QStringLiteral("SELECT * FROM NoSuchTable WHERE x = ?"), {1}));
        try {
            db.firstRow(sql, {QStringLiteral("1") + QChar(u'\0')});
            QFAIL("a NUL in a text was bound");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), kv::db::nulInTextMessage());
        }
        if (db.engine() != kv::db::Engine::Sqlite)
            return;
        QCOMPARE(preparedWith(db, QStringLiteral("/*first row*/")), 1);
        db.close();
        QVERIFY2(!db.handle().lastError().isValid(), qPrintable(db.handle().lastError().text()));
    }

    // Rows written many at a time are stored exactly as exec() stores the same values, a
    // row's failure is an error (nothing kept once the transaction rolls back), and on a
    // server the rows gathered over several statements all arrive.
    void rowInserterStoresWhatExecStores_data() { kv::test::engineRowsOnly(); }
    void rowInserterStoresWhatExecStores()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const bool sqlite = db.engine() == kv::db::Engine::Sqlite;
        const QStringList columns {"SBillNo", "TotalAmount", "TotalDiscount", "PaymentType", "CardName",
                                   "Status", "SaleDate", "UserName", "SaleTime", "ComputerName"};
        const QDate d1(2026, 3, 1), d2(2025, 12, 31);
        // clang-format off
        std::vector<QVariantList> rows = {
            {0, 1250.5, 0, QStringLiteral("Cash"), QString(""), QStringLiteral("1"), d1, QStringLiteral("KARIM"), QTime(12, 30, 15), QVariant()},
            {0, qlonglong(3), QStringLiteral("12.25"), QString(), QVariant(), 2, d1, QStringLiteral("Müller"), QTime(0, 0), QStringLiteral("রহিম করিম")},
            {0, -0.0001, QVariant(), QStringLiteral("Card"), QStringLiteral("VISA"), QStringLiteral("2"), QVariant(), QString(), QTime(), QStringLiteral("T1")},
            {0, 7, 1.5, QStringLiteral("Cash"), QStringLiteral("x"), QStringLiteral("1"), d1, QStringLiteral("A"), QVariant(), QStringLiteral("T2")},
            {0, 8, 2, QStringLiteral("Cash"), QStringLiteral("y"), QStringLiteral("1"), d2, QStringLiteral("B"), QTime(23, 59, 59), QStringLiteral("T3")},
            {0, 9, 3, QStringLiteral("Cash"), QStringLiteral("z"), QStringLiteral("1"), QDate(), QStringLiteral("C"), QTime(1, 2, 3), QStringLiteral("T4")},
            {0, 10, 4, QStringLiteral("Cash"), QStringLiteral("w"), QStringLiteral("1"), d2, QStringLiteral("D"), QTime(1, 2, 3), QStringLiteral("T5")},
        };
        if (sqlite) // what only a file takes in these columns: every type the driver binds
            rows.push_back({0, QVariant(uint(5)), QVariant(true), QVariant(qulonglong(6)), QByteArray("\x01\x02", 2),
                            QDateTime(d1, QTime(10, 11, 12)), QStringLiteral("2026-03-02"), QVariant(char('q')), QStringLiteral("10:00"), 2.0});
        // clang-format on
        {
            kv::db::Transaction tx(db);
            kv::db::RowInserter inserter(db, QStringLiteral("SaleAccount"), columns);
            const QString insert = QStringLiteral("INSERT INTO SaleAccount (%1) VALUES (%2)")
                                       .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
            for (size_t i = 0; i < rows.size(); ++i) {
                rows[i][0] = int(i) + 1;
                db.exec(insert, rows[i]);
                rows[i][0] = int(i) + 1001;
                inserter.add(rows[i]);
            }
            inserter.finish();
            QCOMPARE(inserter.written(), qint64(rows.size()));
            tx.commit();
        }
        for (const QString &c : columns.mid(1)) {
            const QString read = sqlite ? QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c) : c;
            const auto byExec = db.query(QStringLiteral("SELECT %1 FROM SaleAccount WHERE SBillNo < 1000 ORDER BY SBillNo").arg(read));
            const auto byInserter = db.query(QStringLiteral("SELECT %1 FROM SaleAccount WHERE SBillNo > 1000 ORDER BY SBillNo").arg(read));
            QCOMPARE(byInserter.recordCount(), int(rows.size()));
            for (int r = 0; r < byExec.recordCount(); ++r) {
                const QVariant want = byExec.value(r, 0), got = byInserter.value(r, 0);
                QVERIFY2(got.isNull() == want.isNull() && got == want,
                         qPrintable(QStringLiteral("%1 row %2: %3, not %4").arg(c).arg(r).arg(got.toString(), want.toString())));
            }
        }

        // A NUL in a text, a bill number taken: refused, and the rows before them go with the
        // transaction.
        const auto refusal = [&](const QVariantList &bad) {
            kv::db::Transaction tx(db);
            kv::db::RowInserter inserter(db, QStringLiteral("SaleAccount"), columns);
            try {
                inserter.add({5000, 1, 0, QStringLiteral("Cash"), QString(), QStringLiteral("1"), d1, QStringLiteral("A"), QVariant(), QString()});
                inserter.add(bad);
                inserter.finish();
                tx.commit();
            } catch (const DbError &e) {
                return e.text();
            }
            return QString();
        };
        QVariantList nul = rows[0];
        nul[0] = 5001;
        nul[7] = QStringLiteral("A") + QChar(u'\0');
        QCOMPARE(refusal(nul), kv::db::nulInTextMessage());
        QVariantList taken = rows[0];
        taken[0] = 1;
        QVERIFY(!refusal(taken).isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SBillNo >= 5000")).toInt(), 0);

        // A text the row before held goes in again as it was; the same string changed by its
        // owner between rows, or (on a file, where each row is written as it is added) text
        // over a caller's buffer that changed, goes in as it is now.
        {
            QChar buffer[] = {u'a', u'b'};
            const QString raw = QString::fromRawData(buffer, 2);
            QString shared = QStringLiteral("Shared") + QString::number(1);
            kv::db::Transaction tx(db);
            kv::db::RowInserter inserter(db, QStringLiteral("SaleAccount"), columns);
            for (int i = 0; i < 3; ++i) {
                inserter.add({20000 + i, i, 0, shared, sqlite ? QVariant(raw) : QVariant(), QStringLiteral("1"), d1, QStringLiteral("A"), QVariant(), QString()});
                buffer[0] = QChar(u'c' + i);
                if (i == 1)
                    shared[0] = u'X';
            }
            inserter.finish();
            tx.commit();
            QStringList got;
            for (kv::db::RecordSet r
                 = db.query(QStringLiteral("SELECT PaymentType, CardName FROM SaleAccount WHERE "
                                           "SBillNo >= 20000 ORDER BY SBillNo"));
                 !r.eof();
                 r.moveNext())
                got << r.field(0).toString() + u'/' + r.field(1).toString();
            QCOMPARE(got, sqlite ? QStringList({"Shared1/ab", "Shared1/cb", "Xhared1/db"})
                                 : QStringList({"Shared1/", "Shared1/", "Xhared1/"}));
            db.exec(QStringLiteral("DELETE FROM SaleAccount WHERE SBillNo >= 20000"));
        }

        // More rows than one statement carries on a server.
        std::vector<QVariantList> many;
        for (int i = 0; i < 601; ++i)
            many.push_back({10000 + i, i, 0, QStringLiteral("Cash"), QString(), QStringLiteral("1"), d1, QStringLiteral("A"), QVariant(), QString()});
        kv::db::Transaction tx(db);
        QCOMPARE(kv::db::RowInserter::insertAll(db, QStringLiteral("SaleAccount"), columns, many), qint64(601));
        tx.commit();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SBillNo >= 10000")).toInt(), 601);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(TotalAmount) FROM SaleAccount WHERE SBillNo >= 10000")).toInt(), 600 * 601 / 2);
    }

    // Rows given their numbers go in at them, in the order of the numbers whatever order they
    // were added in, where the engine takes numbers from the program (the file); a row
    // without a number, and every row on a server, gets the engine's.
    void rowInserterPutsRowsAtTheirNumbers_data() { kv::test::engineRowsOnly(); }
    void rowInserterPutsRowsAtTheirNumbers()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const bool sqlite = db.engine() == kv::db::Engine::Sqlite;
        db.exec(QStringLiteral("INSERT INTO ShopExpense (Purpose) VALUES ('before')"));
        const std::optional<qint64> last = kv::db::lastRowNumber(db, QStringLiteral("ShopExpense"));
        QCOMPARE(last.has_value(), sqlite);
        const qint64 after = last.value_or(0);
        {
            kv::db::Transaction tx(db);
            kv::db::RowInserter inserter(db, QStringLiteral("ShopExpense"), {"Purpose"},
                                         kv::db::RowInserter::RowNumbers::Given);
            const auto add = [&](const char *purpose, std::optional<qint64> number) {
                const QVariant value = QLatin1String(purpose);
                const QVariant *const row[] = {&value};
                inserter.add(number, row);
            };
            add("third", after + 3);
            add("first", after + 1);
            add("none given", std::nullopt);
            inserter.add(QVariantList {QStringLiteral("plain")});
            inserter.finish();
            QCOMPARE(inserter.written(), qint64(4));
            tx.commit();
        }
        QStringList purposes;
        for (kv::db::RecordSet r = db.query(sqlite ? QStringLiteral("SELECT Purpose FROM ShopExpense ORDER BY _rowid_")
                                                   : QStringLiteral("SELECT Purpose FROM ShopExpense ORDER BY Purpose"));
             !r.eof(); r.moveNext())
            purposes << r.field(0).toString();
        QCOMPARE(purposes, sqlite ? QStringList({"before", "first", "third", "none given", "plain"})
                                  : QStringList({"before", "first", "none given", "plain", "third"}));
        if (sqlite)
            QCOMPARE(kv::db::lastRowNumber(db, QStringLiteral("ShopExpense")), std::optional<qint64>(after + 5));
    }

    // Rows streamed into a table on a server come back as given: texts with the stream's
    // separators, escapes and its null marker in them, an empty text (not a null), nulls,
    // numbers, a date, and more rows than one piece of the stream. A NUL in a text, a value
    // its column refuses, or the connection ended by the server: the transaction stores
    // nothing, and the connection goes on (connected again after the ended one). The file
    // takes no stream.
    void copyInStoresTheRowsAsGiven_data() { kv::test::engineRowsOnly(); }
    void copyInStoresTheRowsAsGiven()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        using V = kv::db::StoredValue;
        const QStringList columns {"Pid", "ReceiveQuantity", "SalePrice", "StyleNo", "StockDate"};
        if (db.engine() == kv::db::Engine::Sqlite) {
            QVERIFY(!kv::db::CopyIn::open(db, QStringLiteral("ShopStock"), columns));
            return;
        }
        const auto text = [](std::string_view t) { return V {V::Type::Text, 0, 0, t}; };
        const V null, date = text("2026-03-01");
        struct Case
        {
            std::vector<V> row;
            QString want; // Pid|ReceiveQuantity|SalePrice|StyleNo|StockDate, nulls as "~"
        };
        // clang-format off
        const Case cases[] = {
            {{text("a\tb\nc\rd\\e"), {V::Type::Integer, -5, 0, {}}, {V::Type::Real, 0, 0.1, {}}, text("\\N"), date},
             QStringLiteral("a\tb\nc\rd\\e|-5|0.1|\\N|2026-03-01")},
            {{text(""), {V::Type::Integer, 0, 0, {}}, text("12.50"), text("\\."), null},
             QStringLiteral("|0|12.5|\\.|~")},
            {{text("রহিম"), null, null, null, null}, QStringLiteral("রহিম|~|~|~|~")},
        };
        // clang-format on
        const auto rows = [&db](const QString &where) {
            QStringList got;
            for (kv::db::RecordSet r
                 = db.query(QStringLiteral("SELECT Pid, ReceiveQuantity, SalePrice, StyleNo, "
                                           "StockDate FROM ShopStock WHERE ")
                            + where + QStringLiteral(" ORDER BY ReceiveQuantity NULLS LAST"));
                 !r.eof();
                 r.moveNext()) {
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << (r.field(c).isNull() ? QStringLiteral("~")
                                  : c == 4        ? r.field(c).toDate().toString(Qt::ISODate)
                                                  : r.field(c).toString());
                got << cells.join(u'|');
            }
            return got;
        };
        {
            kv::db::Transaction tx(db);
            const auto copy = kv::db::CopyIn::open(db, QStringLiteral("ShopStock"), columns);
            QVERIFY(copy);
            for (const Case &c : cases)
                copy->add(c.row);
            copy->finish();
            tx.commit();
        }
        QStringList want;
        for (const Case &c : cases)
            want << c.want;
        QCOMPARE(rows(QStringLiteral("Pid NOT LIKE 'n%'")), want);

        {
            kv::db::Transaction tx(db);
            const auto copy = kv::db::CopyIn::open(db, QStringLiteral("ShopStock"), columns);
            std::vector<std::string> pids;
            for (int i = 0; i < 30000; ++i)
                pids.push_back("n" + std::to_string(i));
            for (int i = 0; i < 30000; ++i) {
                const V row[]
                    = {text(pids[size_t(i)]), {V::Type::Integer, i, 0, {}}, null, text("S"), date};
                copy->add(row);
            }
            copy->finish();
            tx.commit();
        }
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopStock WHERE Pid LIKE 'n%'")).toInt(),
            30000);
        QCOMPARE(db.scalar(QStringLiteral(
                               "SELECT SUM(ReceiveQuantity) FROM ShopStock WHERE Pid LIKE 'n%'"))
                     .toLongLong(),
                 qint64(29999) * 30000 / 2);

        kv::db::Database admin;
        QVERIFY(admin.open(shop.spec()));
        const auto refusal = [&](const std::function<void(kv::db::CopyIn &)> &bad) {
            try {
                kv::db::Transaction tx(db);
                const auto copy = kv::db::CopyIn::open(db, QStringLiteral("ShopStock"), columns);
                const V row[] = {text("r1"), {V::Type::Integer, 1, 0, {}}, null, null, null};
                copy->add(row);
                bad(*copy);
                copy->finish();
                tx.commit();
            } catch (const DbError &e) {
                return e;
            }
            return DbError(QString());
        };
        const DbError nul = refusal([&](kv::db::CopyIn &copy) {
            const V row[] = {text(std::string_view("r2\0x", 4)), null, null, null, null};
            copy.add(row);
        });
        QCOMPARE(nul.text(), kv::db::nulInTextMessage());
        const DbError refused = refusal([&](kv::db::CopyIn &copy) {
            const V row[] = {text("r2"), null, text("not a price"), null, null};
            copy.add(row);
        });
        QVERIFY2(!refused.text().isEmpty() && !refused.isConnectionLost(),
                 qPrintable(refused.text()));
        const DbError lost = refusal([&](kv::db::CopyIn &) {
            const int pid
                = admin
                      .scalar(QStringLiteral(
                          "SELECT pid FROM pg_stat_activity WHERE query LIKE 'COPY ShopStock%'"))
                      .toInt();
            admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        });
        QVERIFY2(lost.isConnectionLost(), qPrintable(lost.text()));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopStock WHERE Pid LIKE 'r%'")).toInt(),
            0);
        QCOMPARE(rows(QStringLiteral("Pid NOT LIKE 'n%'")), want);
    }

    // A native statement on the file writes and reads each value exactly as stored, copied or
    // borrowed (an empty text or bytes stays what it is, not a null); elsewhere there is none.
    void nativeStatementKeepsStoredValues_data() { kv::test::engineRowsOnly(); }
    void nativeStatementKeepsStoredValues()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        if (db.engine() != kv::db::Engine::Sqlite) {
            QVERIFY(!kv::db::NativeStatement::available(db));
            QVERIFY_THROWS_EXCEPTION(DbError, kv::db::NativeStatement(db, QStringLiteral("SELECT 1")));
            return;
        }
        using T = kv::db::StoredValue::Type;
        using kv::db::NativeStatement;
        db.exec(QStringLiteral("CREATE TABLE Kept (n INTEGER PRIMARY KEY, v)"));
        // clang-format off
        const kv::db::StoredValue values[] = {
            {T::Null, 0, 0, {}}, {T::Integer, -7, 0, {}}, {T::Real, 0, 2.5, {}},
            {T::Text, 0, 0, "Müller"}, {T::Text, 0, 0, ""}, {T::Text, 0, 0, {}},
            {T::Blob, 0, 0, std::string_view("\0\x01", 2)}, {T::Blob, 0, 0, ""},
        };
        const QStringList stored {"null:NULL", "integer:-7", "real:2.5", "text:'Müller'", "text:''", "text:''", "blob:X'0001'", "blob:X''"};
        // clang-format on
        {
            NativeStatement insert(db, QStringLiteral("INSERT INTO Kept (n, v) VALUES (?, ?)"));
            int n = 0;
            for (auto bytes : {NativeStatement::Bytes::Copied, NativeStatement::Bytes::Borrowed})
                for (const auto &v : values) {
                    insert.bind(1, qint64(++n));
                    insert.bind(2, v, bytes);
                    QVERIFY(!insert.step());
                    insert.reset();
                }
        }
        QStringList got;
        // value() reads a column as a query reads it.
        QVariantList queried;
        for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT v FROM Kept ORDER BY n"));
             !r.eof();
             r.moveNext())
            queried << r.field(0);
        NativeStatement read(db, QStringLiteral("SELECT typeof(v) || ':' || quote(v), v FROM Kept ORDER BY n"));
        int n = 0;
        while (read.step()) {
            got << QString::fromUtf8(read.column(0).bytes.data(), qsizetype(read.column(0).bytes.size()));
            const QVariant asQueried = queried.at(n);
            QCOMPARE(read.value(1).typeId(), asQueried.typeId());
            QCOMPARE(read.value(1).isNull(), asQueried.isNull());
            QCOMPARE(read.value(1), asQueried);
            const kv::db::StoredValue v = read.column(1), want = values[n++ % std::size(values)];
            QCOMPARE(v.type, want.type);
            QCOMPARE(v.integer, want.integer);
            QCOMPARE(v.real, want.real);
            QVERIFY(v.bytes == want.bytes);
        }
        QCOMPARE(got, stored + stored);

        NativeStatement taken(db, QStringLiteral("INSERT INTO Kept (n, v) VALUES (1, 'again')"));
        QVERIFY_THROWS_EXCEPTION(DbError, taken.step());
        QVERIFY_THROWS_EXCEPTION(DbError, NativeStatement(db, QStringLiteral("SELECT * FROM Nowhere")));
    }

    // A native statement kept on the connection is prepared once and reset between uses,
    // even when left part-way; the same text in use twice at once gets a second one. Closing
    // frees it before the connection closes, and on the connection opened again it is
    // prepared anew, never taken over from the old one.
    void keptNativeStatementBelongsToItsConnection_data() { kv::test::engineRowsOnly(); }
    void keptNativeStatementBelongsToItsConnection()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        using kv::db::KeptNativeStatement;
        const QString sql = QStringLiteral("SELECT n FROM KeptRows WHERE n >= ? ORDER BY n /*kept native*/");
        if (db.engine() != kv::db::Engine::Sqlite) {
            QVERIFY_THROWS_EXCEPTION(DbError, KeptNativeStatement(db, sql));
            return;
        }
        db.exec(QStringLiteral("CREATE TABLE KeptRows (n INTEGER)"));
        for (int n = 1; n <= 3; ++n)
            db.exec(QStringLiteral("INSERT INTO KeptRows (n) VALUES (?)"), {n});
        const auto rows = [&](qint64 from) {
            const KeptNativeStatement st(db, sql);
            st->bind(1, from);
            QList<qint64> out;
            while (st->step())
                out << st->column(0).integer;
            return out;
        };
        QCOMPARE(rows(1), (QList<qint64> {1, 2, 3}));
        QCOMPARE(rows(2), (QList<qint64> {2, 3}));
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept native*/")), 1);
        {
            const KeptNativeStatement partWay(db, sql);
            partWay->bind(1, 1);
            QVERIFY(partWay->step());
            const KeptNativeStatement again(db, sql);
            again->bind(1, 3);
            QVERIFY(again->step());
            QCOMPARE(again->column(0).integer, 3);
            QCOMPARE(partWay->column(0).integer, 1);
        }
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept native*/")), 1);
        QCOMPARE(rows(1), (QList<qint64> {1, 2, 3}));

        db.close();
        QCOMPARE(db.handle().lastError().type(), QSqlError::NoError); // nothing kept it open
        QVERIFY(db.open(shop.spec()));
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept native*/")), 0);
        db.exec(QStringLiteral("INSERT INTO KeptRows (n) VALUES (4)"));
        QCOMPARE(rows(3), (QList<qint64> {3, 4}));
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept native*/")), 1);
        // nothing left reading the table
        db.exec(QStringLiteral("DROP TABLE KeptRows"));
        QVERIFY(!db.tableExists(QStringLiteral("KeptRows")));
    }

    // The typed cursor reads every column as query()'s value converts it, on both engines
    // (numbers, money kept as text or as a number, dates, nulls, texts beyond ASCII) and the
    // form each is kept in, binds as query() binds, and runs again from the first row when
    // bound anew part-way.
    void cursorReadsAsQueryReads_data() { kv::test::engineRowsOnly(); }
    void cursorReadsAsQueryReads()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString ins = QStringLiteral(
            "INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType, CardName, Status, "
            "SaleDate, UserName, SaleTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // clang-format off
        db.exec(ins, {1, 1250.5, QStringLiteral("Cash"), QString(""), QStringLiteral("1"), QDate(2026, 3, 1), QStringLiteral("KARIM AHMED CHOWDHURY"), QTime(12, 30, 15)});
        db.exec(ins, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        db.exec(ins, {3, -0.0001, QStringLiteral("Card"), QStringLiteral("Müller"), QStringLiteral("2"), QDate(2025, 12, 31), QStringLiteral("রহিম করিম"), QTime(0, 0)});
        db.exec(ins, {4, 7, QStringLiteral("Cash"), QVariant(), QStringLiteral("1"), QDate(2026, 3, 1), QVariant(), QVariant()});
        // amounts whose reading as a number is exact only when rounded as a full reading rounds
        // (short decimals, and ones too long or too small for a quick reading)
        db.exec(ins, {5, 123456789.123456, QStringLiteral("Cash"), QVariant(), QStringLiteral("1"), QDate(2025, 1, 1), QVariant(), QVariant()});
        db.exec(ins, {6, 0.30000000000000004, QStringLiteral("Cash"), QVariant(), QStringLiteral("1"), QDate(2025, 1, 1), QVariant(), QVariant()});
        db.exec(ins, {7, -98765432109876.54, QStringLiteral("Card"), QVariant(), QStringLiteral("1"), QDate(2025, 1, 1), QVariant(), QVariant()});
        // clang-format on
        const QString sql = QStringLiteral(
            "SELECT SBillNo, TotalAmount, PaymentType, CardName, Status, SaleDate, UserName, "
            "SaleTime FROM SaleAccount WHERE SBillNo >= ? AND (SaleDate = ? OR ? = 0) ORDER BY "
            "SBillNo");
        // without the time: on a server a kept statement of these kinds runs through the
        // client library itself, read off its result
        const QString clientSql = QString(sql).remove(QStringLiteral(", SaleTime"));
        const auto readAlike = [&](kv::db::Cursor &c, const kv::db::RecordSet &want, int row) {
            for (int col = 0; col < want.fieldCount(); ++col) {
                const QVariant w = want.value(row, col);
                const QString at = QStringLiteral("row %1 column %2").arg(row).arg(col);
                QVERIFY2(c.isNull(col) == w.isNull(), qPrintable(at));
                QVERIFY2(c.integer(col) == w.toLongLong(), qPrintable(at));
                QVERIFY2(c.int32(col) == w.toInt(), qPrintable(at));
                QVERIFY2(c.real(col) == w.toDouble(), qPrintable(at));
                QVERIFY2(c.money(col) == Money::fromVariant(w), qPrintable(at));
                QVERIFY2(c.text(col) == w.toString(), qPrintable(at));
                QVERIFY2(c.date(col) == kv::db::readDate(w), qPrintable(at));
                QVERIFY2(c.value(col) == w, qPrintable(at));
                QVERIFY2(c.number(col) == (w.isNull() ? std::nullopt : std::optional(w.toInt())),
                         qPrintable(at));
                const QString asText = w.isNull() ? QString()
                    : w.typeId() == QMetaType::QDate ? w.toDate().toString(Qt::ISODate)
                                                     : w.toString();
                const std::string_view bytes = c.utf8(col);
                QVERIFY2(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) == asText,
                         qPrintable(at));
                // the form kept: what the value read is
                using Kind = kv::db::StoredValue::Type;
                const Kind kind = w.isNull()                 ? Kind::Null
                    : w.typeId() == QMetaType::LongLong
                        || w.typeId() == QMetaType::Int      ? Kind::Integer
                    : w.typeId() == QMetaType::Double        ? Kind::Real
                                                             : Kind::Text;
                QVERIFY2(c.kind(col) == kind, qPrintable(at));
                const kv::db::StoredValue kept = c.column(col);
                QVERIFY2(kept.type == kind, qPrintable(at));
                if (kind == Kind::Integer)
                    QVERIFY2(kept.integer == w.toLongLong(), qPrintable(at));
                if (kind == Kind::Real)
                    QVERIFY2(kept.real == w.toDouble(), qPrintable(at));
                if (kind == Kind::Text)
                    QVERIFY2(QString::fromUtf8(kept.bytes.data(), qsizetype(kept.bytes.size()))
                                 == asText,
                             qPrintable(at));
            }
        };
        // Every row is read off the engine's own result: the file's statement, or the server's
        // client library's result (a row as it came, or a kept statement's whole result), never
        // only through the portable layer's values, which read alike.
        const kv::db::Cursor::Road engineRoad = db.engine() == kv::db::Engine::Sqlite
            ? kv::db::Cursor::Road::File
            : kv::db::Cursor::Road::ClientLibrary;
        for (const auto &[text, keep] : {std::pair {sql, kv::db::Cursor::Keep::No},
                                        std::pair {sql, kv::db::Cursor::Keep::Yes},
                                        std::pair {clientSql, kv::db::Cursor::Keep::Yes}}) {
            for (int round = 0; round < 2; ++round) { // a kept statement is taken again
                kv::db::Cursor c(db, text, keep);
                QCOMPARE(c.isNative(), db.engine() == kv::db::Engine::Sqlite);
                c.bind(1, 1);
                c.bind(2, QDate(2026, 3, 1));
                c.bind(3, QVariant(0));
                const kv::db::RecordSet all = db.query(text, {1, QDate(2026, 3, 1), 0});
                QCOMPARE(all.recordCount(), 7);
                int row = 0;
                for (; c.next(); ++row) {
                    QCOMPARE(c.road(), engineRoad);
                    readAlike(c, all, row);
                }
                QCOMPARE(row, 7);
                QVERIFY(!c.next()); // stays at the end

                // bound anew part-way: the statement runs again with the new values
                c.bind(1, 2);
                QVERIFY(c.next());
                QCOMPARE(c.int32(0), 2);
                c.bind(3, QVariant(1));
                c.bind(1, qint64(0));
                const kv::db::RecordSet day = db.query(text, {0, QDate(2026, 3, 1), 1});
                QCOMPARE(day.recordCount(), 2);
                for (row = 0; c.next(); ++row)
                    readAlike(c, day, row);
                QCOMPARE(row, 2);
            }
        }
        db.exec(QStringLiteral("DELETE FROM SaleAccount WHERE SBillNo > 4"));
        // A look-up bound from a walk's current row, run again for each row, finds what the
        // row's values bound themselves find.
        kv::db::Cursor walk(db, QStringLiteral("SELECT SBillNo, TotalAmount, PaymentType, CardName, "
                                               "SaleDate, UserName FROM SaleAccount ORDER BY SBillNo"));
        std::vector<std::pair<QString, std::unique_ptr<kv::db::Cursor>>> lookUps;
        for (const char *column : {"SBillNo", "TotalAmount", "PaymentType", "CardName", "SaleDate", "UserName"}) {
            const QString count = QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE %1 = ?").arg(QLatin1String(column));
            lookUps.emplace_back(count, std::make_unique<kv::db::Cursor>(db, count, kv::db::Cursor::Keep::Yes));
        }
        qint64 found = 0;
        int walked = 0;
        for (; walk.next(); ++walked)
            for (int col = 0; col < int(lookUps.size()); ++col) {
                kv::db::Cursor &look = *lookUps[size_t(col)].second;
                look.bind(1, walk, col);
                QVERIFY(look.next());
                const QString at = QStringLiteral("row %1 column %2").arg(walked).arg(col);
                QVERIFY2(look.integer(0) == db.scalar(lookUps[size_t(col)].first, {walk.value(col)}).toLongLong(),
                         qPrintable(at));
                found += look.integer(0);
            }
        QCOMPARE(walked, 4);
        QCOMPARE(found, qint64(4 + 3 + 5 + 2 + 5 + 2)); // a null finds nothing

        kv::db::Cursor none(db, sql);
        none.bind(1, 99);
        none.bind(2, QString());
        none.bind(3, QVariant(0));
        QVERIFY(!none.next());
        for (const auto keep : {kv::db::Cursor::Keep::No, kv::db::Cursor::Keep::Yes}) {
            kv::db::Cursor nul(db, clientSql, keep);
            QVERIFY_THROWS_EXCEPTION(DbError, [&] {
                nul.bind(1, 1);
                nul.bind(2, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
                nul.bind(3, QVariant(0));
                nul.next();
            }());
            QVERIFY_THROWS_EXCEPTION(
                DbError, kv::db::Cursor(db, QStringLiteral("SELECT * FROM Nowhere"), keep).next());
        }

        // A kept statement's first run that fails, in a unit of work, where it is prepared
        // (a table missing) or where it runs (a value that overflows): the server's own words
        // are told and the connection is left as it was, its unit rolled back and the next
        // statements run, the one that failed as it runs kept by now.
        const QString overflow = QStringLiteral("SELECT abs(CAST(? AS BIGINT)) /*first run*/");
        for (const auto &[text, said] :
             {std::pair {QStringLiteral("SELECT * FROM Nowhere /*first run*/"), "nowhere"},
              std::pair {overflow, "out of range|overflow"}}) {
            db.beginTransaction();
            try {
                kv::db::Cursor c(db, text, kv::db::Cursor::Keep::Yes);
                c.bind(1, std::numeric_limits<qint64>::min());
                c.next();
                QFAIL("the statement ran");
            } catch (const DbError &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QRegularExpression(
                             QLatin1String(said), QRegularExpression::CaseInsensitiveOption)),
                         e.what());
            }
            db.rollback();
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sysinfo")).toInt(), 1);
            kv::db::Cursor again(db, QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SBillNo > ?"),
                                 kv::db::Cursor::Keep::Yes);
            again.bind(1, 0);
            QVERIFY(again.next());
        }
        kv::db::Cursor kept(db, overflow, kv::db::Cursor::Keep::Yes);
        kept.bind(1, qint64(-5));
        QVERIFY(kept.next());
        QCOMPARE(kept.integer(0), qint64(5));
    }

    // Values read as the engine keeps them and bound as they came write rows that read as the
    // rows they came from, whatever their kind; a statement of no rows runs again when bound
    // anew.
    void cursorWritesWhatItRead_data() { kv::test::engineRowsOnly(); }
    void cursorWritesWhatItRead()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString ins = QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType, "
                                           "SaleDate, SaleTime, CardName) VALUES (?, ?, ?, ?, ?, ?)");
        // clang-format off
        db.exec(ins, {1, 1250.5, QStringLiteral("Müller"), QDate(2026, 3, 1), QTime(12, 30, 15), QStringLiteral("Visa")});
        db.exec(ins, {2, QVariant(), QString(""), QVariant(), QVariant(), QVariant()});
        db.exec(ins, {3, 7, QStringLiteral("রহিম"), QDate(2025, 12, 31), QTime(0, 0), QStringLiteral("x")});
        // clang-format on
        const QString columns = QStringLiteral("TotalAmount, PaymentType, SaleDate, SaleTime, CardName");
        kv::db::Cursor read(db, QStringLiteral("SELECT SBillNo, %1 FROM SaleAccount WHERE SBillNo < 10 "
                                               "ORDER BY SBillNo").arg(columns));
        kv::db::Cursor write(db, ins);
        int copied = 0;
        while (read.next()) {
            write.bind(1, read.integer(0) + 10);
            for (int c = 1; c <= 5; ++c)
                write.bind(c + 1, read.column(c));
            write.exec();
            ++copied;
        }
        QCOMPARE(copied, 3);
        const auto rows = [&](int from) {
            QStringList out;
            for (kv::db::RecordSet r
                 = db.query(QStringLiteral("SELECT %1 FROM SaleAccount WHERE SBillNo >= ? AND "
                                           "SBillNo < ? ORDER BY SBillNo")
                                .arg(columns),
                            {from, from + 10});
                 !r.eof();
                 r.moveNext())
                for (int c = 0; c < 5; ++c)
                    out << QStringLiteral("%1:%2").arg(r.field(c).typeName(),
                                                       r.field(c).toString());
            return out;
        };
        QCOMPARE(rows(10), rows(0));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount")).toInt(), 6);
    }

    // A cursor's walk sees every row once, in order, even when it looks other rows up and
    // writes elsewhere as it goes, and it leaves the connection free however it ends.
    void walkSeesEveryRowOnceAndLeavesTheConnectionFree_data() { kv::test::engineRowsOnly(); }
    void walkSeesEveryRowOnceAndLeavesTheConnectionFree()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("CREATE TABLE WalkScratch (Prev INTEGER, Cur INTEGER)"));
        db.exec(QStringLiteral("CREATE TABLE WalkLog (Prev INTEGER)"));
        {
            kv::db::Transaction tx(db);
            for (int i = 0; i < 300; ++i)
                db.exec(QStringLiteral("INSERT INTO WalkScratch (Prev, Cur) VALUES (?, ?)"),
                        {i, i + 1});
            tx.commit();
        }
        const QString walk = QStringLiteral("SELECT Prev FROM WalkScratch WHERE Prev >= ? ORDER BY Prev");
        const auto walked = [&](int from, const std::function<void(int)> &each) {
            kv::db::Cursor c(db, walk);
            c.bind(1, from);
            int n = 0;
            for (; c.next(); ++n)
                each(c.int32(0));
            return n;
        };
        QList<int> seen;
        const int n = walked(0, [&](int prev) {
            seen << prev;
            QCOMPARE(db.scalar(QStringLiteral("SELECT Cur FROM WalkScratch WHERE Prev = ?"), {prev})
                         .toInt(),
                     prev + 1);
            if (prev % 100 == 0) { // a rebuild writes elsewhere as it walks
                kv::db::Transaction tx(db);
                db.exec(QStringLiteral("INSERT INTO WalkLog (Prev) VALUES (?)"), {prev});
                tx.commit();
            }
        });
        QCOMPARE(n, 300);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM WalkLog")).toInt(), 3);
        QCOMPARE(seen.size(), 300);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], i);
        QCOMPARE(walked(250, [](int) {}), 50);
        QCOMPARE(walked(300, [](int) { QFAIL("no row"); }), 0);

        // a failure in the middle of the walk
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, walked(0, [&](int) {
                                     if (++calls == 5)
                                         throw std::runtime_error("report failed");
                                 }));
        QCOMPARE(calls, 5);
        {
            kv::db::Transaction tx(db);
            db.exec(QStringLiteral("DELETE FROM WalkScratch WHERE Prev < ?"), {100});
            tx.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM WalkScratch")).toInt(), 200);
        // a statement still open on the table would keep it from being dropped
        db.exec(QStringLiteral("DROP TABLE WalkScratch"));
        QVERIFY(!db.tableExists(QStringLiteral("WalkScratch")));
        QVERIFY_THROWS_EXCEPTION(DbError, walked(0, [](int) {}));
    }

    // A statement is prepared once and kept by its text; the least recently used go when the
    // cache is full; a walk and a look-up of the same text at once each get their own; a
    // change of the table's columns is seen by the statements kept.
    void statementsArePreparedOnceAndKept_data() { kv::test::engineRowsOnly(); }
    void statementsArePreparedOnceAndKept()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("CREATE TABLE CacheScratch (Id INTEGER, Name VARCHAR(20))"));
        const QString insert = QStringLiteral("INSERT INTO CacheScratch (Id, Name) VALUES (?, ?) /*kept*/");
        const QString byId = QStringLiteral("SELECT * FROM CacheScratch WHERE Id = ? /*kept byId*/");
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(db.exec(insert, {i, QStringLiteral("n%1").arg(i)}), 1);
            QCOMPARE(db.query(byId, {i}).field(1).toString(), QStringLiteral("n%1").arg(i));
        }
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept")), 2);

        // the same text walked and looked up inside the walk
        const QString from = QStringLiteral("SELECT Id FROM CacheScratch WHERE Id >= ? ORDER BY Id /*walk*/");
        QList<int> seen;
        {
            kv::db::Cursor walk(db, from);
            walk.bind(1, 2);
            while (walk.next()) {
                const int id = walk.int32(0);
                seen << id;
                QCOMPARE(db.scalar(from, {id}).toInt(), id);
                QCOMPARE(db.query(byId, {id}).field(0).toInt(), id);
            }
        }
        QCOMPARE(seen, (QList<int> {2, 3, 4, 5}));
        QCOMPARE(preparedWith(db, QStringLiteral("/*walk*/")), 1);

        // a new column: the statements kept read it
        db.exec(QStringLiteral("ALTER TABLE CacheScratch ADD COLUMN Extra INTEGER"));
        const kv::db::RecordSet after = db.query(byId, {3});
        QCOMPARE(after.fieldCount(), 3);
        QCOMPARE(after.field(0).toInt(), 3);

        // bounded: the least recently used go first
        const int size = kv::db::Database::StatementCacheSize;
        for (int i = 0; i < size + 20; ++i) {
            QCOMPARE(db.scalar(QStringLiteral("SELECT ? + %1 /*many %1*/").arg(i), {1}).toInt(), i + 1);
            QCOMPARE(db.query(byId, {1}).field(0).toInt(), 1); // kept in use
        }
        QCOMPARE(preparedWith(db, QStringLiteral("/*many ")), size - 1);
        QCOMPARE(preparedWith(db, QStringLiteral("/*many %1*/").arg(size + 19)), 1);
        QCOMPARE(preparedWith(db, QStringLiteral("/*many 0*/")), 0);
        QCOMPARE(preparedWith(db, QStringLiteral("/*kept byId*/")), 1);
    }

    // On PostgreSQL a statement kept is run with one EXECUTE: one round trip a call.
    void keptStatementIsOneRoundTrip()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::test::StatementLog log(db);
        if (!log.available())
            QSKIP("The test server's log is not known (KELVORA_TEST_PG_LOG)");
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM sysinfo WHERE hoInitial = ?");
        QCOMPARE(db.scalar(sql, {QStringLiteral("HO")}).toInt(), 1);
        log.restart();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(db.scalar(sql, {QStringLiteral("HO")}).toInt(), 1);
        QCOMPARE(db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ? WHERE hoInitial = ?"),
                         {QStringLiteral("Head"), QStringLiteral("HO")}),
                 1);
        // five EXECUTEs of the kept statement; the new one PREPAREd once, then EXECUTEd
        QVERIFY2(log.count() == 5 + 2, qPrintable(log.statements().join(u'\n')));
        QVERIFY(log.statements().first().startsWith(QLatin1String("statement: EXECUTE")));
    }

    // An engine failure part-way through a result is an error, never a shorter result.
    void failurePartWayIsAnError_data() { kv::test::engineRowsOnly(); }
    void failurePartWayIsAnError()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // the first row reads; the second overflows while it is read
        const QString sql = QStringLiteral(
            "SELECT abs(v) FROM (SELECT CAST(1 AS BIGINT) AS v UNION ALL "
            "SELECT CAST(-9223372036854775808 AS BIGINT)) AS t");
        QVERIFY_THROWS_EXCEPTION(DbError, db.query(sql));
        int rows = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            kv::db::Cursor c(db, sql);
            while (c.next())
                ++rows;
        }());
        QVERIFY(rows <= 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sysinfo")).toInt(), 1);
    }

    // What the engines report when two units of work meet: a deadlock on the server, a file
    // another connection is writing on the embedded database. Both say "run it again".
    void meetingsAreTransient_data() { kv::test::engineRowsOnly(); }
    void meetingsAreTransient()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)"),
                {1, 0});
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)"),
                {2, 0});
        QVERIFY_THROWS_EXCEPTION(DbError, db.query(QStringLiteral("SELECT * FROM Nowhere")));
        try {
            db.query(QStringLiteral("SELECT * FROM Nowhere"));
        } catch (const DbError &e) {
            QCOMPARE(e.failure(), kv::db::Failure::Other);
        }

        if (db.engine() == kv::db::Engine::Sqlite) {
            kv::db::Database other;
            QVERIFY(other.open(shop.spec()));
            other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            kv::db::Transaction holding(db);
            db.exec(QStringLiteral("UPDATE ChangeProduct SET CurBillNo = 1 WHERE PrevBillNo = 1"));
            try {
                kv::db::Transaction tx(other);
                QFAIL("the second writer was let in");
            } catch (const DbError &e) {
                QVERIFY2(e.isTransient(), qPrintable(e.text()));
            }
            return;
        }

        // Two connections take the two rows in opposite orders: the server picks a victim.
        std::latch firstLocks(2);
        QStringList failures;
        std::mutex lock;
        QList<kv::db::Failure> kinds;
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, w] {
                kv::db::Database c;
                if (!c.open(shop.spec())) {
                    firstLocks.count_down();
                    return;
                }
                try {
                    kv::db::Transaction tx(c);
                    c.exec(QStringLiteral("UPDATE ChangeProduct SET CurBillNo = 1 WHERE "
                                          "PrevBillNo = ?"),
                           {w + 1});
                    firstLocks.arrive_and_wait();
                    c.exec(QStringLiteral("UPDATE ChangeProduct SET CurBillNo = 2 WHERE "
                                          "PrevBillNo = ?"),
                           {2 - w});
                    tx.commit();
                } catch (const DbError &e) {
                    const std::lock_guard<std::mutex> hold(lock);
                    kinds << e.failure();
                    failures << e.text();
                }
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(kinds.size(), 1);
        QVERIFY2(kinds.first() == kv::db::Failure::Transient, qPrintable(failures.first()));
    }

    // A unit of work that meets a transient failure runs again and commits once; one that
    // meets it every time, or meets any other failure, reaches its caller with nothing written.
    void transientFailuresAreRetried_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("transientFailures");
        QTest::addColumn<bool>("otherFailure");
        QTest::addColumn<bool>("insideOuter");
        QTest::addColumn<int>("attemptsExpected");
        QTest::addColumn<bool>("committed");
        // clang-format off
        kv::test::addEngineRows("none",            [](QTestData &d) { d << 0 << false << false << 1 << true; });
        kv::test::addEngineRows("one deadlock",    [](QTestData &d) { d << 1 << false << false << 2 << true; });
        kv::test::addEngineRows("four deadlocks",  [](QTestData &d) { d << 4 << false << false << 5 << true; });
        kv::test::addEngineRows("every time",      [](QTestData &d) { d << 99 << false << false << 5 << false; });
        kv::test::addEngineRows("other failure",   [](QTestData &d) { d << 0 << true << false << 1 << false; });
        kv::test::addEngineRows("inside an outer", [](QTestData &d) { d << 1 << false << true << 1 << false; });
        // clang-format on
    }
    void transientFailuresAreRetried()
    {
        QFETCH(int, transientFailures);
        QFETCH(bool, otherFailure);
        QFETCH(bool, insideOuter);
        QFETCH(int, attemptsExpected);
        QFETCH(bool, committed);
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        int pauses = 0;
        kv::db::setRetryPause([&](int) { ++pauses; });
        int attempts = 0;
        const auto unit = [&] {
            kv::db::Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)"),
                    {7, attempts});
            ++attempts;
            if (attempts <= transientFailures)
                throw DbError(QStringLiteral("deadlock detected"), kv::db::Failure::Transient);
            if (otherFailure)
                throw DbError(QStringLiteral("no such column"));
            tx.commit();
        };
        bool thrown = false;
        try {
            if (insideOuter) {
                kv::db::Transaction outer(db);
                kv::db::retryTransient(db, unit);
                outer.commit();
            } else {
                kv::db::retryTransient(db, unit);
            }
        } catch (const DbError &) {
            thrown = true;
        }
        kv::db::setRetryPause(nullptr);
        QCOMPARE(attempts, attemptsExpected);
        QCOMPARE(pauses, attemptsExpected - 1);
        QCOMPARE(thrown, !committed);
        QCOMPARE(db.inTransaction(), false);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = 7"))
                     .toInt(),
                 committed ? 1 : 0);
    }

    // Why a statement failed, as the engine itself fails it on the embedded database: a full
    // disk, a read-only file, a file that is not a database. The failure names the file.
    void failuresSayWhy()
    {
        QTemporaryDir dir;
        const auto failureOf
            = [](const std::function<void()> &statement) -> std::optional<DbError> {
            try {
                statement();
            } catch (const DbError &e) {
                return e;
            }
            return std::nullopt;
        };

        kv::db::ConnectionSpec spec;
        spec.database = dir.filePath(QStringLiteral("full.db"));
        spec.createIfMissing = true;
        kv::db::Database full;
        QVERIFY(full.open(spec));
        full.exec(QStringLiteral("CREATE TABLE t (b BLOB)"));
        const int pages = full.scalar(QStringLiteral("PRAGMA page_count")).toInt();
        full.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        auto e = failureOf([&] {
            full.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {QByteArray(200000, 'x')});
        });
        QVERIFY(e);
        QVERIFY2(e->cause() == kv::db::Cause::DiskFull, qPrintable(e->text()));
        QCOMPARE(e->file(), QDir::toNativeSeparators(spec.database));
        full.close();

        spec.readOnly = true;
        kv::db::Database readOnly;
        QVERIFY(readOnly.open(spec));
        e = failureOf([&] { readOnly.exec(QStringLiteral("INSERT INTO t VALUES (1)")); });
        QVERIFY(e);
        QVERIFY2(e->cause() == kv::db::Cause::ReadOnly, qPrintable(e->text()));

        QFile other(dir.filePath(QStringLiteral("other.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(4096, 'k'));
        other.close();
        kv::db::ConnectionSpec foreign;
        foreign.database = other.fileName();
        foreign.readOnly = true;
        kv::db::Database notOurs;
        if (notOurs.open(foreign)) {
            e = failureOf(
                [&] { notOurs.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")); });
            QVERIFY(e);
            QVERIFY2(e->cause() == kv::db::Cause::Damaged, qPrintable(e->text()));
        }
    }

    // A file held by another connection: the statement waits for it, says so once it has
    // waited a moment, and gives up at the limit as a held file. The attempts of a retried unit
    // share one wait; a file that comes free meanwhile lets the unit through. Time the program
    // was stopped while it waited (its computer hung) is not counted as waiting.
    void heldFileIsWaitedForOnce_data()
    {
        QTest::addColumn<bool>("freedWhileWaiting");
        QTest::addColumn<bool>("stoppedWhileWaiting");
        QTest::newRow("held past the limit") << false << false;
        QTest::newRow("freed while waiting") << true << false;
        QTest::newRow("stopped past the limit while waiting, then freed") << true << true;
    }
    void heldFileIsWaitedForOnce()
    {
        QFETCH(bool, freedWhileWaiting);
        QFETCH(bool, stoppedWhileWaiting);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::db::Database holder;
        QVERIFY(holder.open(shop.spec()));
        holder.beginTransaction();

        std::vector<kv::db::BusyWait> told;
        constexpr int kLimit = 1500;
        kv::db::setBusyWaitLimitMs(kLimit);
        int looksAfterStop = -1; // while the program has not been stopped
        kv::db::setBusyWaitObserver([&](const kv::db::BusyWait &w) {
            told.push_back(w);
            if (stoppedWhileWaiting && !w.over && looksAfterStop < 0) {
                // Stopped for longer than the limit; a process of its own lets it run on.
                looksAfterStop = 0;
                QVERIFY(QProcess::startDetached(
                    QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("sleep %1; kill -CONT %2")
                         .arg(double(kLimit + 500) / 1000)
                         .arg(QCoreApplication::applicationPid())}));
                ::raise(SIGSTOP);
                return;
            }
            // Freed a few looks after the program runs again (at once when never stopped).
            if (freedWhileWaiting && !w.over && holder.inTransaction()
                && (!stoppedWhileWaiting || ++looksAfterStop >= 3))
                holder.rollback();
        });
        int attempts = 0;
        std::optional<DbError> failure;
        try {
            kv::db::retryTransient(db, [&] {
                ++attempts;
                kv::db::Transaction tx(db);
                db.exec(QStringLiteral(
                            "INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)"),
                        {9, 0});
                tx.commit();
            });
        } catch (const DbError &e) {
            failure = e;
        }
        kv::db::setBusyWaitObserver({});
        kv::db::setBusyWaitLimitMs(0);
        if (holder.inTransaction())
            holder.rollback();

        QCOMPARE(kv::db::busyWaitLimitMs(), kv::db::kBusyWaitLimitMs);
        QVERIFY(!told.empty());
        QVERIFY(told.front().waitedMs >= kv::db::kBusyNoticeAfterMs);
        QCOMPARE(told.front().file, QDir::toNativeSeparators(shop.spec().database));
        QVERIFY(told.back().over);
        QCOMPARE(std::count_if(told.begin(), told.end(), [](const auto &w) { return w.over; }), 1);
        for (size_t i = 1; i < told.size(); ++i)
            QVERIFY(told[i].waitedMs >= told[i - 1].waitedMs); // one wait, not one per attempt
        QCOMPARE(attempts, 1);
        const int stored
            = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = 9"))
                  .toInt();
        if (freedWhileWaiting) {
            QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
            QCOMPARE(stored, 1);
            QVERIFY2(told.back().waitedMs < kLimit, qPrintable(QString::number(told.back().waitedMs)));
        } else {
            QVERIFY(failure);
            QVERIFY2(failure->cause() == kv::db::Cause::Held, qPrintable(failure->text()));
            QVERIFY(told.back().waitedMs >= kLimit);
            QCOMPARE(stored, 0);
        }
    }

    // A server session carries the program's bounds from its start: row waits in slices, the
    // server's side of the keepalive, only warnings and errors sent back.
    void serverSessionCarriesItsBounds()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const std::pair<const char *, const char *> bounds[] = {
            {"client_min_messages", "warning"},
            {"lock_timeout", "400ms"},
            {"idle_in_transaction_session_timeout", "30s"},
            {"tcp_keepalives_idle", "30"},
            {"tcp_keepalives_interval", "10"},
            {"tcp_keepalives_count", "3"},
            {"tcp_user_timeout", "30000"},
        };
        for (const auto &[name, value] : bounds)
            QCOMPARE(shop.db()
                         .scalar(QStringLiteral("SELECT current_setting(?)"),
                                 {QString::fromLatin1(name)})
                         .toString(),
                     QString::fromLatin1(value));
    }

    void lostConnectionIsMadeAgain_data()
    {
        QTest::addColumn<QString>("ended");
        QTest::newRow("ended by an administrator") << QStringLiteral("administrator");
        QTest::newRow("idle inside a transaction past the server's bound")
            << QStringLiteral("idle in transaction");
        QTest::newRow("idle past the server's bound") << QStringLiteral("idle");
    }
    // A server connection the server ends (stopped, restarted, an administrator's end, a
    // session idle inside its transaction, or idle, past the server's bound): the statement
    // that meets it fails as a lost connection, and so does the rest of a transaction that was
    // open; the
    // next statement outside it connects again, with statements prepared anew. The statements
    // of the ended connection are dropped without a word to the server that is not there.
    void lostConnectionIsMadeAgain()
    {
        QFETCH(QString, ended);
        KV_REQUIRE_PG();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("free statement|not open")));
        const bool idleInTransaction = ended == QLatin1String("idle in transaction");
        kv::db::setIdleInTransactionLimitMs(idleInTransaction ? 300 : 0);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        kv::db::setIdleInTransactionLimitMs(0);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        const QString insert = QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)");
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = ?");
        db.exec(insert, {1, 0});
        kv::db::Database admin;
        QVERIFY(admin.open(shop.spec()));
        const auto endConnection = [&](bool byServer) {
            const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            if (!byServer)
                admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
            else if (!db.inTransaction()) // the server's bound on an idle session
                db.query(QStringLiteral("SELECT set_config('idle_session_timeout', '300', false)"));
            QVERIFY(kv::test::sessionEnded(pid));
        };

        {
            kv::db::Transaction tx(db);
            db.exec(insert, {2, 0});
            endConnection(idleInTransaction);
            for (int i = 0; i < 2; ++i) {
                try {
                    db.exec(insert, {3, 0});
                    QFAIL("a statement ran on an ended connection");
                } catch (const DbError &e) {
                    QVERIFY2(e.isConnectionLost(), qPrintable(e.text()));
                    QVERIFY2(e.cause() == kv::db::Cause::Lost, qPrintable(e.text()));
                }
            }
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar(count, {1}).toInt(), 1);
        QCOMPARE(db.scalar(count, {2}).toInt(), 0);
        db.exec(insert, {4, 0});
        QCOMPARE(db.scalar(count, {4}).toInt(), 1);

        // Ended outside a transaction: the next statement finds it ended before it sends
        // anything and runs on a new connection at once.
        endConnection(ended == QLatin1String("idle"));
        db.exec(insert, {5, 0});
        QCOMPARE(db.scalar(count, {5}).toInt(), 1);
        QCOMPARE(db.scalar(count, {1}).toInt(), 1);
    }

    // A unit of work that finds its connection ended by the server before it sent anything
    // (the server restarted, an administrator ended the session, the session idle past the
    // server's bound) runs on a new connection at once, once, and nobody is told: a lone
    // statement, a transaction, a walk of rows as they come, a kept walk (prepared on the
    // ended connection), a walk made before the end, a reading of a ReadThenWrite. A statement
    // the server ended while it ran is told as lost and not run again.
    void unitFindingItsConnectionEndedRunsAtOnce()
    {
        KV_OWN_PG_SERVER(server);
        QVERIFY2(server.createDatabase(QStringLiteral("units")), qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("units"));
        kv::db::Database db, admin;
        QVERIFY2(db.open(spec) && admin.open(spec), qPrintable(db.errorText()));
        db.exec(QStringLiteral("CREATE TABLE Marks (n INTEGER)"));
        const QString mark = QStringLiteral("INSERT INTO Marks (n) VALUES (?)");
        const QString marked = QStringLiteral("SELECT COUNT(*) FROM Marks WHERE n = ?");
        const QString walk = QStringLiteral("SELECT n FROM Marks WHERE n >= ? ORDER BY n");
        const auto walked = [&](kv::db::Cursor &c) {
            c.bind(1, 0);
            int rows = 0;
            while (c.next())
                ++rows;
            return rows;
        };
        const auto pid = [&] { return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); };

        // clang-format off
        const std::vector<std::pair<QString, std::function<bool(qint64)>>> ends {
            {QStringLiteral("server restarted"), [&](qint64) { return server.stop() && server.start(); }},
            {QStringLiteral("ended by an administrator"), [&](qint64 p) {
                admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {p});
                return kv::test::sessionEnded(p); }},
            {QStringLiteral("idle past the server's bound"), [&](qint64 p) {
                db.query(QStringLiteral("SELECT set_config('idle_session_timeout', '200', false)"));
                return kv::test::sessionEnded(p); }},
        };
        // clang-format on
        const auto marks = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Marks")).toInt(); };
        int n = 0;
        // each unit made before the end, run after it: true when it ran once
        using Unit = std::function<bool()>;
        const std::vector<std::pair<QString, std::function<Unit()>>> units {
            {QStringLiteral("a statement"), [&]() -> Unit {
                 return [&] { db.exec(mark, {++n}); return db.scalar(marked, {n}).toInt() == 1; }; }},
            {QStringLiteral("a transaction"), [&]() -> Unit {
                 return [&] {
                     kv::db::Transaction tx(db);
                     db.exec(mark, {++n});
                     tx.commit();
                     return db.scalar(marked, {n}).toInt() == 1; }; }},
            {QStringLiteral("a walk"), [&]() -> Unit {
                 return [&] { kv::db::Cursor c(db, walk); return walked(c) == marks(); }; }},
            {QStringLiteral("a kept walk"), [&]() -> Unit {
                 return [&] {
                     kv::db::Cursor c(db, walk, kv::db::Cursor::Keep::Yes);
                     return walked(c) == marks(); }; }},
            {QStringLiteral("a walk made before the end"), [&]() -> Unit {
                 auto c = std::make_shared<kv::db::Cursor>(db, walk);
                 return [&, c] { return walked(*c) == marks(); }; }},
            {QStringLiteral("a reading"), [&]() -> Unit {
                 return [&] {
                     kv::db::ReadThenWrite work(db);
                     kv::db::Cursor c(db, walk);
                     const int rows = walked(c);
                     work.readingDone();
                     return rows == marks(); }; }},
        };
        for (const auto &[how, end] : ends)
            for (const auto &[unit, make] : units) {
                const QString at = how + QStringLiteral(", ") + unit;
                QVERIFY2(make()(), qPrintable(at)); // the kept statements prepared on this connection
                const Unit run = make();
                const qint64 was = pid();
                QVERIFY2(end(was), qPrintable(at));
                try {
                    QVERIFY2(run(), qPrintable(at));
                } catch (const DbError &e) {
                    QFAIL(qPrintable(at + QStringLiteral(": ") + e.text()));
                }
                QVERIFY2(pid() != was, qPrintable(at));
            }

        // Ended while its statement ran: told as lost, its mark not written, not run again.
        const qint64 was = pid();
        std::thread ender([&] {
            kv::db::Database other;
            if (!other.open(spec))
                return;
            for (int i = 0; i < 1000; ++i) {
                if (other.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND "
                                                "state = 'active'"), {was}).toInt() > 0) {
                    other.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {was});
                    return;
                }
                QThread::msleep(10);
            }
        });
        try {
            db.exec(QStringLiteral("INSERT INTO Marks (n) SELECT ? FROM pg_sleep(10)"), {-1});
            ender.join();
            QFAIL("a statement ran through its connection's end");
        } catch (const DbError &e) {
            ender.join();
            QVERIFY2(e.isConnectionLost(), qPrintable(e.text()));
        }
        QCOMPARE(db.scalar(marked, {-1}).toInt(), 0);
    }

    // Work on a session the server ended went with it: its clean-up is never sent to a new
    // connection, where the server would find nothing to end (a reading's transaction).
    void readingOfAnEndedSessionEndsWithIt()
    {
        KV_OWN_PG_SERVER(server);
        QVERIFY2(server.createDatabase(QStringLiteral("reading")), qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("reading"));
        kv::db::Database db, admin;
        QVERIFY2(db.open(spec) && admin.open(spec), qPrintable(db.errorText()));
        db.exec(QStringLiteral("CREATE TABLE Marks (n INTEGER)"));
        for (const bool readOn : {true, false}) {
            {
                kv::db::ReadThenWrite work(db);
                const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                QVERIFY(kv::test::sessionEnded(pid));
                // the reading goes on on no other session
                if (readOn)
                    QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(QStringLiteral("SELECT COUNT(*) FROM Marks")));
            }
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Marks")).toInt(), 0);
        }
        const QString log = server.log();
        QVERIFY2(!log.contains(QLatin1String("no transaction in progress")), qPrintable(log));
    }

    void commitWithoutAnswerIsFoundOut_data()
    {
        QTest::addColumn<kv::test::PgRelay::Cut>("cut");
        QTest::addColumn<bool>("serverAway"); // the server out of reach for the first look
        QTest::addColumn<bool>("stored"); // what the server did with the COMMIT
        // clang-format off
        QTest::newRow("answer lost") << kv::test::PgRelay::Cut::AfterCommit << false << true;
        QTest::newRow("cut before the COMMIT") << kv::test::PgRelay::Cut::BeforeCommit << false << false;
        QTest::newRow("answer lost, server away") << kv::test::PgRelay::Cut::AfterCommit << true << true;
        QTest::newRow("cut before, server away") << kv::test::PgRelay::Cut::BeforeCommit << true << false;
        // clang-format on
    }
    // A COMMIT whose answer never comes (the connection cut as it went to the server, or just
    // before) is found out on a new connection: stored, the commit returns as an answered one;
    // not stored, it fails as a connection lost under the work (none of it stored). While the
    // server cannot be asked, the outcome stays open: the action's next press looks first,
    // goes on with what the first stored, or stores it when it was not; one row either way.
    void commitWithoutAnswerIsFoundOut()
    {
        QFETCH(kv::test::PgRelay::Cut, cut);
        QFETCH(bool, serverAway);
        QFETCH(bool, stored);
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::PgRelay relay(shop.spec().host, shop.spec().port);
        QVERIFY2(relay.ok(), qPrintable(relay.error()));
        kv::db::Database db;
        QVERIFY2(db.open(relay.through(shop.spec())), qPrintable(db.errorText()));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = 7");
        int runs = 0;
        const auto press = [&](kv::db::StoreOnce &once) {
            return once.run(db, [&] {
                ++runs;
                kv::db::Transaction tx(db);
                db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (7, 8)"));
                return kv::db::commitWith(tx, QStringLiteral("bill 8"));
            });
        };

        kv::db::StoreOnce once;
        relay.cutNextCommit(cut, serverAway);
        std::optional<DbError> told;
        try {
            QCOMPARE(press(once), QStringLiteral("bill 8"));
        } catch (const DbError &e) {
            told = e;
        }
        QCOMPARE(relay.commitsCut(), 1);
        QCOMPARE(shop.db().scalar(count).toInt(), stored ? 1 : 0);
        if (!serverAway) {
            QCOMPARE(bool(told), !stored);
            if (told) {
                QVERIFY2(told->isConnectionLost() && told->cause() == kv::db::Cause::Lost,
                         qPrintable(told->text()));
                QVERIFY(!once.open());
            }
        } else {
            QVERIFY2(told && told->isOutcomeUnknown(), told ? qPrintable(told->text()) : "stored");
            QVERIFY(once.open());
            // Still away: the next press looks first, finds nothing out and stores nothing.
            QVERIFY_THROWS_EXCEPTION(kv::db::OutcomeUnknown, press(once));
            QVERIFY(once.open());
            relay.setRefusing(false);
        }
        // The press after: goes on with what was stored, or stores it now.
        if (told)
            QCOMPARE(press(once), QStringLiteral("bill 8"));
        QVERIFY(!once.open());
        QCOMPARE(shop.db().scalar(count).toInt(), 1);
        QCOMPARE(runs, stored || !told ? 1 : 2);
    }

    // A session that still holds the transaction whose COMMIT never came to it (cut on its way,
    // the server not told yet) is ended by the look, its transaction rolled back: not stored,
    // for good. Only that session is ended.
    void unansweredCommitEndsTheSessionStillHoldingIt()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::db::Database till, other;
        QVERIFY(till.open(shop.spec()) && other.open(shop.spec()));
        till.beginTransaction();
        till.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (9, 10)"));
        const kv::db::SentCommit sent {
            till.scalar(QStringLiteral("SELECT CAST(pg_current_xact_id() AS text)")).toString(),
            till.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong()};
        const qint64 otherPid = other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        QVERIFY(!shop.db().storedAfterAll(sent));
        QVERIFY(kv::test::sessionEnded(sent.serverProcess));
        QCOMPARE(other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), otherPid);
        QCOMPARE(shop.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE "
                                                 "PrevBillNo = 9")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, till.commit());
    }

    // A server that took the connection and then never answers holds no statement past the
    // connection's answer limit: the statement fails as a lost connection and says why, and
    // the next one connects again once the server answers. Given up from another thread (a
    // sender being stopped), a statement fails at once however long its limit, and so does
    // every later one on that connection. A server that never answers the connection itself is
    // given up at the connect limit, by the server's client library and through ODBC alike.
    // (The bounds are generous for a loaded machine: without the limits each would wait for
    // ever.)
    void silentServerIsGivenUp()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::PgRelay relay(shop.spec().host, shop.spec().port);
        QVERIFY2(relay.ok(), qPrintable(relay.error()));
        kv::db::ConnectionSpec spec = relay.through(shop.spec());
        spec.connectTimeoutSeconds = 2;
        spec.answerLimitSeconds = 1;
        kv::db::Database db;
        QVERIFY2(db.open(spec), qPrintable(db.errorText()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        relay.setSilent(true);
        QElapsedTimer clock;
        clock.start();
        try {
            db.scalar(QStringLiteral("SELECT 2"));
            QFAIL("the silent server answered");
        } catch (const DbError &e) {
            QVERIFY(e.isConnectionLost());
            QVERIFY2(e.text().contains(QLatin1String("did not answer within 1 seconds")),
                     qPrintable(e.text()));
        }
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        relay.setSilent(false);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 3")).toInt(), 3);

        spec.answerLimitSeconds = 3600;
        QVERIFY2(db.open(spec), qPrintable(db.errorText()));
        relay.setSilent(true);
        clock.restart();
        std::thread stopping([&db] { db.giveUpWaiting(); });
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(QStringLiteral("SELECT 4")));
        stopping.join();
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(QStringLiteral("SELECT 5")));
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        relay.setSilent(false);

        kv::test::SilentStandIn silent;
        QVERIFY(silent.ok());
        for (const kv::db::Engine engine : {kv::db::Engine::Postgres, kv::db::Engine::SqlServer}) {
            kv::db::ConnectionSpec unanswered;
            unanswered.engine = engine;
            unanswered.host = QStringLiteral("127.0.0.1");
            unanswered.port = silent.port();
            unanswered.database = QStringLiteral("MIS");
            unanswered.user = QStringLiteral("shop");
            unanswered.password = QStringLiteral("secret");
            unanswered.odbcDriver = QStringLiteral("FreeTDS");
            unanswered.connectTimeoutSeconds = 2;
            unanswered.answerLimitSeconds = 2;
            kv::db::Database never;
            clock.restart();
            QVERIFY(!never.open(unanswered));
            QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(silent.taken() >= 2);
    }

    void listsComeBackAsBound_data() { kv::test::engineRowsOnly(); }
    // A list handed to a statement as one value comes back row by row in its order, each value
    // as it was bound: texts with the list forms' own marks (quotes, backslashes, braces,
    // commas, the word NULL, a line end), empty and missing values, amounts with cents and
    // whole numbers. Any length is one statement; a NUL in a text is refused.
    void listsComeBackAsBound()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        using K = kv::db::ListKind;
        const std::vector<K> kinds {K::Text, K::Money, K::Integer};
        // clang-format off
        const std::vector<QVariantList> rows {
            {QStringLiteral("plain"),            Money::whole(250).toVariant(), 1},
            {QStringLiteral("say \"hi\", {x}"),  QStringLiteral("999.5"),       -2},
            {QStringLiteral("back\\slash\nline"), Money::fromDouble(0.0001).toVariant(), 0},
            {QStringLiteral("NULL"),             QVariant(),                    QVariant()},
            {QString(""),                        Money::fromDouble(1234567.89).toVariant(), 7},
            {QVariant(),                         Money::whole(0).toVariant(),   1LL << 40},
            {QStringLiteral("Müller ü"),         Money::whole(-3).toVariant(),  3},
        };
        // clang-format on
        const QString select = QStringLiteral("SELECT l.c1, l.c2, l.c3, l.n FROM (%1) l ORDER BY l.n")
                                   .arg(db.dialect().listRows(kinds));
        const kv::db::RecordSet back = db.query(select, db.dialect().listValues(kinds, rows));
        QCOMPARE(back.recordCount(), int(rows.size()));
        for (int r = 0; r < back.recordCount(); ++r) {
            QCOMPARE(back.value(r, 3).toInt(), r + 1);
            QCOMPARE(back.value(r, 0).isNull(), rows[size_t(r)][0].isNull());
            QCOMPARE(back.value(r, 0).toString(), rows[size_t(r)][0].toString());
            QCOMPARE(back.value(r, 1).isNull(), rows[size_t(r)][1].isNull());
            QCOMPARE(Money::fromVariant(back.value(r, 1)), Money::fromVariant(rows[size_t(r)][1]));
            QCOMPARE(back.value(r, 2).isNull(), rows[size_t(r)][2].isNull());
            QCOMPARE(back.value(r, 2).toLongLong(), rows[size_t(r)][2].toLongLong());
        }
        // An empty list and a long one read through the same statement.
        QCOMPARE(db.query(select, db.dialect().listValues(kinds, {})).recordCount(), 0);
        const std::vector<QVariantList> many(5000, QVariantList {QStringLiteral("x"), 1, 1});
        QCOMPARE(db.query(select, db.dialect().listValues(kinds, many)).recordCount(), 5000);
        QVERIFY_THROWS_EXCEPTION(DbError, db.dialect().listValues(
                                              kinds, {{QStringLiteral("a") + QChar(0), 1, 1}}));
    }

    void firstRowsByDialect_data() { kv::test::engineRowsOnly(); }
    void firstRowsByDialect()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        for (int i = 1; i <= 5; ++i)
            db.exec(QStringLiteral("INSERT INTO AccountRecord (RecordDate, RestAmount) VALUES (?, ?)"),
                    {QDate(2026, 1, i), i * 100});
        auto rs = db.query(db.dialect().selectFirst(
            2, QStringLiteral("RecordDate FROM AccountRecord ORDER BY RecordDate DESC")));
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.field(0).toDate(), QDate(2026, 1, 5));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
