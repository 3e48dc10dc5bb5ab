// Receipts stored before receipts had keys, settled as the shop database is made ready, on both
// engines: the same parts and account rows as the rule first written for them (a receipt at a
// time, reading every invoice of its customer each time), in pieces of any size; a settlement
// whose till was killed half-way kept what it settled and the next start finishes it; two
// tills started at once on a server shop both reach the login, the second told that the shop
// is being made ready; the head office gets the settled invoices' account rows once it answers.

#include "support/databases/fixture.h"
#include "support/databases/tillprocess.h"
#include "support/shops/firstsettlement.h"
#include "support/shops/headofficeshop.h"
#include "support/shops/shopprofile.h"

#include "core/headoffice.h"
#include "core/headofficequeue.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/shell/frmlogin.h"
#include "wholesale/accounts.h"
#include "wholesale/earlierreceipts.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

using kv::Money;
using kv::db::Database;
using kv::test::EngineUnderTest;
using kv::test::engineName;
using kv::test::readUntil;

namespace {

const QDate D(2026, 5, 14);

Money m(double amount)
{
    return Money::fromDouble(amount);
}

// An invoice of one line (its goods after discount), with what was paid on it less its VAT.
void addInvoice(Database &db,
                const QString &customer,
                const QString &number,
                const QDate &date,
                double goods,
                double paidLessVat = 0)
{
    db.exec(QStringLiteral("INSERT INTO CustomerAccount (SBillno, market_code, cus_code, "
                           "TotalAmount, TotalDiscount, PaidAmount, DueAmount, InvoiceDate, "
                           "PaymentType) VALUES (?, 'M1', ?, ?, 0, ?, ?, ?, 'Cash')"),
            {number, customer, goods, paidLessVat, goods - paidLessVat, date});
    db.exec(QStringLiteral("INSERT INTO product_sales (invoice_no, invoice_date, market_code, "
                           "pro_code, StyleNo, order_qnty, invoice_qnty, UnitPrice, cus_code, "
                           "discount) VALUES (?, ?, 'M1', 'P01', 'AB0000000001', 1, 1, ?, ?, 0)"),
            {number, date, goods, customer});
}

// A receipt as an earlier version stored it, listed as the schema step lists it: without a key
// (or, `keyed`, one today's program wrote, with its key).
void addReceipt(Database &db,
                const QString &customer,
                const QString &reference,
                const QDate &date,
                const QTime &time,
                double amount,
                double less = 0,
                const QString &type = QStringLiteral("Cash"),
                bool keyed = false)
{
    const QVariantList row {customer, amount, less, type, reference, date, time};
    db.exec(QStringLiteral("INSERT INTO money_received (cus_code, amount, lessamount, "
                           "payment_type, bank_name, Reference, m_date, m_time, received_by) "
                           "VALUES (?, ?, ?, ?, 'Bank', ?, ?, ?, 'clerk')"),
            row);
    db.exec(QStringLiteral("INSERT INTO ReceiptKey (receipt_key, cus_code, amount, lessamount, "
                           "payment_type, Reference, m_date, m_time) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            QVariantList {keyed ? QVariant(kv::wholesale::newReceiptKey())
                                : QVariant(QMetaType::fromType<QString>())}
                + row);
}

// A part an earlier version kept beside its receipt (by customer, reference, date and minute).
void addKeptPart(Database &db,
                 const QString &customer,
                 const QString &reference,
                 const QDate &date,
                 const QTime &time,
                 const QString &invoice,
                 double amount)
{
    db.exec(QStringLiteral("INSERT INTO ReceiptSettlement (cus_code, Reference, m_date, m_time, "
                           "invoice_no, amount, lessamount) VALUES (?, ?, ?, ?, ?, ?, 0)"),
            {customer, reference, date, time, invoice, amount});
}

// A shop of two customers with every kind of receipt the rule tells apart. A: a receipt naming
// its invoice; two payments on account alike in every column; a condition receipt paying more
// than its condition owes; a payment with a Less; one whose parts an earlier version kept; one
// today's program stored with a key, left unsettled; an invoice a return left in credit. B: a
// payment on account beyond what B owes. And a receipt without a customer.
void smallShop(Database &db)
{
    const QString a = QStringLiteral("A1"), b = QStringLiteral("B1");
    addInvoice(db, a, QStringLiteral("0726040001"), D.addDays(-40), 1000);
    addInvoice(db, a, QStringLiteral("0726040002"), D.addDays(-39), 800, 200);
    addInvoice(db, a, QStringLiteral("0726040003"), D.addDays(-38), 500, 700); // a credit of 200
    addInvoice(db, a, QStringLiteral("0726040004"), D.addDays(-30), 1200);
    addInvoice(db, a, QStringLiteral("0726040005"), D.addDays(-35), 600);
    addInvoice(db, a, QStringLiteral("0726040006"), D.addDays(-20), 900);
    addInvoice(db, a, QStringLiteral("0726040007"), D.addDays(-10), 2500);
    db.exec(QStringLiteral("INSERT INTO SaleCondition (ConditionNo, cus_code, invoice_no, Status) "
                           "VALUES ('77', 'A1', '0726040005', '1')"));
    addReceipt(db, a, QStringLiteral("0726040002"), D.addDays(-37), QTime(9, 0), 300);
    addReceipt(db, a, QStringLiteral("ADVANCE"), D.addDays(-36), QTime(10, 0), 700);
    addReceipt(db, a, QStringLiteral("ADVANCE"), D.addDays(-36), QTime(10, 0), 700);
    addReceipt(db,
               a,
               QStringLiteral("77"),
               D.addDays(-34),
               QTime(11, 0),
               650,
               0,
               QStringLiteral("Condition"));
    addReceipt(db, a, QStringLiteral("LESS"), D.addDays(-33), QTime(12, 0), 400, 100);
    addReceipt(db, a, QStringLiteral("OLDPART"), D.addDays(-32), QTime(13, 0), 300);
    addKeptPart(db,
                a,
                QStringLiteral("OLDPART"),
                D.addDays(-32),
                QTime(13, 0),
                QStringLiteral("0726040006"),
                300);
    addReceipt(db,
               a,
               QStringLiteral("KEYED"),
               D.addDays(-31),
               QTime(14, 0),
               150,
               0,
               QStringLiteral("Cash"),
               true);
    addInvoice(db, b, QStringLiteral("0726040101"), D.addDays(-25), 400);
    addReceipt(db, b, QStringLiteral("ON ACCOUNT"), D.addDays(-24), QTime(9, 30), 1000);
    addReceipt(db, b, QStringLiteral("0726040101"), D.addDays(-23), QTime(9, 30), 100);
    db.exec(QStringLiteral("INSERT INTO ReceiptKey (amount, Reference, m_date, m_time) VALUES "
                           "(50, 'NOBODY', ?, ?)"),
            {D.addDays(-22), QTime(8, 0)});
}

QString text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return Money::fromVariant(value).toPlainString();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm"));
    default:
        return value.isNull() ? QStringLiteral("-") : value.toString();
    }
}

