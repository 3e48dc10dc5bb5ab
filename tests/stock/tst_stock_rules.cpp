// The stock and goods rules on both engines: the day's sold goods, the stock listing, the
// style check, the stock rebuild, the audit counts and the Velto look-up.

#include "support/shops/cashbook_seed.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/soldbills.h"
#include "support/shops/stocklines.h"

#include "stock/frmAdudit_Scan_rules.h"
#include "stock/frmcalculatestock_rules.h"
#include "stock/frmcheck_barcode_rules.h"
#include "stock/frmgoodsinfo_rules.h"
#include "stock/frmvelto_search_rules.h"

#include "platform/db/nativestatement.h"

#include <QTest>

using namespace kv::stock;
using kv::test::GoodsPiece;
using kv::test::ShopSession;

namespace {

const QDate D1(2024, 3, 1);
const QDate D2(2024, 3, 2);

GoodsPiece piece(const char *barcode, const char *style, const char *price, const char *status,
                 const char *hoBill = "HO00077", const char *billNo = "C000001")
{
    GoodsPiece p;
    p.billNo = QLatin1String(billNo);
    p.barcodeNum = QLatin1String(barcode);
    p.styleNo = QLatin1String(style);
    p.unitPrice = QLatin1String(price);
    p.status = QLatin1String(status);
    p.headOfficeBill = QLatin1String(hoBill);
    return p;
}

void sale(kv::db::Database &db, int bill, const QDate &day, const std::vector<int> &prices,
          int discountOnFirst = 0, const char *status = "1")
{
    std::vector<kv::test::SoldLine> lines;
    int n = 0;
    for (int p : prices) {
        GoodsPiece g = piece("", "S", "", "0");
        g.barcodeNum = QStringLiteral("B%1-%2").arg(bill).arg(n);
        g.unitPrice = QString::number(p);
        lines.push_back({g, n++ == 0 ? discountOnFirst : 0});
    }
    kv::test::addSoldBill(db, bill, day, lines);
    db.exec(QStringLiteral("UPDATE SaleAccount SET Status = ? WHERE SBillNo = ?"),
            {QLatin1String(status), bill});
}

void setTotals(kv::db::Database &db, int bill, int total, int discount)
{
    db.exec(QStringLiteral("UPDATE SaleAccount SET TotalAmount = ?, TotalDiscount = ?, "
                           "GrossAmount = ? WHERE SBillNo = ?"),
            {total, discount, total - discount, bill});
}

QStringList shopStockLines(kv::db::Database &db)
{
    QStringList out;
    for (kv::db::RecordSet r = db.query(
             QStringLiteral("SELECT StyleNo, SalePrice, Pid, ReceiveQuantity, QuantityonHand, "
                            "SoldQuantity, StockStatus, FabricPattan FROM ShopStock ORDER BY "
                            "StyleNo, SalePrice, Pid"));
         !r.eof();
         r.moveNext()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << (i == 1 ? kv::Money::fromVariant(r.field(1)).toPlainString()
                             : r.field(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestStockRules : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D2, QTime(12, 0)))

    // ---- The day's sold goods

    void soldGoodsOfOneBill_data() { engines_data(); }
    void soldGoodsOfOneBill()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        sale(shop.db(), 123, D1, {500, 700, 300}, 50);
        const SoldGoods sold = soldGoods(shop.db(), D1, QStringLiteral("K"));
        QVERIFY(!sold.refusal);
        QCOMPARE(sold.rows.size(), size_t(3));
        for (const SoldRow &r : sold.rows)
            QCOMPARE(r.billNo, QStringLiteral("K0000123"));
        QCOMPARE(sold.quantity, 3);
        QCOMPARE(sold.amount, kv::Money::whole(1500));
    }

    void soldGoodsOfAnExchange_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("discount");
        QTest::addColumn<int>("added");
        // The replaced bill: 1000 less 100, one piece, sold on day 1.
        kv::test::addEngineRows("greater net", [](QTestData &d) { d << 1500 << 100 << 500; });
        kv::test::addEngineRows("greater discount", [](QTestData &d) { d << 1500 << 200 << 500; });
        kv::test::addEngineRows("smaller net", [](QTestData &d) { d << 950 << 100 << 0; });
    }
    void soldGoodsOfAnExchange()
    {
        QFETCH(int, total);
        QFETCH(int, discount);
        QFETCH(int, added);
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        sale(shop.db(), 1, D1, {1000}, 0, "0");
        setTotals(shop.db(), 1, 1000, 100);
        sale(shop.db(), 2, D2, {700, 800}, 0, "2");
        setTotals(shop.db(), 2, total, discount);
        kv::test::cashbook::exchange(shop, 1, 2, D2);

        const SoldGoods day2 = soldGoods(shop.db(), D2, QStringLiteral("K"));
        QVERIFY(day2.rows.empty());
        QCOMPARE(day2.quantity, 1); // one piece more than the replaced bill
        QCOMPARE(day2.amount, kv::Money::whole(added));
        const SoldGoods day1 = soldGoods(shop.db(), D1, QStringLiteral("K"));
        QCOMPARE(day1.rows.size(), size_t(1)); // the replaced bill, listed whole
        QCOMPARE(day1.amount, kv::Money::whole(1000));
    }

