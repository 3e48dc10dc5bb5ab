// The sundry debtors' designs: rendered page texts from seeded debtors and credit sales, on
// both engines, and their pictures for docs/screens.

#include "customers_seed.h"

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/screens/reporttexts.h"
#include "support/shops/shopprofile.h"

#include "customers/designs.h"
#include "customers/register.h"

#include "platform/report/render.h"

#include <QTest>

using namespace kv::customers;
using namespace kv::test::customers;
using kv::test::ShopSession;

namespace {

// The one date behind the seeded bills, credit sales and the test clock. creditSales also spells
// it out as "05/12/2026" and "5 December 2026", so those texts must change with it.
const QDate D(2026, 12, 5);

// Writes through gShopConnection, so each test calls it only after KV_OPEN_SHOP. The initial "D"
// is what turns bill 0000123 into the "D0000123" that creditSales looks for.
void profile()
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S007"),
                                        .name = QStringLiteral("Pintrov-Main Road"),
                                        .initial = QStringLiteral("D")}
                     .insert(gShopConnection);
}

// Saves a credit bill of 100 on D and adds one SaleDetail row per piece, all for the same product.
// With pieces at 0 the loop adds no row, which is how creditSales gets a bill whose piece count
// prints as 0.
void tillBill(ShopSession &s, int no, int pieces)
{
    kv::test::cashbook::bill(s, no, "100", "0", "100", "Credit", "1", D);
    for (int i = 0; i < pieces; ++i)
        s.insert(QStringLiteral("SaleDetail"), {"SBillno", "Pid"}, {no, QStringLiteral("P01")});
}

} // namespace

