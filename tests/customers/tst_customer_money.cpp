// A wholesale customer's money on every road, on both engines, through the routines the
// windows call: one customer walked through an invoice on credit, its payment by a money
// receipt, a second invoice paid in part at the invoice, the return of one of its lines, its
// re-save with a line added, a customer return of one piece and a last payment. After every
// step: the account rows, the customer's balance, the dues list, the statement's closing
// balance, the day's VAT and the printed invoices' totals, against figures worked out by hand.
// The roads beside it, walked the same way: an invoice paid on a later day, a condition paid
// by a condition receipt and then paid again, invoices settled by payments on account, a
// Cash and a Cheque receipt on one day. A customer's credit paying new invoices. And a shop
// file from before receipts were settled, opened by this program, with the days after it.

#include "support/databases/fixture.h"
#include "support/shops/dayfigures.h"
#include "support/shops/moneyreceipt.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"
#include "support/shops/wholesale_seed.h"

#include "cashbook/frmshopacc_rules.h"
#include "customers/customerreports.h"
#include "customers/frmCustomer_Return_rules.h"
#include "customers/frmmoney_receive_rules.h"
#include "wholesale/accounts.h"
#include "wholesale/frmconditionsale_rules.h"
#include "wholesale/designs.h"
#include "wholesale/earlierreceipts.h"
#include "wholesale/invoicebook.h"

#include "core/dayclose.h"
#include "core/daysummary_internal.h"
#include "core/schema.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/report/report.h"

#include <QTest>

#include <functional>

using kv::Money;
using kv::test::ShopSession;
using namespace kv::wholesale;

namespace {

const QDate D(2026, 5, 14); // the business day of every step (the clock at 10:30)
const QString kCustomer = QStringLiteral("1712345678");
const QString kShopNo = QStringLiteral("00000107");
const QString kA = QStringLiteral("0726050001");
const QString kB = QStringLiteral("0726050002");
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

Money m(const char *text)
{
    return kv::test::wholesale::money(text);
}

// The goods: four styles and their products, enough pieces of each.
const QString kStyle1 = QStringLiteral("AB0000000001");
const QString kStyle2 = QStringLiteral("AB0000000002");
const QString kStyle3 = QStringLiteral("AB0000000003");
const QString kStyle4 = QStringLiteral("AB0000000004");

void seed(ShopSession &shop)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(D, QTime(10, 30)));
    auto &db = shop.db();
    kv::test::addProduct(db, QStringLiteral("P03"), QStringLiteral("Jacket"));
    kv::test::addProduct(db, QStringLiteral("P04"), QStringLiteral("Scarf"));
    const QString pids[] = {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                            QStringLiteral("P04")};
    const QString styles[] = {kStyle1, kStyle2, kStyle3, kStyle4};
    for (int i = 0; i < 4; ++i)
        kv::test::wholesale::receive(db, styles[i], 4, QDate(2026, 1, 1), pids[i]);
}

InvoiceLine line(const QString &pid, const QString &style, qint64 qty, const char *price,
                 const char *discount = "0", bool unsaved = true)
{
    return InvoiceLine {pid, style, qty, qty, m(price), m(discount), unsaved};
}

// What the invoice screen shows for its lines and passes to Save.
InvoiceEntry entry(std::vector<InvoiceLine> lines, const QString &type, const char *paid)
{
    InvoiceEntry e;
    e.customerCode = kCustomer;
    e.areaCode = QStringLiteral("M1");
    e.invoiceDate = e.deliveryDate = D;
    e.lines = std::move(lines);
    for (const InvoiceLine &l : e.lines) {
        const LineCharge c = lineCharge(l.unitPrice, l.unitDiscount, l.invoiceQuantity, m("0.15"));
        e.tpValue += l.unitPrice * l.invoiceQuantity;
        e.totalDiscount += l.unitDiscount * l.invoiceQuantity;
        e.totalVat += c.vat;
    }
    e.netValue = e.tpValue - e.totalDiscount;
    e.netPayable = e.netValue + e.totalVat;
    e.paymentType = type;
    e.paymentName = type.isEmpty() ? QString() : QStringLiteral("BDT");
    e.paid = m(paid);
    return e;
}

InvoiceBook book()
{
    return InvoiceBook(gShopConnection, InvoiceShop::fromSession());
}

template<typename Result>
QString refusalOf(const Result &result)
{
    const auto *notice = std::get_if<kv::ui::Notice>(&result);
    return notice ? notice->text : QString();
}

// A money receipt of the customer as the window takes it; the refusal's text, or nothing.
QString receive(kv::db::Database &db, const QString &reference, const char *paid,
                const QString &type = QStringLiteral("Cash"), const QString &bank = QString())
{
    return kv::test::receiveMoney(db, kCustomer, kShopNo, reference, paid, type, bank);
}

// ---- What the walk checks after each step

struct Account
{
    const char *total = nullptr; // nullptr: no invoice yet
    const char *discount = "0";
    const char *paidLessVat = "0";
    const char *due = "0";
};

struct Printed
{
    const char *payable = nullptr; // nullptr: no invoice yet
    const char *paid = nullptr;
    const char *due = nullptr;
};

struct Step
{
    const char *name;
    std::function<QString()> action; // the refusal's text, or nothing
    Account a;
    Account b;
    const char *outstanding; // the customer's balance: the due list and the statement too
    const char *dayVat; // the day book's VAT of the day
    Printed printA;
    Printed printB;
    const char *drawer; // the money the drawer took so far: the day's Rest + V
};

QVariantList accountRow(ShopSession &shop, const QString &invoice)
{
    const kv::db::RecordSet rs = shop.db().query(
        QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount FROM "
                       "CustomerAccount WHERE SBillno = ?"),
        {invoice});
    QVariantList out;
    if (!rs.eof())
        for (int i = 0; i < 4; ++i)
            out << Money::fromVariant(rs.field(i)).toPlainString();
    return out;
}