    void soldGoodsExchangedTheSameDay_data() { engines_data(); }
    void soldGoodsExchangedTheSameDay()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        sale(shop.db(), 1, D1, {1000}, 0, "0");
        sale(shop.db(), 2, D1, {1200}, 0, "2");
        kv::test::cashbook::exchange(shop, 1, 2, D1);
        const SoldGoods sold = soldGoods(shop.db(), D1, QStringLiteral("K"));
        QCOMPARE(sold.rows.size(), size_t(1));
        QCOMPARE(sold.rows[0].billNo, QStringLiteral("K0000002"));
        QCOMPARE(sold.amount, kv::Money::whole(1200));
    }

    void soldGoodsWholesaleAndEmptyDay_data() { engines_data(); }
    void soldGoodsWholesaleAndEmptyDay()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P09"), QStringLiteral("Belt"));
        shop.insert(QStringLiteral("product_sales"),
                    {"invoice_no", "invoice_date", "pro_code", "invoice_qnty", "UnitPrice"},
                    {QStringLiteral("INV1"), D1, QStringLiteral("P09"), 4, 250});
        const SoldGoods sold = soldGoods(shop.db(), D1, QStringLiteral("K"));
        QCOMPARE(sold.rows.size(), size_t(1));
        QCOMPARE(sold.rows[0].billNo, QStringLiteral("INV1"));
        QCOMPARE(sold.rows[0].unitPrice, QStringLiteral("250"));
        QCOMPARE(sold.quantity, 4);
        QCOMPARE(sold.amount, kv::Money::whole(1000));

        const SoldGoods none = soldGoods(shop.db(), D2, QStringLiteral("K"));
        QVERIFY(none.refusal);
        QCOMPARE(none.refusal->text, QStringLiteral("Your selected date doesn't match with any sale date."));
        QCOMPARE(none.refusal->title, QStringLiteral("Sale Date"));
        QCOMPARE(none.quantity, 0);
    }

    // ---- The stock listing

    void stockListing_data() { engines_data(); }
    void stockListing()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addProduct(shop.db(), QStringLiteral("A02"), QStringLiteral("Shirt"));
        kv::test::addStock(shop.db(), QStringLiteral("S1"), QStringLiteral("500"), 3);
        kv::test::addStock(shop.db(), QStringLiteral("S2"), QStringLiteral("200"), 2, QStringLiteral("A02"));
        shop.insert(QStringLiteral("ProductGroup"), {"Initial", "GroupName"},
                    {QStringLiteral("A"), QStringLiteral("Accessories")});

        const StockListing all = listStock(shop.db(), stockGoodsIds(shop.db()));
        QCOMPARE(all.lines.size(), size_t(2));
        QCOMPARE(all.lines[0].subTotal, QStringLiteral("400.00")); // A02 before P01
        QCOMPARE(all.lines[1].subTotal, QStringLiteral("1500.00"));
        QCOMPARE(all.quantity, 5);
        QCOMPARE(all.amount, kv::Money::whole(1900));
        QCOMPARE(goodsNamesOfType(shop.db(), QStringLiteral("Accessories")), QStringList {QStringLiteral("Shirt")});
        QVERIFY(goodsNamesOfType(shop.db(), QStringLiteral("Product")).isEmpty()); // no group row
        QCOMPARE(checkSelection(QString(), QString())->text, QStringLiteral("Please select a goods type."));
        QCOMPARE(checkSelection(QStringLiteral("Product"), QString())->title, QStringLiteral("Produt Name"));
    }

    // ---- Check Goods

    void checkStyleByStatus_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        kv::test::addEngineRows("all", [](QTestData &d) { d << int(PieceStatus::All) << 5; });
        kv::test::addEngineRows("stock", [](QTestData &d) { d << int(PieceStatus::Stock) << 1; });
        kv::test::addEngineRows("sale", [](QTestData &d) { d << int(PieceStatus::Sale) << 1; });
        kv::test::addEngineRows("reject", [](QTestData &d) { d << int(PieceStatus::Reject) << 0; });
    }
    void checkStyleByStatus()
    {
        QFETCH(int, status);
        QFETCH(int, count);
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        const QString style = QStringLiteral("PX0000000001");
        kv::test::addStock(shop.db(), style, QStringLiteral("900"), 1);
        int n = 0;
        for (const char *s : {"1", "0", "5", "8", "9"})
            kv::test::addPiece(shop.db(), piece(qPrintable(QString::number(++n)), qPrintable(style), "900", s));
        const auto found = checkStyle(shop.db(), style, PieceStatus(status));
        QVERIFY(found);
        QCOMPARE(found->quantity, count);
        QCOMPARE(found->unitPrice, QStringLiteral("900"));
        QVERIFY(!checkStyle(shop.db(), QStringLiteral("PX0000000002"), PieceStatus::All));
    }

    void checkKeysAndRules_data() { engines_data(); }
    void checkKeysAndRules()
    {
        KV_OPEN_SHOP(shop);
        shop.insert(QStringLiteral("ProductGroup"), {"Initial", "GroupName"},
                    {QStringLiteral("PX"), QStringLiteral("Product")});
        QVERIFY(groupInitialBegins(shop.db(), QString(), QLatin1Char('p')));
        QVERIFY(groupInitialBegins(shop.db(), QStringLiteral("P"), QLatin1Char('X')));
        QVERIFY(!groupInitialBegins(shop.db(), QStringLiteral("P"), QLatin1Char('%')));
        QVERIFY(!groupInitialBegins(shop.db(), QString(), QLatin1Char('\'')));
        QVERIFY(!searchEnabled(SearchBy::Style, QStringLiteral("PX000000000")));
        QVERIFY(searchEnabled(SearchBy::Style, QStringLiteral("PX0000000001")));
        QCOMPARE(statusWord(PieceStatus::All), QStringLiteral("0123"));
        QVERIFY(!mayPrintStockBarcode(0, PieceStatus::Sale, true));
        QVERIFY(mayPrintStockBarcode(0, PieceStatus::Stock, true));
        QVERIFY(mayPrintStockBarcode(1, PieceStatus::Sale, true));
        QVERIFY(!mayPrintStockBarcode(2, PieceStatus::Stock, false));
    }

    // ---- The stock rebuild

    void rebuild_data() { engines_data(); }
    void rebuild()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        kv::test::addStock(db, QStringLiteral("OLD"), QStringLiteral("1"), 1);
        // One on hand and three gone; the first piece is the lowest challan and barcode.
        kv::test::addPiece(db, piece("9", "A", "100", "1", "H1", "C000002"));
        kv::test::addPiece(db, piece("5", "A", "100", "0", "H1", "C000001"));
        kv::test::addPiece(db, piece("6", "A", "100", "3", "H1"));
        kv::test::addPiece(db, piece("7", "A", "100", "5", "H1"));
        db.exec(QStringLiteral("UPDATE Barcode SET Pid = 'FIRST' WHERE Barcodenum = '5'"));
        kv::test::addPiece(db, piece("8", "A", "100", "1", "H1"));
        db.exec(QStringLiteral("UPDATE Barcode SET Status = NULL WHERE Barcodenum = '8'"));
        // All sold; and the same style at another price.
        kv::test::addPiece(db, piece("1", "B", "50", "0"));
        kv::test::addPiece(db, piece("2", "B", "60", "1"));
        db.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, Pid, StyleNo, ReciveDate, "
                               "FabricPattan) VALUES ('C000009', 'P01', 'A', ?, 'Null'), "
                               "('C000001', 'P01', 'A', ?, 'Twill')"),
                {D2, D1});

        // The challan number orders before the barcode ("C1" before "C10"), and without
        // regard to case ("c1" before "C2").
        kv::test::addPiece(db, piece("91", "C", "70", "1", "H1", "C1"));
        kv::test::addPiece(db, piece("12", "C", "70", "1", "H1", "C10"));
        kv::test::addPiece(db, piece("31", "D", "80", "0", "H1", "c1"));
        kv::test::addPiece(db, piece("32", "D", "80", "0", "H1", "C2"));
        db.exec(QStringLiteral("UPDATE Barcode SET Pid = 'PREFIX' WHERE Barcodenum = '91'"));
        db.exec(QStringLiteral("UPDATE Barcode SET Pid = 'LOWER' WHERE Barcodenum = '31'"));

        const QStringList expected {QStringLiteral("A|100|FIRST|4|1|3|1|Twill"),
                                    QStringLiteral("B|50|P01|1|0|1|0|"),
                                    QStringLiteral("B|60|P01|1|1|0|1|"),
                                    QStringLiteral("C|70|PREFIX|2|2|0|1|"),
                                    QStringLiteral("D|80|LOWER|2|0|2|0|")};
        QCOMPARE(rebuildShopStock(db), 5);
        QCOMPARE(shopStockLines(db), expected);
        rebuildShopStock(db);
        QCOMPARE(shopStockLines(db), expected);

        db.exec(QStringLiteral("DELETE FROM Barcode"));
        QCOMPARE(rebuildShopStock(db), 0);
        QVERIFY(shopStockLines(db).isEmpty());
    }

    // On the file the groups are worked out in memory: the lines written are the very ones,
    // in the same order and stored forms, that the grouped statement writes (a range with a
    // style, then the pieces without one), whatever the letters' case, missing values, odd
    // prices and statuses, and wherever a group's pieces lie: also when the pieces are read
    // in shares side by side, a group's pieces and its first piece in other shares.
    void rebuildWritesWhatTheGroupedStatementWrites_data()
    {
        QTest::addColumn<int>("readers");
        QTest::newRow("one reader") << 1;
        QTest::newRow("3 shares") << 3;
        QTest::newRow("shares of 2 pieces") << 18;
    }
    void rebuildWritesWhatTheGroupedStatementWrites()
    {
        QFETCH(int, readers);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        const QVariant no;
        const QVariant bytes = QByteArray("A"); // a style stored as bytes, not the text "A"
        const QString longText(300, QLatin1Char('x'));
        struct Piece
        {
            QVariant billNo, barcode, style, price, status, hoBill, received;
        };
        // clang-format off
        const Piece pieces[] = {
            // One group in four cases; its first piece (challan "C1", barcode "10") comes last.
            {"C2",  "7",  "a",   "100",   "1", "H1", D1},
            {"C10", "1",  "A",   "100",   "0", "h1", D2},
            {"c1",  "9",  "A",   "100",   "2", "H1", D1},
            {"C1",  "10", "A",   "100",   "x", "H1", D2},
            {"C2",  "20", "Q",   "1",     "1", "H1", D1},  // "c1" comes before "C2"
            {"c1",  "21", "Q",   "1",     "0", "H1", D2},
            // No challan, no barcode, no style, no bill: each orders or groups first or last.
            {no,    "3",  "B",   "50",    "1", no,   D1},
            {"C1",  "3",  "B",   "50",    "0", no,   D2},
            {"C1",  no,   "B",   "60",    "0", "",   no},
            {"C1",  "0",  "B",   "60",    "1", "",   D1},
            {"C1",  "5",  no,    "100",   "1", "H1", D1},
            {"C1",  "6",  no,    "100",   no,  no,   D2},
            {"C1",  "2",  bytes, "100",   "1", "H1", D1},
            // Prices as they come: none, empty, with letters, the same number written twice.
            {"C1",  "11", "P",   no,      "3", "H2", D1},
            {"C1",  "12", "P",   "",      "1", "H2", D1},
            {"C1",  "13", "P",   "12abc", "1", "H2", D1},
            {"C1",  "14", "P",   "ABC",   "0", "H2", D1},
            {"C1",  "15", "P",   "abc",   "1", "H2", D2},
            {"C1",  "16", "P",   "100.0", "1", "H2", D1},
            // A style, a design number (below) and a fabric pattern longer than a short text.
            {"C1",  "17", longText, "7",  "1", "H3", D1},
        };
        // clang-format on
        int n = 0;
        for (const Piece &p : pieces)
            shop.db().exec(QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Unitprice, "
                                          "Status, ReciveDate, StyleNo, DesignNo, SBillNo) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {p.billNo, QStringLiteral("P%1").arg(++n), p.barcode, p.price, p.status,
                            p.received, p.style, QStringLiteral("D%1").arg(n), p.hoBill});
        shop.db().exec(QStringLiteral("UPDATE Barcode SET DesignNo = ? WHERE StyleNo = ?"), {longText, longText});
        // Seven groups of one style whose pieces take turns, twice round.
        for (int round = 0; round < 2; ++round)
            for (int price = 1; price <= 7; ++price)
                shop.db().exec(QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, "
                                              "Unitprice, Status, StyleNo) VALUES (?, ?, ?, ?, ?, 'S')"),
                               {QStringLiteral("C%1").arg(2 - round), QStringLiteral("P%1").arg(++n),
                                QString::number(n), QString::number(price), QString::number(round)});
        struct Line
        {
            QVariant billNo, style, received, fabric;
        };
        // clang-format off
        const Line lines[] = {
            {"C2", "a",   D2, "Twill"}, {"C1", "A", D2, "Denim"},     // the same day: challan C1
            {"C1", "b",   D2, "Silk"},  {"C9", "B", D1, "null"},      // the first says none
            {"C1", "S",   no, "Wool"},  {"C0", "S", D1, "Cotton"},    // no day comes first
            {"C1", bytes, D1, "Felt"},  {"C1", no,  D1, "Lace"},
            {"C1", longText, D1, longText},
        };
        // clang-format on
        for (const Line &l : lines)
            shop.db().exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, StyleNo, ReciveDate, "
                                          "FabricPattan, Colour, Reference) VALUES (?, ?, ?, ?, ?, ?)"),
                           {l.billNo, l.style, l.received, l.fabric, QStringLiteral("Colour of ") + l.billNo.toString(),
                            QStringLiteral("Ref")});

        // Every column as stored (its type too), with the order the lines were written in.
        const auto table = [&db] {
            QStringList rows;
            for (kv::db::RecordSet r = db.query(
                     QStringLiteral("SELECT _rowid_, quote(Pid), quote(ReceiveQuantity), "
                                    "quote(QuantityonHand), quote(SoldQuantity), quote(SalePrice), "
                                    "quote(StyleNo), quote(DesignNo), quote(StockStatus), "
                                    "quote(StockDate), quote(FabricPattan), quote(Colour), "
                                    "quote(Reference) FROM ShopStock ORDER BY _rowid_"));
                 !r.eof();
                 r.moveNext()) {
                QStringList cells;
                for (int i = 0; i < 13; ++i)
                    cells << r.field(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            return rows;
        };
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        for (const char *styles : {"StyleNo IS NOT NULL", "StyleNo IS NULL"})
            db.exec(kv::test::groupedStockInsert(kv::db::Engine::Sqlite, QLatin1String(styles)));
        const QStringList grouped = table();
        QCOMPARE(grouped.size(), 20);

        if (readers > 1) {
            // The shares are read on connections of their own, not on this one.
            kv::db::Transaction tx(db);
            QVERIFY(kv::db::NativeReader::beside(db));
        }
        QCOMPARE(rebuildShopStock(db, {}, readers), grouped.size());
        QCOMPARE(table(), grouped);

        // Where most rows hold other values the pieces are read by ranges of styles and the
        // table written whole; an emptied table is written whole from the pieces read in row
        // order: the same lines.
        const auto spoilAndRebuild = [&] {
            db.exec(QStringLiteral(
                "UPDATE ShopStock SET SoldQuantity = COALESCE(SoldQuantity, 0) + 1"));
            return rebuildShopStock(db, {}, readers);
        };
        const QVariant cache = db.scalar(QStringLiteral("PRAGMA cache_size"));
        QCOMPARE(spoilAndRebuild(), grouped.size());
        QCOMPARE(table(), grouped);
        // The connection's page cache, larger for the writing, is as it was.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA cache_size")), cache);
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        QCOMPARE(rebuildShopStock(db, {}, readers), grouped.size());
        QCOMPARE(table(), grouped);

        // Two pieces of one group with the same challan and barcode: the earlier row gives the
        // line, whichever order the pieces are read in (the style's index holds the later one
        // first).
        for (const char *status : {"1", "0"})
            db.exec(
                QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Unitprice, Status, "
                               "StyleNo) VALUES ('C5', ?, '30', '5', ?, 'T')"),
                {QStringLiteral("T%1").arg(QLatin1String(status)), QLatin1String(status)});
        const qint64 withTie = rebuildShopStock(db, {}, readers);
        const QStringList byRows = table();
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT Pid FROM ShopStock WHERE StyleNo = 'T'")).toString(),
            QStringLiteral("T1"));
        QCOMPARE(spoilAndRebuild(), withTie);
        QCOMPARE(table(), byRows);
    }

    // On either engine the rebuild leaves the lines the engine's own grouped statement leaves:
    // letters folded as the engine folds them (beyond A-Z on the server), no challan, barcode,
    // date or style ordered where the engine orders it, a style's first challan line deciding
    // its fabric. A group's style is compared without regard to case: the grouped statement
    // keeps any of its pieces' spellings.
    void rebuildWritesTheEnginesGroupedLines_data() { engines_data(); }
    void rebuildWritesTheEnginesGroupedLines()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        const QVariant no;
        struct Piece
        {
            QVariant billNo, barcode, style, price, status, hoBill;
        };
        // clang-format off
        const Piece pieces[] = {
            {"C2",  "7",  "a",  "100", "1", "H1"}, {"c1", "9", "A", "100", "0", "h1"},
            {no,    "3",  "A",  "100", "2", "H1"}, {"C1", no,  "A", "100", "1", "H1"},
            {"C1",  "4",  "É",  "100", "1", no},   {"C1", "5", "é", "100", "0", no},
            {"C1",  "6",  no,   "100", "1", "H1"}, {"C1", "8", no,  "100", no,  "H1"},
            {"C1",  "11", "P",  no,    "1", "H2"}, {"C1", "12", "P", "",   "1", "H2"},
            {"C1",  "13", "P",  "100.0", "0", "H2"}, {"C1", "14", "P", "1E2", "1", "H2"},
        };
        // clang-format on
        int n = 0;
        for (const Piece &p : pieces)
            db.exec(QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Unitprice, Status, "
                                   "ReciveDate, StyleNo, DesignNo, SBillNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {p.billNo, QStringLiteral("P%1").arg(++n), p.barcode, p.price, p.status,
                     n % 2 ? D1 : D2, p.style, QStringLiteral("D%1").arg(n), p.hoBill});
        struct Line
        {
            QVariant billNo, style, received, fabric;
        };
        const Line lines[] = {{"C2", "a", D2, "Twill"}, {"C1", "A", D2, "Denim"}, {"C3", "A", no, "Silk"},
                              {"C1", "é", D1, "null"},  {"C1", "P", D1, "Wool"}};
        for (const Line &l : lines)
            db.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, StyleNo, ReciveDate, FabricPattan, "
                                   "Colour, Reference) VALUES (?, ?, ?, ?, ?, ?)"),
                    {l.billNo, l.style, l.received, l.fabric,
                     QStringLiteral("Colour of ") + l.billNo.toString(), QStringLiteral("Ref")});
        const auto table = [&db] {
            QStringList rows;
            for (kv::db::RecordSet r = db.query(
                     QStringLiteral("SELECT LOWER(StyleNo), Pid, ReceiveQuantity, QuantityonHand, "
                                    "SoldQuantity, SalePrice, DesignNo, StockStatus, StockDate, "
                                    "FabricPattan, Colour, Reference FROM ShopStock"));
                 !r.eof();
                 r.moveNext()) {
                QStringList cells;
                for (int i = 0; i < 12; ++i)
                    cells << (i == 5 && !r.field(i).isNull()
                                  ? kv::Money::fromVariant(r.field(i)).toPlainString()
                                  : r.field(i).toString());
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            return rows;
        };
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        for (const char *styles : {"StyleNo IS NOT NULL", "StyleNo IS NULL"})
            db.exec(kv::test::groupedStockInsert(db.engine(), QLatin1String(styles)));
        const QStringList grouped = table();
        QVERIFY(grouped.size() >= 6);
        QCOMPARE(rebuildShopStock(db), grouped.size());
        QCOMPARE(table(), grouped);
    }

    // On the file the rebuild leaves the very rows the emptied table and the grouped statement
    // leave (each row's number, every value's kind and bytes), writing only the rows that do
    // not hold their line exactly; where most differ it writes the table whole.
    void rebuildWritesOnlyTheRowsThatDiffer_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("written"); // rows the rebuild changes; -1: not counted
        const auto row = [](const QString &change) { return QStringList {change}; };
        QTest::newRow("nothing") << QStringList() << 0;
        QTest::newRow("a count") << row("UPDATE ShopStock SET QuantityonHand = 7 WHERE _rowid_ = 2") << 1;
        QTest::newRow("a letter's case") << row("UPDATE ShopStock SET Pid = LOWER(Pid) WHERE _rowid_ = 3") << 1;
        QTest::newRow("the same bytes as bytes")
            << row("UPDATE ShopStock SET Pid = CAST(Pid AS BLOB) WHERE _rowid_ = 3") << 1;
        QTest::newRow("a price") << row("UPDATE ShopStock SET SalePrice = 100.5 WHERE _rowid_ = 1") << 1;
        QTest::newRow("a fabric") << row("UPDATE ShopStock SET Colour = NULL WHERE _rowid_ = 1") << 1;
        QTest::newRow("a row missing") << row("DELETE FROM ShopStock WHERE _rowid_ = 2") << 1;
        QTest::newRow("a line added since")
            << row("INSERT INTO ShopStock (Pid, StyleNo, QuantityonHand) VALUES ('NEW', 'A', 1)") << 1;
        QTest::newRow("two rows swapped")
            << QStringList {"UPDATE ShopStock SET _rowid_ = 100 WHERE _rowid_ = 1",
                            "UPDATE ShopStock SET _rowid_ = 1 WHERE _rowid_ = 2",
                            "UPDATE ShopStock SET _rowid_ = 2 WHERE _rowid_ = 100"}
            << 2;
        QTest::newRow("most rows' counts") << row("UPDATE ShopStock SET SoldQuantity = 99") << 10;
        QTest::newRow("none") << row("DELETE FROM ShopStock") << -1;
    }
    void rebuildWritesOnlyTheRowsThatDiffer()
    {
        QFETCH(QStringList, changes);
        QFETCH(int, written);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::test::addPiece(db, piece("1", "A", "100", "1", "H1", "C2"));
        kv::test::addPiece(db, piece("2", "A", "100", "0", "H1", "C1"));
        kv::test::addPiece(db, piece("3", "B", "50", "0"));
        kv::test::addPiece(db, piece("4", "B", "60", "1"));
        kv::test::addPiece(db, piece("5", "C", "70", "1"));
        kv::test::addPiece(db, piece("6", "D", "80", "1"));
        // Odd prices, a style kept as bytes, no style: each written, or left, as the file keeps it.
        for (const char *price : {"12abc", "", "100.0"})
            kv::test::addPiece(db, piece(price, "P", price, "1"));
        kv::test::addPiece(db, piece("B1", "A", "100", "1"));
        kv::test::addPiece(db, piece("N1", "N", "100", "0"));
        db.exec(QStringLiteral("UPDATE Barcode SET StyleNo = CAST(StyleNo AS BLOB) WHERE Barcodenum = 'B1'"));
        db.exec(QStringLiteral("UPDATE Barcode SET StyleNo = NULL WHERE Barcodenum = 'N1'"));
        db.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, StyleNo, ReciveDate, FabricPattan, "
                               "Colour, Reference) VALUES ('C1', 'A', ?, 'Twill', 'Blue', 'R')"),
                {D1});
        // Each row's number and every value with its kind, one text a row.
        const auto table = [&db] {
            QStringList rows;
            for (kv::db::RecordSet r = db.query(QStringLiteral(
                     "SELECT _rowid_ || ':' || quote(Pid) || quote(ReceiveQuantity) "
                     "|| quote(QuantityonHand) || quote(SoldQuantity) || "
                     "quote(SalePrice) || quote(StyleNo) || quote(DesignNo) || "
                     "quote(StockStatus) || quote(StockDate) || quote(FabricPattan) "
                     "|| quote(Colour) || quote(Reference) FROM ShopStock ORDER BY _rowid_"));
                 !r.eof();
                 r.moveNext()) {
                rows << r.field(0).toString();
            }
            return rows;
        };
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        for (const char *styles : {"StyleNo IS NOT NULL", "StyleNo IS NULL"})
            db.exec(kv::test::groupedStockInsert(kv::db::Engine::Sqlite, QLatin1String(styles)));
        const QStringList grouped = table();
        QCOMPARE(grouped.size(), 10);

        for (const QString &change : changes)
            db.exec(change);
        if (!changes.isEmpty())
            QVERIFY(table() != grouped);
        const qint64 before = db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
        QCOMPARE(rebuildShopStock(db), grouped.size());
        if (written >= 0)
            QCOMPARE(db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong() - before, written);
        QCOMPARE(table(), grouped);
    }

    // Many styles: every style once, the pieces without a style too, and the progress climbs
    // to 100 as the pieces are read and the lines written. The stock table empty before, so
    // that the lines outnumber the room made for them ahead and the groups grow as they are read.
    void rebuildManyStyles_data() { engines_data(); }
    void rebuildManyStyles()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        constexpr int kStyles = 1200;
        int pieces = 0;
        {
            kv::db::Transaction tx(db);
            for (int style = 0; style < kStyles; ++style) {
                const QByteArray name = "S" + QByteArray::number(style).rightJustified(4, '0');
                for (int n = 0; n < 1 + style % 3; ++n, ++pieces)
                    kv::test::addPiece(db, piece(QByteArray::number(pieces).constData(), name.constData(),
                                                 "100", n == 0 ? "1" : "0"));
            }
            tx.commit();
        }
        kv::test::addPiece(db, piece("X", "", "100", "1"));
        db.exec(QStringLiteral("UPDATE Barcode SET StyleNo = NULL WHERE Barcodenum = 'X'"));
        QList<int> progress;
        QCOMPARE(rebuildShopStock(db, [&](int percent) { progress << percent; }), kStyles + 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT SUM(ReceiveQuantity) FROM ShopStock")).toInt(), pieces + 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(DISTINCT StyleNo) FROM ShopStock")).toInt(), kStyles);
        QVERIFY(progress.size() > 10);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.back(), 100);
    }

    // Where the lines only change their counts (pieces sold or taken back since, counts gone
    // wrong) the rebuild leaves the grouped statement's lines; on the file it changes those
    // rows where they stand, each in one statement, rather than writing the table again; where
    // most rows would change otherwise it writes the table whole.
    void rebuildChangesCountsInPlace_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("written"); // rows the file's rebuild writes (13 lines)
        const auto rows = [](const QString &name, const QStringList &changes, int written) {
            kv::test::addEngineRows(qPrintable(name), [=](QTestData &d) { d << changes << written; });
        };
        rows(QStringLiteral("every line's counts"), {QStringLiteral("UPDATE ShopStock SET SoldQuantity = SoldQuantity + 1")}, 13);
        // S01 to S09 sold out: their ten lines' counts and status change.
        rows(QStringLiteral("pieces sold since"),
             {QStringLiteral("UPDATE Barcode SET Status = '0' WHERE StyleNo < 'S10'")}, 10);
        rows(QStringLiteral("every line's counts, one line's design"),
             {QStringLiteral("UPDATE ShopStock SET SoldQuantity = SoldQuantity + 1"),
              QStringLiteral("UPDATE ShopStock SET DesignNo = 'X' WHERE StyleNo = 'S03'")},
             13);
        // The table emptied and written again: each row deleted and inserted.
        rows(QStringLiteral("every line's goods"), {QStringLiteral("UPDATE ShopStock SET Pid = 'X'")}, 26);
    }
    void rebuildChangesCountsInPlace()
    {
        QFETCH(QStringList, changes);
        QFETCH(int, written);
        KV_FETCH_ENGINE();
        const bool file = engine == kv::test::EngineUnderTest::Sqlite;
        // On the file also with a reader of its own: the rows read back and compared beside
        // while the counts of those compared are changed.
        for (const int readers : file ? std::vector<int> {0, 1} : std::vector<int> {0}) {
            kv::test::ShopDb shop(engine);
            QVERIFY2(shop.ok(), qPrintable(shop.error()));
            auto &db = shop.db();
            // Twelve styles of three pieces, two on hand; one at a second price.
            int n = 0;
            for (int style = 1; style <= 12; ++style)
                for (const char *status : {"1", "1", "0"})
                    kv::test::addPiece(db, piece(qPrintable(QString::number(++n)), qPrintable(QStringLiteral("S%1").arg(style, 2, 10, QLatin1Char('0'))),
                                                 "100", status));
            kv::test::addPiece(db, piece("99", "S05", "200", "1"));
            // Every value (on the file with its kind and its row's number), in the order kept.
            const auto table = [&db, file] {
                QStringList rows;
                for (kv::db::RecordSet r = db.query(
                         file ? QStringLiteral("SELECT _rowid_ || ':' || quote(Pid) || quote(ReceiveQuantity) || "
                                               "quote(QuantityonHand) || quote(SoldQuantity) || quote(SalePrice) || "
                                               "quote(StyleNo) || quote(DesignNo) || quote(StockStatus) || "
                                               "quote(StockDate) FROM ShopStock ORDER BY _rowid_")
                              : QStringLiteral("SELECT StyleNo, SalePrice, Pid, ReceiveQuantity, QuantityonHand, "
                                               "SoldQuantity, StockStatus, DesignNo, StockDate FROM ShopStock "
                                               "ORDER BY StyleNo, SalePrice"));
                     !r.eof();
                     r.moveNext()) {
                    QStringList cells;
                    for (int i = 0; i < r.fieldCount(); ++i)
                        cells << r.field(i).toString();
                    rows << cells.join(QLatin1Char('|'));
                }
                return rows;
            };
            const auto grouped = [&] {
                db.exec(QStringLiteral("DELETE FROM ShopStock"));
                for (const char *styles : {"StyleNo IS NOT NULL", "StyleNo IS NULL"})
                    db.exec(kv::test::groupedStockInsert(db.engine(), QLatin1String(styles)));
                return table();
            };
            grouped();
            for (const QString &change : changes)
                db.exec(change);
            const QStringList before = table();
            if (readers > 0) {
                // A reader beside the rebuild's write transaction is to be had.
                kv::db::Transaction tx(db);
                QVERIFY(kv::db::NativeReader::beside(db));
            }
            const QVariant changesBefore = file ? db.scalar(QStringLiteral("SELECT total_changes()")) : QVariant();
            QCOMPARE(rebuildShopStock(db, {}, readers), 13);
            if (file)
                QCOMPARE(db.scalar(QStringLiteral("SELECT total_changes()")).toInt() - changesBefore.toInt(), written);
            const QStringList rebuilt = table();
            QVERIFY(rebuilt != before);
            QCOMPARE(rebuilt, grouped());
        }
    }

    // The bar is sized by about how many rows the tables hold, and then by the pieces counted
    // as they were read: where the tables' figures are far above their rows (most pieces
    // deleted since), the bar still moves with the work and ends full.
    void rebuildBarFollowsThePiecesRead_data() { engines_data(); }
    void rebuildBarFollowsThePiecesRead()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO Barcode (Billno, Pid, Barcodenum, StyleNo, Unitprice, Status, SBillNo) "
                               "SELECT 'C1', 'P01', 'B' || i, 'S' || (i % 40), '100', '1', 'H1' FROM n"));
        db.exec(QStringLiteral("ANALYZE Barcode"));
        // The first piece, the last and a few between stay.
        db.exec(QStringLiteral("DELETE FROM Barcode WHERE Barcodenum NOT IN ('B1', 'B3000', 'B1007', 'B2011', 'B2500')"));
        QList<int> progress;
        QCOMPARE(rebuildShopStock(db, [&](int percent) { progress << percent; }), 5);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.takeLast(), 100);
        QVERIFY2(!progress.isEmpty() && progress.back() >= 50, qPrintable(QString::number(progress.value(progress.size() - 1))));
    }

    void rebuildFailingLeavesTheOldTable_data() { engines_data(); }
    void rebuildFailingLeavesTheOldTable()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addStock(shop.db(), QStringLiteral("OLD"), QStringLiteral("10"), 2);
        kv::test::addPiece(shop.db(), piece("1", "A", "100", "1"));
        const QStringList before = shopStockLines(shop.db());
        kv::test::refuseWrites(shop.db(), QStringLiteral("ShopStock"), {QStringLiteral("INSERT")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, rebuildShopStock(shop.db()));
        QCOMPARE(shopStockLines(shop.db()), before);
    }

    void progressPacer()
    {
        ProgressPacer p;
        for (int i = 0; i < 50; ++i)
            p.tick();
        QCOMPARE(p.caption(), QStringLiteral("Loading . . ."));
        p.tick();
        QCOMPARE(p.caption(), QStringLiteral("Please wait..."));
        // Time alone never fills the bar while the rebuild runs.
        for (int i = 0; i < 60; ++i)
            p.tick();
        QCOMPARE(p.value(), 99);
        QVERIFY(!p.finished());
        p.workEnded();
        p.tick();
        QCOMPARE(p.value(), 100);
        QVERIFY(p.finished());

        // Once the rebuild tells its share the bar follows it, never back: time no longer
        // moves it on (it would wait at 99 for the rest of the work), and it is full only
        // once the rebuild has ended.
        ProgressPacer work;
        for (int i = 0; i < 10; ++i)
            work.tick();
        work.workDone(5);
        QCOMPARE(work.value(), 10);
        work.workDone(40);
        QCOMPARE(work.value(), 40);
        QCOMPARE(work.caption(), QStringLiteral("Loading . . ."));
        for (int i = 0; i < 100; ++i)
            work.tick();
        QCOMPARE(work.value(), 40);
        work.workDone(30);
        QCOMPARE(work.value(), 40);
        work.workDone(70);
        QCOMPARE(work.value(), 70);
        QCOMPARE(work.caption(), QStringLiteral("Please wait..."));
        work.workDone(100);
        QCOMPARE(work.value(), 99);
        work.workEnded();
        work.tick();
        QVERIFY(work.finished());

        ProgressPacer failed;
        failed.tick();
        failed.fail();
        failed.workEnded();
        failed.workDone(80);
        for (int i = 0; i < 200; ++i)
            failed.tick();
        QCOMPARE(failed.value(), 1);
        QVERIFY(!failed.finished());
    }

    // ---- The audit

    void audit_data() { engines_data(); }
    void audit()
    {
        KV_OPEN_SHOP(shop);
        QVERIFY(!countedTotal(shop.db()));
        const QString style = QStringLiteral("PX0000000001");
        kv::test::addStock(shop.db(), style, QStringLiteral("500"), 1, QStringLiteral("P02"));
        kv::test::addStock(shop.db(), style, QStringLiteral("500"), 1, QStringLiteral("P01"));
        resetScanData(shop.db());
        QCOMPARE(*countedTotal(shop.db()), 0);
        QVERIFY(!scanStyle(shop.db(), style));
        QVERIFY(!scanStyle(shop.db(), style));
        QCOMPARE(*countedTotal(shop.db()), 2);
        // The first row by goods id took both.
        QCOMPARE(shop.value(QStringLiteral("SELECT Quantity FROM ScanData WHERE Pid = 'P01'")).toInt(), 2);

        QCOMPARE(scanStyle(shop.db(), QString())->text, QStringLiteral("Please inset a barcode number.   "));
        for (const char *code : {"PX000000000", "PX000000000'", "PX0000000009"}) {
            const auto refusal = scanStyle(shop.db(), QLatin1String(code));
            QVERIFY2(refusal && refusal->text == QStringLiteral("Invalid barcode number.   "), code);
        }
        QCOMPARE(*countedTotal(shop.db()), 2);

        kv::test::refuseWrites(shop.db(), QStringLiteral("ScanData"), {QStringLiteral("INSERT")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, resetScanData(shop.db()));
        QCOMPARE(*countedTotal(shop.db()), 2); // the delete went back too
    }

    // ---- Velto

    void velto_data() { engines_data(); }
    void velto()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addStock(shop.db(), QStringLiteral("PX0000000001"), QStringLiteral("750"), 1);
        shop.db().exec(QStringLiteral("UPDATE ShopStock SET FabricPattan = 'Twill', Colour = 'Red'"));
        const VeltoLookup found = lookUpStyle(shop.db(), QStringLiteral("PX0000000001"));
        QVERIFY(found.details);
        QCOMPARE(found.details->size, QStringLiteral("M Red"));
        QCOMPARE(found.details->price, QStringLiteral("750"));
        QVERIFY(lookUpStyle(shop.db(), QStringLiteral("PX0000000002")).noRecord);
        const VeltoLookup fp = lookUpStyle(shop.db(), QStringLiteral("FP0000000001"));
        QVERIFY(!fp.details && !fp.noRecord);
        const VeltoLookup byDesign = lookUpDesign(shop.db(), QStringLiteral("D1"), QStringLiteral("Shirt"));
        QCOMPARE(byDesign.details->design, QStringLiteral("PX0000000001"));

        QCOMPARE(veltoPage(QStringLiteral("10.0.0.5"), QStringLiteral("PX0000000001")).toString(),
                 QStringLiteral("http://10.0.0.5/veltosearch.asp?style_no=PX0000000001"));
        QVERIFY(!veltoPage(QString(), QStringLiteral("PX0000000001")).isValid());
        QVERIFY(veltoKeyAccepted(shop.db(), QString(), QLatin1Char('f')));
        QVERIFY(!veltoKeyAccepted(shop.db(), QStringLiteral("PX"), QLatin1Char('A')));
        QVERIFY(veltoKeyAccepted(shop.db(), QStringLiteral("PX"), QLatin1Char('7')));
    }

    void searchAnimation()
    {
        SearchAnimation a;
        a.start();
        QList<int> lookUps, grows;
        for (int tick = 1; tick <= 10; ++tick) {
            const auto step = a.tick();
            if (step == SearchAnimation::Step::LookUp)
                lookUps << tick;
            if (step == SearchAnimation::Step::Grow)
                grows << tick;
        }
        QCOMPARE(lookUps, QList<int> {5});
        QCOMPARE(grows, QList<int> {10});
    }
};

QTEST_GUILESS_MAIN(TestStockRules)
#include "tst_stock_rules.moc"