// Each test has a _data slot that repeats it per engine, seeds a shop of its own, runs a design
// and compares the rendered texts. The two full reports are created by name and take their type
// and dates from globals set beforehand; the two empty cases call the make functions with the
// values as arguments.
class TestDebtorDesigns : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    // Two work places on pages of their own, each with its count and the sum of the opening
    // balances (not the current ones); a debtor without an opening row, and a work place of
    // only such debtors, are left out; the grand total sums the groups.
    void debtorsByWorkPlace_data() { engines_data(); }
    void debtorsByWorkPlace()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const QString dep = QStringLiteral("Department");
        // AB0002 is stored before AB0001, so the order check further down cannot pass on insertion
        // order alone.
        debtor(shop,
               QStringLiteral("AB0002"),
               QStringLiteral("Karim"),
               QStringLiteral("Accounts"),
               dep,
               "900");
        debtor(shop,
               QStringLiteral("AB0001"),
               QStringLiteral("Rahim"),
               QStringLiteral("Accounts"),
               dep,
               "300");
        debtor(shop,
               QStringLiteral("AB0003"),
               QStringLiteral("Salam"),
               QStringLiteral("Stores"),
               dep,
               "50");
        // This debtor gets no credit sale at all and is alone at Gate, so both the name and a page
        // for Gate must be missing.
        debtor(shop,
               QStringLiteral("AB0004"),
               QStringLiteral("Nobody"),
               QStringLiteral("Gate"),
               dep,
               "10");
        // Shares the work place Accounts but has another type. If the type were ignored, the
        // opening 999 would raise the sub total and the count on the first page.
        debtor(shop,
               QStringLiteral("AB0005"),
               QStringLiteral("Other"),
               QStringLiteral("Accounts"),
               QStringLiteral("Individual"),
               "10");
        // Bill number "0" marks an opening row. Accounts adds up to 100 + 250.5 = 350.5, and the
        // 40 of Stores brings the grand total to 390.5; the 650 on bill 0000012 is an ordinary
        // sale and must not count.
        creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0"), "100", D);
        creditSale(shop, QStringLiteral("AB0002"), QStringLiteral("0"), "250.5", D);
        creditSale(shop, QStringLiteral("AB0002"), QStringLiteral("0000012"), "650", D);
        creditSale(shop, QStringLiteral("AB0003"), QStringLiteral("0"), "40", D);
        creditSale(shop, QStringLiteral("AB0005"), QStringLiteral("0"), "999", D);
        // createDesign is given only a name, so the debtor type has to be in this global before
        // the design is created and run.
        gReportKeyFrom = dep;
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptcredotor_information"));
        r->run();
        const auto &pages = r->renderedPages();
        QCOMPARE(pages.count(), 2);
        const QStringList first = pages.pages.at(0).texts();
        // QStringList::contains compares whole texts, so "2" is found only as the count itself and
        // not inside "250.5".
        for (const char *t : {"Debtors Information Department",
                              "Work At:",
                              "Accounts",
                              "AB0001",
                              "Rahim",
                              "100",
                              "300",
                              "AB0002",
                              "250.5",
                              "900",
                              "Sub Total =",
                              "2",
                              "350.5",
                              "Code No.",
                              "Outstanding",
                              "Net Balance"})
            QVERIFY2(first.contains(QLatin1String(t)), t);
        // The loop above has already proved both codes present; without it a missing AB0001 would
        // give -1 and pass this comparison.
        QVERIFY(first.indexOf(QStringLiteral("AB0001")) < first.indexOf(QStringLiteral("AB0002")));
        for (const char *t : {"Salam", "Nobody", "Other", "999", "650"})
            QVERIFY2(!first.contains(QLatin1String(t)), t);
        const QStringList second = pages.pages.at(1).texts();
        for (const char *t : {"Stores", "Salam", "40", "Grand Total =", "390.5"})
            QVERIFY2(second.contains(QLatin1String(t)), t);
        QVERIFY(!second.contains(QStringLiteral("Nobody")));
        QVERIFY(!r->toolbar().tool(0).isUsable());
        QVERIFY(r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptcredotor_information"),
                              kv::report::renderPage(pages, 0));
    }

    // No debtor of the type: the headings, an empty "Work At:" and a grand total of 0.
    void noDebtors_data() { engines_data(); }
    void noDebtors()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const auto r = makeDebtorsInformation(QStringLiteral("Individual"));
        r->run();
        const QStringList texts = kv::test::renderedTexts(*r);
        for (const char *t : {"Debtors Information Individual", "Work At:", "Grand Total =", "0"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        // An empty caption cannot be looked for among the expected texts, so the label itself is
        // asked.
        QCOMPARE(r->label(QStringLiteral("lbldep_name")).caption(), QString());
    }

    // Credit sales of the range by bill number with the shop's initial and the padded bill,
    // the pieces of the bill, the amounts as stored; totals rounded half to even per row
    // (10.5 + 11.5 = 22.00). An exchanged bill is listed too; the opening row and a sale of
    // another type or outside the range are not.
    void creditSales_data() { engines_data(); }
    void creditSales()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const QString dep = QStringLiteral("Department");
        debtor(shop,
               QStringLiteral("AB0001"),
               QStringLiteral("Rahim"),
               QStringLiteral("Accounts"),
               dep,
               "0");
        debtor(shop,
               QStringLiteral("AB0009"),
               QStringLiteral("Other"),
               QStringLiteral("Accounts"),
               QStringLiteral("Individual"),
               "0");
        tillBill(shop, 123, 3);
        tillBill(shop, 45, 0);
        tillBill(shop, 77, 1);
        // Bills 77 and 88 are saved like the listed ones, so only the date or the debtor's type
        // can keep them out.
        tillBill(shop, 88, 1);
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET Status = '0' WHERE SBillNo = 45"));
        // Right type and inside the range, so only its bill number "0" excludes this row.
        creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0"), "1000", D);
        // Dated on the last day of the range, which must be included; bill 77, one day later,
        // falls outside. It is also stored before bill 45, though it must print after it.
        creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0000123"), "11.5", D.addDays(1));
        creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0000045"), "10.5", D);
        creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0000077"), "500", D.addDays(2));
        creditSale(shop, QStringLiteral("AB0009"), QStringLiteral("0000088"), "700", D);
        gReportKeyFrom = dep;
        gStartDate = QStringLiteral("05/12/2026");
        gEndDate = QStringLiteral("06/12/2026");
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptcredtsale_information"));
        r->run();
        const QStringList texts = kv::test::renderedTexts(*r);
        // Half to even makes 10.5 into 10 and 11.5 into 12, giving 22.00; rounding halves up would
        // give 11 + 12 = 23.
        for (const char *t : {"Credit Sales Information Department",
                              "5 December 2026",
                              "6 December 2026",
                              "D0000123",
                              "D0000045",
                              "3",
                              "0",
                              "10.5",
                              "11.5",
                              "Sub Total  =",
                              "22.00",
                              "05/12/2026",
                              "06/12/2026"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        QVERIFY(texts.indexOf(QStringLiteral("D0000045"))
                < texts.indexOf(QStringLiteral("D0000123")));
        for (const char *t : {"D0000077", "D0000088", "1000", "700"})
            QVERIFY2(!texts.contains(QLatin1String(t)), t);
        kv::test::keepPicture(QStringLiteral("rptcredtsale_information"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }

    // No credit sale in the range: no totals line.
    void noCreditSales_data() { engines_data(); }
    void noCreditSales()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const auto r = makeCreditSales({QStringLiteral("Individual"), D, D});
        r->run();
        QVERIFY(!kv::test::renderedTexts(*r).contains(QStringLiteral("Sub Total  =")));
        // Finding the heading shows that the page was rendered, so the missing totals line does
        // not come from a blank report.
        QVERIFY(kv::test::renderedTexts(*r).contains(
            QStringLiteral("Credit Sales Information Individual")));
    }
};

// The class is declared in this source file, so its moc output has to be included below for the
// slots to be found.
QTEST_MAIN(TestDebtorDesigns)
#include "tst_debtor_designs.moc"