QStringList rows(Database &db, const QString &sql)
{
    QStringList out;
    for (kv::db::RecordSet r = db.query(sql); !r.eof(); r.moveNext()) {
        QStringList fields;
        for (int i = 0; i < r.fieldCount(); ++i)
            fields << (r.fieldName(i).endsWith(QLatin1String("amount"), Qt::CaseInsensitive)
                               || r.fieldName(i).endsWith(QLatin1String("discount"),
                                                          Qt::CaseInsensitive)
                           ? Money::fromVariant(r.field(i)).toPlainString()
                           : text(r.field(i)));
        out << fields.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// What a settlement left: the account rows, each settled part with the receipt its key names
// (a credit moved from one invoice to another has a key of its own), the receipts still
// without a key, the day book.
struct Outcome
{
    QStringList accounts, parts, keys, dayBook;
    int keyless = -1;
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

Outcome outcome(Database &db)
{
    Outcome o;
    o.accounts = rows(db,
                      QStringLiteral("SELECT SBillno, TotalAmount, TotalDiscount, PaidAmount, "
                                     "DueAmount FROM CustomerAccount"));
    o.parts
        = rows(db,
               QStringLiteral("SELECT s.cus_code, s.Reference, s.m_date, s.m_time, s.invoice_no, "
                              "s.amount, s.lessamount, k.Reference AS receipt, k.m_date AS "
                              "receipt_date, k.amount AS receipt_amount FROM ReceiptSettlement s "
                              "LEFT JOIN ReceiptKey k ON k.receipt_key = s.receipt_key"));
    o.keys = rows(db,
                  QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT receipt_key) FROM "
                                 "ReceiptKey"));
    o.dayBook = rows(db,
                     QStringLiteral("SELECT RecordDate, RestAmount, VatAmount FROM "
                                    "AccountRecord"));
    o.keyless = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE receipt_key IS "
                                         "NULL"))
                    .toInt();
    return o;
}

