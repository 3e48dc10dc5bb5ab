// The returned goods and the branch transfer designs: rendered page texts from seeded rows,
// on both engines, and the pictures of docs/screens.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"

#include "returns/designs.h"
#include "returns/register.h"

#include "platform/report/render.h"

#include <QTest>

using namespace kv::returns;
using kv::test::ShopSession;

namespace {

// The seeded days and the expected date texts hang on this date. The texts "01/03/2024" and
// "02/03/2024" are written out by hand in the tests, so a change here must be made there too.
const QDate D(2024, 3, 1);

// Puts the texts of all rendered pages into one list, in page order and with repeats kept. A test
// can learn from it that a text occurs, but not on which page, so branchTransfers reads its pages
// one by one instead.
QStringList allTexts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

// Needs an open shop, since the profile row goes in through gShopConnection; hence each test calls
// it right after KV_OPEN_SHOP. The result replaces the global gAppConfig, and its name is the
// heading text returnedGoods looks for.
void profile()
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S007"),
                                        .name = QStringLiteral("Pintrov-Main Road"),
                                        .initial = QStringLiteral("K")}
                     .insert(gShopConnection);
}

// Pieces of a style returned (SaleDate) with a status.
void returned(ShopSession &s, const QString &style, int count, const char *price,
              const char *status, const QDate &day, int first = 1)
{
    for (int i = 0; i < count; ++i) {
        kv::test::GoodsPiece p;
        p.barcodeNum = QString::number(first + i);
        p.styleNo = style;
        p.unitPrice = QLatin1String(price);
        p.status = QLatin1String(status);
        kv::test::addPiece(s.db(), p);
        // The sale day is written by a second statement, keyed by style and barcode together. The
        // barcode alone would not do: numbering starts at 1 for each style, so piece "1" exists
        // under several styles in the same test.
        s.db().exec(QStringLiteral("UPDATE Barcode SET SaleDate = ? WHERE StyleNo = ? AND "
                                   "Barcodenum = ?"),
                    {day, style, p.barcodeNum});
    }
}

void transferLine(ShopSession &s, const char *shop, const char *reference, const QString &style,
                  int quantity, int price, const QDate &day = D)
{
    // Writes only the transfer's own row, with the total worked out as quantity times price (5 at
    // 700 gives 3500). The pieces that should back it up come from carrying(), so a test can make
    // the two disagree.
    s.insert(QStringLiteral("BranchChange"),
             {"Slicensesno", "Billno", "Pid", "Quantity", "Unitprice", "Totalprice", "StyleNo",
              "SendDate", "DesignNo"},
             {QLatin1String(shop), QLatin1String(reference), QStringLiteral("P01"), quantity,
              double(price), double(price * quantity), style, day, QStringLiteral("D1")});
}

// Adds pieces that have left (status "3") and carry the transfer's reference. The parameter first
// keeps barcodes apart when a style gets several batches. The default price of 1000 differs from
// the 700 on the lines in branchTransfers, and the text expected there still counts these pieces.
void carrying(ShopSession &s, const char *reference, const QString &style, int pieces, int first,
              const char *price = "1000")
{
    for (int i = 0; i < pieces; ++i) {
        kv::test::GoodsPiece p;
        p.barcodeNum = QString::number(first + i);
        p.styleNo = style;
        p.unitPrice = QLatin1String(price);
        p.status = QStringLiteral("3");
        p.headOfficeBill = QLatin1String(reference);
        kv::test::addPiece(s.db(), p);
    }
}

} // namespace