QVariantList expectedRow(const Account &a)
{
    if (!a.total)
        return {};
    return {QLatin1String(a.total), QLatin1String(a.discount), QLatin1String(a.paidLessVat),
            QLatin1String(a.due)};
}

// The printed invoice's net payable, paid and due.
QStringList printedTotals(const QString &invoice)
{
    const auto r = makeInvoicePrint(
        {invoice, QStringLiteral("1 Lake Road"), QStringLiteral("1712345678"), m("15"), m("0.15"),
         kUs});
    if (!r->run() || r->renderedPages().isEmpty())
        return {};
    return {r->field(QStringLiteral("txttotal_pay_amount")).text(),
            r->field(QStringLiteral("txtpaidamount")).text(),
            r->field(QStringLiteral("txtdueamount")).text()};
}

QStringList expectedPrint(const Printed &p)
{
    if (!p.payable)
        return {};
    return {QLatin1String(p.payable), QLatin1String(p.paid), QLatin1String(p.due)};
}

// The customer's statement from `from` to D: its closing balance.
QString statementBalance(const QDate &from)
{
    const auto statement
        = kv::customers::makeCustomerOutstanding({kCustomer, kCustomer, from, D, m("0.15"), kUs});
    if (!statement->run())
        return QStringLiteral("no statement");
    return statement->field(QStringLiteral("txtcurrent_balance")).text();
}

// An invoice as worked out by hand: its account row and its printed figures (these only when
// given).
struct Invoice
{
    const QString *number;
    Account account;
    Printed print;
};

// The step, the invoices as worked out, and the customer's balance and statement from `from`.
void checkAccounts(ShopSession &shop,
                   const QByteArray &at,
                   const std::vector<Invoice> &invoices,
                   const char *outstandingText,
                   const QDate &from);

// The running VAT of the day book's latest row.
Money latestDayVat(ShopSession &shop)
{
    return Money::fromVariant(shop.value(shop.db().dialect().selectFirst(
        1, QStringLiteral("VatAmount FROM AccountRecord ORDER BY RecordDate DESC"))));
}

QStringList texts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

void checkAccounts(ShopSession &shop,
                   const QByteArray &at,
                   const std::vector<Invoice> &invoices,
                   const char *outstandingText,
                   const QDate &from)
{
    for (const Invoice &invoice : invoices) {
        const QByteArray which = at + " on " + invoice.number->toLatin1();
        QVERIFY2(accountRow(shop, *invoice.number) == expectedRow(invoice.account),
                 which.constData());
        if (invoice.print.payable)
            QVERIFY2(printedTotals(*invoice.number) == expectedPrint(invoice.print),
                     which.constData());
    }
    const Money outstanding = m(outstandingText);
    QVERIFY2(customerOutstanding(shop.db(), kCustomer, m("0.15")) == outstanding, at.constData());
    QVERIFY2(statementBalance(from) == kUs.toString(outstanding.toDouble(), 'f', 2), at.constData());
}

} // namespace

