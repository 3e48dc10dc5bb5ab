// A wholesale customer's money on every road, on both engines, through the routines the
// windows call: one customer walked through an invoice on credit, its payment by a money
// receipt, a second invoice paid in part at the invoice, the return of one of its lines, its
// re-save with a line added, a customer return of one piece and a last payment. After every
// step: the account rows, the customer's balance, the dues list, the statement's closing
// balance, the day's VAT and the printed invoices' totals, against figures worked out by hand.
// The roads beside it, walked the same way: an invoice paid on a later day, a condition paid
// by a condition receipt and then paid again, invoices settled by payments on account, a
// Cash and a Cheque receipt on one day. And a customer in credit paying a new invoice.

#include "support/databases/fixture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"
#include "support/shops/wholesale_seed.h"

#include "customers/customerreports.h"
#include "customers/frmCustomer_Return_rules.h"
#include "customers/frmmoney_receive_rules.h"
#include "wholesale/accounts.h"
#include "wholesale/frmconditionsale_rules.h"
#include "wholesale/designs.h"
#include "wholesale/invoicebook.h"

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

// A money receipt as the window takes it: the reference checked on leaving its box (an own
// invoice sets the receipt's date to the invoice's), the due box, Save's checks, the save.
// The refusal's text, or nothing.
QString receive(kv::db::Database &db, const QString &reference, const char *paid,
                const QString &type = QStringLiteral("Cash"), const QString &bank = QString())
{
    using namespace kv::customers;
    const ReferenceCheck check = checkReference(db, kCustomer, type, reference, kShopNo);
    if (check.refusal)
        return check.refusal->text;
    ReceiptEntry e;
    e.customerCode = kCustomer;
    e.type = type;
    e.bankName = bank;
    e.reference = reference;
    e.paid = QLatin1String(paid);
    e.due = customerDue(db, kCustomer);
    e.date = check.invoiceDate.value_or(kv::clock::today());
    e.conditionDue = check.conditionDue;
    e.invoiceDue = check.invoiceDue;
    if (const auto refusal = checkReceipt(e).refusal)
        return refusal->text;
    const SavedReceipt saved = saveReceipt(
        db, e, {kShopNo, QStringLiteral("Alpha-Uttara"), QStringLiteral("clerk"), kv::clock::now()});
    return saved.refusal ? saved.refusal->text : QString();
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
             {"1,208.00", "0.00", "1208"}, {}},
            {"A paid in full by a money receipt",
             [&] { return receive(db, kA, "1208"); },
             // -158 + 1208; the first payment brings A's 158 into the day book
             {"1050", "0", "1050", "0"}, {}, "0", "158",
             {"1,208.00", "1,208.00", "0"}, {}},
            {"B saved with 2000 paid at the invoice",
             [&] { return saveNew({line(QStringLiteral("P02"), kStyle2, 3, "500", "10"),
                                   line(QStringLiteral("P03"), kStyle3, 2, "1000")}, "2000"); },
             // 2000 - 522; 3992 - 2000; day VAT 158 + 522
             {"1050", "0", "1050", "0"}, {"3500", "30", "1478", "1992"}, "1992", "680",
             {"1,208.00", "1,208.00", "0"}, {"3,992.00", "2,000.00", "1992"}},
            {"B's line of three returned",
             [&] { return refusalOf(book().returnLine(kB, QStringLiteral("M1"), kCustomer, b2, link)); },
             // gives back 1470 + 222 = 1692: paid less VAT 1478 + 222, due 1992 - 1692; VAT 680 - 222
             {"1050", "0", "1050", "0"}, {"2000", "0", "1700", "300"}, "300", "458",
             {"1,208.00", "1,208.00", "0"}, {"2,300.00", "2,000.00", "300"}},
            {"B re-saved with a line added",
             [&] {
                 InvoiceEntry e = entry({b3, line(QStringLiteral("P04"), kStyle4, 1, "800")}, QString(), "0");
                 return refusalOf(book().resave(kB, e, link));
             },
             // owes 920 more: paid less VAT 1700 - 120, due 300 + 920; B's VAT is in the book: 458 + 120
             {"1050", "0", "1050", "0"}, {"2800", "0", "1580", "1220"}, "1220", "578",
             {"1,208.00", "1,208.00", "0"}, {"3,220.00", "2,000.00", "1220"}},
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
             {"1,208.00", "1,208.00", "0"}, {"2,070.00", "2,000.00", "70"}},
            {"B's last 70 received",
             [&] { return receive(db, kB, "70"); },
             // owes 0; the day's VAT is that of the goods kept: 158 + 150 + 120
             {"1050", "0", "1050", "0"}, {"1800", "0", "1800", "0"}, "0", "428",
             {"1,208.00", "1,208.00", "0"}, {"2,070.00", "2,070.00", "0"}},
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

        struct Invoice
        {
            const QString *number;
            Account account;
            Printed print;
        };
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
            {"C paid in full today (the receipt dated on the invoice's day)",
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
            for (const Invoice &invoice : step.invoices) {
                const QByteArray which = at + " on " + invoice.number->toLatin1();
                QVERIFY2(accountRow(shop, *invoice.number) == expectedRow(invoice.account),
                         which.constData());
                QVERIFY2(printedTotals(*invoice.number) == expectedPrint(invoice.print),
                         which.constData());
            }
            const Money outstanding = m(step.outstanding);
            QVERIFY2(customerOutstanding(db, kCustomer, m("0.15")) == outstanding, at.constData());
            QVERIFY2(statementBalance(D.addDays(-2)) == kUs.toString(outstanding.toDouble(), 'f', 2),
                     at.constData());
            QVERIFY2(latestDayVat(shop) == m(step.latestVat), at.constData());
        }
        // The running VAT is that of every invoice paid, whichever road paid it:
        // C 150 + K 120 + E 120 + F 120 + G 210 + H 150; the invoices' own day keeps what it
        // had.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                            {D.addDays(-2)}).toInt(), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM AccountRecord")).toInt(), 3);
        // C's receipt keeps the invoice's date; the two receipts on G keep their own kinds.
        QCOMPARE(shop.value(QStringLiteral("SELECT m_date FROM money_received WHERE Reference = ?"), {kC})
                     .toDate(),
                 D.addDays(-2));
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

    // A customer in credit pays a new invoice: the receipt is held to what the invoice owes,
    // not to the balance; a payment on account is held to the balance; the invoice's VAT
    // enters the day book with its first payment.
    void creditCustomerPaysAnInvoice_data() { kv::test::engineRowsOnly(); }
    void creditCustomerPaysAnInvoice()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        // 2 x 1000 paid 2300 at the invoice, then the line returned: a credit of 2300.
        QCOMPARE(refusalOf(book().save(entry({line(QStringLiteral("P01"), kStyle1, 2, "1000")}, kCash, "2300"), link)),
                 QString());
        QCOMPARE(refusalOf(book().returnLine(kA, QStringLiteral("M1"), kCustomer,
                                             line(QStringLiteral("P01"), kStyle1, 2, "1000", "0", false), link)),
                 QString());
        // A new invoice on credit: 1 x 1400 charging 1610 (VAT 210); the balance -690.
        QCOMPARE(refusalOf(book().save(entry({line(QStringLiteral("P02"), kStyle2, 1, "1400")}, kCash, "0"), link)),
                 QString());
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("-690"));
        // The day's VAT: 300 in, 300 given back; B's not yet paid.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord")).toInt(), 0);

        QCOMPARE(receive(db, kB, "1"), QString());
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("-691"));
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord")).toInt(), 210);
        const QString over = QStringLiteral("Paid amoun may not be grather than due amount.");
        QCOMPARE(receive(db, kB, "1610"), over); // it owes 1609
        QCOMPARE(receive(db, QStringLiteral("ADVANCE"), "1"), over); // the balance is a credit
        // The window's own check on leaving the paid box holds to the same limit.
        const auto check = kv::customers::checkReference(db, kCustomer, QStringLiteral("Cash"), kB, kShopNo);
        const QString limit = kv::customers::receiptLimit(QStringLiteral("-691"), check.invoiceDue);
        QCOMPARE(limit, QStringLiteral("1609"));
        QVERIFY(!kv::customers::checkPaidAmount(QStringLiteral("1609"), limit));
        QVERIFY(kv::customers::checkPaidAmount(QStringLiteral("1609.5"), limit));
        // A limit seen by the screen is checked again on the rows: another till took 9.
        QCOMPARE(receive(db, kB, "9"), QString());
        kv::customers::ReceiptEntry stale;
        stale.customerCode = kCustomer;
        stale.type = QStringLiteral("Cash");
        stale.reference = kB;
        stale.paid = QStringLiteral("1609");
        stale.date = D;
        stale.invoiceDue = check.invoiceDue;
        QCOMPARE(kv::customers::saveReceipt(db, stale, {kShopNo, QString(), QStringLiteral("clerk"), kv::clock::now()})
                     .refusal->text,
                 over);
        QCOMPARE(customerOutstanding(db, kCustomer, m("0.15")), m("-700"));
    }
};

QTEST_MAIN(TestCustomerMoney)
#include "tst_customer_money.moc"