QString shown(const Outcome &o)
{
    return QStringLiteral("accounts:\n%1\nparts:\n%2\nkeys %3, keyless %4")
        .arg(o.accounts.join(QLatin1Char('\n')),
             o.parts.join(QLatin1Char('\n')),
             o.keys.join(QLatin1Char(',')))
        .arg(o.keyless);
}

std::set<QString> queued(Database &db)
{
    std::set<QString> kept;
    for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT record_key FROM HeadOfficeQueue "
                                                       "WHERE procedure_name = 'CustomAccount'"));
         !r.eof();
         r.moveNext())
        kept.insert(r.field(0).toString());
    return kept;
}

// An older shop of `customers` customers, each with `receipts` invoices of 1000 and as many
// payments on account of 900 (every tenth naming an invoice instead), taken back to the schema
// before the keys as tst_schema takes files back: the receipts' keys, the VAT kept beside them,
// the settled parts' key and what came after them gone.
void olderShop(Database &db, int customers, int receipts)
{
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount) VALUES (5000, 5000, ?, 0)"),
            {D.addDays(-1)});
    kv::db::Transaction tx(db);
    for (int c = 0; c < customers; ++c) {
        const QString customer = QStringLiteral("C%1").arg(c);
        for (int i = 0; i < receipts; ++i) {
            const QString invoice = QStringLiteral("07%1%2")
                                        .arg(c, 2, 10, QLatin1Char('0'))
                                        .arg(i, 6, 10, QLatin1Char('0'));
            const QDate day = D.addDays(-2 * receipts + 2 * i);
            addInvoice(db, customer, invoice, day, 1000);
            db.exec(QStringLiteral("INSERT INTO money_received (cus_code, amount, lessamount, "
                                   "payment_type, Reference, m_date, m_time) VALUES (?, 900, 0, "
                                   "'Cash', ?, ?, ?)"),
                    {customer,
                     i % 10 == 9 ? invoice : QStringLiteral("ADVANCE"),
                     day.addDays(1),
                     QTime(10 + i % 8, i % 60)});
        }
    }
    tx.commit();
    for (const char *table : {"ReceiptKey", "ReceiptVat", "HeadOfficeQueue"})
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    db.exec(QStringLiteral("DROP TABLE ReceiptSettlement"));
    kv::core::TableDef parts = *kv::core::findTable(QStringLiteral("ReceiptSettlement"));
    parts.columns.pop_back(); // its receipt_key
    db.exec(kv::core::createTableSql(db.dialect(), parts, false));
    db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 11"));
}

} // namespace

