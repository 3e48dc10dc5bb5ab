// The central return's and the branch transfer's rules on both engines: the checks, the
// completion and the cap, the commits with their stock lines and pieces, the references, the
// pending list, and saves that fail or run out of stock half-way.

#include "support/shops/cashbook_seed.h"
#include "support/databases/refusewrites.h"
#include "support/databases/othertill.h"
#include "support/shops/shopgoods.h"
#include "support/shops/stocklines.h"

#include "returns/frmbranch_change_rules.h"
#include "returns/frmfactoryreturn_rules.h"

#include <QTest>

using namespace kv::returns;
using kv::test::GoodsPiece;
using kv::test::ShopSession;
using kv::ui::Notice;

namespace {

// The expected references contain this date: 4 December 2016 gives the "16", "12" and "04" in
// "16071204". Changing it means changing those texts as well.
const QDate D(2016, 12, 4);

// Adds one piece per barcode, all at one price and one status; "1" is a piece in stock. Barcodes
// are texts, and that decides which pieces leave first: "10" comes before "9".
void pieces(ShopSession &s, const QString &style, const QStringList &barcodes,
            const char *price = "1000", const char *status = "1")
{
    for (const QString &b : barcodes) {
        GoodsPiece p;
        p.barcodeNum = b;
        p.styleNo = style;
        p.unitPrice = QLatin1String(price);
        p.status = QLatin1String(status);
        kv::test::addPiece(s.db(), p);
    }
}

// A stock line of the style; older lines have earlier dates.
void line(ShopSession &s, const QString &style, int onHand, const char *price = "1000",
          const QDate &date = QDate(2024, 1, 1))
{
    // Received and on hand start equal with nothing sold, and the line is open (status "1"). After
    // a commit, on hand and sold should therefore still add up to onHand, which the tests read
    // back through lines().
    s.insert(QStringLiteral("ShopStock"),
             {"Pid", "ReceiveQuantity", "QuantityonHand", "SoldQuantity", "SalePrice", "StyleNo",
              "DesignNo", "StockStatus", "StockDate"},
             {QStringLiteral("P01"), onHand, onHand, 0, QString::fromLatin1(price).toDouble(), style,
              QStringLiteral("D1"), QStringLiteral("1"), date});
}

// "on hand|sold|status" of the style's lines, oldest first.
QStringList lines(ShopSession &s, const QString &style)
{
    // The price settles the order of lines with the same date, so the result is fixed on both
    // engines. A line of 4 that gave up 3 reads "1|3|1"; an emptied line of 2 reads "0|2|0",
    // closed.
    QStringList out;
    for (kv::db::RecordSet r
         = s.db().query(QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM "
                                       "ShopStock WHERE StyleNo = ? ORDER BY StockDate, SalePrice"),
                        {style});
         !r.eof();
         r.moveNext()) {
        out << QStringLiteral("%1|%2|%3")
                   .arg(r.field(0).toString(), r.field(1).toString(), r.field(2).toString());
    }
    return out;
}

// The barcode numbers of the style's pieces with the status, in text order.
QStringList withStatus(ShopSession &s, const QString &style, const char *status)
{
    // Because the order is that of text, the expected lists have "10" to "14" ahead of "9". It is
    // the same order in which the commits take pieces.
    QStringList out;
    for (kv::db::RecordSet r
         = s.db().query(QStringLiteral("SELECT Barcodenum FROM Barcode WHERE StyleNo = ? AND "
                                       "Status = ? ORDER BY Barcodenum"),
                        {style, QLatin1String(status)});
         !r.eof();
         r.moveNext()) {
        out << r.field(0).toString();
    }
    return out;
}

// Keeps the calls in sequence, so that one comparison checks their number, their names and their
// order.
QStringList procedures(const std::vector<kv::core::HeadOfficeCall> &calls)
{
    QStringList out;
    for (const auto &c : calls)
        out << c.procedure;
    return out;
}

// The three styles have twelve characters, the length scanPiece accepts, and sort as A, B, C.
// Expected rows ordered by StyleNo rely on that.
const QString A = QStringLiteral("AB0000000001");
const QString B = QStringLiteral("AB0000000002");
const QString C = QStringLiteral("AB0000000003");

ReturnEntry entry(const char *type, const QString &style, const char *quantity)
{
    return {QLatin1String(type), style, QLatin1String(quantity), D};
}

// Each accepted scan adds one piece to the pending list. QVERIFY in a helper leaves only the
// helper: after a refusal the test is marked as failed, yet the caller runs on with fewer pieces
// pending than it asked for.
void scanTimes(ShopSession &s, const QString &style, int times)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(!scanPiece(s.db(), style).refusal);
}

