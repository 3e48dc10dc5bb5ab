// The audit sheet: the counted pieces by model number or by style number.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"

namespace kv::stock {

namespace {

// Prints a narrow numbered list of scanned pieces with running sums underneath. The constructor
// lays out the sections and names the controls, reportStart opens one of two queries as rows, and
// fillRow and addToTotals turn a record into captions. Both queries must return key, quantity and
// unit price in that order, because the row methods read them by index. The line number and the
// sums build up in members that are not reset, so one object serves one run.
class RptAuditStock : public kv::designs::ListReport
{
public:
    explicit RptAuditStock(bool byModelNo)
        : ListReport(QStringLiteral("rptaudit_stock"))
        , m_byModel(byModelNo)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Stock Goods Information"), 3150});
        kv::designs::addHeadingPairs(h, {{"Stock Date :", "lblstockdate", 90, 90, 1000, 2000, "Label1"}},
                                     {.gap = 10});
        // Label10 says what the list is by: model or style numbers.
        // clang-format off
        const std::vector<kv::designs::ListColumn> heads {
            {.caption = "SL", .field = "", .width = 360, .head = "Label9"},
            {.caption = "", .field = "", .width = 1260, .head = "Label10"},
            {.caption = "Stock.Qty", .field = "", .width = 720, .head = "Label11"},
            {.caption = "Sale Price", .field = "", .width = 810, .head = "Label12"},
        };
        // clang-format on
        kv::designs::addHeadRow(h, {.top = 360, .width = 3150, .topRule = "Line1", .bottomRule = "Line2"}, kv::designs::edgesOf(heads), heads);
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        // The cell lefts are set by hand and differ from the heads: the amount starts at 2250, 90
        // before its head at 360 + 1260 + 720 = 2340, and ends at 2250 + 900 = 3150, the sheet's
        // width. The summary figures repeat the lefts 1620 and 2250 to stand under these cells, so
        // move them together.
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // clang-format off
        kv::designs::addCellsBetween(d, {0, 360, 1620, 2250}, {
            {"", "n", 360, Align::Left, true},           {"", "lblmodelno", 1260, Align::Left, true},
            {"", "lblshopstock", 540, Align::Left, true}, {"", "lblamount", 900, Align::Left, true},
        }, 0, 0, 240);
        // clang-format on
        auto &s = addSection(SectionKind::GroupFooter, QStringLiteral("summary"));
        s.addLine(QStringLiteral("Line3"), 0, 0, 3150, 0);
        s.addLabel(QStringLiteral("Label13"), {180, 90, 1100, 240}, QStringLiteral("Sub Total :"));
        s.addLabel(QStringLiteral("lblstockquantity"), {1620, 90, 540, 240}, QStringLiteral("0"));
        s.addLabel(QStringLiteral("lblstocktotal"), {2250, 90, 900, 240}, QStringLiteral("0"));
        s.addLine(QStringLiteral("Line4"), 540, 900, 2340, 900);
        s.addLabel(QStringLiteral("Label14"), {630, 900, 1620, 240}, QStringLiteral("Manager Signature"));
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        // Read once, so that the date and the time in the caption belong to the same moment.
        const QDateTime now = kv::clock::now();
        label(QStringLiteral("lblstockdate"))
            .setCaption(kv::designs::bodyDate(now.date()) + QLatin1Char(' ')
                        + kv::clock::longTimeText(now.time()));
        if (m_byModel) {
            label(QStringLiteral("Label10")).setCaption(QStringLiteral("Model No."));
            // One line per model and price: a model scanned at two prices gives two lines. HAVING
            // tests the sum, so quantities of 5 and -5 at one price cancel out and give no line.
            rows = openRecordSet(QStringLiteral(
                "SELECT Product.Modelno, SUM(ScanData.Quantity), ScanData.Unitprice FROM Product "
                "INNER JOIN ScanData ON Product.Pid = ScanData.Pid GROUP BY Product.Modelno, "
                "ScanData.Unitprice HAVING SUM(ScanData.Quantity) > 0 ORDER BY Product.Modelno, "
                "ScanData.Unitprice"));
        } else {
            label(QStringLiteral("Label10")).setCaption(QStringLiteral("Style No."));
            // No grouping here: two scan records of one style give two lines, and the quantity
            // test applies to the single record. Product adds no column, but the inner join still
            // leaves out records whose Pid it does not hold.
            rows = openRecordSet(QStringLiteral(
                "SELECT ScanData.StyleNo, ScanData.Quantity, ScanData.Unitprice FROM Product "
                "INNER JOIN ScanData ON Product.Pid = ScanData.Pid WHERE ScanData.Quantity > 0 "
                "ORDER BY ScanData.StyleNo, ScanData.Unitprice"));
        }
    }

    void fillRow(const Rows &row) override
    {
        // Padded to two digits: 1 prints as "01.", 12 as "12." and 100 as "100.".
        label(QStringLiteral("n")).setCaption(QStringLiteral("%1.").arg(m_line++, 2, 10, QLatin1Char('0')));
        label(QStringLiteral("lblmodelno")).setCaption(row.field(0).toString());
        label(QStringLiteral("lblshopstock")).setCaption(QString::number(row.field(1).toLongLong()));
        label(QStringLiteral("lblamount")).setCaption(Money::fromVariant(row.field(2)).format());
    }
    void addToTotals(const Rows &row) override
    {
        const std::int64_t qty = Money::fromVariant(row.field(1)).toWholeBanker();
        m_quantity += qty;
        // The line prints the unit price, while the sum takes price times quantity: 3 pieces at
        // 250 print 3 and 250 and add 750. The price is made whole before it is multiplied.
        m_value += Money::fromVariant(row.field(2)).toWholeBanker() * qty;
        label(QStringLiteral("lblstockquantity")).setCaption(QString::number(m_quantity));
        label(QStringLiteral("lblstocktotal")).setCaption(QString::number(m_value));
    }

private:
    bool m_byModel;
    int m_line = 1;
    std::int64_t m_quantity = 0;
    std::int64_t m_value = 0;
};

} // namespace

DesignPtr makeAuditStock(bool byModelNo)
{
    return std::make_unique<RptAuditStock>(byModelNo);
}

} // namespace kv::stock
