// The exchange report on both engines: pieces taken back in blue, then new pieces in orange,
// one band per piece with the rule under an exchange's last line, kept lines left out, new
// pieces told by challan and barcode together, and the summary under the very last line.
// Set KELVORA_WRITE_DOCS=<folder> to keep a picture of the first page there.

#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "core/session.h"
#include "exchange/register.h"
#include "exchange/rptchange_goods.h"

#include "designs/design.h"
#include "platform/clock.h"
#include "platform/report/render.h"

#include <QTemporaryDir>
#include <QTest>

using kv::exchange::rptchange_goods;

namespace {

// Colours are given in Windows order, blue in the high byte and red in the low one, so 0xFF0000 is
// pure blue and 0x0080FF is red 255, green 128, blue 0.
const QColor Blue = kv::report::winColor(0xFF0000);
const QColor Orange = kv::report::winColor(0x0080FF);

// One piece of goods, used both as a stock row by piece() and as a sale line by bill(). Challan
// and barcode together identify it: the tests reuse either one alone on different pieces.
struct Piece
{
    const char *billNo; // the receiving challan
    const char *barcode;
    int price;
    // Taken off the price on the sale line only; piece() does not read it. The default lets most
    // pieces be written with three values.
    int discount = 0;
};

// Writes a sale head and one SaleDetail row per piece. The head's totals stay 0, so the figures
// the tests expect in the summary have to come from the detail rows.
void bill(kv::test::ShopSession &s,
          int number,
          const char *payment,
          const char *status,
          const QDate &day,
          const std::vector<Piece> &lines,
          const std::vector<Piece> &takenBack = {})
{
    s.insert(QStringLiteral("SaleAccount"),
             {"SBillNo",
              "TotalAmount",
              "TotalDiscount",
              "GrossAmount",
              "PaymentType",
              "Status",
              "SaleDate"},
             {number, 0.0, 0.0, 0.0, QLatin1String(payment), QLatin1String(status), day});
    // Shared by both loops below, which differ only in ChangeStatus: true marks a piece the
    // customer brought back, false one that stays on the bill. The goods id is fixed, so profile()
    // has to add P01 for "Shirt" to print.
    const auto line = [&](const Piece &p, bool back) {
        s.insert(QStringLiteral("SaleDetail"),
                 {"SBillno",
                  "Billno",
                  "Barcodenum",
                  "Pid",
                  "Quantity",
                  "UnitPrice",
                  "UnitDiscount",
                  "SaleDate",
                  "ChangeStatus"},
                 {number,
                  QLatin1String(p.billNo),
                  QLatin1String(p.barcode),
                  QStringLiteral("P01"),
                  1,
                  double(p.price),
                  double(p.discount),
                  day,
                  back});
    };
    for (const Piece &p : takenBack)
        line(p, true);
    for (const Piece &p : lines)
        line(p, false);
}

// The stock row carries the style, which the sale line does not. A test that checks the style
// column must call this for its pieces; aRangeOfExchanges leaves it out because it reads only the
// bill and barcode columns, which come before it.
void piece(kv::test::ShopSession &s, const Piece &p, const char *style)
{
    kv::test::addPiece(s.db(),
                       {.billNo = QLatin1String(p.billNo),
                        .barcodeNum = QLatin1String(p.barcode),
                        .styleNo = QLatin1String(style),
                        .unitPrice = QString::number(p.price)});
}

// Ties the bill the goods came back from to the bill made out in its place. Both bills are written
// separately with bill(); this row only links their numbers and gives the day of the exchange.
void exchange(kv::test::ShopSession &s, int previous, int current, const QDate &day)
{
    s.insert(QStringLiteral("ChangeProduct"),
             {"PrevBillNo", "CurBillNo", "ChangeDate"},
             {previous, current, day});
}

// One printed line: its texts left to right, their colour, and whether the rule is under it.
struct PrintedLine
{
    QStringList texts;
    QColor colour;
    bool rule = false;
};

// Rebuilds the lines from the drawn page: an item belongs to a Detail band when its position
// matches the band's top. The texts keep the page's item order, so the column indexes used in the
// tests depend on that order.
std::vector<PrintedLine> printedLines(const kv::report::Page &page)
{
    std::vector<PrintedLine> out;
    for (const kv::report::Band &band : page.bandsOf(QStringLiteral("Detail"))) {
        PrintedLine line;
        for (const auto &item : page.items) {
            if (const auto *t = std::get_if<kv::report::TextItem>(&item)) {
                // The match is exact, so a text set even slightly lower than the band's top is
                // left out of the line.
                if (t->rect.top() == band.top) {
                    line.texts << t->text;
                    // A default QColor is invalid, so the first text sets the line's colour and
                    // later ones do not change it.
                    if (!line.colour.isValid())
                        line.colour = t->color;
                }
            } else if (const auto *l = std::get_if<kv::report::LineItem>(&item)) {
                // Both ends must lie 270 below the band's top, which admits only a level line at
                // that height.
                if (l->from.y() == band.top + 270 && l->to.y() == band.top + 270)
                    line.rule = true;
            }
        }
        out.push_back(line);
    }
    return out;
}

// The summary's captions and figures as printed.
QStringList summary(const kv::report::Page &page)
{
    const QStringList texts = page.texts();
    const qsizetype at = texts.indexOf(QStringLiteral("Refund ="));
    // Eight texts make the whole summary: caption, count and amount for Refund and again for
    // Receive, then caption and count for Total Bill. A page without the caption gives an empty
    // list, which the last test relies on.
    return at < 0 ? QStringList() : texts.mid(at, 8);
}

} // namespace

