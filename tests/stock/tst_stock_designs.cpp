// The stock and goods designs: rendered page texts from seeded rows, on both engines.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/soldbills.h"

#include "stock/designs.h"
#include "stock/register.h"

#include "core/screens.h"

#include "platform/dialogs.h"
#include "platform/report/render.h"

#include <QTest>

using namespace kv::stock;
using kv::test::GoodsPiece;
using kv::test::ShopSession;

namespace {

// Base day of the seeded rows; the other days are counted from it with addDays. challanWithoutVat
// also writes it as the text "01/03/2024", so changing it here means changing those two strings
// too.
const QDate D(2024, 3, 1);

// Flattens the texts of the pages, in page order, into one list. The tests compare whole entries
// of it, so a search for "Main Road" does not match a longer text such as "Pintrov-Main Road".
QStringList allTexts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

// Inserts the shop's own row and keeps the result in the global gAppConfig. It writes through
// gShopConnection, so it is called after KV_OPEN_SHOP. A null regNo makes the VAT challan print a
// row of X in place of the number, and the initial "K" shows up again in bill texts such as
// "K0000004".
void profile(int vatRate, const QVariant &regNo = QVariant())
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                        .name = QStringLiteral("Pintrov-Main Road"),
                                        .phone = QStringLiteral("0123"),
                                        .address = QStringLiteral("1 Main Road"),
                                        .initial = QStringLiteral("K"),
                                        .vatRegNo = regNo,
                                        .vatRate = vatRate}
                     .insert(gShopConnection);
}

// Adds one goods line to a challan; calling it again with the same bill gives that challan another
// line. The unit price is a whole-number division, so a total of 21 for 2 pieces stores 10, and
// quantity must not be 0. The table name can be swapped for temReceiveProduct, which takes the
// same columns.
void challanLine(ShopSession &s, const char *bill, int total, const QDate &day = D,
                 const char *table = "ReceiveProduct", int quantity = 1)
{
    s.insert(QLatin1String(table),
             {"Billno", "Pid", "Quantity", "Unitprice", "Totalprice", "StyleNo", "ReciveDate", "DesignNo"},
             {QLatin1String(bill), QStringLiteral("P01"), quantity, total / quantity, total,
              QStringLiteral("PX0000000001"), day, QStringLiteral("D7")});
}

// Builds a piece without storing it. The style is fixed to the one styleGoodsDetail asks for;
// goodsMovingRanks overwrites it. Status "0" marks a piece as sold.
GoodsPiece soldOn(const QString &barcode, const QDate &day, const char *status = "0")
{
    GoodsPiece p;
    p.barcodeNum = barcode;
    p.styleNo = QStringLiteral("PX0000000001");
    p.status = QLatin1String(status);
    return p;
}

// Stores the piece first and then dates its sale with an update that finds it by barcode. Barcodes
// must therefore be unique within a test, or one call would also move the sale date of an earlier
// piece.
void addSoldPiece(ShopSession &s, const GoodsPiece &p, const QDate &saleDay)
{
    kv::test::addPiece(s.db(), p);
    s.db().exec(QStringLiteral("UPDATE Barcode SET SaleDate = ? WHERE Barcodenum = ?"), {saleDay, p.barcodeNum});
}

// Takes the design over, runs it and hands it back, so that its pages, labels and fields can still
// be read afterwards. The result of run() is dropped here; a test that cares about a stopped
// report asks isAbandoned().
std::unique_ptr<kv::report::Report> run(DesignPtr r)
{
    r->run();
    return r;
}

} // namespace

// Each test has a _data twin that calls engines_data(), and Qt Test runs the test once for each
// row that twin supplies. The usual course is to open a shop, insert the profile, seed rows, run a
// design and then compare page texts or the values left in its fields. Fields read after the run
// hold what the last printed band put there, which is why several checks speak of the last row or
// the totals.
class TestStockDesigns : public QObject
{
    Q_OBJECT

private slots:
    // The moment given is noon on 21 March 2024, the same day stockGoods passes for its three
    // dates.
    KV_SHOP_TEST_SLOTS(QDateTime(D.addDays(20), QTime(12, 0)))