// S007 is the sending shop in these tests and S012 has status "0", so only North and East remain
// as receivers.
void shops(ShopSession &s)
{
    for (auto [no, name, status] : {std::tuple {"S007", "Main", "1"}, {"S011", "North", "1"},
                                    {"S012", "Closed", "0"}, {"S013", "East", "1"}})
        s.insert(QStringLiteral("Shop"), {"Slicensesno", "Sname", "Saddress", "Status"},
                 {QLatin1String(no), QLatin1String(name), QStringLiteral("1 Road"),
                  QLatin1String(status)});
}

// The two dates do different work. The stored rows and pieces get the first one, D minus a day, as
// their sending date, while the reference is built from the second, D. Keeping them apart shows up
// any mix-up of the two.
TransferInput toNorth()
{
    return {QStringLiteral("S007"), QStringLiteral("S011"), D.addDays(-1), D};
}

} // namespace

class TestReturnsRules : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    // ---- Central return

    void typesAndChecks()
    {
        // Needs no database. The status letters are what ends up on the pieces: Return "3", Reject
        // "2", Gift "8", Loss "5". A transferred piece gets "3" as well and is told apart by its
        // reference.
        QCOMPARE(returnTypes(), QStringList({"Gift", "Loss", "Reject", "Return"}));
        QCOMPARE((QStringList {returnStatus("Return"), returnStatus("Reject"), returnStatus("Gift"),
                               returnStatus("Loss")}),
                 QStringList({"3", "2", "8", "5"}));
        struct Row
        {
            // A null text stands for an entry that passes. It turns into an empty string below and
            // so equals the empty QString used when there is no refusal.
            const char *type, *style, *text;
        };
        // clang-format off
        const Row rows[] = {
            {"",       "AB000000001", "Please select a return type"},
            {"Return", "   ",         "Please inset a barcode number.   "},
            {"Return", "AB00000000",  "Invalid Barcode"},
            {"Return", " AB00000000 ", "Invalid Barcode"},
            {"Return", "AB000000001", nullptr},
        };
        // clang-format on
        for (const Row &r : rows) {
            // Ten characters are too few and eleven are enough, since lookUpReturnStyle can
            // complete the code later. The row with spaces around ten characters is twelve long
            // and still refused, so the length is taken after trimming.
            const auto refusal = checkReturnEntry(QLatin1String(r.type), QLatin1String(r.style));
            QCOMPARE(refusal ? refusal->text : QString(), QLatin1String(r.text));
        }
    }

    void completionAndCap_data() { engines_data(); }
    void completionAndCap()
    {
        KV_OPEN_SHOP(shop);
        shop.insert(QStringLiteral("ProductGroup"), {"Initial", "GroupName"},
                    {QStringLiteral("KX"), QStringLiteral("Shirts")});
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        const QString style = QStringLiteral("KX0123456789");
        pieces(shop, style, {"1"});
        // The typed code has eleven characters. Its first letter "K" is matched with the start of
        // the group initial "KX", which takes its place: "K" + "0123456789" becomes
        // "KX0123456789".
        const auto found = lookUpReturnStyle(shop.db(), QStringLiteral("K0123456789"));
        QVERIFY(std::holds_alternative<ReturnGoods>(found));
        QCOMPARE(std::get<ReturnGoods>(found).styleNo, style);
        QCOMPARE(std::get<ReturnGoods>(found).goodsName, QStringLiteral("Shirt"));
        // No initial begins with "Z": looked up as typed, and not found.
        const auto missing = lookUpReturnStyle(shop.db(), QStringLiteral("Z0123456789"));
        QCOMPARE(std::get<Notice>(missing).title, QStringLiteral("Barcode Not Found"));

        // With no stock line for the style there is nothing to measure against, and the typed
        // quantity stays as it is.
        QCOMPARE(capReturnQuantity(shop.db(), style, QStringLiteral("7")), QStringLiteral("7"));
        line(shop, style, 2);
        line(shop, style, 3, "900");
        // The lines hold 2 + 3 = 5, counted over both prices. A quantity above that loses its last
        // digit: "7" becomes empty and "12" becomes "1", while "5" just fits.
        for (auto [typed, kept] : {std::pair {"7", ""}, {"12", "1"}, {"5", "5"}, {"", ""}})
            QCOMPARE(capReturnQuantity(shop.db(), style, QLatin1String(typed)), QLatin1String(kept));
    }

    // Five of a style with lines of 3 and 4 at the first piece's price: the lines give up 3 and
    // 2 (the older first), the pieces "10" to "14" go before "9", and the head office gets a
    // call per piece (then the style's quantity for a return).
    void commitTakesPiecesAndLines_data()
    {
        // The values streamed for each row have to follow the order in which the columns are
        // added: the engine first, then type and status.
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        kv::test::addEngineRows("Return", [](QTestData &d) { d << QStringLiteral("Return") << QStringLiteral("3"); });
        kv::test::addEngineRows("Gift", [](QTestData &d) { d << QStringLiteral("Gift") << QStringLiteral("8"); });
    }
    void commitTakesPiecesAndLines()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        KV_OPEN_SHOP(shop);
        pieces(shop, A, {"9", "10", "11", "12", "13", "14"});
        // The newer line goes in first, so that taking the older one first cannot come from the
        // order of insertion. The line at 900 is the oldest of all but has another price than the
        // pieces, and must stay untouched.
        line(shop, A, 4, "1000", QDate(2024, 2, 1));
        line(shop, A, 3, "1000", QDate(2024, 1, 1));
        line(shop, A, 6, "900", QDate(2023, 1, 1));
        const auto done = commitReturn(shop.db(), {type, A, QStringLiteral("5"), D});
        QVERIFY(std::holds_alternative<ReturnDone>(done));
        QCOMPARE(std::get<ReturnDone>(done).changed, 5);
        QCOMPARE(withStatus(shop, A, qPrintable(status)), QStringList({"10", "11", "12", "13", "14"}));
        QCOMPARE(withStatus(shop, A, "1"), QStringList({"9"}));
        QCOMPARE(shop.value(QStringLiteral("SELECT MIN(SaleDate) FROM Barcode WHERE Status = ?"),
                            {status}).toDate(),
                 D);
        // Oldest first: the line at 900 is unchanged, the January line gives all its 3 and closes,
        // and the February line gives the remaining 2 of its 4.
        QCOMPARE(lines(shop, A), QStringList({"6|0|1", "0|3|0", "2|2|1"}));
        const auto &mirror = std::get<ReturnDone>(done).mirror;
        // One call for each of the five pieces, in the order they were taken. Only the type Return
        // adds a closing HOReturn, with the style and the number of pieces changed; a Gift ends
        // after the fifth call.
        QStringList expected(5, QStringLiteral("CenteralReturn"));
        if (type == QLatin1String("Return"))
            expected << QStringLiteral("HOReturn");
        QCOMPARE(procedures(mirror), expected);
        QCOMPARE(mirror.front().arguments,
                 QVariantList({QStringLiteral("C000001"), QStringLiteral("10"), status,
                               QStringLiteral("HO00077"), A, D}));
        if (type == QLatin1String("Return"))
            QCOMPARE(mirror.back().arguments, QVariantList({A, 5}));
    }

    // Fewer pieces than asked: the pieces changed count for the lines and the head office.
    void commitOfFewerPieces_data() { engines_data(); }
    void commitOfFewerPieces()
    {
        KV_OPEN_SHOP(shop);
        // Three pieces stand against a request for five and a line of five. Three are changed, the
        // line goes from 5 to 2, and HOReturn reports 3, so the books follow the pieces and not
        // the typed number.
        pieces(shop, A, {"1", "2", "3"});
        line(shop, A, 5);
        const auto done = commitReturn(shop.db(), entry("Return", A, "5"));
        QCOMPARE(std::get<ReturnDone>(done).changed, 3);
        QCOMPARE(lines(shop, A), QStringList({"2|3|1"}));
        QCOMPARE(std::get<ReturnDone>(done).mirror.back().arguments, QVariantList({A, 3}));
        // A line holding exactly what is asked is emptied and closed; 0 changes nothing.
        pieces(shop, B, {"1", "2"});
        line(shop, B, 2);
        // A typed 0 is a valid quantity that does nothing, unlike an empty one, which
        // commitRefusals expects to be refused. Were a Notice to come back here, std::get would
        // throw and fail the test.
        QCOMPARE(std::get<ReturnDone>(commitReturn(shop.db(), entry("Loss", B, "0"))).changed, 0);
        QCOMPARE(lines(shop, B), QStringList({"2|0|1"}));
        QCOMPARE(std::get<ReturnDone>(commitReturn(shop.db(), entry("Loss", B, "2"))).changed, 2);
        QCOMPARE(lines(shop, B), QStringList({"0|2|0"}));
    }

    // Refused before anything is written: no quantity, no piece in stock, no open line at the
    // first piece's price (titled by the type).
    void commitRefusals_data() { engines_data(); }
    void commitRefusals()
    {
        KV_OPEN_SHOP(shop);
        pieces(shop, A, {"1", "2"}, "1000");
        // The pieces cost 1000 and the only line is at 900. The style thus has both pieces and
        // stock, but no line that fits, which is what the last two rows of the table need.
        line(shop, A, 2, "900");
        struct Row
        {
            const char *type, *style, *quantity, *text, *title;
        };
        // Compared letter for letter, so the missing space after the full stop is part of the
        // text.
        const char *stock = "Data processing error.style not found in shop stock.";
        // clang-format off
        const Row rows[] = {
            {"Return", "AB0000000001", "",  "Please insert your return Quantity.", ""},
            {"Return", "AB0000000009", "1", stock, "Process Error"},
            {"Return", "AB0000000001", "2", stock, "Data Error"},
            {"Reject", "AB0000000001", "2", stock, "Process Error"},
        };
        // clang-format on
        for (const Row &r : rows) {
            // A style without pieces gives "Process Error" even for a Return. When only the line
            // at the right price is missing, the title depends on the type: "Data Error" for
            // Return, "Process Error" for Reject.
            const auto result = commitReturn(shop.db(), entry(r.type, QLatin1String(r.style), r.quantity));
            QVERIFY(std::holds_alternative<Notice>(result));
            QCOMPARE(std::get<Notice>(result).text, QLatin1String(r.text));
            QCOMPARE(std::get<Notice>(result).title, QLatin1String(r.title));
        }
        // All four entries ran against the same shop, so one look at the end shows that none of
        // them left a trace.
        QCOMPARE(withStatus(shop, A, "1"), QStringList({"1", "2"}));
        QCOMPARE(lines(shop, A), QStringList({"2|0|1"}));
    }

    void commitFailingHalfWayLeavesNothing_data() { engines_data(); }
    void commitFailingHalfWayLeavesNothing()
    {
        KV_OPEN_SHOP(shop);
        pieces(shop, A, {"1", "2"});
        line(shop, A, 2);
        // Set up after the seeding, and only for UPDATE. The commit fails when it lowers the stock
        // line, and the pieces must then still be in stock: their status and the line change
        // together or not at all.
        kv::test::refuseWrites(shop.db(), QStringLiteral("ShopStock"), {QStringLiteral("UPDATE")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, commitReturn(shop.db(), entry("Return", A, "2")));
        QCOMPARE(withStatus(shop, A, "1"), QStringList({"1", "2"}));
    }

    // ---- Branch transfer

    void references_data() { engines_data(); }
    void references()
    {
        KV_OPEN_SHOP(shop);
        // The prefix is built from the two-digit year, the last two digits of the shop number, the
        // month and the day: 16, 07, 12, 04. The day's counter follows it.
        const QString prefix = referencePrefix(D, QStringLiteral("S007"));
        QCOMPARE(prefix, QStringLiteral("16071204"));
        // An earlier day's transfers do not count.
        const auto store = [&](const QString &reference) {
            shop.insert(QStringLiteral("BranchChange"), {"Billno", "StyleNo"}, {reference, A});
        };
        // This one has the prefix of 3 December and the counter 05. It must not push the first
        // reference of the 4th beyond 01.
        store(QStringLiteral("1607120305"));
        QCOMPARE(nextReference(shop.db(), prefix), QStringLiteral("1607120401"));
        for (int i = 1; i <= 9; ++i)
            store(prefix + QStringLiteral("0%1").arg(i));
        QCOMPARE(nextReference(shop.db(), prefix), QStringLiteral("1607120410"));
        // The numbers 10 to 98 are skipped, yet the next one is 100. The counter goes on from the
        // highest number stored and neither counts rows nor fills gaps; past 99 it simply gets a
        // third digit.
        store(prefix + QStringLiteral("99"));
        QCOMPARE(nextReference(shop.db(), prefix), QStringLiteral("16071204100"));
        // As text, "100" sorts before "99". Reaching 101 here shows that the counters are compared
        // as numbers; otherwise 100 would be handed out again.
        store(prefix + QStringLiteral("100"));
        QCOMPARE(nextReference(shop.db(), prefix), QStringLiteral("16071204101"));
    }

    void receivingShopsAreTheOthersActive_data() { engines_data(); }
    void receivingShopsAreTheOthersActive()
    {
        KV_OPEN_SHOP(shop);
        shops(shop);
        // S007 is left out as the sender and S012 as inactive. North comes before East, so the
        // names follow the shop numbers and not the alphabet.
        QCOMPARE(receivingShops(shop.db(), QStringLiteral("S007")), QStringList({"North", "East"}));
        QCOMPARE(findReceivingShop(shop.db(), QStringLiteral("East"))->shopNo, QStringLiteral("S013"));
        QVERIFY(!findReceivingShop(shop.db(), QStringLiteral("Nowhere")));
    }

    // A style of 12 characters with an open line; as many pieces as its open stock; at most
    // 14 styles, while a pending style still takes more.
    void scans_data() { engines_data(); }
    void scans()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // The open stock is 2 + 1 = 3 over both prices, so three scans pass and the fourth is
        // refused.
        line(shop, A, 2);
        line(shop, A, 1, "1100", QDate(2024, 2, 1));
        QCOMPARE(scanPiece(shop.db(), QString()).refusal->text,
                 QStringLiteral("Please inset a barcode number.   "));
        // Eleven characters are refused here, while the central return accepts them and completes
        // the code. A refused scan also tells the caller what to clear: the box after a wrong
        // length, the goods shown after an unknown style.
        const ScanResult shortCode = scanPiece(shop.db(), A.left(11));
        QCOMPARE(shortCode.refusal->text, QStringLiteral("Invalid barcode number.   "));
        QVERIFY(shortCode.clearBox);
        const ScanResult unknown = scanPiece(shop.db(), QStringLiteral("ZZ0000000000"));
        QCOMPARE(unknown.refusal->text, QStringLiteral("Barcode number not found."));
        QVERIFY(unknown.clearGoods);

        // Lower case is accepted, and the pending list holds the style in capitals, as the query
        // on BranchScanData below shows. The price offered is 1000, that of the older line.
        const ScanResult first = scanPiece(shop.db(), A.toLower());
        QVERIFY(!first.refusal);
        QCOMPARE(first.goods->goodsName, QStringLiteral("Shirt"));
        QCOMPARE(first.goods->price, QStringLiteral("1000"));
        scanTimes(shop, A, 2);
        const ScanResult fourth = scanPiece(shop.db(), A);
        QCOMPARE(fourth.refusal->text,
                 QStringLiteral("This barcode holder's goods stock is not sufficient."));
        QCOMPARE(fourth.refusal->title, QStringLiteral("Inter Branch Change Goods Information"));
        QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM BranchScanData")).toString(), A);
        QCOMPARE(pendingTotal(shop.db()), std::optional<qint64>(3));

        // Thirteen more styles with one piece each bring the list to the limit of 14 styles and 3
        // + 13 = 16 pieces. The number is padded to two digits so that every style keeps its
        // twelve characters.
        for (int i = 2; i <= 14; ++i) {
            const QString style = QStringLiteral("AB00000001%1").arg(i, 2, 10, QLatin1Char('0'));
            line(shop, style, 1);
            scanTimes(shop, style, 1);
        }
        const QString fifteenth = QStringLiteral("AB0000000299");
        // The new style has stock of its own, so that the limit on styles is the only thing left
        // to refuse it.
        line(shop, fifteenth, 1);
        QCOMPARE(scanPiece(shop.db(), fifteenth).refusal->text,
                 QStringLiteral("You allrady taken the maxium number of goods."));
        // The three pieces of A used up its stock. One more on hand is needed before the scan can
        // pass, which then shows that the limit counts styles and not pieces: 16 + 1 = 17.
        line(shop, A, 1);
        scanTimes(shop, A, 1); // a pending style still counts
        QCOMPARE(pendingTotal(shop.db()), std::optional<qint64>(17));
        // An emptied list gives no total at all, not a total of 0. Callers have to check the
        // optional before using it.
        resetPending(shop.db());
        QCOMPARE(pendingTotal(shop.db()), std::nullopt);
    }

    // A×3 and B×1 at 700, C×4 from lines of 2 (older) and 5: one row per style under one
    // reference, the pieces given status "3" and the reference, the lines lowered oldest
    // first, the list emptied; the head office gets the rows, then the pieces.
    void transferCommit_data() { engines_data(); }
    void transferCommit()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // One piece more than will be scanned. Barcodes go in text order, so "10", "11" and "12"
        // leave and "9" stays in stock.
        pieces(shop, A, {"9", "10", "11", "12"}, "700");
        pieces(shop, B, {"1"}, "700");
        pieces(shop, C, {"1", "2", "3", "4"});
        line(shop, A, 4, "700");
        line(shop, B, 1, "700");
        // C is spread over two lines, the newer one inserted first. Its four pieces should take
        // the older line's 2, which closes it, and then 2 of the newer line's 5, leaving 3.
        line(shop, C, 5, "1000", QDate(2024, 2, 1));
        line(shop, C, 2, "1000", QDate(2024, 1, 1));
        scanTimes(shop, A, 3);
        scanTimes(shop, B, 1);
        scanTimes(shop, C, 4);

        // Styles and quantities are not passed in: the Finish reads them from the pending list in
        // the database. The scans above have to come first.
        const auto result = finishTransfer(shop.db(), toNorth());
        QVERIFY(std::holds_alternative<StoredTransfer>(result));
        const StoredTransfer &stored = std::get<StoredTransfer>(result);
        QCOMPARE(stored.reference, QStringLiteral("1607120401"));
        QStringList rows;
        for (kv::db::RecordSet r = shop.db().query(
                 QStringLiteral("SELECT Slicensesno, Billno, StyleNo, Quantity, "
                                "Totalprice, SendDate FROM BranchChange ORDER BY StyleNo"));
             !r.eof();
             r.moveNext()) {
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(r.field(0).toString(),
                             r.field(1).toString(),
                             r.field(2).toString(),
                             r.field(3).toString(),
                             kv::Money::fromVariant(r.field(4)).toPlainString(),
                             r.field(5).toDate().toString(Qt::ISODate));
        }
        // The totals are 3 x 700, 1 x 700 and 4 x 1000. All rows share one reference, whose 04 is
        // from D, while the sending date is the day before.
        QCOMPARE(rows, QStringList({"S011 1607120401 AB0000000001 3 2100 2016-12-03",
                                    "S011 1607120401 AB0000000002 1 700 2016-12-03",
                                    "S011 1607120401 AB0000000003 4 4000 2016-12-03"}));
        QCOMPARE(withStatus(shop, A, "3"), QStringList({"10", "11", "12"}));
        // Counts the pieces of all three styles, 3 + 1 + 4 = 8, that carry both the reference and
        // the sending date.
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("Barcode"),
                                     QStringLiteral("Status = '3' AND SBillNo = ? AND SaleDate = ?"),
                                     {stored.reference, D.addDays(-1)}),
                 8);
        QCOMPARE(lines(shop, A), QStringList({"1|3|1"}));
        QCOMPARE(lines(shop, C), QStringList({"0|2|0", "3|2|1"}));
        QCOMPARE(shop.count(QStringLiteral("BranchScanData")), 0);

        // The rows go to the head office before the pieces: three calls for the styles, then eight
        // for the barcodes. The checks on the arguments below pick calls by their place in this
        // order.
        QStringList expected(3, QStringLiteral("InterBranchChange"));
        expected += QStringList(8, QStringLiteral("CenteralReturn"));
        QCOMPARE(procedures(stored.mirror), expected);
        // The quantity travels as text and the price as the number for one piece, not the total of
        // 2100.
        QCOMPARE(stored.mirror.front().arguments,
                 QVariantList({QStringLiteral("S007"), QStringLiteral("S011"), stored.reference,
                               QStringLiteral("P01"), QStringLiteral("3"), 700.0, A,
                               D.addDays(-1), QStringLiteral("D1")}));
        // Place 3 is the first call after the three rows, for barcode "10". It is the call a
        // central return makes too, with the transfer's reference as its fourth argument.
        QCOMPARE(stored.mirror.at(3).arguments,
                 QVariantList({QStringLiteral("C000001"), QStringLiteral("10"), QStringLiteral("3"),
                               stored.reference, A, D.addDays(-1)}));
    }

    // A style whose pieces in stock or open stock fall short of its pending quantity: nothing
    // is written, the message names the style, the list stays.
    void transferPastStock_data()
    {
        // The two cases break one condition each. With one piece and 2 on hand the pieces fall
        // short; with two pieces and 1 on hand the stock line does. Either must stop the Finish.
        kv::test::addEngineColumn();
        QTest::addColumn<int>("piecesInStock");
        QTest::addColumn<int>("onHand");
        kv::test::addEngineRows("pieces short", [](QTestData &d) { d << 1 << 2; });
        kv::test::addEngineRows("stock short", [](QTestData &d) { d << 2 << 1; });
    }
    void transferPastStock()
    {
        QFETCH(int, piecesInStock);
        QFETCH(int, onHand);
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // B has all it needs and is pending beside A. It must stay untouched too, since one style
        // that falls short stops the whole transfer.
        pieces(shop, B, {"1"});
        line(shop, B, 1);
        scanTimes(shop, B, 1);
        pieces(shop, A, QStringList({"1", "2"}).mid(0, piecesInStock));
        line(shop, A, 2);
        scanTimes(shop, A, 2);
        // The stock is lowered only after the scans, because scanPiece itself refuses more pieces
        // than the open stock. This leaves a pending list that was right when scanned and no
        // longer is.
        shop.db().exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = ? WHERE StyleNo = ?"),
                       {onHand, A});
        const auto result = finishTransfer(shop.db(), toNorth());
        QVERIFY(std::holds_alternative<Notice>(result));
        QCOMPARE(std::get<Notice>(result).text,
                 QStringLiteral("This barcode holder's goods stock is not sufficient.\n") + A);
        QCOMPARE(shop.count(QStringLiteral("BranchChange")), 0);
        QCOMPARE(withStatus(shop, B, "1"), QStringList({"1"}));
        QCOMPARE(lines(shop, B), QStringList({"1|0|1"}));
        // Both styles are still pending, 1 + 2 = 3 pieces, so the user can correct the list and
        // finish again.
        QCOMPARE(pendingTotal(shop.db()), std::optional<qint64>(3));
    }

    void transferFailingAtTheLastStatementLeavesNothing_data() { engines_data(); }
    void transferFailingAtTheLastStatementLeavesNothing()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        pieces(shop, A, {"1"});
        line(shop, A, 1);
        scanTimes(shop, A, 1);
        // Emptying the pending list is refused, after the scan has filled it. The transfer row,
        // the piece's status and the lowered line must all be undone along with it, or the goods
        // would be sent while still pending.
        kv::test::refuseWrites(shop.db(), QStringLiteral("BranchScanData"), {QStringLiteral("DELETE")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, finishTransfer(shop.db(), toNorth()));
        QCOMPARE(shop.count(QStringLiteral("BranchChange")), 0);
        QCOMPARE(withStatus(shop, A, "1"), QStringList({"1"}));
        QCOMPARE(lines(shop, A), QStringList({"1|0|1"}));
        QCOMPARE(pendingTotal(shop.db()), std::optional<qint64>(1));
    }

    // A style at two prices, the lower barcodes at the newer price: a central return or a
    // transfer lowers the line of each piece's own price, so every (style, price) line keeps
    // as many on hand as it has pieces in stock. The transfer records the style once per
    // price, each row and head-office line with the pieces that left at it, under one
    // reference.
    void twoPrices_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("transfer");
        kv::test::addEngineRows("central return", [](QTestData &d) { d << false; });
        kv::test::addEngineRows("transfer", [](QTestData &d) { d << true; });
    }
    void twoPrices()
    {
        QFETCH(bool, transfer);
        KV_OPEN_SHOP(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Barcodes 1 and 2 leave first but belong to the newer line at 1200. Lowering the oldest
        // line whatever its price would take from the line at 1000 and leave both lines out of
        // step with their pieces.
        pieces(shop, A, {"1", "2"}, "1200");
        pieces(shop, A, {"3", "4", "5"}, "1000");
        line(shop, A, 3, "1000", QDate(2024, 1, 1));
        line(shop, A, 2, "1200", QDate(2024, 2, 1));
        if (transfer) {
            // Three pieces leave: 1 and 2 at 1200 and 3 at 1000. This gives two rows under one
            // reference, 1 x 1000 and 2 x 1200.
            scanTimes(shop, A, 3);
            const auto result = finishTransfer(shop.db(), toNorth());
            QVERIFY(std::holds_alternative<StoredTransfer>(result));
            const StoredTransfer &stored = std::get<StoredTransfer>(result);
            QCOMPARE(withStatus(shop, A, "3"), QStringList({"1", "2", "3"}));
            QStringList rows;
            for (kv::db::RecordSet r = shop.db().query(
                     QStringLiteral("SELECT Billno, StyleNo, Quantity, Unitprice, "
                                    "Totalprice FROM BranchChange ORDER BY Unitprice"));
                 !r.eof();
                 r.moveNext()) {
                rows << QStringLiteral("%1 %2 %3x%4=%5")
                            .arg(r.field(0).toString(),
                                 r.field(1).toString(),
                                 r.field(2).toString(),
                                 kv::Money::fromVariant(r.field(3)).toPlainString(),
                                 kv::Money::fromVariant(r.field(4)).toPlainString());
            }
            QCOMPARE(rows, QStringList({"1607120401 AB0000000001 1x1000=1000",
                                        "1607120401 AB0000000001 2x1200=2400"}));
            QStringList sent;
            // Puts both kinds of call into one list: a row shows its quantity and price (arguments
            // 4 and 5), a piece its barcode (argument 1). The comparison then covers the order as
            // well.
            for (const auto &call : stored.mirror)
                sent << call.procedure + QLatin1Char(' ')
                            + (call.procedure == QLatin1String("InterBranchChange")
                                   ? call.arguments.at(4).toString() + QLatin1Char('x')
                                         + kv::Money::fromVariant(call.arguments.at(5)).toPlainString()
                                   : call.arguments.at(1).toString());
            QCOMPARE(sent, QStringList({"InterBranchChange 1x1000", "InterBranchChange 2x1200",
                                        "CenteralReturn 1", "CenteralReturn 2", "CenteralReturn 3"}));
        } else {
            // A fourth piece is taken here, so two leave at each price.
            QCOMPARE(std::get<ReturnDone>(commitReturn(shop.db(), entry("Return", A, "4"))).changed, 4);
        }
        QCOMPARE(kv::test::stockLinesApart(shop.db()), QStringList());
        // The line at 1000 is listed first, being the older. A transfer takes 1 of its 3, the
        // central return 2, and the line at 1200 gives up both of its pieces and closes in either
        // case.
        QCOMPARE(lines(shop, A), transfer ? QStringList({"2|1|1", "0|2|0"}) : QStringList({"1|2|1", "0|2|0"}));
    }

    // A transfer's Finish or a central return that meets a deadlock is run again from its
    // start before anyone is told.
    void deadlockRunAgain_data()
    {
        // There is no engine column, as the test opens PostgreSQL itself. The transfer flag
        // chooses which of the two commits has to live through the deadlock.
        QTest::addColumn<bool>("transfer");
        QTest::newRow("central return") << false;
        QTest::newRow("transfer") << true;
    }
    void deadlockRunAgain()
    {
        QFETCH(bool, transfer);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        pieces(shop, A, {"1", "2", "3"});
        line(shop, A, 3);
        if (transfer)
            scanTimes(shop, A, 2);
        // Arranged after the seeding and the scans, so that it is the commit which runs into it.
        // Both commits lower a line in ShopStock, so one set-up serves both cases.
        kv::test::deadlockWrites(shop.db(), QStringLiteral("ShopStock"), 2);
        if (transfer)
            QVERIFY(std::holds_alternative<StoredTransfer>(finishTransfer(shop.db(), toNorth())));
        else
            QCOMPARE(std::get<ReturnDone>(commitReturn(shop.db(), entry("Return", A, "2"))).changed, 2);
        // The numbers are those of a single run: two pieces gone, the line down from 3 to 1, and
        // one row for a transfer. An attempt that was cut short must leave nothing for the next
        // one to add to.
        QCOMPARE(withStatus(shop, A, "3"), QStringList({"1", "2"}));
        QCOMPARE(lines(shop, A), QStringList({"1|2|1"}));
        QCOMPARE(shop.count(QStringLiteral("BranchChange")), transfer ? 1 : 0);
    }

    // Finish removes exactly the pending rows it read and transferred: a style another till
    // scans while a Finish waits stays pending.
    void scanDuringFinishStaysPending()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        pieces(shop, A, {"1", "2"});
        line(shop, A, 2);
        pieces(shop, B, {"1"});
        line(shop, B, 1);
        scanTimes(shop, A, 2);
        // Filled by the other till and read only after join(). It is declared before finishing, so
        // it outlives the lambda that writes to it. Until then it holds a Notice, its first
        // alternative, so a Finish that never ran cannot pass for a stored transfer.
        std::variant<Notice, StoredTransfer> finished;
        kv::test::OtherTill finishing(
            shop.spec(), [](kv::db::Database &) {},
            [&](kv::db::Database &own) { finished = finishTransfer(own, toNorth()); });
        // The scan needs a connection of its own. On shop.db() it would belong to the transaction
        // that holds the pieces and become visible to others only with its commit.
        kv::db::Database scanning;
        QVERIFY(scanning.open(shop.spec()));
        {
            // The pieces of A held here: the Finish waits for them with the list read.
            kv::db::Transaction tx(shop.db());
            // FOR UPDATE locks the rows of A's pieces until this transaction ends. The Finish gets
            // as far as these pieces and waits there, having already read a list with nothing but
            // A on it.
            shop.db().query(QStringLiteral("SELECT Barcodenum FROM Barcode WHERE StyleNo = ? FOR UPDATE"), {A});
            QVERIFY(finishing.startUntilLockedOut(shop.db()));
            // B joins the pending list while the Finish is held up. The scan must not wait for the
            // locks on A, or this thread would be stuck before it could release them.
            QVERIFY(!scanPiece(scanning, B).refusal);
            // Releases the pieces so that the Finish can go on. This has to happen before join(),
            // which waits for the Finish to end.
            tx.commit();
        }
        QCOMPARE(finishing.join(), QString());
        QVERIFY(std::holds_alternative<StoredTransfer>(finished));
        QCOMPARE(withStatus(shop, A, "3"), QStringList({"1", "2"}));
        // Had the Finish emptied the whole list, B would be gone from it without having been
        // transferred. Its one piece is still pending and still in stock.
        QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM BranchScanData")).toString(), B);
        QCOMPARE(pendingTotal(shop.db()), std::optional<qint64>(1));
        QCOMPARE(withStatus(shop, B, "1"), QStringList({"1"}));
    }

    // Two tills on one server database scan and finish at once: every Finish its own
    // reference, every piece taken once, the stock counting what the transfers hold.
    void twoTillsTransferAtOnce()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        QStringList barcodes;
        // Twelve barcodes, "10" to "21", against a stock line of 12. Only eight will be sent, so a
        // shortage cannot be the reason for a refusal.
        for (int i = 10; i < 22; ++i)
            barcodes << QString::number(i);
        pieces(shop, A, barcodes);
        line(shop, A, 12);
        // Two connections with four rounds each make eight transfers of one piece, the total
        // checked below.
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), 2, 4, [](kv::db::Database &db, int) {
                // Inside the rounds a refusal is thrown as an error, which brings its text into
                // the list of failures. A refusal that was merely ignored would show up only as a
                // wrong total later.
                if (const auto refusal = scanPiece(db, A).refusal)
                    throw kv::db::DbError(refusal->text);
                const auto r = finishTransfer(db, toNorth());
                if (const auto *refusal = std::get_if<Notice>(&r))
                    throw kv::db::DbError(refusal->text);
            });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        const int transferred
            = shop.value(QStringLiteral("SELECT SUM(Quantity) FROM BranchChange")).toInt();
        QCOMPARE(transferred, 8);
        // Every transfer has one style at one price and so writes one row. As many different
        // references as rows means that no two transfers were given the same one.
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(DISTINCT Billno) FROM BranchChange")).toInt(),
                 shop.count(QStringLiteral("BranchChange")));
        QCOMPARE(withStatus(shop, A, "3").size(), 8);
        // The line went from 12 to 4 with 8 sold, matching the eight pieces of status "3". A
        // lowering lost between the two tills would leave more than 4 on hand.
        QCOMPARE(lines(shop, A), QStringList({"4|8|1"}));
        QCOMPARE(shop.count(QStringLiteral("BranchScanData")), 0);
    }
};

// As the class with Q_OBJECT is defined in this .cpp, the .moc included below has to come after
// it.
QTEST_MAIN(TestReturnsRules)
#include "tst_returns_rules.moc"