class TestCustomerMoney : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        kv::clock::reset();
        gVatRate = Money();
    }

    void walk_data() { kv::test::engineRowsOnly(); }
    void walk()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        const auto saveNew = [&](std::vector<InvoiceLine> lines, const char *paid) {
            return refusalOf(book().save(entry(std::move(lines), kCash, paid), link));
        };
        // The customer's goods, and what B holds once recalled.
        const InvoiceLine b2 = line(QStringLiteral("P02"), kStyle2, 3, "500", "10", false);
        const InvoiceLine b3 = line(QStringLiteral("P03"), kStyle3, 2, "1000", "0", false);

        // At 15 % VAT; a unit's VAT is that of its price less discount, up to a whole unit.
        //   A: 1 x 1050               VAT 157.5 -> 158   charges 1208
        //   B: 3 x (500 - 10) = 1470   VAT 3 x 74 (73.5)  = 222   charges 1692
        //      2 x 1000       = 2000   VAT 2 x 150        = 300   charges 2300
        //                                   B's VAT 522, B charges 3992
        //   added to B: 1 x 800        VAT 120            charges 920
        // paid less VAT = what was paid less the VAT of the goods kept;
        // due = goods after discount - paid less VAT - Less.
        // clang-format off
        const Step steps[] = {
            {"A saved on credit",
             [&] { return saveNew({line(QStringLiteral("P01"), kStyle1, 1, "1050")}, "0"); },
             // paid less VAT 0 - 158; due 1050 + 158
             {"1050", "0", "-158", "1208"}, {}, "1208", "0",
             {"1,208.00", "0.00", "1208"}, {}, "0"},
            {"A paid in full by a money receipt",
             [&] { return receive(db, kA, "1208"); },
             // -158 + 1208; the first payment brings A's 158 into the day book
             {"1050", "0", "1050", "0"}, {}, "0", "158",
             {"1,208.00", "1,208.00", "0"}, {}, "1208"},
            {"B saved with 2000 paid at the invoice",
             [&] { return saveNew({line(QStringLiteral("P02"), kStyle2, 3, "500", "10"),
                                   line(QStringLiteral("P03"), kStyle3, 2, "1000")}, "2000"); },
             // 2000 - 522; 3992 - 2000; day VAT 158 + 522
             {"1050", "0", "1050", "0"}, {"3500", "30", "1478", "1992"}, "1992", "680",
             {"1,208.00", "1,208.00", "0"}, {"3,992.00", "2,000.00", "1992"}, "3208"},
            {"B's line of three returned",
             [&] { return refusalOf(book().returnLine(kB, QStringLiteral("M1"), kCustomer, b2, link)); },
             // gives back 1470 + 222 = 1692: paid less VAT 1478 + 222, due 1992 - 1692; the
             // 2000 paid collects 300 of VAT now: 680 - 222, the 222 the drawer's cash again
             {"1050", "0", "1050", "0"}, {"2000", "0", "1700", "300"}, "300", "458",
             {"1,208.00", "1,208.00", "0"}, {"2,300.00", "2,000.00", "300"}, "3208"},
            {"B re-saved with a line added",
             [&] {
                 InvoiceEntry e = entry({b3, line(QStringLiteral("P04"), kStyle4, 1, "800")}, QString(), "0");
                 return refusalOf(book().resave(kB, e, link));
             },
             // owes 920 more: paid less VAT 1700 - 120, due 300 + 920; the 2000 paid collects
             // the added 120 too, out of the drawer's cash: 458 + 120
             {"1050", "0", "1050", "0"}, {"2800", "0", "1580", "1220"}, "1220", "578",
             {"1,208.00", "1,208.00", "0"}, {"3,220.00", "2,000.00", "1220"}, "3208"},
            {"one piece of B brought back",
             [&] {
                 const auto scan = kv::customers::scanReturn(db, kCustomer, kStyle3, m("0.15"));
                 if (scan.refusal)
                     return scan.refusal->text;
                 kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), D, m("0.15"), D});
                 return QString();
             },
             // gives back 1000 + 150 = 1150: paid less VAT 1580 + 150, due 1220 - 1150; VAT 578 - 150
             {"1050", "0", "1050", "0"}, {"1800", "0", "1730", "70"}, "70", "428",
             {"1,208.00", "1,208.00", "0"}, {"2,070.00", "2,000.00", "70"}, "3208"},
            {"B's last 70 received",
             [&] { return receive(db, kB, "70"); },
             // owes 0; the day's VAT is that of the goods kept: 158 + 150 + 120
             {"1050", "0", "1050", "0"}, {"1800", "0", "1800", "0"}, "0", "428",
             {"1,208.00", "1,208.00", "0"}, {"2,070.00", "2,070.00", "0"}, "3278"},
        };
        // clang-format on

        for (const Step &step : steps) {
            const QByteArray at = QByteArray("after \"") + step.name + '"';
            QVERIFY2(step.action().isEmpty(), at.constData());
            QVERIFY2(accountRow(shop, kA) == expectedRow(step.a), at.constData());
            QVERIFY2(accountRow(shop, kB) == expectedRow(step.b), at.constData());
            const Money outstanding = m(step.outstanding);
            QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), outstanding);
            QCOMPARE(kv::customers::customerDue(db, kCustomer), outstanding.toPlainString());

            // The dues list names the customer only while something is owed.
            const auto dues = kv::customers::makeCustomerDues(m("0.15"));
            QVERIFY(dues->run());
            const QStringList listed = texts(*dues);
            QCOMPARE(listed.contains(QStringLiteral("Rahim Traders")), outstanding > Money());
            QCOMPARE(dues->field(QStringLiteral("txtgross")).text(),
                     (outstanding > Money() ? outstanding : Money()).toPlainString());

            // The statement of the day closes at the balance.
            const auto statement = kv::customers::makeCustomerOutstanding(
                {kCustomer, kCustomer, D, D, m("0.15"), kUs});
            QVERIFY(statement->run());
            QCOMPARE(statement->field(QStringLiteral("txtcurrent_balance")).text(),
                     kUs.toString(outstanding.toDouble(), 'f', 2));

            QCOMPARE(Money::fromVariant(shop.value(QStringLiteral(
                         "SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {D})),
                     m(step.dayVat));
            QCOMPARE(printedTotals(kA), expectedPrint(step.printA));
            QCOMPARE(printedTotals(kB), expectedPrint(step.printB));

            // Rest + V is what the drawer took: no VAT moves without its money.
            const kv::cashbook::ShowResult day = kv::cashbook::showDay(db, D, D.addDays(-30));
            const Money rest = day.refused ? Money() : m(qPrintable(day.figures.rest));
            QVERIFY2(rest + m(step.dayVat) == m(step.drawer), at.constData());
        }
    }

    // The roads beside the walk, on the day book of a shop that was open the two days before
    // (no VAT yet). After each step: the account rows and the printed Paid and Due of every
    // invoice so far, the customer's balance and statement, and the running VAT of the day
    // book's latest row.
    void besideTheWalk_data() { kv::test::engineRowsOnly(); }
    void besideTheWalk()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        for (int back : {2, 1})
            shop.insert(QStringLiteral("AccountRecord"),
                        {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                        {5000.0, 5000.0, D.addDays(-back), 0.0});
        kv::core::HeadOfficeLink link;
        const auto saveNew = [&](const QString &type, const InvoiceLine &l) {
            return refusalOf(book().save(entry({l}, type, "0"), link));
        };
        const QString kC = QStringLiteral("0726050001"), kK = QStringLiteral("0726050002"),
                      kE = QStringLiteral("0726050003"), kF = QStringLiteral("0726050004"),
                      kG = QStringLiteral("0726050005"), kH = QStringLiteral("0726050006");
        const QString over = QStringLiteral("Paid amoun may not be grather than due amount.");

        struct Beside
        {
            const char *name;
            std::function<QString()> action; // the refusal's text, or nothing
            const QString *refusal; // nullptr: none expected
            std::vector<Invoice> invoices;
            const char *outstanding;
            const char *latestVat;
        };
        // At 15 % VAT:  C, H 1 x 1000, VAT 150, charges 1150;  K, E, F 1 x 800, VAT 120,
        // charges 920;  G 2 x 700, VAT 2 x 105 = 210, charges 1610.
        // clang-format off
        const Invoice cOwing {&kC, {"1000", "0", "-150", "1150"}, {"1,150.00", "0.00", "1150"}};
        const Invoice cPaid {&kC, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}};
        const Invoice kPaid {&kK, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}};
        const Invoice ePaid {&kE, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}};
        const Invoice fPaid {&kF, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}};
        const Beside steps[] = {
            {"C saved on credit two days ago",
             [&] {
                 kv::clock::setFixed(QDateTime(D.addDays(-2), QTime(10, 30)));
                 InvoiceEntry e = entry({line(QStringLiteral("P01"), kStyle1, 1, "1000")}, kCash, "0");
                 e.invoiceDate = e.deliveryDate = D.addDays(-2);
                 const QString refusal = refusalOf(book().save(e, link));
                 kv::clock::setFixed(QDateTime(D, QTime(10, 30)));
                 return refusal;
             },
             nullptr, {cOwing}, "1150", "0"},
            {"C paid in full today",
             [&] { return receive(db, kC, "1150"); },
             // C's 150 goes into today's row, carried on from yesterday's
             nullptr, {cPaid}, "0", "150"},
            {"K sold on condition and booked as 4711",
             [&] {
                 const QString refusal = saveNew(kCondition, line(QStringLiteral("P02"), kStyle2, 1, "800"));
                 const auto booked = kv::wholesale::saveBooking(
                     db, {kK, kCustomer, QStringLiteral("Bus"), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("4711"), QStringLiteral("clerk"), D, D.addDays(1)}, kShopNo);
                 return refusal + (std::holds_alternative<kv::ui::Notice>(booked) ? QStringLiteral("not booked") : QString());
             },
             nullptr, {cPaid, {&kK, {"800", "0", "-120", "920"}, {"920.00", "0.00", "920"}}}, "920", "150"},
            {"K paid by a condition receipt",
             [&] { return receive(db, QStringLiteral("4711"), "920", kCondition); },
             // the condition's receipt pays on K: 920 - 120 = 800 paid less VAT; K's VAT 120
             nullptr, {cPaid, kPaid}, "0", "270"},
            {"a second condition receipt of 920",
             [&] { return receive(db, QStringLiteral("4711"), "920", kCondition); },
             &over, {cPaid, kPaid}, "0", "270"},
            {"E and F saved on credit",
             [&] {
                 return saveNew(kCash, line(QStringLiteral("P03"), kStyle3, 1, "800"))
                     + saveNew(kCash, line(QStringLiteral("P04"), kStyle4, 1, "800"));
             },
             nullptr,
             {cPaid, kPaid, {&kE, {"800", "0", "-120", "920"}, {"920.00", "0.00", "920"}},
              {&kF, {"800", "0", "-120", "920"}, {"920.00", "0.00", "920"}}},
             "1840", "270"},
            {"1500 paid on account",
             [&] { return receive(db, QStringLiteral("ADVANCE"), "1500"); },
             // E takes its 920, F the 580 left (-120 + 580 = 460); both VATs come in: 270 + 240
             nullptr,
             {cPaid, kPaid, ePaid, {&kF, {"800", "0", "460", "340"}, {"920.00", "580.00", "340"}}},
             "340", "510"},
            {"340 more paid on account",
             [&] { return receive(db, QStringLiteral("ADVANCE"), "340"); },
             nullptr, {cPaid, kPaid, ePaid, fPaid}, "0", "510"},
            {"a receipt naming E",
             [&] { return receive(db, kE, "920"); },
             &over, {cPaid, kPaid, ePaid, fPaid}, "0", "510"},
            {"G saved on credit",
             [&] { return saveNew(kCash, line(QStringLiteral("P01"), kStyle1, 2, "700")); },
             nullptr,
             {cPaid, kPaid, ePaid, fPaid, {&kG, {"1400", "0", "-210", "1610"}, {"1,610.00", "0.00", "1610"}}},
             "1610", "510"},
            {"1000 in cash on G",
             [&] { return receive(db, kG, "1000"); },
             nullptr,
             {cPaid, kPaid, ePaid, fPaid, {&kG, {"1400", "0", "790", "610"}, {"1,610.00", "1,000.00", "610"}}},
             "610", "720"},
            {"500 by cheque on G the same day",
             [&] { return receive(db, kG, "500", QStringLiteral("Cheque"), QStringLiteral("City Bank")); },
             nullptr,
             {cPaid, kPaid, ePaid, fPaid, {&kG, {"1400", "0", "1290", "110"}, {"1,610.00", "1,500.00", "110"}}},
             "110", "720"},
            {"H dated two days ago, paid in full at the invoice",
             [&] {
                 InvoiceEntry e = entry({line(QStringLiteral("P02"), kStyle2, 1, "1000")}, kCash, "1150");
                 e.invoiceDate = e.deliveryDate = D.addDays(-2);
                 return refusalOf(book().save(e, link));
             },
             // the money comes in today: H's 150 into today's row
             nullptr, {cPaid, {&kH, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}}}, "110", "870"},
        };
        // clang-format on

        for (const Beside &step : steps) {
            const QByteArray at = QByteArray("after \"") + step.name + '"';
            QCOMPARE(step.action(), step.refusal ? *step.refusal : QString());
            checkAccounts(shop, at, step.invoices, step.outstanding, D.addDays(-2));
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(latestDayVat(shop) == m(step.latestVat), at.constData());
        }
        // The running VAT is that of every invoice paid, whichever road paid it:
        // C 150 + K 120 + E 120 + F 120 + G 210 + H 150; the invoices' own day keeps what it
        // had.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                            {D.addDays(-2)}).toInt(), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM AccountRecord")).toInt(), 3);
        // C's receipt and H's are dated the day their money came in; the two receipts on G
        // keep their own kinds.
        for (const QString *invoice : {&kC, &kH})
            QCOMPARE(shop.value(QStringLiteral("SELECT m_date FROM money_received WHERE Reference = ?"), {*invoice})
                         .toDate(),
                     D);
        const kv::db::RecordSet onG = db.query(
            QStringLiteral("SELECT amount, payment_type, bank_name FROM money_received WHERE Reference = ? "
                           "ORDER BY amount"),
            {kG});
        QCOMPARE(onG.recordCount(), 2);
        QCOMPARE(QVariantList({Money::fromVariant(onG.value(0, 0)).toPlainString(), onG.value(0, 1), onG.value(0, 2)}),
                 QVariantList({"500", "Cheque", "City Bank"}));
        QCOMPARE(QVariantList({Money::fromVariant(onG.value(1, 0)).toPlainString(), onG.value(1, 1), onG.value(1, 2)}),
                 QVariantList({"1000", "Cash", "Alpha-Uttara Bangladesh"}));
        // The receipts on account keep their reference; what they settled is kept beside them.
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM money_received WHERE Reference = 'ADVANCE'"))
                     .toInt(),
                 2);
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT SUM(amount) FROM ReceiptSettlement WHERE "
                                                              "invoice_no = ?"),
                                               {kF})),
                 m("920"));
    }

    // A customer's return booked on the day after the day was closed, and again once a day
    // after it was closed too: each moves the close by what it gave back (the invoice's total
    // and pieces, the VAT its credit moved between the drawer's cash and the day book), so the
    // close stays what the day's records give; the later day's Previous Amount and Rest follow.
    void aReturnOnAClosedDayMovesItsClose_data() { kv::test::engineRowsOnly(); }
    void aReturnOnAClosedDayMovesItsClose()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        const QDate opening = D.addDays(-30);
        shop.insert(QStringLiteral("AccountRecord"),
                    {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                    {5000.0, 5000.0, D.addDays(-1), 0.0});
        const auto closeOn = [&](const QDate &day) {
            return kv::cashbook::closeDay(db,
                                          day,
                                          kv::cashbook::showDay(db, day, opening).figures,
                                          opening,
                                          "15",
                                          QDateTime(day, QTime(20, 0)));
        };
        const auto giveBack = [&] {
            const auto scan = kv::customers::scanReturn(db, kCustomer, kStyle3, m("0.15"));
            QVERIFY(!scan.refusal);
            const kv::customers::FinishedReturns done = kv::customers::finishReturns(
                db, {kShopNo, QStringLiteral("clerk"), D, m("0.15"), D});
            QVERIFY(done.held.empty());
        };
        // Three pieces of 1000 paid in full at the invoice (3450 with its VAT).
        QCOMPARE(
            refusalOf(book().save(
                entry({line(QStringLiteral("P03"), kStyle3, 3, "1000")}, kCash, "3450"), link)),
            QString());
        QVERIFY(closeOn(D));
        const kv::core::DaySummary closed = *kv::core::dayClose(db, D);

        giveBack();
        const kv::core::DaySummary once = *kv::core::dayClose(db, D);
        QCOMPARE(once, kv::core::workOutDay(db, D, opening).value());
        QCOMPARE(once.totalSale, closed.totalSale - m("1000"));
        QCOMPARE(once.quantity, closed.quantity - 1);
        QVERIFY(once.rest != closed.rest); // the VAT it gave up is the drawer's cash again

        // The day after it, with an invoice of its own, closed; then another piece back on the
        // day.
        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(10, 30)));
        InvoiceEntry next = entry({line(QStringLiteral("P04"), kStyle4, 1, "1000")}, kCash, "1150");
        next.invoiceDate = next.deliveryDate = D.addDays(1);
        QCOMPARE(refusalOf(book().save(next, link)), QString());
        QVERIFY(closeOn(D.addDays(1)));
        kv::clock::setFixed(QDateTime(D, QTime(10, 30)));
        giveBack();
        const kv::core::DaySummary twice = *kv::core::dayClose(db, D);
        QCOMPARE(twice, kv::core::workOutDay(db, D, opening).value());
        QCOMPARE(twice.quantity, closed.quantity - 2);
        const kv::core::DaySummary after = *kv::core::dayClose(db, D.addDays(1));
        QCOMPARE(after.previous, twice.rest);
        QCOMPARE(after, kv::core::workOutDay(db, D.addDays(1), opening).value());
    }

    // A shop file from before receipts were settled on invoices, opened by this program, and
    // the days after: old receipts settled once (a second payment of what they paid is
    // refused), a receipt's cash counted on the day it came in and its VAT once, a credit
    // from a return paying a new invoice. After each step: the invoices touched, the
    // customer's balance and statement, the day's Cash Amount in the cash book and in the
    // packet, and the latest VAT. At the end: the days' Rest + V grew by the money received
    // and the closed days read as they did.
    void oldShopAndTheDays_data() { kv::test::engineRowsOnly(); }
    void oldShopAndTheDays()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        // A style the customer buys on one invoice only, for the return below.
        const QString kStyle5 = QStringLiteral("AB0000000005");
        kv::test::addProduct(db, QStringLiteral("P05"), QStringLiteral("Cap"));
        kv::test::wholesale::receive(db, kStyle5, 1, QDate(2026, 1, 1), QStringLiteral("P05"));
        kv::core::HeadOfficeLink link;
        const QDate opening = D.addDays(-30);
        shop.insert(QStringLiteral("AccountRecord"),
                    {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                    {5000.0, 5000.0, D.addDays(-3), 0.0});
        const auto saveOn = [&](const QString &type, const InvoiceLine &l, const char *paid) {
            return refusalOf(book().save(entry({l}, type, paid), link));
        };
        const QString kP = QStringLiteral("0726050001"), kK = QStringLiteral("0726050002"),
                      kC = QStringLiteral("0726050003"), kN = QStringLiteral("0726050004"),
                      kH = QStringLiteral("0726050005"), kG = QStringLiteral("0726050006"),
                      kR = QStringLiteral("0726050007"), kS = QStringLiteral("0726050008");
        const QString over = QStringLiteral("Paid amoun may not be grather than due amount.");

        // Two days ago, by the earlier program: P (1 x 1000, VAT 150) on credit, 500 paid
        // naming it and 650 on account; K (1 x 800, VAT 120) on condition 4711, paid by a
        // condition receipt of 920; C (1 x 1000) on credit. Only the receipt naming P moved
        // an account row; none of them has a key or settled parts.
        kv::clock::setFixed(QDateTime(D.addDays(-2), QTime(10, 30)));
        const auto saveOld = [&](const QString &type, const InvoiceLine &l) {
            InvoiceEntry e = entry({l}, type, "0");
            e.invoiceDate = e.deliveryDate = D.addDays(-2);
            return refusalOf(book().save(e, link));
        };
        QCOMPARE(saveOld(kCash, line(QStringLiteral("P01"), kStyle1, 1, "1000")), QString());
        QCOMPARE(saveOld(kCondition, line(QStringLiteral("P02"), kStyle2, 1, "800")), QString());
        QVERIFY(!std::holds_alternative<kv::ui::Notice>(kv::wholesale::saveBooking(
            db, {kK, kCustomer, QStringLiteral("Bus"), QStringLiteral("A"), QStringLiteral("B"),
                 QStringLiteral("4711"), QStringLiteral("clerk"), D.addDays(-2), D}, kShopNo)));
        QCOMPARE(saveOld(kCash, line(QStringLiteral("P03"), kStyle3, 1, "1000")), QString());
        const auto oldReceipt = [&](const QString &reference, double amount, const char *type) {
            shop.insert(QStringLiteral("money_received"),
                        {"cus_code", "amount", "lessamount", "payment_type", "bank_name",
                         "Reference", "m_date", "m_time", "received_by"},
                        {kCustomer, amount, 0.0, QLatin1String(type),
                         QStringLiteral("Alpha-Uttara Bangladesh"), reference, D.addDays(-2),
                         QTime(11, 0), QStringLiteral("clerk")});
        };
        oldReceipt(kP, 500, "Cash");
        db.exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = 350, DueAmount = 650 "
                               "WHERE SBillno = ?"), {kP});
        oldReceipt(QStringLiteral("ADVANCE"), 650, "Cash");
        oldReceipt(QStringLiteral("4711"), 920, "Condition");
        db.exec(QStringLiteral("UPDATE SaleCondition SET Status = '0' WHERE ConditionNo = '4711'"));
        // Those days closed: two days ago the 2070 received came into the drawer.
        const auto show = [&](const QDate &day) {
            return kv::cashbook::showDay(db, day, opening);
        };
        QVERIFY(kv::cashbook::closeDay(db, D.addDays(-2), show(D.addDays(-2)).figures, opening, "15",
                                       QDateTime(D.addDays(-2), QTime(20, 0))));
        shop.insert(QStringLiteral("AccountRecord"),
                    {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                    {7070.0, 7070.0, D.addDays(-1), 0.0});
        const kv::cashbook::DaySummaryTexts closed2 = show(D.addDays(-2)).figures;
        QCOMPARE(closed2.cash, QStringLiteral("2070"));
        QCOMPARE(closed2.rest, QStringLiteral("7070"));
        // The file as the earlier program left it: no keys, no settled parts.
        for (const char *table : {"ReceiptKey", "ReceiptSettlement", "ReceiptVat"})
            db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 9"));
        const auto closedRows = [&] {
            return db.query(QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM "
                                           "AccountRecord WHERE RecordDate < ? ORDER BY RecordDate"),
                            {D})
                .recordCount();
        };
        const QVariantList rowsBefore = {
            shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"), {D.addDays(-2)}),
            shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"), {D.addDays(-1)})};

        // Opened by this program today.
        kv::clock::setFixed(QDateTime(D, QTime(10, 30)));
        kv::core::upgradeShopSchema(db);
        kv::wholesale::settleEarlierReceipts(db);
        kv::wholesale::settleEarlierReceipts(db); // once only
        // The two invoices it paid owe the head office their account rows.
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue WHERE "
                                           "procedure_name = 'CustomAccount' AND record_key IN "
                                           "(?, ?)"),
                            {kP, kK})
                     .toInt(),
                 2);

        struct Day
        {
            const char *name;
            std::function<QString()> action;
            const QString *refusal;
            std::vector<Invoice> invoices;
            const char *outstanding;
            const char *cash; // today's Cash Amount, in the cash book and in the packet
            const char *latestVat;
        };
        const Invoice pPaid {&kP, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}};
        const Invoice kPaid {&kK, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}};
        const Invoice sPaid {&kS, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}};
        // clang-format off
        const Day steps[] = {
            {"the old file opened", [] { return QString(); }, nullptr,
             {pPaid, kPaid, {&kC, {"1000", "0", "-150", "1150"}, {"1,150.00", "0.00", "1150"}}},
             "1150", "0", "0"},
            {"P's 650 a second time", [&] { return receive(db, kP, "650"); }, &over,
             {pPaid}, "1150", "0", "0"},
            {"the condition's 920 a second time",
             [&] { return receive(db, QStringLiteral("4711"), "920", kCondition); }, &over,
             {kPaid}, "1150", "0", "0"},
            {"C, two days old, paid today",
             [&] { return receive(db, kC, "1150"); }, nullptr,
             // 1000 of it is cash, 150 the VAT that comes into the day book
             {{&kC, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}}}, "0", "1000", "150"},
            {"N on credit, then 920 on account",
             [&] {
                 const QString saved = saveOn(kCash, line(QStringLiteral("P04"), kStyle4, 1, "800"), "0");
                 return saved + receive(db, QStringLiteral("ADVANCE"), "920");
             }, nullptr,
             {pPaid, {&kN, {"800", "0", "800", "0"}, {"920.00", "920.00", "0"}}}, "0", "1800", "270"},
            {"H paid at the invoice, G by Money Receive",
             [&] {
                 QString refused = saveOn(kCash, line(QStringLiteral("P01"), kStyle1, 1, "1000"), "1150");
                 refused += saveOn(kCash, line(QStringLiteral("P02"), kStyle2, 1, "1000"), "0");
                 return refused + receive(db, kG, "1150");
             }, nullptr,
             {{&kH, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}},
              {&kG, {"1000", "0", "1000", "0"}, {"1,150.00", "1,150.00", "0"}}}, "0", "3800", "570"},
            {"R paid at the invoice, its piece brought back",
             [&] {
                 const QString saved = saveOn(kCash, line(QStringLiteral("P05"), kStyle5, 1, "800"), "920");
                 const auto scan = kv::customers::scanReturn(db, kCustomer, kStyle5, m("0.15"));
                 if (scan.refusal)
                     return saved + scan.refusal->text;
                 kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), D, m("0.15"), D});
                 return saved;
             }, nullptr,
             // R's 120 of VAT is the drawer's cash again while the credit stands: 3800 + 800 + 120
             {{&kR, {"0", "0", "920", "-920"}, {}}}, "-920", "4720", "570"},
            {"S on credit: the credit pays it",
             [&] { return saveOn(kCash, line(QStringLiteral("P04"), kStyle4, 1, "800"), "0"); }, nullptr,
             // the credit collects S's 120 of VAT out of the drawer's cash: 4720 - 120
             {{&kR, {"0", "0", "0", "0"}, {}}, sPaid}, "0", "4600", "690"},
            {"S paid again", [&] { return receive(db, kS, "920"); }, &over, {sPaid}, "0", "4600", "690"},
        };
        // clang-format on
        for (const Day &step : steps) {
            const QByteArray at = QByteArray("after \"") + step.name + '"';
            const QString refused = step.action();
            QVERIFY2(refused == (step.refusal ? *step.refusal : QString()), (at + " refused: " + refused.toUtf8()).constData());
            checkAccounts(shop, at, step.invoices, step.outstanding, D.addDays(-2));
            if (QTest::currentTestFailed())
                return;
            const kv::cashbook::ShowResult today = show(D);
            QVERIFY2((today.refused ? QStringLiteral("0") : today.figures.cash) == QLatin1String(step.cash),
                     at.constData());
            QVERIFY2(kv::test::dayFigures(db, D).cash == m(step.cash), at.constData());
            QVERIFY2(latestDayVat(shop) == m(step.latestVat), at.constData());
            // The closed days read as they did (what the day's conditions still owe aside:
            // it is their due as it stands).
            kv::cashbook::DaySummaryTexts again = show(D.addDays(-2)).figures;
            again.condAmount = closed2.condAmount;
            QVERIFY2(again == closed2, at.constData());
            QVERIFY2(kv::test::dayFigures(db, D.addDays(-2)).cash == m("2070"), at.constData());
        }
        // Received today 1150 + 920 + 1150 + 1150 + 920 = 5290, nothing paid out: Rest + V
        // grew from yesterday's 7070 by exactly that; over the walk, from the 5000 before it,
        // by the 2070 two days ago as well.
        const kv::cashbook::DaySummaryTexts last = show(D).figures;
        QCOMPARE(last.previous, QStringLiteral("7070"));
        QCOMPARE(m(qPrintable(last.rest)) + latestDayVat(shop), m("12360"));
        QCOMPARE(m("12360") - m("5000"), m("2070") + m("5290"));
        QCOMPARE(closedRows(), 3);
        QCOMPARE((QVariantList {
                     shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"), {D.addDays(-2)}),
                     shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"), {D.addDays(-1)})}),
                 rowsBefore);
        // Every receipt is dated the day its money came in and has its own key.
        QCOMPARE(shop.value(QStringLiteral("SELECT m_date FROM money_received WHERE Reference = ?"), {kC}).toDate(), D);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE receipt_key IS NULL")).toInt(), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(DISTINCT receipt_key) FROM ReceiptKey")).toInt(),
                 shop.value(QStringLiteral("SELECT COUNT(*) FROM money_received")).toInt());
    }

    // Three roads on which the VAT used to move without money, each in a shop of its own and
    // on one day: after every step the day's Rest + V is the money the drawer took,
    // and the VAT balance is the VAT that money collected (the VAT first).
    void restAndVatFollowTheDrawer_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("road");
        const char *const roads[] = {"a part-paid credit invoice re-saved",
                                     "a return whose credit pays a later invoice",
                                     "a return whose credit stays on account"};
        for (int i = 0; i < 3; ++i)
            kv::test::addEngineRows(roads[i], [i](QTestData &d) { d << i; });
    }
    void restAndVatFollowTheDrawer()
    {
        QFETCH(int, road);
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::core::HeadOfficeLink link;
        const auto saveNew = [&](std::vector<InvoiceLine> lines, const char *paid) {
            return refusalOf(book().save(entry(std::move(lines), kCash, paid), link));
        };
        struct Step
        {
            const char *name;
            std::function<QString()> action; // the refusal's text, or nothing
            const char *drawer;
            const char *vat;
        };
        // clang-format off
        const std::vector<std::vector<Step>> roads = {
            {   // A part-paid credit invoice re-saved: 2 x 1000 owe 2300 (VAT 300)
                {"A on credit", [&] { return saveNew({line(QStringLiteral("P01"), kStyle1, 2, "1000")}, "0"); }, "0", "0"},
                {"1000 on account", [&] { return receive(gShopConnection, QStringLiteral("ADVANCE"), "1000"); }, "1000", "300"},
                {"A re-saved with 800 more", [&] {
                     InvoiceEntry e = entry({line(QStringLiteral("P01"), kStyle1, 2, "1000", "0", false),
                                             line(QStringLiteral("P03"), kStyle3, 1, "800")}, QString(), "0");
                     return refusalOf(book().resave(kA, e, link));
                 }, "1000", "420"}, // the 1000 paid collects the added 120 too
                {"the 2220 owed paid", [&] { return receive(gShopConnection, kA, "2220"); }, "3220", "420"},
            },
            {   // A return whose credit pays a later invoice
                {"A paid 1150 at the invoice", [&] { return saveNew({line(QStringLiteral("P01"), kStyle1, 1, "1000")}, "1150"); }, "1150", "150"},
                {"A's line returned", [&] {
                     return refusalOf(book().returnLine(kA, QStringLiteral("M1"), kCustomer,
                                                        line(QStringLiteral("P01"), kStyle1, 1, "1000", "0", false), link));
                 }, "1150", "0"}, // the customer holds 1150
                {"B, 2 x 1000 on credit, 1150 of it paid by the credit", [&] {
                     return saveNew({line(QStringLiteral("P02"), kStyle2, 2, "1000")}, "0");
                 }, "1150", "300"},
                {"B's 1150 in cash", [&] { return receive(gShopConnection, kB, "1150"); }, "2300", "300"},
            },
            {   // A return whose credit stays on account: 2 x 650 owe 2 x (650 + 98)
                {"A on credit", [&] { return saveNew({line(QStringLiteral("P04"), kStyle4, 2, "650")}, "0"); }, "0", "0"},
                {"1496 on account", [&] { return receive(gShopConnection, QStringLiteral("ADVANCE"), "1496"); }, "1496", "196"},
                {"one piece back", [&] {
                     const auto scan = kv::customers::scanReturn(gShopConnection, kCustomer, kStyle4, m("0.15"));
                     if (scan.refusal)
                         return scan.refusal->text;
                     kv::customers::finishReturns(gShopConnection, {kShopNo, QStringLiteral("clerk"), D, m("0.15"), D});
                     return QString();
                 }, "1496", "98"}, // the customer holds 748
            },
        };
        // clang-format on
        for (const Step &step : roads[size_t(road)]) {
            const QByteArray at = QByteArray("after \"") + step.name + '"';
            QVERIFY2(step.action().isEmpty(), at.constData());
            const kv::cashbook::ShowResult day = kv::cashbook::showDay(shop.db(), D, D.addDays(-30));
            const Money vat = Money::fromVariant(
                shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {D}));
            QVERIFY2(m(qPrintable(day.figures.rest)) + vat == m(step.drawer),
                     (at + ": rest " + day.figures.rest.toUtf8() + ", VAT " + vat.toPlainString().toUtf8()).constData());
            QVERIFY2(vat == m(step.vat), (at + ": VAT " + vat.toPlainString().toUtf8()).constData());
        }
    }

    // A customer's credit from a return pays the customer's new invoices, oldest first, as a
    // payment on account does: each invoice it pays brings its VAT into the day book; no
    // receipt takes more than the invoice it names still owes, nor more than the customer
    // owes in all; the limit the screen saw is checked again on the rows.
    void creditPaysNewInvoices_data() { kv::test::engineRowsOnly(); }
    void creditPaysNewInvoices()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        const QString kC = QStringLiteral("0726050003");
        const auto dayVat = [&] {
            return shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord")).toInt();
        };
        // 2 x 1000 paid 2300 at the invoice, then the line returned: a credit of 2300.
        QCOMPARE(refusalOf(book().save(entry({line(QStringLiteral("P01"), kStyle1, 2, "1000")}, kCash, "2300"), link)),
                 QString());
        QCOMPARE(refusalOf(book().returnLine(kA, QStringLiteral("M1"), kCustomer,
                                             line(QStringLiteral("P01"), kStyle1, 2, "1000", "0", false), link)),
                 QString());
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("-2300"));
        QCOMPARE(dayVat(), 0); // 300 in, 300 back in the drawer's cash

        // B, 1 x 1400 charging 1610: the credit pays it whole, and B's VAT comes in.
        QCOMPARE(refusalOf(book().save(entry({line(QStringLiteral("P02"), kStyle2, 1, "1400")}, kCash, "0"), link)),
                 QString());
        QCOMPARE(accountRow(shop, kB), expectedRow({"1400", "0", "1400", "0"}));
        QCOMPARE(accountRow(shop, kA), expectedRow({"0", "0", "690", "-690"}));
        QCOMPARE(printedTotals(kB), expectedPrint({"1,610.00", "1,610.00", "0"}));
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("-690"));
        QCOMPARE(dayVat(), 210);
        const QString over = QStringLiteral("Paid amoun may not be grather than due amount.");
        QCOMPARE(receive(db, kB, "1"), over);
        QCOMPARE(receive(db, QStringLiteral("ADVANCE"), "1"), over);

        // C, 1 x 1000 charging 1150: the 690 left pays part of it.
        QCOMPARE(refusalOf(book().save(entry({line(QStringLiteral("P03"), kStyle3, 1, "1000")}, kCash, "0"), link)),
                 QString());
        QCOMPARE(accountRow(shop, kC), expectedRow({"1000", "0", "540", "460"}));
        QCOMPARE(accountRow(shop, kA), expectedRow({"0", "0", "0", "0"}));
        QCOMPARE(printedTotals(kC), expectedPrint({"1,150.00", "690.00", "460"}));
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("460"));
        QCOMPARE(dayVat(), 360);

        // The window's own check on leaving the paid box holds to what C owes.
        const auto check = kv::customers::checkReference(db, kCustomer, QStringLiteral("Cash"), kC, kShopNo);
        const QString limit = kv::customers::receiptLimit(QStringLiteral("460"), check.invoiceDue);
        QCOMPARE(limit, QStringLiteral("460"));
        QVERIFY(!kv::customers::checkPaidAmount(QStringLiteral("460"), limit));
        QVERIFY(kv::customers::checkPaidAmount(QStringLiteral("460.5"), limit));
        // A limit seen by the screen is checked again on the rows: another till took 9.
        QCOMPARE(receive(db, kC, "9"), QString());
        kv::customers::ReceiptEntry stale;
        stale.customerCode = kCustomer;
        stale.type = QStringLiteral("Cash");
        stale.reference = kC;
        stale.paid = QStringLiteral("460");
        stale.invoiceDue = check.invoiceDue;
        QCOMPARE(kv::customers::saveReceipt(db, stale, {kShopNo, QString(), QStringLiteral("clerk"), kv::clock::now()})
                     .refusal->text,
                 over);
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("451"));
        // The 9 is all cash: C's VAT came in with the credit. The day's cash is what the drawer
        // took, 2300 and 9, less the VAT the day book holds: the credit moved the VAT of B and C
        // out of the drawer's cash, the return gave A's back.
        QCOMPARE(kv::test::dayFigures(db, D).cash, m("2309") - m("360"));
    }
};

QTEST_MAIN(TestCustomerMoney)
#include "tst_customer_money.moc"
