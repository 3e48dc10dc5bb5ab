// The shop stock list, printed at once from the Goods Information window.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"

namespace kv::stock {

// Builds the heading shared by the shop stock list and the barcode list, and returns the section
// so that the caller can add its own column heads below Line1, at 1080. It stands outside the
// unnamed namespace because the barcode list calls it from another source file. The date label is
// created without a value; each report fills lblstockdate in its reportStart.
kv::report::Section &addStockHeading(kv::report::Report &r, const kv::designs::ListPage &page)
{
    auto &h = kv::designs::startList(r, page);
    kv::designs::addShopLines(h, {.top = 90});
    kv::designs::addHeadingPairs(h, {{"Stock Date :", "lblstockdate", 450, 900, 1260, 1260}},
                                 {.height = 180, .gap = 90});
    h.addLine(QStringLiteral("Line1"), 0, 1080, 3150, 1080);
    return h;
}

namespace {

// Lists stock lines with model, quantity and sale price, and keeps running totals in the footer.
// reportStart chooses one of three queries from the request, fillRow prints a line, and
// addToTotals adds it and rewrites the footer captions.
class RShopStock : public kv::designs::ListReport
{
public:
    explicit RShopStock(const StockListRequest &request)
        : ListReport(QStringLiteral("rshopstock"))
        , m_request(request)
    {
        auto &h = addStockHeading(*this, {QStringLiteral("Stock Goods Information"), 3330});
        kv::designs::addPlainHeads(
            h, 1080, 270, {{"Model No.", "", 1440}, {"Stock.Qty", "", 900}, {"Sale Price", "", 900}});
        h.addLine(QStringLiteral("Line2"), 0, 1350, 3150, 1350);
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addLabel(QStringLiteral("lblmodelno"), {0, 0, 1530, 240});
        d.addLabel(QStringLiteral("lblshopstock"), {1800, 0, 360, 240});
        d.addLabel(QStringLiteral("lblamount"), {2250, 0, 810, 240});
        auto &s = addSection(SectionKind::GroupFooter, QStringLiteral("summary"));
        s.addLine(QStringLiteral("Line3"), 0, 0, 3150, 0);
        s.addLabel(QStringLiteral("Label5"), {180, 90, 1440, 240}, QStringLiteral("Stock Quantity :"));
        // The starting "0" here and in lblstocktotal is what an empty list prints, because only
        // addToTotals replaces it.
        s.addLabel(QStringLiteral("lblstockquantity"), {1980, 90, 630, 240}, QStringLiteral("0"));
        s.addLabel(QStringLiteral("Label6"), {270, 360, 1350, 240}, QStringLiteral("Total Amount :"));
        s.addLabel(QStringLiteral("lblstocktotal"), {1620, 360, 990, 240}, QStringLiteral("0"));
        s.addLine(QStringLiteral("Line4"), 540, 1170, 2340, 1170);
        s.addLabel(QStringLiteral("Label7"), {630, 1170, 1620, 240}, QStringLiteral("Manager Signature"));
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        label(QStringLiteral("lblstockdate")).setCaption(kv::designs::bodyDate(kv::clock::today()));
        kv::designs::fillShopLines(*this, QStringLiteral("Phone : "));
        // head ends in an open WHERE and tail starts with the StockStatus condition, so a filter
        // put between them must end in AND, and no filter at all is still valid SQL.
        static const QString head = QStringLiteral(
            "SELECT Product.Modelno, ShopStock.QuantityonHand, ShopStock.SalePrice FROM "
            "ShopStock INNER JOIN Product ON ShopStock.Pid = Product.Pid WHERE ");
        static const QString tail
            = QStringLiteral(" ShopStock.StockStatus = '1' ORDER BY ShopStock.Pid, ShopStock.SalePrice");
        const StockListRequest &q = m_request;
        // keyFrom means a Pid in the first case and an exact product name in the second. Anything
        // incomplete falls through to the whole stock: all set with keyFrom "100" and an empty
        // keyTo lists everything, as does all unset with an empty keyFrom.
        if (q.all && !q.keyFrom.isEmpty() && !q.keyTo.isEmpty())
            rows = walkRows(head + QStringLiteral("ShopStock.Pid BETWEEN ? AND ? AND") + tail,
                                   {q.keyFrom, q.keyTo});
        else if (!q.all && !q.keyFrom.isEmpty())
            rows = walkRows(head + QStringLiteral("Product.Pname = ? AND") + tail, {q.keyFrom});
        else
            rows = walkRows(head + tail);
    }

    void fillRow(const Rows &row) override
    {
        label(QStringLiteral("lblmodelno")).setCaption(row.field(0).toString());
        label(QStringLiteral("lblshopstock")).setCaption(row.field(1).toString());
        label(QStringLiteral("lblamount"))
            .setCaption(Money::fromVariant(row.field(2)).format());
    }
    void addToTotals(const Rows &row) override
    {
        const std::int64_t qty = row.field(1).toLongLong();
        m_quantity += qty;
        // The price is rounded to a whole number before it is multiplied, so 3 pieces at 19.60 add
        // 20 * 3 = 60, not 58.80. The total can therefore differ from the printed prices times
        // their quantities.
        m_amount += Money::fromVariant(row.field(2)).toWholeBanker() * qty;
        // Written again after each row, so the footer holds the full sums once the last row is
        // added.
        label(QStringLiteral("lblstockquantity")).setCaption(QString::number(m_quantity));
        label(QStringLiteral("lblstocktotal")).setCaption(QString::number(m_amount));
    }

private:
    // A copy, because the request is read only later, in reportStart.
    StockListRequest m_request;
    std::int64_t m_quantity = 0;
    std::int64_t m_amount = 0;
};

} // namespace

DesignPtr makeShopStockList(const StockListRequest &request)
{
    return std::make_unique<RShopStock>(request);
}

} // namespace kv::stock
