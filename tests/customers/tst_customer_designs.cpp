// The customer reports: rendered page texts from rows seeded as the wholesale invoice, the
// receipts and the customer return write them, on both engines; their opening by name from
// the report centre; and the pictures of docs/screens.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopprofile.h"

#include "customers_seed.h"

#include "customers/customerreports.h"
#include "customers/register.h"
#include "reports/reportcentre.h"

#include "platform/report/render.h"

#include <QTest>

using namespace kv::customers;
using kv::Money;
using kv::test::ShopSession;
using kv::test::cashbook::m;
using kv::test::customers::area;

namespace {

// The tests' dates are offsets from this day, while the expected texts spell them out: D prints as
// 04/03/2024 and D plus two days as 06/03/2024. Moving D means rewriting those texts. Day and
// month differ, so the printed date also proves that the day comes first.
const QDate D(2024, 3, 4);
// Handed to the reports explicitly, so that figures such as 3,452.00 keep their grouping whatever
// locale the machine runs under.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Joins the pages in print order, so a text's position in the list can stand for its place in the
// report. The report must have been run first.
QStringList allTexts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

// Pages count from 0 and the page must exist, which is why the tests compare the page count before
// asking for page 1.
QStringList pageTexts(const kv::report::Report &r, int page)
{
    return r.renderedPages().pages.at(page).texts();
}

// Compares whole texts, not parts of them: "1150" is not found in "1,150.00". The wanted text
// doubles as the failure message. QVERIFY2 leaves only this helper when it fails, so the calling
// test is marked failed but runs on.
void verifyHolds(const QStringList &texts, std::initializer_list<const char *> wanted)
{
    for (const char *t : wanted)
        QVERIFY2(texts.contains(QLatin1String(t)), t);
}

// Whole texts again: "3" counts as absent even though "0173 (A)" is printed. A name that appears
// only inside a longer text would go unnoticed here.
void verifyLacks(const QStringList &texts, std::initializer_list<const char *> unwanted)
{
    for (const char *t : unwanted)
        QVERIFY2(!texts.contains(QLatin1String(t)), t);
}

// The VAT rate is a fraction, not a percentage: "0.15" stands for 15 %. Left out, it is zero and
// prices print as they were seeded.
CustomerPeriod period(const char *from,
                      const char *to,
                      const QDate &start,
                      const QDate &end,
                      const char *vatRate = "0")
{
    // The values are given by position, so their order has to follow the fields of CustomerPeriod.
    // The parsed rate is used without a check, so it must be a valid number.
    return {QLatin1String(from),
            QLatin1String(to),
            start,
            end,
            *Money::parse(QLatin1String(vatRate)),
            kUs};
}

// ---- Rows as the customer entry, the wholesale invoice and the receipts write them

void customer(ShopSession &s,
              const char *code,
              const char *name,
              const char *market = "M1",
              const QVariant &contact = QStringLiteral("Rasel"),
              const char *phone = "0171",
              const char *grade = "A")
{
    // The address is built from the name, which is how "Rahman Traders Lane 4" comes to be
    // expected on a page. The contact is a QVariant so that a test can store none at all.
    s.insert(QStringLiteral("customer_info"),
             {"market_code",
              "cus_code",
              "cus_name",
              "cus_address",
              "contact_person",
              "contract_no",
              "cus_grade"},
             {QLatin1String(market),
              QLatin1String(code),
              QLatin1String(name),
              QLatin1String(name) + QStringLiteral(" Lane 4"),
              contact,
              QLatin1String(phone),
              QLatin1String(grade)});
}

// Name, description and model are printed in different combinations: "Shirt - SH-1" on the
// customer returns, "Shirt Shirt desc" on the wholesales.
void product(ShopSession &s, const char *pid, const char *name, const char *model)
{
    s.insert(QStringLiteral("Product"),
             {"Pid", "Pname", "Pdiscription", "Psize", "Modelno"},
             {QLatin1String(pid),
              QLatin1String(name),
              QLatin1String(name) + QStringLiteral(" desc"),
              QStringLiteral("M"),
              QLatin1String(model)});
}

// Writes the account as unpaid: nothing paid and the total due. A receipt naming this invoice
// changes the row with an UPDATE, so the account has to be inserted before that receipt.
void account(ShopSession &s,
             const char *invoice,
             const char *cus,
             const QDate &day,
             const char *total,
             const char *discount = "0",
             const char *type = "Cash")
{
    s.insert(QStringLiteral("CustomerAccount"),
             {"SBillno",
              "market_code",
              "cus_code",
              "TotalAmount",
              "TotalDiscount",
              "PaidAmount",
              "DueAmount",
              "InvoiceDate",
              "PaymentType"},
             {QLatin1String(invoice),
              QStringLiteral("M1"),
              QLatin1String(cus),
              m(total),
              m(discount),
              m("0"),
              m(total),
              day,
              QLatin1String(type)});
}

// The discount is per piece, while account() takes that of the whole invoice: 2 pieces at a
// discount of 50 belong to an account discount of 100. Nothing here keeps the two in step; the
// test's figures must.
void invoiceLine(ShopSession &s,
                 const char *invoice,
                 const char *cus,
                 const QDate &day,
                 const char *style,
                 int qty,
                 const char *price,
                 const char *discount = "0",
                 const char *pid = "P01")
{
    // Ordered and invoiced quantity are written alike, so these tests do not tell which of the two
    // a report reads.
    s.insert(QStringLiteral("product_sales"),
             {"invoice_no",
              "invoice_date",
              "market_code",
              "pro_code",
              "StyleNo",
              "order_qnty",
              "invoice_qnty",
              "UnitPrice",
              "cus_code",
              "discount"},
             {QLatin1String(invoice),
              day,
              QStringLiteral("M1"),
              QLatin1String(pid),
              QLatin1String(style),
              qty,
              qty,
              m(price),
              QLatin1String(cus),
              m(discount)});
}

// The reference is either an invoice number or free text such as "ADV-7". Free text matches no
// account row, so the UPDATE below then changes nothing and only the receipt itself is stored. A
// receipt of 200 on an unpaid account of 1000 leaves 200 paid and 800 due.
void receipt(ShopSession &s,
             const char *cus,
             const char *reference,
             const QDate &day,
             const QTime &at,
             const char *amount,
             const char *less = "0",
             const char *type = "Cash")
{
    // The less amount has a column of its own beside the amount, so a report can print it without
    // counting it as money paid.
    s.insert(QStringLiteral("money_received"),
             {"cus_code",
              "amount",
              "lessamount",
              "payment_type",
              "bank_name",
              "Reference",
              "m_date",
              "m_time",
              "received_by"},
             {QLatin1String(cus),
              m(amount),
              m(less),
              QLatin1String(type),
              QString(),
              QLatin1String(reference),
              day,
              at,
              QStringLiteral("Karim")});
    // A receipt naming an invoice adds to its account, as the money receipt does.
    if (QLatin1String(type) != QLatin1String("Condition"))
        s.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = PaidAmount + ?, "
                                   "TotalDiscount = TotalDiscount + ?, DueAmount = DueAmount - ? "
                                   "- ? WHERE SBillno = ?"),
                    {m(amount), m(less), m(amount), m(less), QLatin1String(reference)});
}