class TestRptChangeGoods : public QObject
{
    Q_OBJECT

    void profile()
    {
        // Needs the shop connection open, so tests call profile() after opening the shop. The
        // initial "Z" is what turns bill 12 into "Z0000012" in print.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                            .name = QStringLiteral("Zeta-North"),
                                            .initial = QStringLiteral("Z")}
                         .insert(gShopConnection);
        kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Day comes first: the range is 5 to 6 January 2024, and both end days count as inside it.
        gStartDate = QStringLiteral("05/01/2024");
        gEndDate = QStringLiteral("06/01/2024");
    }

private slots:
    // twoBackOneNew creates the report by its design name, which works only once the designs are
    // registered.
    void initTestCase() { kv::exchange::registerDesigns(); }
    // profile() writes session globals, so the session is reset on both sides of each test to keep
    // one test's range and shop out of the next.
    void init() { kv::core::resetSession(); }
    void cleanup() { kv::core::resetSession(); }

    void twoBackOneNew_data() { kv::test::engineRowsOnly(); }
    void twoBackOneNew()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const QDate day(2024, 1, 5);
        const Piece a {"C000001", "00001", 1000}, b {"C000001", "00002", 1000},
            kept {"C000001", "00003", 800}, fresh {"C000002", "00004", 1500};
        piece(shop, a, "ST-A");
        piece(shop, b, "ST-B");
        piece(shop, kept, "ST-K");
        piece(shop, fresh, "ST-N");
        // The old bill is dated 3 January, before the range, yet its returned pieces must print:
        // the exchange on the 5th is what brings them in.
        bill(shop, 12, "Cash", "0", day.addDays(-2), {kept}, {a, b});
        // The kept piece is on both bills. That is how it is told from the fresh one, and why it
        // must appear in neither colour.
        bill(shop, 20, "Card", "2", day, {kept, fresh});
        exchange(shop, 12, 20, day);

        auto report = kv::designs::createDesign(QStringLiteral("rptchange_goods"));
        QVERIFY(report);
        QVERIFY(report->run());
        QCOMPARE(report->renderedPages().count(), 1);
        const auto &page = report->renderedPages().pages[0];
        const auto lines = printedLines(page);
        QCOMPARE(lines.size(), size_t(3));
        // The fourth column joins challan and barcode: C000001 and 00001 print as C00000100001.
        // Date and payment are those of the line's own bill, so Cash here and Card on the new
        // piece.
        QCOMPARE(
            lines[0].texts,
            (QStringList {
                "03/01/2024", "Z0000012", "Shirt", "C00000100001", "ST-A", "1000", "0", "Cash"}));
        QCOMPARE(lines[1].texts.value(3), QStringLiteral("C00000100002"));
        QCOMPARE(
            lines[2].texts,
            (QStringList {
                "05/01/2024", "Z0000020", "Shirt", "C00000200004", "ST-N", "1500", "0", "Card"}));
        QCOMPARE(lines[0].colour, Blue);
        QCOMPARE(lines[1].colour, Blue);
        QCOMPARE(lines[2].colour, Orange);
        QVERIFY(!lines[0].rule && !lines[1].rule && lines[2].rule);
        // Two pieces worth 2000 came back and one worth 1500 went out, so 500 is refunded and
        // nothing received. The counts are pieces; the amounts are the net of the exchange.
        QCOMPARE(summary(page),
                 (QStringList {"Refund =", "2", "500", "Receive =", "1", "0", "Total Bill=", "1"}));
        QCOMPARE(page.texts().count(QStringLiteral("Refund =")), 1);
        const QStringList texts = page.texts();
        QVERIFY(!texts.contains(QStringLiteral("C00000100003"))); // kept by the customer
        for (const char *t : {"Changes Goods Information",
                              "Zeta-North",
                              "5 January 2024",
                              "6 January 2024",
                              "Previous Bill",
                              "Changed Bill"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        QVERIFY(!report->toolbar().tool(kv::report::Tools::Print).isEnabled());

        QVERIFY(kv::test::keepPicture(QStringLiteral("rptchange_goods"),
                                      kv::report::renderPage(report->renderedPages(), 0, 1.2)));
    }

    // Three exchanges of the range: in order of day and new bill, one without new pieces, one
    // whose new piece mixes the challan of one old line with the barcode of another.
    void aRangeOfExchanges_data() { kv::test::engineRowsOnly(); }
    void aRangeOfExchanges()
    {
        KV_OPEN_SHOP(shop);
        profile();
        const QDate d5(2024, 1, 5), d6(2024, 1, 6);
        // Day 5, new bill 20: one piece back, one new.
        const Piece p1 {"C000001", "00001", 1000}, p2 {"C000009", "00002", 900};
        bill(shop, 10, "Cash", "0", d5, {}, {p1});
        bill(shop, 20, "Cash", "2", d5, {p2});
        exchange(shop, 10, 20, d5);
        // Day 6, new bill 21: back 1200 less 100; kept (C000002, 00006); new (C000001, 00006).
        const Piece back {"C000001", "00005", 1200, 100}, kept {"C000002", "00006", 500},
            mixed {"C000001", "00006", 1500};
        bill(shop, 13, "Cash", "0", d6.addDays(-1), {kept}, {back});
        // The mixed piece shares its challan with the returned line and its barcode with the kept
        // one. Comparing either value alone would take it for an old piece and drop it.
        bill(shop, 21, "Cash", "2", d6, {kept, mixed});
        exchange(shop, 13, 21, d6);
        // Day 6, new bill 19: a refund only, nothing new.
        const Piece onlyBack {"C000003", "00007", 700}, stays {"C000003", "00008", 300};
        bill(shop, 14, "Cash", "0", d6.addDays(-3), {stays}, {onlyBack});
        bill(shop, 19, "Cash", "2", d6, {stays});
        // Entered after the exchange of bills 13 and 21 but expected before it, because 19 is
        // below 21. This shows that the order follows the new bill, not the order of entry or the
        // old bill.
        exchange(shop, 14, 19, d6);
        // After the range.
        bill(shop, 15, "Cash", "0", d6, {}, {{"C000004", "00009", 100}});
        bill(shop, 22, "Cash", "2", d6.addDays(1), {{"C000004", "00010", 100}});
        // Dated 7 January, one day past the range. If it slipped in, the summary would count 4
        // refunded pieces, 3 received and 4 bills.
        exchange(shop, 15, 22, d6.addDays(1));

        rptchange_goods report;
        QVERIFY(report.run());
        const auto &page = report.renderedPages().pages.at(0);
        const auto lines = printedLines(page);
        QStringList order;
        // Folds each line into one string so that a single comparison covers order, colour and
        // rule. Any colour other than Blue is reported as orange.
        for (const auto &l : lines)
            order << l.texts.value(1) + QLatin1Char(' ') + l.texts.value(3)
                    + (l.colour == Blue ? QStringLiteral(" blue") : QStringLiteral(" orange"))
                    + (l.rule ? QStringLiteral(" rule") : QString());
        // Bill 14 has no new piece after it, so its blue line is the exchange's last and carries
        // the rule itself. The five lines are three pieces back and two new, the counts the
        // summary must show.
        QCOMPARE(order,
                 (QStringList {
                     "Z0000010 C00000100001 blue",
                     "Z0000020 C00000900002 orange rule",
                     "Z0000014 C00000300007 blue rule",
                     "Z0000013 C00000100005 blue",
                     "Z0000021 C00000100006 orange rule",
                 }));
        // Refunds 1000 - 900 and 700; the day-6 exchange of bill 13 receives 1500 - 1100.
        QCOMPARE(
            summary(page),
            (QStringList {"Refund =", "3", "800", "Receive =", "2", "400", "Total Bill=", "3"}));
    }

    // Runs on SQLite alone, so it opens the shop itself and has no data rows. An empty range is
    // not a failure: run() must still succeed.
    void aRangeWithoutExchangesPrintsNoLine()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        profile();
        rptchange_goods report;
        QVERIFY(report.run());
        // A page is expected even with nothing to print, since at(0) needs one to be there.
        const auto &page = report.renderedPages().pages.at(0);
        QVERIFY(page.bandsOf(QStringLiteral("Detail")).empty());
        QVERIFY(summary(page).isEmpty());
    }
};

QTEST_MAIN(TestRptChangeGoods)
#include "tst_rptchange_goods.moc"