class TestEarlierReceipts : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::clock::setFixed(QDateTime(D, QTime(10, 30))); }
    void cleanup() { kv::wholesale::setEarlierReceiptsPiece(0); }

    // The same shop settled by the rule as first written and by the settlement, in pieces of
    // one receipt, three, and the usual size: the same account rows, the same parts of the
    // same receipts, every receipt with a key of its own, the day book as it stood; the
    // invoices whose rows changed kept for the head office. A second run finds nothing to do.
    void settlesAsTheRuleDid_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("piece");
        for (const int piece : {1, 3, 0})
            kv::test::addEngineRows(qPrintable(QStringLiteral("pieces of %1").arg(piece)),
                                    [piece](QTestData &row) { row << piece; });
    }
    void settlesAsTheRuleDid()
    {
        QFETCH(int, piece);
        KV_FETCH_ENGINE();
        kv::test::ShopDb before(engine), after(engine);
        QVERIFY2(before.ok() && after.ok(), qPrintable(before.error() + after.error()));
        smallShop(before.db());
        smallShop(after.db());
        const Outcome unsettled = outcome(after.db());
        QCOMPARE(unsettled.keyless, 9);

        const std::set<QString> changed = kv::test::settleAsFirstWritten(before.db());
        kv::wholesale::setEarlierReceiptsPiece(piece);
        QVERIFY(kv::wholesale::earlierReceiptsWaiting(after.db()));
        std::vector<std::pair<qint64, qint64>> told;
        kv::wholesale::settleEarlierReceipts(
            after.db(), [&](qint64 done, qint64 of) { told.emplace_back(done, of); });
        const Outcome expected = outcome(before.db()), got = outcome(after.db());
        QVERIFY2(
            got == expected,
            qPrintable(QStringLiteral("got\n%1\nexpected\n%2").arg(shown(got), shown(expected))));
        QCOMPARE(got.keyless, 0);
        QCOMPARE(got.keys, QStringList {QStringLiteral("10|10")});
        QCOMPARE(got.dayBook, unsettled.dayBook);
        QCOMPARE(queued(after.db()), changed);
        QVERIFY(changed.size() >= 6);
        // Told from none to all, by receipts.
        QCOMPARE(told.front(), std::make_pair(qint64(0), qint64(9)));
        QCOMPARE(told.back(), std::make_pair(qint64(9), qint64(9)));

        QVERIFY(!kv::wholesale::earlierReceiptsWaiting(after.db()));
        kv::wholesale::settleEarlierReceipts(after.db());
        QCOMPARE(outcome(after.db()), got);
    }

    // Money Receive's save settles what is left of its customer first, in its own
    // transaction, and gives the settled invoices' calls before its own.
    void aSaveSettlesItsCustomerFirst_data() { kv::test::engineRowsOnly(); }
    void aSaveSettlesItsCustomerFirst()
    {
        KV_OPEN_SHOP_DB(shop);
        Database &db = shop.db();
        smallShop(db);
        std::vector<kv::core::HeadOfficeCall> calls;
        {
            kv::db::Transaction tx(db);
            kv::wholesale::settleEarlierReceiptsOf(db, QStringLiteral("B1"), calls);
            tx.commit();
        }
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].procedure, QStringLiteral("CustomAccount"));
        QCOMPARE(calls[0].arguments.at(0).toString(), QStringLiteral("0726040101"));
        QCOMPARE(Money::fromVariant(calls[0].arguments.at(5)), m(400)); // paid
        QCOMPARE(Money::fromVariant(calls[0].arguments.at(6)), m(0)); // due
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE receipt_key IS "
                                          "NULL AND cus_code = 'B1'"))
                     .toInt(),
                 0);
        // The other customer's wait for the opening.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE receipt_key IS "
                                          "NULL AND cus_code = 'A1'"))
                     .toInt(),
                 6);
        calls.clear();
        kv::wholesale::settleEarlierReceiptsOf(db, QStringLiteral("B1"), calls);
        QVERIFY(calls.empty());
    }

    // An older shop's opening, killed half-way through its settlement: what the pieces before
    // settled stays settled, and the next start settles the rest, to the same end as a start
    // that was never killed.
    void aKilledSettlementGoesOnAtTheNextStart_data() { kv::test::engineRowsOnly(); }
    void aKilledSettlementGoesOnAtTheNextStart()
    {
        KV_FETCH_ENGINE();
        kv::test::ShopDb killed(engine), whole(engine);
        QVERIFY2(killed.ok() && whole.ok(), qPrintable(killed.error() + whole.error()));
        for (kv::test::ShopDb *shop : {&killed, &whole})
            olderShop(shop->db(), 3, 400);
        kv::wholesale::registerEarlierReceipts();
        kv::wholesale::setEarlierReceiptsPiece(100);
        kv::core::upgradeShopSchema(whole.db());

        QProcess till;
        till.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--killed"), kv::test::engineName(engine), killed.spec().database});
        const QString said = readUntil(till, QStringLiteral("stopped"));
        QVERIFY2(said.contains(QStringLiteral("stopped after 300 of 1200")), qPrintable(said));
        ::kill(pid_t(till.processId()), SIGKILL);
        QVERIFY(till.waitForFinished(10000));

        Database &db = killed.db();
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        const int left = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE "
                                                  "receipt_key IS NULL"))
                             .toInt();
        QVERIFY2(left > 0 && left <= 900, qPrintable(QString::number(left)));
        // The parts of the receipts settled before the kill stand.
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptSettlement WHERE "
                                         "receipt_key IN (SELECT receipt_key FROM ReceiptKey)"))
                    .toInt()
                >= 270);
        QVERIFY(kv::core::shopNeedsReadying(db));
        kv::core::upgradeShopSchema(db);
        QVERIFY(!kv::core::shopNeedsReadying(db));
        QVERIFY2(outcome(db) == outcome(whole.db()),
                 qPrintable(shown(outcome(db)) + QStringLiteral("\n---\n")
                            + shown(outcome(whole.db()))));
        QCOMPARE(queued(db), queued(whole.db()));
    }

    // Two tills started at the same moment on a server shop that needs its old receipts
    // settled: one settles them (told in steps, then by receipts) while the other waits, told
    // that another till makes the shop ready; both reach the login window.
    void twoTillsStartAtOnce()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        olderShop(shop.db(), 3, 700);
        kv::test::ShopProfile {.licence = QStringLiteral("00000107"),
                               .name = QStringLiteral("Alpha-Uttara"),
                               .appVersion = QString::number(kv::core::programVersionNumber())}
            .insert(shop.db());
        QProcess tills[2];
        for (QProcess &till : tills) {
            till.setProcessChannelMode(QProcess::SeparateChannels);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            till.setProcessEnvironment(env);
            till.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--till"), shop.spec().database});
        }
        // One makes the shop ready and stops at its settlement until let go; the other is told
        // of it once it waited a second.
        QString said[2];
        int settling = -1;
        QElapsedTimer waited;
        waited.start();
        while (settling < 0 && waited.elapsed() < 60000) {
            for (int i = 0; i < 2; ++i) {
                tills[i].waitForReadyRead(200);
                said[i] += QString::fromLocal8Bit(tills[i].readAllStandardOutput());
                if (said[i].contains(QStringLiteral("old receipts). Please wait.")))
                    settling = i;
            }
        }
        QVERIFY2(settling >= 0, qPrintable(said[0] + QStringLiteral("\n--\n") + said[1]));
        const int other = 1 - settling;
        said[other] += readUntil(tills[other], QStringLiteral("seconds so far)."));
        QVERIFY2(said[other].contains(
                     QStringLiteral("Another till is making the shop database ready for this "
                                    "version of the program. Please wait (")),
                 qPrintable(said[other]));
        QVERIFY(!said[other].contains(QStringLiteral("Making the shop database ready")));
        const int steps = kv::core::currentSchemaVersion() - 11 + 1;
        QVERIFY2(said[settling].contains(
                     QStringLiteral("Making the shop database ready for this version of the "
                                    "program (step %1 of %1: 0 of 2100 old receipts). Please "
                                    "wait.")
                         .arg(steps)),
                 qPrintable(said[settling]));
        tills[settling].write("go\n");
        QVERIFY(tills[settling].waitForBytesWritten(10000));
        for (int i = 0; i < 2; ++i) {
            said[i] += readUntil(tills[i], QStringLiteral("login window"));
            QVERIFY(tills[i].waitForFinished(60000));
            said[i] += QString::fromLocal8Bit(tills[i].readAllStandardOutput());
            QVERIFY2(tills[i].exitCode() == 0 && said[i].contains(QStringLiteral("login window")),
                     qPrintable(said[i] + QString::fromLocal8Bit(tills[i].readAllStandardError())));
            QVERIFY(!said[i].contains(QStringLiteral("[ShopServer]")));
        }
        QVERIFY(said[settling].contains(QStringLiteral("2100 of 2100 old receipts")));
        QCOMPARE(shop.db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE "
                                            "receipt_key IS NULL"))
                     .toInt(),
                 0);
    }

    // The invoices the settlement changed reach the head office once its link answers, from
    // their rows as they stand; while it does not answer they stay kept.
    void theHeadOfficeGetsTheSettledRows()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        Database &db = office.shop.db();
        kv::wholesale::registerEarlierReceipts();
        // A customer's two invoices of two days before, settled by the receipts of that day:
        // P paid 500 naming it and 650 on account; K, sold on condition 4711, paid by it.
        addInvoice(db, QStringLiteral("C1"), QStringLiteral("P"), D.addDays(-2), 1000, 350);
        addInvoice(db, QStringLiteral("C1"), QStringLiteral("K"), D.addDays(-2), 800, -120);
        db.exec(QStringLiteral("INSERT INTO SaleCondition (ConditionNo, cus_code, invoice_no) "
                               "VALUES ('4711', 'C1', 'K')"));
        addReceipt(db, QStringLiteral("C1"), QStringLiteral("P"), D.addDays(-2), QTime(11, 0), 500);
        addReceipt(
            db, QStringLiteral("C1"), QStringLiteral("ADVANCE"), D.addDays(-2), QTime(11, 0), 650);
        addReceipt(db,
                   QStringLiteral("C1"),
                   QStringLiteral("4711"),
                   D.addDays(-2),
                   QTime(11, 0),
                   920,
                   0,
                   QStringLiteral("Condition"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(queued(db), (std::set<QString> {QStringLiteral("K"), QStringLiteral("P")}));

        kv::test::HeadOfficeStandIn::stopAnswering(office.folder);
        QVERIFY(!korv_ConnectHeadOffice());
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 0);
        QCOMPARE(queued(db).size(), size_t(2));

        office.office.useAsHeadOffice(office.folder);
        QVERIFY(korv_ConnectHeadOffice());
        QCOMPARE(kv::core::sendQueuedHeadOfficeCalls(db, gHeadOfficeConnection).sent, 2);
        QVERIFY(queued(db).empty());
        QStringList sent;
        for (const QStringList &call : office.office.calls(QStringLiteral("CustomAccount")))
            sent << QStringList {call[0], call[3], call[4], call[5], call[6], call[7], call[11]}
                        .join(QLatin1Char('|'));
        sent.sort();
        QCOMPARE(sent,
                 (QStringList {QStringLiteral("K|800|0|800|0|2026-05-12|money"),
                               QStringLiteral("P|1000|0|1000|0|2026-05-12|money")}));
    }
};