    void challanWithVat_data() { engines_data(); }
    void challanWithVat()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // The totals are chosen for their halves. At 15% they give 184.5, 187.5 and 225, and the
        // expected texts are 184.00, 188.00 and 225.00: a half goes to the even number. Rounding
        // halves up would print 185.00 for the first line. The lines with VAT are then 1414, 1438
        // and 1725, which add up to 4577.
        for (int total : {1230, 1250, 1500})
            challanLine(shop, "0000123", total);
        const auto r = run(makeChallanPrint({QStringLiteral("0000123"), QStringLiteral("0000123"), {}, {}}));
        QVERIFY(!r->isAbandoned());
        QCOMPARE(r->renderedPages().count(), 1);
        const QStringList texts = allTexts(*r);
        for (const char *t : {"184.00", "188.00", "225.00", "1414.00", "1438.00", "1725.00", "3980.00",
                              "4577.00", "VAT Registration : XXXXXXXXXXX", "* 15% VAT Amount", "0000123"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        // With these settings the challan may be looked at, but its Print tool has to stay
        // disabled.
        QVERIFY(!r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptall_shop_billno"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }

    void challanWithoutVat_data() { engines_data(); }
    void challanWithoutVat()
    {
        KV_OPEN_SHOP(shop);
        // A rate of 1 counts as no VAT: the registration number is set on purpose, and the last
        // check makes sure it is still not printed.
        profile(1, QStringLiteral("REG-9"));
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        for (int i = 0; i < 3; ++i)
            challanLine(shop, "0000001", 100);
        challanLine(shop, "0000002", 700);
        // createDesign is given nothing but a name, so the mode and the date range reach the
        // design through these globals and must be set before it. The dates are day first; read
        // month first they would mean 3 January and miss the seeded challans.
        gReportMode = QStringLiteral("All");
        gStartDate = QStringLiteral("01/03/2024");
        gEndDate = QStringLiteral("01/03/2024");
        // The designs must be registered before createDesign can find one by its name.
        kv::stock::registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptall_shop_billno"));
        r->run();
        // One page per challan: three lines of 0000001 on the first, the single line of 0000002 on
        // the second.
        QCOMPARE(r->renderedPages().count(), 2);
        QCOMPARE(r->label(QStringLiteral("Label10")).top(), 830);
        const QStringList second = r->renderedPages().pages[1].texts();
        QVERIFY(second.contains(QStringLiteral("700.00")));
        // The second challan has one line: nothing of the first challan's lines stays.
        QVERIFY(!second.contains(QStringLiteral("02.")));
        QVERIFY(!second.contains(QStringLiteral("184.00")));
        QVERIFY(!allTexts(*r).contains(QStringLiteral("VAT Registration : REG-9")));
    }

    void challanLimitAndSyncData_data() { engines_data(); }
    void challanLimitAndSyncData()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Fourteen lines are the most a challan may have; the second bill, with fifteen, is one
        // over. Both sides of the limit are tested.
        for (int i = 0; i < 14; ++i)
            challanLine(shop, "0000014", 10);
        for (int i = 0; i < 15; ++i)
            challanLine(shop, "0000015", 10);
        QVERIFY(!run(makeChallanPrint({QStringLiteral("x"), QStringLiteral("0000014"), {}, {}}))->isAbandoned());
        // Must be in place before the refused run, so that the message is caught here instead of
        // waiting for a user.
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(run(makeChallanPrint({QStringLiteral("x"), QStringLiteral("0000015"), {}, {}}))->isAbandoned());
        QCOMPARE(answers.lastText(), QStringLiteral("Your total iteam exit the maxium limit"));

        // This line is stored in temReceiveProduct and nowhere else, so finding 500.00 on the page
        // proves that the "SyncData" mode reads that table. The mode needs no bill number, unlike
        // the two runs above, where the second value names the challan.
        challanLine(shop, "0000077", 500, D, "temReceiveProduct");
        int shown = 0;
        kv::core::registerAction(QStringLiteral("frmSyncData.ShowFrame1"), [&] { ++shown; });
        const auto r = run(makeChallanPrint({QStringLiteral("SyncData"), {}, {}, {}}));
        QVERIFY(allTexts(*r).contains(QStringLiteral("500.00")));
        // Closing has effects of its own in this mode: the close is allowed, temReceiveProduct is
        // emptied and the sync frame's action is called once. A run that is not closed would leave
        // the row there.
        QVERIFY(r->raiseQueryClose(kv::report::CloseMode::User));
        QCOMPARE(shop.count(QStringLiteral("temReceiveProduct")), 0);
        QCOMPARE(shown, 1);
    }

    void challanSummary_data() { engines_data(); }
    void challanSummary()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        // The later challan is inserted first, so the order on the page has to come from the
        // design and not from the order of the rows.
        challanLine(shop, "0000006", 21, D.addDays(5), "ReceiveProduct", 2);
        challanLine(shop, "0000003", 10, D.addDays(2), "ReceiveProduct", 1);
        // challanLine takes whole totals, so the halves are set afterwards. 10.5 and 11.5 add up
        // to the expected 22.00; rounding each half up before adding would give 23.
        shop.db().exec(QStringLiteral("UPDATE ReceiveProduct SET Totalprice = 10.5 WHERE Billno = '0000003'"));
        shop.db().exec(QStringLiteral("UPDATE ReceiveProduct SET Totalprice = 11.5 WHERE Billno = '0000006'"));
        int n = 0;
        // The sales fall on the first challan's own day, the day after it, and three days after
        // the second challan (day 5), so that they spread over the windows between challans. All
        // three lie inside the printed range of day 0 to day 9.
        for (int day : {2, 3, 8})
            addSoldPiece(shop, soldOn(QString::number(++n), D), D.addDays(day));
        const auto r = run(makeChallanSummary(D, D.addDays(9)));
        const auto &detail = r->renderedPages().pages.at(0);
        QCOMPARE(detail.bandsOf(QStringLiteral("Detail")).size(), size_t(2));
        // The challan of day 3 comes first: its window runs to its own day.
        QCOMPARE(r->field(QStringLiteral("lbldepo_slipno")).text(), QStringLiteral("0000006"));
        QCOMPARE(r->field(QStringLiteral("txtpaidamount")).text(), QStringLiteral("3"));
        QCOMPARE(r->field(QStringLiteral("txtpaid_amount")).text(), QStringLiteral("2"));
        QCOMPARE(r->field(QStringLiteral("txttotal_receive")).text(), QStringLiteral("22.00"));
        QCOMPARE(r->field(QStringLiteral("txtcurrent_balance")).text(), QStringLiteral("0"));
        // The heads stand apart, none running into the next ("Previous QuantityChallan Qty.").
        const QStringList heads {"Challan Date", "Challan No.", "Previous Quantity", "Challan Qty.",
                                 "Challan Amount", "Sale Qty.", "C. Return", "Balance Quantity"};
        // Compares neighbours from left to right and asks for more than 60 units between the end
        // of one head and the start of the next. The loop stops one short because the last head
        // has no right neighbour.
        for (qsizetype i = 0; i + 1 < heads.size(); ++i)
            QVERIFY2(detail.findText(heads[i])->textRect().right() + 60
                         < detail.findText(heads[i + 1])->textRect().left(),
                     qPrintable(heads[i]));
    }

    void goodsMovingRanks_data() { engines_data(); }
    void goodsMovingRanks()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        int n = 0;
        // B and C tie on purpose. Equal sales share a place and the next style takes the following
        // number, so the places are 1, 2, 2, 3 and the last one printed is 3, not 4. The pieces
        // add up to 7 + 5 + 5 + 2 = 19.
        for (auto [style, sold] : {std::pair {"A", 7}, {"B", 5}, {"C", 5}, {"D", 2}})
            for (int i = 0; i < sold; ++i) {
                GoodsPiece p = soldOn(QString::number(++n), D);
                p.styleNo = QLatin1String(style);
                addSoldPiece(shop, p, D);
            }
        const auto r = run(makeGoodsMoving(D, D));
        QStringList order;
        // Picks out just the cells that are exactly one of the four style names, which leaves the
        // styles in printed order.
        for (const QString &t : allTexts(*r))
            if (QStringList {"A", "B", "C", "D"}.contains(t))
                order << t;
        // Ties keep the order the exchange sort leaves them in.
        QCOMPARE(order, (QStringList {"A", "B", "C", "D"}));
        QCOMPARE(r->field(QStringLiteral("txtposition")).text(), QStringLiteral("3"));
        QCOMPARE(r->field(QStringLiteral("txttotal_quantity")).text(), QStringLiteral("19"));
    }