// The price is without VAT; the report adds it from the rate of its period. Only the return row is
// written, and the customer's account stays as it was. The product is fixed to P01, which the test
// has to seed to see its name printed.
void customerReturn(ShopSession &s,
                    const char *invoice,
                    const char *cus,
                    const char *style,
                    int qty,
                    const char *price,
                    const QDate &day)
{
    s.insert(QStringLiteral("CustomerReturn"),
             {"invoice_no",
              "market_code",
              "cus_code",
              "pro_code",
              "StyleNo",
              "return_qnty",
              "UnitPrice",
              "return_date",
              "return_by"},
             {QLatin1String(invoice),
              QStringLiteral("M1"),
              QLatin1String(cus),
              QStringLiteral("P01"),
              QLatin1String(style),
              qty,
              m(price),
              day,
              QStringLiteral("SYSTEM")});
}

// The codes sort in the order of the expected pages: C1 on page 0, C2 on page 1. Tests that need a
// customer to be left out add C3 or C4 on top, inside the code range they ask for.
void twoCustomers(ShopSession &s)
{
    area(s, QStringLiteral("M1"), QStringLiteral("North Market"));
    customer(s, "C1", "Rahman Traders");
    customer(s, "C2", "Bonik Store");
    product(s, "P01", "Shirt", "SH-1");
}

} // namespace

