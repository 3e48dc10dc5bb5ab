// The returned goods: per style, design, price, return date and receive date the pieces that
// left the stock with one return type, and under the last line the quantity and the value.

#include "designs.h"

#include "core/shopprofile.h"
#include "designs/listkit.h"
#include "designs/printedforms.h"

namespace kv::returns {

namespace {

// What a return type decides in this report: the piece status to select and the colour of the
// title.
struct Mode
{
    QString status;
    QColor titleColour;
};

// The words are compared exactly, capitals included, and the status codes are the ones
// returnStatus writes. Any word not named here, "Loss" among them, falls through to status "5" and
// grey.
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

// The controls of the closing totals, hidden in the constructor and shown by finishTotals.
const char *const TotalsLine[] = {"Label14", "total_cash_amount", "gross_amount"};

// reportStart selects one row per distinct line, fillRow counts and values the pieces behind it,
// and addToTotals adds that result to the report's totals. The members m_count and m_value carry
// the figures from fillRow to addToTotals, so the two must run in that order for each line.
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
        // The title is left empty here because its words and colour depend on the return type;
        // reportStart sets them.
        kv::designs::addTitle(h, {2000, 0, 6000, 400}, QString(), Align::Left,
                              QStringLiteral("lblreport_name"));
        kv::designs::addHeadingPairs(h, {{"Shop Name :", "lblshop_name", 0, 480, 1200, 5000, "Label10"}});
        // The first head names the return type (lblreturn_date), filled in at the start.
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {.caption = "", .field = "txtreturn_date", .width = 1080, .head = "lblreturn_date"},
            {"Receive Date", "lblsale_date", 1170, Align::Left, true, "Label2"},
            {"Goods  Name", "txtproduct_name", 3690, Align::Left, false, "Label3"},
            {"Style No.", "txtstyleno", 1350, Align::Left, false, "Label4"},
            {"Design No", "txtmodel_no", 990, Align::Left, false, "Label5"},
            {"Quantity", "txtreturn_quantity", 810, Align::Right, false, "Label6"},
            {"Unit Price", "txtunit_price", 900, Align::Right, false, "Label7"},
        };
        // clang-format on
        const std::vector<int> edges = kv::designs::edgesOf(columns);
        // The head row and the detail cells are laid out from the same edges, so changing a width
        // in the column list moves both.
        kv::designs::addHeadRow(
            h, {.top = 780, .width = 10095, .height = 300, .inset = 30, .headHeight = 270,
                .topRule = "Line1", .bottomRule = "Line2"},
            edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, 0, 0, 270);
        // The totals lie below the row's 270 inside the detail section, and stay hidden so that
        // they do not print under every line.
        d.addLabel(QStringLiteral("Label14"), {6210, 330, 1350, 270}, QStringLiteral("Sub Total ="));
        kv::designs::addTotalFigure(d, QStringLiteral("total_cash_amount"), {7470, 330, 810, 270});
        kv::designs::addTotalFigure(d, QStringLiteral("gross_amount"), {8280, 330, 1815, 270});
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(false);
        kv::designs::addPageFooter(*this, {.right = 10090, .countWidth = 690});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // DISTINCT folds the pieces into lines: three pieces alike in all five columns give one
        // row. BETWEEN takes in both the first and the last day. fillRow reads the columns by
        // position, so their order is fixed.
        rows = openRecordSet(
            QStringLiteral("SELECT DISTINCT StyleNo, DesignNo, Unitprice, SaleDate, ReciveDate "
                           "FROM Barcode WHERE SaleDate BETWEEN ? AND ? AND Status = ? "
                           "ORDER BY SaleDate, StyleNo, DesignNo, Unitprice, ReciveDate"),
            {m_request.start, m_request.end, m_mode.status});
        // The captions use the word of the request itself, while the selection and the colour use
        // what modeOf made of it. For "Gift" the head reads "Gift Date" and the title "Gift Goods
        // Information".
        label(QStringLiteral("lblreturn_date")).setCaption(m_request.mode + QStringLiteral(" Date"));
        const QString title = m_request.mode + QStringLiteral(" Goods Information");
        label(QStringLiteral("lblreport_name")).setCaption(title).setForeColor(m_mode.titleColour);
        label(QStringLiteral("lblshop_name"))
            .setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        setTitle(title);
    }

    void fillRow(const Rows &row) override
    {
        const QString style = row.field(0).toString();
        const QString unitPrice = row.field(2).toString();
        // One matching piece is enough, since it is read for the goods name and description alone.
        // The inner join finds no row when the piece's Pid has no Product, and the name is then
        // left blank.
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
        // Count and value start from zero for each line, or the previous line's pieces would be
        // added again.
        m_value = Money();
        // The price is bound as the text read from the row, so it matches the stored value it came
        // from. SaleDate is compared with the line's own day, not the whole range, which keeps
        // returns of different days on separate lines.
        for (kv::db::RecordSet piece = connection().query(
                 QStringLiteral(
                     "SELECT Unitprice FROM Barcode WHERE StyleNo = ? AND Unitprice = ? "
                     "AND ReciveDate = ? AND SaleDate = ? AND Status = ? AND Pid IS NOT NULL"),
                 {style, unitPrice, row.field(4), row.field(3), m_mode.status});
             !piece.eof();
             piece.moveNext()) {
            // Three pieces at 450 give a count of 3 and a value of 1350.
            ++m_count;
            // A price that does not parse adds nothing to the value, though its piece is still
            // counted.
            m_value += Money::parse(piece.field(0).toString()).value_or(Money());
        }
        field(QStringLiteral("txtreturn_date"))
            .setText(kv::designs::bodyDate(row.field(3).toDate()));
        label(QStringLiteral("lblsale_date"))
            .setCaption(kv::designs::bodyDate(row.field(4).toDate()));
        field(QStringLiteral("txtproduct_name"))
            .setText(names.eof() ? QString()
                                 : names.field(0).toString() + QLatin1Char(' ')
                                       + names.field(1).toString());
        field(QStringLiteral("txtstyleno")).setText(style);
        field(QStringLiteral("txtmodel_no")).setText(row.field(1).toString());
        field(QStringLiteral("txtreturn_quantity")).setText(QString::number(m_count));
        // An unreadable price prints as a zero amount, in step with the value summed above.
        field(QStringLiteral("txtunit_price"))
            .setText(printedPrice(Money::parse(unitPrice).value_or(Money())));
    }

    // Takes no figures from the row: it relies on fillRow having just left this line's count and
    // value in the members.
    void addToTotals(const Rows &) override
    {
        // A line can count 0, for instance when none of its pieces has a Pid. The totals then stay
        // as they are.
        if (m_count == 0)
            return;
        m_totalValue += m_value;
        m_totalCount += m_count;
        field(QStringLiteral("gross_amount")).setText(printedPrice(m_totalValue));
        field(QStringLiteral("total_cash_amount")).setText(QString::number(m_totalCount));
    }

    // Shows the totals once the last line is in; addToTotals has kept their text current. If no
    // line counted a piece, they keep the text they were created with.
    void finishTotals() override
    {
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    // Kept for the whole run, since fillRow binds its dates again for each line.
    ReturnGoodsRequest m_request;
    Mode m_mode;
    // The current line's figures, set anew by fillRow.
    qint64 m_count = 0;
    Money m_value;
    // The whole report's figures; nothing resets them, so one report object serves one run.
    qint64 m_totalCount = 0;
    Money m_totalValue;
};

} // namespace

// Stands outside the unnamed namespace, so other files can print a price in the same form.
QString printedPrice(const Money &price)
{
    return price.format();
}

DesignPtr makeReturnGoods(const ReturnGoodsRequest &request)
{
    return std::make_unique<RptReturnGoods>(request);
}

} // namespace kv::returns