    void stockGoods_data() { engines_data(); }
    void stockGoods()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        // Goods ids are compared as text. In the range "1" to "20" that lets "100" in and keeps
        // "3" out, the reverse of what numbers would do; the checks on S100 and S3 rest on this.
        for (const char *pid : {"1", "20", "100", "3"}) {
            kv::test::addProduct(shop.db(), QLatin1String(pid), QStringLiteral("Shirt"));
            kv::test::addStock(shop.db(), QStringLiteral("S") + QLatin1String(pid), QStringLiteral("1250.5"), 3,
                               QLatin1String(pid));
            // The challan's date as the goods import stores it: a date and time at midnight,
            // beside the stock line's plain date.
            shop.insert(QStringLiteral("ReceiveProduct"),
                        {"Billno", "Pid", "Quantity", "Unitprice", "StyleNo", "ReciveDate"},
                        {QStringLiteral("C1"), QLatin1String(pid), 3, 1250.5,
                         QStringLiteral("S") + QLatin1String(pid),
                         QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        }
        // S100 alone gets pieces. The stock lines of the three goods in range hold 3 each, yet the
        // expected quantity is 3 and not 9, so it follows the pieces and not the stock lines.
        kv::test::GoodsPiece p;
        p.styleNo = QStringLiteral("S100");
        p.unitPrice = QStringLiteral("1250.5");
        for (const char *b : {"1", "2", "3"}) {
            p.barcodeNum = QLatin1String(b);
            kv::test::addPiece(shop.db(), p);
        }
        const auto r = run(makeStockGoods({QStringLiteral("1"), QStringLiteral("20"), D.addDays(20),
                                           D.addDays(20), D.addDays(20)}));
        const QStringList texts = allTexts(*r);
        QVERIFY(texts.contains(QStringLiteral("S100")));
        QVERIFY(!texts.contains(QStringLiteral("S3")));
        // The price is rounded to a whole number before it is multiplied: 1250.5 becomes 1250, and
        // 3 times that is 3750. Multiplying first would give 3751.5.
        QCOMPARE(r->field(QStringLiteral("txtcurrentbill")).text(), QStringLiteral("3750.00"));
        QCOMPARE(r->field(QStringLiteral("txttotal_quantity")).text(), QStringLiteral("3"));
    }

    void styleGoodsDetail_data() { engines_data(); }
    void styleGoodsDetail()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        int n = 0;
        // Sells one piece at 1000 on a bill of its own. The counter is captured by reference so
        // that each call gets a new barcode, and the bill's status is set by an update once the
        // bill exists.
        const auto sell = [&](int bill, int discount, const char *status) {
            GoodsPiece p = soldOn(QString::number(++n), D);
            p.unitPrice = QStringLiteral("1000");
            std::vector<kv::test::SoldLine> lines {{p, discount}};
            kv::test::addSoldBill(shop.db(), bill, D, lines);
            shop.db().exec(QStringLiteral("UPDATE SaleAccount SET Status = ? WHERE SBillNo = ?"),
                           {QLatin1String(status), bill});
        };
        sell(1, 100, "1");
        sell(2, 0, "1");
        sell(3, 50, "1");
        // A bill of status "0" has been replaced. It is listed but left out of the sums: the three
        // others give 3 x 1000 = 3000, less 100 + 50, so 2850; counting this one would make the
        // subtotal 4000.
        sell(4, 0, "0");
        const auto r = run(makeStyleGoodsDetail(QStringLiteral("PX0000000001"), QStringLiteral("PX0000000001")));
        QCOMPARE(r->field(QStringLiteral("txtsubtotal")).text(), QStringLiteral("3000"));
        QCOMPARE(r->field(QStringLiteral("txtdiscout")).text(), QStringLiteral("150"));
        QCOMPARE(r->field(QStringLiteral("txtgross")).text(), QStringLiteral("2850"));
        QCOMPARE(r->field(QStringLiteral("txtcash")).text(), QStringLiteral("2850"));
        QCOMPARE(r->field(QStringLiteral("txtcard")).text(), QStringLiteral("0"));
        QCOMPARE(r->field(QStringLiteral("totalquantity")).text(), QStringLiteral("3"));
        // Bill 4 prints as the shop's initial and seven digits. Red is what tells the reader that
        // its amount is not in the totals.
        const auto *replaced = r->renderedPages().pages.at(0).findText(QStringLiteral("K0000004"));
        QVERIFY(replaced);
        QCOMPARE(replaced->color, QColor(255, 0, 0));
    }