// Qt Test runs each slot once for every row its _data function gives, here one per engine. Each
// test opens a shop, seeds only the rows it needs, runs a report and compares the printed texts,
// so no test relies on rows left by another.
class TestCustomerDesigns : public QObject
{
    Q_OBJECT

private slots:
    // Ten days after D lies beyond the end of every period the tests ask for.
    KV_SHOP_TEST_SLOTS(QDateTime(D.addDays(10), QTime(12, 0)))

    // At 15 % VAT, 2 at 1000 and 1 at 1001 print 1150 × 2 and 1152 × 1 under the customer's
    // heading, with the totals 3.00 and 3,452.00; the next customer on a page of its own; a
    // customer whose returns lie outside the period gets none. Without VAT the price stays.
    void customerReturns_data() { engines_data(); }
    void customerReturns()
    {
        KV_OPEN_SHOP(shop);
        twoCustomers(shop);
        customer(shop, "C3", "Late Returns");
        // 1000 with its 150 of VAT is 1150, and two pieces make 2300.
        customerReturn(shop, "2403001", "C1", "AB0000000001", 2, "1000", D);
        // The VAT of 150.15 counts as 151, a whole unit up, hence 1152. Rounding to the nearest
        // unit would give 1151, so this price tells the two apart.
        customerReturn(shop, "2403002", "C1", "AB0000000002", 1, "1001", D.addDays(1));
        // The VAT of 149.85 becomes 150, giving 1149 a piece and 3 x 1149 = 3,447.00 on the second
        // page.
        customerReturn(shop, "2403003", "C2", "AB0000000003", 3, "999", D);
        // Five days before the period starts. C3 is inside the code range asked for below, so only
        // the date can keep it out.
        customerReturn(shop, "2403004", "C3", "AB0000000004", 1, "500", D.addDays(-5));
        const auto r = makeCustomerReturns(period("C1", "C3", D, D.addDays(2), "0.15"));
        QVERIFY(r->run());
        const auto &pages = r->renderedPages();
        QCOMPARE(pages.count(), 2);
        const QStringList first = pageTexts(*r, 0);
        verifyHolds(first,
                    {"Coustomer Return Goods Information",
                     "C1",
                     "Rahman Traders",
                     "Rahman Traders Lane 4",
                     "North Market",
                     "04/03/2024",
                     "2403001",
                     "Shirt - SH-1",
                     "AB0000000001",
                     "1150",
                     "2300",
                     "1152",
                     "Gross Total =",
                     "3.00",
                     "3,452.00"});
        verifyLacks(first, {"Bonik Store", "Late Returns"});
        // 3,447.00 is C2's own total; had the first customer's 3,452.00 been carried over, it
        // would read 6,899.00.
        verifyHolds(pageTexts(*r, 1), {"C2", "Bonik Store", "1149", "3,447.00"});
        verifyLacks(allTexts(*r), {"Late Returns", "2403004"});
        // Print is expected to stay unusable on this report even after a successful run.
        QVERIFY(!r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptcus_return_goods"),
                              kv::report::renderPage(pages, 0));

        // The same return without VAT: 3 x 999 = 2997. Start and end are the same day, which shows
        // that both ends of the period belong to it.
        const auto plain = makeCustomerReturns(period("C2", "C2", D, D));
        QVERIFY(plain->run());
        verifyHolds(allTexts(*plain), {"999", "2997", "3.00", "2,997.00"});
    }

