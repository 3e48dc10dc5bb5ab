// The returned goods: per style, design, price, return date and receive date the pieces that
// left the stock with one return type, and under the last line the quantity and the value.

#include "designs.h"

#include "core/shopprofile.h"
#include "designs/listkit.h"

namespace kv::returns {

using kv::Money;
using kv::db::RecordSet;
using kv::report::SectionKind;

namespace {

struct Mode
{
    QString status;
    QColor titleColour;
};

Mode modeOf(const QString &word)
{
    if (word == QLatin1String("Return"))
        return {QStringLiteral("3"), QColor(0xFF, 0x80, 0x00)};
    if (word == QLatin1String("Reject"))
        return {QStringLiteral("2"), QColor(0xC0, 0x00, 0x00)};
    if (word == QLatin1String("Gift"))
        return {QStringLiteral("8"), QColor(0x80, 0x00, 0x80)};
    return {QStringLiteral("5"), QColor(0xC0, 0xC0, 0xC0)};
}

const char *const TotalsLine[] = {"Label14", "total_cash_amount", "gross_amount"};

class RptReturnGoods : public kv::designs::ListReport
{
public:
    explicit RptReturnGoods(const ReturnGoodsRequest &request)
        : ListReport(QStringLiteral("rptreturn_goods"))
        , m_request(request)
        , m_mode(modeOf(request.mode))
    {
        setPrintWidth(10095);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("lblreport_name"), {2000, 0, 6000, 400}).setBold(true);
        h.addLabel(QStringLiteral("Label10"), {0, 480, 1200, 240}, QStringLiteral("Shop Name :"));
        h.addLabel(QStringLiteral("lblshop_name"), {1200, 480, 5000, 240});
        h.addLine(QStringLiteral("Line1"), 0, 780, 10095, 780);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        const char *heads[] = {nullptr, "Receive Date", "Goods  Name", "Style No.", "Design No",
                               "Quantity", "Unit Price"};
        const char *headNames[] = {"lblreturn_date", "Label2", "Label3", "Label4", "Label5",
                                   "Label6", "Label7"};
        const char *cells[] = {"txtreturn_date", "lblsale_date", "txtproduct_name", "txtstyleno",
                               "txtmodel_no", "txtreturn_quantity", "txtunit_price"};
        const int widths[] = {1080, 1170, 3690, 1350, 990, 810, 900};
        int x = 0;
        for (int c = 0; c < 7; ++c) {
            h.addLabel(QLatin1String(headNames[c]), {x, 810, widths[c], 270},
                       heads[c] ? QLatin1String(heads[c]) : QString());
            if (c == 1)
                d.addLabel(QLatin1String(cells[c]), {x, 0, widths[c], 270});
            else
                d.addField(QLatin1String(cells[c]), {x, 0, widths[c], 270});
            x += widths[c];
        }
        h.addLine(QStringLiteral("Line2"), 0, 1080, 10095, 1080);
        field(QStringLiteral("txtreturn_quantity")).setAlignment(kv::report::Align::Right);
        field(QStringLiteral("txtunit_price")).setAlignment(kv::report::Align::Right);
        d.addLabel(QStringLiteral("Label14"), {6210, 330, 1350, 270}, QStringLiteral("Sub Total ="));
        d.addField(QStringLiteral("total_cash_amount"), {8280 - 810, 330, 810, 270},
                   QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("gross_amount"), {8280, 330, 1815, 270}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(false);
        kv::designs::addPageFooter(*this, {.right = 10090, .countWidth = 690});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        rows = openRecordSet(
            QStringLiteral("SELECT DISTINCT StyleNo, DesignNo, Unitprice, SaleDate, ReciveDate "
                           "FROM Barcode WHERE SaleDate BETWEEN ? AND ? AND Status = ? "
                           "ORDER BY SaleDate, StyleNo, DesignNo, Unitprice, ReciveDate"),
            {m_request.start, m_request.end, m_mode.status});
        label(QStringLiteral("lblreturn_date")).setCaption(m_request.mode + QStringLiteral(" Date"));
        const QString title = m_request.mode + QStringLiteral(" Goods Information");
        label(QStringLiteral("lblreport_name")).setCaption(title).setForeColor(m_mode.titleColour);
        label(QStringLiteral("lblshop_name"))
            .setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        setTitle(title);
    }

    void fillRow(const RecordSet &row) override
    {
        const QString style = row.field(0).toString();
        const QString unitPrice = row.field(2).toString();
        const RecordSet names = openRecordSet(
            connection().dialect().selectFirst(
                1, QStringLiteral("Product.Pname, Product.Pdiscription FROM Barcode INNER JOIN "
                                  "Product ON Barcode.Pid = Product.Pid WHERE Barcode.StyleNo = ? "
                                  "AND Barcode.Unitprice = ? AND Barcode.SaleDate BETWEEN ? AND ? "
                                  "AND Barcode.Status = ?")),
            {style, unitPrice, m_request.start, m_request.end, m_mode.status});
        // The line counts the style's pieces at the price, receive date and return date,
        // whatever their design number; the prices are summed as amounts.
        m_count = 0;
        m_value = Money();
        connection().forEachRow(
            QStringLiteral("SELECT Unitprice FROM Barcode WHERE StyleNo = ? AND Unitprice = ? "
                           "AND ReciveDate = ? AND SaleDate = ? AND Status = ? AND Pid IS NOT NULL"),
            {style, unitPrice, row.field(4), row.field(3), m_mode.status},
            [&](const RecordSet &piece) {
                ++m_count;
                m_value += Money::parse(piece.field(0).toString()).value_or(Money());
            });
        field(QStringLiteral("txtreturn_date")).setText(bodyDate(row.field(3).toDate()));
        label(QStringLiteral("lblsale_date")).setCaption(bodyDate(row.field(4).toDate()));
        field(QStringLiteral("txtproduct_name"))
            .setText(names.eof() ? QString()
                                 : names.field(0).toString() + QLatin1Char(' ')
                                       + names.field(1).toString());
        field(QStringLiteral("txtstyleno")).setText(style);
        field(QStringLiteral("txtmodel_no")).setText(row.field(1).toString());
        field(QStringLiteral("txtreturn_quantity")).setText(QString::number(m_count));
        field(QStringLiteral("txtunit_price"))
            .setText(printedPrice(Money::parse(unitPrice).value_or(Money())));
    }

    void addToTotals(const RecordSet &) override
    {
        if (m_count == 0)
            return;
        m_totalValue += m_value;
        m_totalCount += m_count;
        field(QStringLiteral("gross_amount")).setText(printedPrice(m_totalValue));
        field(QStringLiteral("total_cash_amount")).setText(QString::number(m_totalCount));
    }

    void finishTotals() override
    {
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    ReturnGoodsRequest m_request;
    Mode m_mode;
    qint64 m_count = 0;
    Money m_value;
    qint64 m_totalCount = 0;
    Money m_totalValue;
};

} // namespace

QString printedPrice(const Money &price)
{
    return price.format();
}

DesignPtr makeReturnGoods(const ReturnGoodsRequest &request)
{
    return std::make_unique<RptReturnGoods>(request);
}

} // namespace kv::returns