// A till started on the shop: its tables brought up, it stops for good once its settlement
// has settled 300 receipts (its process is killed there).
int killedTill(const QString &engine, const QString &database)
{
    kv::db::Database db;
    if (!db.open(kv::test::tillSpec(engine, database)))
        return 2;
    kv::core::upgradeShopSchema(db);
    kv::wholesale::setEarlierReceiptsPiece(100);
    kv::wholesale::settleEarlierReceipts(db, [](qint64 done, qint64 of) {
        if (done < 300)
            return;
        std::printf("stopped after %lld of %lld\n", done, of);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    });
    return 0;
}

// A till started as the program starts: its program folder names the server shop, the shop is
// opened as the login window opens it. Every notice it shows is said on its output; at its
// settlement's first notice it waits for a line on its input. Then it says whether the login
// window showed.
int startingTill(const QString &database)
{
    kv::test::ProgramFolder folder;
    const kv::test::PgServer server = kv::test::PgServer::fromEnvironment();
    folder.writeServerFile(server.host.toUtf8());
    folder.setSetting(QStringLiteral("ShopServer/Port"), server.port);
    folder.setSetting(QStringLiteral("ShopServer/Database"), database);
    folder.setSetting(QStringLiteral("ShopServer/Login"), server.user);
    folder.setSetting(QStringLiteral("ShopServer/Password"), server.password);
    kv::wholesale::registerEarlierReceipts();
    // A message the start shows is said, never waited on.
    kv::ui::ScriptedAnswerer answers;
    struct Notices : QObject
    {
        QString last;
        bool held = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *label = qobject_cast<QLabel *>(watched);
            if (event->type() == QEvent::Paint && label
                && label->objectName() == QLatin1String("kvSchemaNotice")
                && label->text() != last) {
                last = label->text();
                std::printf("%s\n", qPrintable(last));
                std::fflush(stdout);
                if (!held && last.contains(QLatin1String("old receipts"))) {
                    held = true;
                    std::string line;
                    std::getline(std::cin, line);
                }
            }
            return false;
        }
    } notices;
    qApp->installEventFilter(&notices);
    showLoginWindow();
    for (const auto &message : answers.messages)
        std::printf("message: %s\n", qPrintable(message.text));
    qApp->removeEventFilter(&notices);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) {
            std::printf("login window\n");
            return 0;
        }
    return 1;
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--killed") == 0) {
        QCoreApplication app(argc, argv);
        return killedTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--till") == 0) {
        // What the till said is all the test reads: it ends there, its windows left as they
        // are (its program folder removed).
        QApplication app(argc, argv);
        const int status = startingTill(QString::fromLocal8Bit(argv[2]));
        std::fflush(stdout);
        std::_Exit(status);
    }
    QCoreApplication app(argc, argv);
    TestEarlierReceipts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_earlier_receipts.moc"