    // The balance brought forward (1000 less 100 invoiced, less 300 received before the
    // period: 600.00), then the period in date order: the invoice with the receipt of its own
    // date that names it on one line, another receipt of that date after it, a later receipt
    // with its less amount; bag lines count in the amount, not in the pieces. The next
    // customer starts from 0.00 on a page of its own; the grand total sums the closing
    // balances. A customer with receipts but no invoice in the period has no statement.
    void outstandingStatement_data() { engines_data(); }
    void outstandingStatement()
    {
        KV_OPEN_SHOP(shop);
        twoCustomers(shop);
        customer(shop, "C3", "Only Receipts");
        account(shop, "2402001", "C1", D.addDays(-20), "1000", "100");
        // 2 x 500 less 2 x 50 is 900, the same net figure as the account row above.
        invoiceLine(shop, "2402001", "C1", D.addDays(-20), "AB0000000001", 2, "500", "50");
        // Dated before the period, so it gets no line of its own and only lowers the opening
        // balance from 900 to 600.
        receipt(shop, "C1", "2402001", D.addDays(-10), QTime(10, 0), "300");
        account(shop, "2403001", "C1", D, "1000");
        invoiceLine(shop, "2403001", "C1", D, "AB0000000001", 2, "500");
        // The bag line: four pieces at no price. Counted as goods, it would turn the invoice's 2
        // pieces into 6.
        invoiceLine(shop, "2403001", "C1", D, "MIMI010000", 4, "0");
        receipt(shop, "C1", "2403001", D, QTime(9, 0), "200");
        receipt(shop, "C1", "ADV-7", D, QTime(11, 0), "50");
        // The amount and its less amount both lower the balance, so the line shows 110.
        receipt(shop, "C1", "CASH", D.addDays(2), QTime(10, 0), "100", "10");
        account(shop, "2403002", "C2", D.addDays(1), "500");
        invoiceLine(shop, "2403002", "C2", D.addDays(1), "AB0000000001", 1, "500");
        // C3 has money in the period but no invoice; that alone must not open a statement.
        receipt(shop, "C3", "X1", D, QTime(10, 0), "70");
        const auto r = makeCustomerOutstanding(period("C1", "C3", D, D.addDays(5)));
        QVERIFY(r->run());
        QCOMPARE(r->renderedPages().count(), 2);
        const QStringList first = pageTexts(*r, 0);
        // The balance runs 600 + 1000 - 200 = 1,400, less 50 = 1,350, less 110 = 1,240. The 360.00
        // is the sum of the receipts of the period: 200 + 50 + 110.
        verifyHolds(first,
                    {"Coustomer Outstanding Information",
                     "C1",
                     "Rahman Traders",
                     "North Market",
                     "600.00",
                     "1,000.00",
                     "1,400.00",
                     "ADV-7",
                     "1,350.00",
                     "06/03/2024",
                     "CASH",
                     "110",
                     "1,240.00",
                     "Gross Total =",
                     "360.00"});
        verifyLacks(first, {"Only Receipts"});
        // The invoice's line: brought forward, pieces without the bags, amount.
        const int opening = first.indexOf(QStringLiteral("600.00"));
        // Relies on the texts of one line standing next to each other in the list.
        QCOMPARE(first.mid(opening, 3), (QStringList {"600.00", "2", "1,000.00"}));
        // The receipt that names its invoice on the invoice's date shares the invoice's line.
        QCOMPARE(first.count(QStringLiteral("2403001")), 1);
        // indexOf gives -1 for a missing text, which would pass as the smaller position. The
        // checks above that these texts are printed are what make the comparison meaningful.
        QVERIFY(first.indexOf(QStringLiteral("2403001")) < first.indexOf(QStringLiteral("ADV-7")));
        QVERIFY(first.indexOf(QStringLiteral("ADV-7")) < first.indexOf(QStringLiteral("CASH")));
        const auto *closing = r->renderedPages().pages.at(0).findText(QStringLiteral("1,240.00"));
        QVERIFY(closing && closing->font.bold);
        const QStringList second = pageTexts(*r, 1);
        // 1,740.00 is the 1,240.00 of the first customer plus the 500.00 of this one.
        verifyHolds(second, {"Bonik Store", "0.00", "500.00", "Grand Total Amount =", "1,740.00"});
        verifyLacks(allTexts(*r), {"Only Receipts", "X1"});
        kv::test::keepPicture(QStringLiteral("rptcus_out_standing"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }

    // Codes bounded as text ("1" to "2" takes "10", not "3"), by grade; a customer without a
    // contact person prints none, never the one above; the number with the grade.
    void customerList_data() { engines_data(); }
    void customerList()
    {
        KV_OPEN_SHOP(shop);
        area(shop, QStringLiteral("M1"), QStringLiteral("North Market"));
        customer(shop, "1", "Alpha", "M1", QStringLiteral("Rasel"), "0171", "B");
        // A null contact, seeded right after a customer who has one. In grade order Beta also
        // prints directly below Alpha, whose contact is Rasel, so a value carried down would show.
        customer(shop, "10", "Beta", "M1", QVariant(), "0172", "C");
        customer(shop, "2", "Gamma", "M1", QStringLiteral("Mita"), "0173", "A");
        customer(shop, "3", "Delta", "M1", QStringLiteral("Rumi"), "0174", "A");
        // As text the codes sort "1", "10", "2", "3"; compared as numbers, 10 would fall outside
        // the range.
        const auto r = makeCustomerList(QStringLiteral("1"), QStringLiteral("2"));
        QVERIFY(r->run());
        const QStringList texts = allTexts(*r);
        verifyHolds(texts,
                    {"Customer Information", "10", "Beta", "0171 (B)", "0172 (C)", "0173 (A)"});
        verifyLacks(texts, {"Delta", "3"});
        // Gamma was inserted last and has the highest code of the three listed, so only its grade
        // A can bring it to the top.
        QVERIFY(texts.indexOf(QStringLiteral("Gamma")) < texts.indexOf(QStringLiteral("Alpha")));
        QVERIFY(texts.indexOf(QStringLiteral("Alpha")) < texts.indexOf(QStringLiteral("Beta")));
        const auto *beta = r->renderedPages().pages.at(0).findText(QStringLiteral("Beta"));
        for (const auto &item : r->renderedPages().pages.at(0).items) {
            const auto *t = std::get_if<kv::report::TextItem>(&item);
            // Items with the same top edge as Beta's name are taken as Beta's line. Items that are
            // not text are skipped.
            if (t && t->rect.top() == beta->rect.top())
                QVERIFY2(t->text != QLatin1String("Rasel"), "the contact of the line above");
        }
    }

    // Customers owing nothing or owed are left out; amounts and their total print plain.
    void duesList_data() { engines_data(); }
    void duesList()
    {
        KV_OPEN_SHOP(shop);
        area(shop, QStringLiteral("M1"), QStringLiteral("North Market"));
        customer(shop, "C1", "Owes Whole");
        customer(shop, "C2", "Owes Half");
        customer(shop, "C3", "Settled");
        customer(shop, "C4", "In Credit");
        account(shop, "2403001", "C1", D, "1500");
        invoiceLine(shop, "2403001", "C1", D, "AB0000000001", 3, "500");
        account(shop, "2403002", "C2", D, "1234.5");
        invoiceLine(shop, "2403002", "C2", D, "AB0000000001", 1, "1234.5");
        account(shop, "2403003", "C3", D, "100");
        invoiceLine(shop, "2403003", "C3", D, "AB0000000001", 1, "100");
        // Pays the invoice exactly, so C3's balance is zero, the border case for being left out.
        receipt(shop, "C3", "2403003", D, QTime(10, 0), "100");
        // Money without any invoice: C4 stands at -50 and must not reduce the total of the others.
        receipt(shop, "C4", "ADVANCE", D, QTime(10, 0), "50");
        const auto r = makeCustomerDues(Money());
        QVERIFY(r->run());
        const QStringList texts = allTexts(*r);
        // The total is 1500 + 1234.5 = 2734.5. Had C4's credit been counted, it would be 2684.5.
        verifyHolds(texts,
                    {"Customer Dues Information",
                     "Owes Whole",
                     "1500",
                     "Owes Half",
                     "1234.5",
                     "Total Due Amount =",
                     "2734.5"});
        verifyLacks(texts, {"Settled", "In Credit"});
        QCOMPARE(r->title(), QStringLiteral("Customer Dues Information"));
    }

    // 10 at 500 less 20 a piece: 500.00 and 5000.00 on the line, 10, 200, 5000 and 4800 under
    // it; a card sale in light grey; an unknown product without a name; a price with a
    // fraction keeps two decimals. A line whose invoice has no account row is not listed.
    void wholesales_data() { engines_data(); }
    void wholesales()
    {
        KV_OPEN_SHOP(shop);
        product(shop, "P01", "Shirt", "SH-1");
        account(shop, "2403001", "C1", D, "5000", "200");
        invoiceLine(shop, "2403001", "C1", D, "AB0000000001", 10, "500", "20");
        account(shop, "2403002", "C2", D.addDays(1), "2997", "0", "Card");
        // P99 is never seeded, so the line has to survive a product that cannot be found.
        invoiceLine(shop, "2403002", "C2", D.addDays(1), "AB0000000002", 2, "1498.5", "0", "P99");
        // No account() call goes with this invoice number, which is what keeps the line off the
        // list.
        invoiceLine(shop, "2403009", "C2", D, "AB0000000003", 1, "700");
        const auto r = makeWholesales({D, D.addDays(1), QStringLiteral("Pintrov-Main Road"), kUs});
        QVERIFY(r->run());
        const auto &page = r->renderedPages().pages.at(0);
        const QStringList texts = page.texts();
        // The sums under both lines: 10 + 2 = 12 pieces, a discount of 10 x 20 = 200, 5000 + 2997
        // = 7997, and 7797 after the discount.
        verifyHolds(texts,
                    {"Whole Sales Goods Information",
                     "Pintrov-Main Road",
                     "4 March 2024",
                     "5 March 2024",
                     "2403001",
                     "Shirt Shirt desc",
                     "500.00",
                     "5000.00",
                     "20",
                     "04/03/2024",
                     "1498.50",
                     "2997.00",
                     "Card",
                     "Sub Total =",
                     "12",
                     "200",
                     "7997",
                     "7797"});
        verifyLacks(texts, {"2403009", "700.00"});
        QCOMPARE(texts.count(QStringLiteral("Shirt Shirt desc")), 1); // none kept for P99
        QCOMPARE(page.findText(QStringLiteral("Card"))->color, QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(page.findText(QStringLiteral("Cash"))->color, QColor(Qt::black));

        // Only the first invoice falls on this day: 5000 less 200 leaves 4800.
        const auto one = makeWholesales({D, D, QString(), kUs});
        QVERIFY(one->run());
        verifyHolds(allTexts(*one), {"10", "200", "5000", "4800"});

        // With nothing to list, run() reports false and there are no pages, not an empty one.
        const auto none = makeWholesales({D.addDays(5), D.addDays(6), QString(), kUs});
        QVERIFY(!none->run());
        QCOMPARE(none->renderedPages().count(), 0);
    }

    // Each customer's paid total counts that customer's receipts alone (less amounts print
    // but are not counted); a customer without an invoice is not listed, one without
    // receipts in the period gets no page.
    void moneyReceived_data() { engines_data(); }
    void moneyReceived()
    {
        KV_OPEN_SHOP(shop);
        twoCustomers(shop);
        customer(shop, "C3", "No Invoice");
        customer(shop, "C4", "No Receipts");
        // The invoice is a month older than the period. It only has to exist for C1 to be listed;
        // the period applies to the receipts.
        account(shop, "2403001", "C1", D.addDays(-30), "900");
        account(shop, "2403002", "C2", D, "900");
        account(shop, "2403004", "C4", D, "900");
        receipt(shop, "C1", "2403001", D, QTime(10, 0), "1000", "5");
        receipt(shop, "C1", "CHQ-12", D.addDays(1), QTime(10, 0), "250.5");
        receipt(shop, "C2", "2403002", D, QTime(10, 0), "50");
        receipt(shop, "C3", "X1", D, QTime(10, 0), "70");
        // C4 has an invoice, but its only receipt is three days before the period, so it gets no
        // page.
        receipt(shop, "C4", "OLD", D.addDays(-3), QTime(10, 0), "40");
        const auto r = makeMoneyReceived(period("C1", "C4", D, D.addDays(2)));
        QVERIFY(r->run());
        QCOMPARE(r->renderedPages().count(), 2);
        verifyHolds(pageTexts(*r, 0),
                    {"Money Receive Information",
                     "Rahman Traders",
                     "1000",
                     "5",
                     "250.50",
                     "CHQ-12",
                     "Karim",
                     "Total Paid Amount =",
                     "1,250.50"});
        verifyHolds(pageTexts(*r, 1), {"Bonik Store", "50", "50.00"});
        // 1,300.50 is what C2 would show if its 50 were added to the 1,250.50 of the customer
        // before.
        verifyLacks(pageTexts(*r, 1), {"1,300.50", "1,250.50"});
        verifyLacks(allTexts(*r), {"No Invoice", "No Receipts"});
    }

    // What the report centre shows for each customer option is registered and runs with the
    // values it hands over, in the computer's regional form.
    void reportCentreOpensEach_data() { engines_data(); }
    void reportCentreOpensEach()
    {
        KV_OPEN_SHOP(shop);
        gAppConfig
            = kv::test::ShopProfile {.name = QStringLiteral("Pintrov-Main Road"), .vatRate = 15}
                  .insert(shop.db());
        // The rate is set as a fraction here, while the shop profile above takes the same rate as
        // the percentage 15.
        gVatRate = *Money::parse(QStringLiteral("0.15"));
        twoCustomers(shop);
        account(shop, "2403001", "C1", D, "2000");
        invoiceLine(shop, "2403001", "C1", D, "AB0000000001", 2, "1000");
        // Saved unpaid at 15 %: paid less VAT -300, 2300 owed.
        shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = -300, DueAmount = 2300"));
        customerReturn(shop, "2403001", "C1", "AB0000000001", 2, "1000", D);
        // Must come before the loop, where createDesign() looks the reports up by name.
        registerDesigns();
        // One choice in the report centre and what it must lead to. The same option can open two
        // designs: "optcus_outstanding" gives the statement for a customer code and the dues list
        // for "Summary".
        struct Case
        {
            const char *option;
            int tab;
            const char *firstKey;
            const char *design;
            // A text that appears only if the parameters arrived: 2,300.00 is 2 x 1000 with 15 %
            // VAT, while the wholesales show the line's 1000.00 without it.
            const char *shows;
        };
        // clang-format off
        const Case cases[] = {
            {"optcus_outstanding", 0, "C1",         "rptcus_out_standing", "2,300.00"},
            {"optcus_outstanding", 0, "Summary",    "rptdues_info",        "2300"},
            {"optcus_list",        1, "C1",         "rptcustomer_info",    "0171 (A)"},
            {"opccus_return",      2, "C1",         "rptcus_return_goods", "2,300.00"},
            {"optdsaleproduct",    2, "Whole Sale", "rptwholesales",       "1000.00"},
        };
        // clang-format on
        const kv::reports::ReportCentre centre(shop.db(), QStringLiteral("Pintrov-Main Road"));
        for (const Case &c : cases) {
            const auto order = centre.show({.tab = c.tab,
                                            .option = QLatin1String(c.option),
                                            .firstKey = QLatin1String(c.firstKey),
                                            .secondKey = QStringLiteral("C2"),
                                            .start = D,
                                            .end = D.addDays(1)});
            QVERIFY2(!order.refusal, c.option);
            QCOMPARE(order.design, QLatin1String(c.design));
            // createDesign() takes nothing but a name, so the values chosen in the centre have to
            // be applied before the report is created and run.
            kv::reports::applyParameters(order.parameters);
            const auto r = kv::designs::createDesign(order.design);
            QVERIFY2(r && r->run(), c.design);
            QVERIFY2(allTexts(*r).contains(QLatin1String(c.shows)), c.design);
        }
        // Nothing opens the money received list, but it is there by its name.
        gReportKeyFrom = QStringLiteral("C1");
        // No show() call hands over parameters for this design, so its customer range is set
        // directly, again before the report is created.
        gReportKeyTo = QStringLiteral("C2");
        const auto receipts = kv::designs::createDesign(QStringLiteral("rptmoney_receive"));
        QVERIFY(receipts && receipts->run());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for the slots to be found and linked.
QTEST_MAIN(TestCustomerDesigns)
#include "tst_customer_designs.moc"