class TestReturnsDesigns : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D.addDays(5), QTime(12, 0)))

    // 3 at 500 and 2 at 800 (one returned on another day, one of another status): one line
    // each, and under the last "Sub Total =", 5 and 3100.00.
    void returnedGoods_data() { engines_data(); }
    void returnedGoods()
    {
        KV_OPEN_SHOP(shop);
        profile();
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Only the first two styles belong in the report: both have status "3" and a day from D to
        // D+1, which shows that the last day is included. The third style fails on its status and
        // the fourth on its day.
        returned(shop, QStringLiteral("AB0000000001"), 3, "500", "3", D);
        returned(shop, QStringLiteral("AB0000000002"), 2, "800", "3", D.addDays(1));
        returned(shop, QStringLiteral("AB0000000003"), 4, "900", "2", D);
        returned(shop, QStringLiteral("AB0000000004"), 1, "700", "3", D.addDays(3));
        const auto r = makeReturnGoods({QStringLiteral("Return"), D, D.addDays(1)});
        r->run();
        QCOMPARE(r->renderedPages().count(), 1);
        const QStringList texts = allTexts(*r);
        // The list is searched for whole texts, so "5" is not met by "500.00". The sums are 3 + 2
        // = 5 pieces and 3 x 500 + 2 x 800 = 3100.00.
        for (const char *t : {"Return Goods Information", "Return Date", "Pintrov-Main Road",
                              "01/03/2024", "02/03/2024", "Shirt Shirt desc", "500.00", "800.00",
                              "3", "2", "Sub Total =", "5", "3100.00"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        for (const char *t : {"900.00", "700.00"})
            QVERIFY2(!texts.contains(QLatin1String(t)), t);
        // Style number, sale day and price all rise together in these rows, so this holds the
        // order of the lines without telling which of the three decides it.
        QVERIFY(texts.indexOf(QStringLiteral("500.00")) < texts.indexOf(QStringLiteral("800.00")));
        QVERIFY(!r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptreturn_goods"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }

    // The report centre's word for lost pieces names the report; a fractional price keeps its
    // cents; through the registered name with the hand-over values.
    void lostGoodsByName_data() { engines_data(); }
    void lostGoodsByName()
    {
        KV_OPEN_SHOP(shop);
        profile();
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        returned(shop, QStringLiteral("AB0000000001"), 2, "12.5", "5", D);
        // The spelling matters: this word both picks the pieces of status "5" and is printed in
        // the heading and the date caption, as the texts expected below show.
        gReportMode = QStringLiteral("Loos");
        gStartDate = QStringLiteral("01/03/2024");
        gEndDate = QStringLiteral("01/03/2024");
        // The design is created by name further down, so the names have to be registered first.
        // The globals for mode and period are also filled before the design is created.
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptreturn_goods"));
        r->run();
        const QStringList texts = allTexts(*r);
        for (const char *t : {"Loos Goods Information", "Loos Date", "12.50", "25.00", "2"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        QCOMPARE(r->label(QStringLiteral("lblreport_name")).foreColor(), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(r->title(), QStringLiteral("Loos Goods Information"));
    }

    // Two receiving shops: each on pages of its own under its name (a shop the list does not
    // know under its number), its own sub-total; a line whose pieces no longer all carry its
    // reference shows both counts in dark red.
    void branchTransfers_data() { engines_data(); }
    void branchTransfers()
    {
        KV_OPEN_SHOP(shop);
        profile();
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Only S011 gets a row in Shop. S099 is left out on purpose of this case, so its page has
        // to fall back to the shop number in the heading.
        shop.insert(QStringLiteral("Shop"), {"Slicensesno", "Sname", "Status"},
                    {QStringLiteral("S011"), QStringLiteral("North"), QStringLiteral("1")});
        const QString a = QStringLiteral("AB0000000001"), b = QStringLiteral("AB0000000002");
        // Five pieces were sent but only three carry the reference, which gives the text "5.3":
        // the quantity of the line, a point, then the pieces found. The next line has one of each
        // and stays a plain "1".
        transferLine(shop, "S011", "2403070101", a, 5, 700);
        carrying(shop, "2403070101", a, 3, 1);
        transferLine(shop, "S011", "2403070102", b, 1, 700, D.addDays(1));
        carrying(shop, "2403070102", b, 1, 10);
        transferLine(shop, "S099", "2403070103", b, 2, 450);
        transferLine(shop, "S011", "2402290101", a, 1, 700, D.addDays(-1)); // outside
        gStartDate = QStringLiteral("01/03/2024");
        gEndDate = QStringLiteral("02/03/2024");
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptbranch_change"));
        r->run();
        const auto &pages = r->renderedPages();
        QCOMPARE(pages.count(), 2);
        const QStringList first = pages.pages.at(0).texts();
        // The sub-total follows the quantities sent, not the pieces found: 5 + 1 = 6 and 3500 +
        // 700 = 4200.
        for (const char *t : {"North Change Goods Information", "5.3", "1", "3500", "700", "Sub Total = ",
                              "6", "4200", "01/03/2024", "2403070101", "Shirt Shirt desc"})
            QVERIFY2(first.contains(QLatin1String(t)), t);
        // findText is dereferenced without a check, which holds only because the loop above has
        // already found both texts on this page. Keep the loop first.
        QCOMPARE(pages.pages.at(0).findText(QStringLiteral("5.3"))->color, QColor(0xC0, 0x00, 0x00));
        QCOMPARE(pages.pages.at(0).findText(QStringLiteral("1"))->color, QColor(Qt::black));
        QVERIFY(!first.contains(QStringLiteral("2402290101")));
        QVERIFY(first.indexOf(QStringLiteral("2403070101")) < first.indexOf(QStringLiteral("2403070102")));
        const QStringList second = pages.pages.at(1).texts();
        for (const char *t : {"S099 Change Goods Information", "2", "900"})
            QVERIFY2(second.contains(QLatin1String(t)), t);
        // The second shop's sub-total starts afresh: 2 x 450 = 900, with nothing carried over from
        // the first shop's 4200.
        QVERIFY(!second.contains(QStringLiteral("4200")));
        kv::test::keepPicture(QStringLiteral("rptbranch_change"), kv::report::renderPage(pages, 0));
    }

    // A style sent at two prices under one reference: a line per price, each checked
    // against the pieces of its own price; the sub-total is what the pieces were worth.
    void branchTransferAtTwoPrices_data() { engines_data(); }
    void branchTransferAtTwoPrices()
    {
        KV_OPEN_SHOP(shop);
        profile();
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        const QString a = QStringLiteral("AB0000000001");
        transferLine(shop, "S011", "2403070101", a, 1, 500);
        transferLine(shop, "S011", "2403070101", a, 2, 700);
        // Barcode 1 belongs to the line at 500, barcodes 2 and 3 to the line at 700. Each line
        // therefore agrees with its own pieces and shows a plain count, and the sub-total is 3
        // pieces and 500 + 1400 = 1900.
        carrying(shop, "2403070101", a, 1, 1, "500");
        carrying(shop, "2403070101", a, 2, 2, "700");
        gStartDate = gEndDate = QStringLiteral("01/03/2024");
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptbranch_change"));
        r->run();
        const auto &page = r->renderedPages().pages.at(0);
        const QStringList texts = page.texts();
        for (const char *t : {"1", "2", "500", "700", "1400", "3", "1900"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        // Before, each line counted every piece of the style: "1.3" and "2.3".
        QVERIFY(!texts.contains(QStringLiteral("1.3")));
        QVERIFY(!texts.contains(QStringLiteral("2.3")));
        QCOMPARE(page.findText(QStringLiteral("2"))->color, QColor(Qt::black));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its generated .moc has to be included after it
// for the slots to be found and the program to link.
QTEST_MAIN(TestReturnsDesigns)
#include "tst_returns_designs.moc"