    void shopStockAndAuditLists_data() { engines_data(); }
    void shopStockAndAuditLists()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // The halves sit beside an odd and an even number. 249.5 x 2 + 248.5 x 2 is 996, and
        // rounding halves to even first gives 250 x 2 + 248 x 2, also 996. Rounding halves up
        // would give 998.
        kv::test::addStock(shop.db(), QStringLiteral("S1"), QStringLiteral("249.5"), 2);
        kv::test::addStock(shop.db(), QStringLiteral("S2"), QStringLiteral("248.5"), 2);
        const auto all = run(makeShopStockList({true, {}, {}}));
        QCOMPARE(all->label(QStringLiteral("lblstocktotal")).text(), QStringLiteral("996"));
        QCOMPARE(all->label(QStringLiteral("lblstockquantity")).text(), QStringLiteral("4"));

        // The counted row has another price and quantity than the stock line of the same style.
        // The expected 3750 is 3 x 1250, so the audit list takes both from ScanData.
        shop.insert(QStringLiteral("ScanData"), {"StyleNo", "Pid", "Unitprice", "Quantity"},
                    {QStringLiteral("S1"), QStringLiteral("P01"), 1250, 3});
        const auto audit = run(makeAuditStock(false));
        QVERIFY(allTexts(*audit).contains(QStringLiteral("01.")));
        QCOMPARE(audit->label(QStringLiteral("lblstocktotal")).text(), QStringLiteral("3750"));
    }

    // The style top sheet over the head office's tables, made here as that database has them.
    void styleTopSheet_data() { engines_data(); }
    void styleTopSheet()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        // Lives through the whole test: it catches the one message of the refused run, and the
        // count checked after the good run is still 1, which shows that the good run raised none.
        kv::ui::ScriptedAnswerer answers;
        // Without the head office's tables it says what it needs and prints nothing.
        auto none = makeStyleTopSheet(QStringLiteral("S1"), QStringLiteral("12"), QStringLiteral("RINA"));
        QVERIFY(!none->run());
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(answers.lastText().contains(QLatin1String("head office's stock and sales tables")));

        auto &db = shop.db();
        const QString text = db.dialect().columnType(kv::db::ColumnKind::Text);
        const QString number = db.dialect().columnType(kv::db::ColumnKind::Integer);
        db.exec(QStringLiteral("CREATE TABLE Stock (Pid %1, StyleNo %1, DesignNo %1, Stockpprice %2, "
                               "Totalquantity %2)").arg(text, number));
        db.exec(QStringLiteral("CREATE TABLE Sales (Slicenseno %1, StyleNo %1, Unitprice %1)").arg(text));
        // The pieces need a shop number before they can be shared out among shops, so this column
        // must be added before piece() below fills it.
        db.exec(QStringLiteral("ALTER TABLE Barcode ADD COLUMN Slicenseno %1").arg(text));
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        db.exec(QStringLiteral("INSERT INTO Stock VALUES ('P01', 'S1', 'D7', 800, 40)"));
        db.exec(QStringLiteral("INSERT INTO Shop (Slicensesno, Sname) VALUES ('042', 'Main Road'), "
                               "('051', 'Lake View')"));
        // Shop 042 has two equal sales at 1000, which must still make one row, and a sale of style
        // S2, which must make none. Shop 051 comes first here although it has to print second.
        db.exec(QStringLiteral("INSERT INTO Sales VALUES ('051', 'S1', '1000'), ('042', 'S1', '1000'), "
                               "('042', 'S1', '1000'), ('042', 'S1', '900'), ('042', 'S2', '500')"));
        int n = 0;
        // Stores one S1 piece and then assigns it to a shop by its barcode; the shared counter
        // keeps the barcodes apart.
        const auto piece = [&](const char *shopNo, const char *price, const char *status) {
            GoodsPiece p;
            p.barcodeNum = QString::number(++n);
            p.styleNo = QStringLiteral("S1");
            p.unitPrice = QLatin1String(price);
            p.status = QLatin1String(status);
            kv::test::addPiece(db, p);
            db.exec(QStringLiteral("UPDATE Barcode SET Slicenseno = ? WHERE Barcodenum = ?"),
                    {QLatin1String(shopNo), p.barcodeNum});
        };
        // These give the row "5 1 1 1 2": five sent, of which "0" is the one sold, the two "1" are
        // in stock, and "3" and "5" fill the returned and lost columns with one each.
        for (const char *status : {"1", "1", "0", "3", "5"})
            piece("042", "1000", status);
        piece("042", "900", "0");
        piece("051", "1000", "1");
        piece("042", "1000", "2"); // pieces in other states belong to no shop row
        // With states 2 and 8 the shop has seven pieces at 1000, yet its sent count stays 5.
        // lblothers is expected to show 2, as many as these pieces.
        piece("042", "1000", "8");

        const auto sheet = run(makeStyleTopSheet(QStringLiteral("S1"), QStringLiteral("12 pcs"),
                                                 QStringLiteral("RINA")));
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(sheet->label(QStringLiteral("lblgoods_name")).text(), QStringLiteral("Shirt"));
        QCOMPARE(sheet->label(QStringLiteral("lbldesignno")).text(), QStringLiteral("D7"));
        QCOMPARE(sheet->label(QStringLiteral("lblhostock")).text(), QStringLiteral("40"));
        QCOMPARE(sheet->label(QStringLiteral("lblrecv_quantuty")).text(), QStringLiteral("12 pcs"));
        QCOMPARE(sheet->label(QStringLiteral("lblothers")).text(), QStringLiteral("2"));
        // One row per shop and price, in shop order: shop, price, sent, sold, returned, lost,
        // in stock.
        const QStringList texts = allTexts(*sheet);
        // Finds a shop's row by its name followed directly by the price, since a shop's name is
        // printed again for each of its prices. It returns the five counts joined by spaces, or an
        // empty text when there is no such row, which then fails the comparison. The bound i + 6
        // keeps the name, the price and five counts inside the list.
        const auto rowOf = [&](const QString &shopName, const QString &price) {
            const qsizetype at = texts.indexOf(shopName);
            for (qsizetype i = at; i >= 0 && i + 6 < texts.size(); i = texts.indexOf(shopName, i + 1)) {
                if (texts.at(i + 1) == price)
                    return texts.mid(i + 2, 5).join(QLatin1Char(' '));
            }
            return QString();
        };
        QCOMPARE(rowOf(QStringLiteral("Main Road"), QStringLiteral("1000")), QStringLiteral("5 1 1 1 2"));
        QCOMPARE(rowOf(QStringLiteral("Main Road"), QStringLiteral("900")), QStringLiteral("1 1 0 0 0"));
        QCOMPARE(rowOf(QStringLiteral("Lake View"), QStringLiteral("1000")), QStringLiteral("1 0 0 0 1"));
        // Shops go by number, 042 before 051; by name Lake View would come first.
        QVERIFY(texts.indexOf(QStringLiteral("Main Road")) < texts.indexOf(QStringLiteral("Lake View")));
        QCOMPARE(texts.count(QStringLiteral("Sub Total =")), 1);
        // The totals are the sums of the three rows: sent 5 + 1 + 1 = 7, sold 1 + 1 + 0 = 2, in
        // stock 2 + 0 + 1 = 3.
        QCOMPARE(sheet->field(QStringLiteral("txttotal_send")).text(), QStringLiteral("7"));
        QCOMPARE(sheet->field(QStringLiteral("txttotal_sold")).text(), QStringLiteral("2"));
        QCOMPARE(sheet->field(QStringLiteral("txttotal_return")).text(), QStringLiteral("1"));
        QCOMPARE(sheet->field(QStringLiteral("txttotal_loss")).text(), QStringLiteral("1"));
        QCOMPARE(sheet->field(QStringLiteral("txttotal_stock")).text(), QStringLiteral("3"));

        // A style without shop rows: the head box, no rows and no totals line.
        const auto empty = run(makeStyleTopSheet(QStringLiteral("S9"), QStringLiteral("0"),
                                                 QStringLiteral("RINA")));
        QVERIFY(!allTexts(*empty).contains(QStringLiteral("Sub Total =")));
        QVERIFY(!allTexts(*empty).contains(QStringLiteral("Main Road")));
        QCOMPARE(empty->label(QStringLiteral("lblstyleno")).text(), QStringLiteral("S9"));
    }
};

// The tests measure texts and draw a page to a picture, so they need the application object with
// fonts and painting that this macro sets up.
QTEST_MAIN(TestStockDesigns)
#include "tst_stock_designs.moc"
