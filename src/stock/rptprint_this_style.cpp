// The style top sheet: one style across the chain's shops. A head box with the style's goods
// name, numbers, cost price, received quantity, pieces in other states and stock; then one row
// per shop and sale price with the pieces sent there, sold, returned, lost and in stock, and
// a totals line under the last row.
//
// It reads the head office's stock and sales tables (`Stock`, `Sales`) and the shop number of
// each piece (`Barcode.Slicenseno`), which a shop's own database does not hold: the sheet is
// printed on a database that has them (see the README), and says so plainly on one that does
// not.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

namespace kv::stock {

namespace {

// The controls of the totals line. The constructor hides them and finishTotals shows them, so a
// control added to that line belongs in this list too.
const std::initializer_list<const char *> TotalsLine {"lblcuerent_bill", "txttotal_send",
                                                      "txttotal_sold",   "txttotal_return",
                                                      "txttotal_loss",   "txttotal_stock"};

// Shows how the pieces of one style are spread over the shops. The constructor builds the head
// box, the shop rows and a hidden totals line; reportStart checks that the database has the needed
// tables, fills the head box and opens one record per shop and price. For such a record fillRow
// counts the barcodes by status and leaves the counts in members, from which addToTotals adds to
// the totals line. That makes the order fixed: fillRow before addToTotals for the same record, and
// finishTotals after the last one.
class RptPrintThisStyle : public kv::designs::ListReport
{
public:
    RptPrintThisStyle(const QString &styleNo, const QString &received, const QString &user)
        : ListReport(QStringLiteral("rptprint_this_style"))
        , m_style(styleNo)
        , m_received(received)
        , m_user(user)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Style Top Sheet Information"), 10800});
        h.addLabel(QStringLiteral("Label1"), {2700, 0, 5400, 400},
                   QStringLiteral("Style Top Sheet Information"))
            .setAlignment(Align::Center);
        // The head box: seven heads over their values.
        h.addShape(QStringLiteral("Shape1"), {0, 480, 10800, 660});
        // Eight edges bound seven columns. The head box has its own edges, apart from kEdges of
        // the shop rows, and its heads and values share them.
        const std::vector<int> headEdges {0, 2700, 4500, 6000, 7200, 8400, 9600, 10800};
        // clang-format off
        const std::vector<kv::designs::ListColumn> headBox {
            {"Goods Name", "lblgoods_name", 0, Align::Left, true}, {"Style No.", "lblstyleno", 0, Align::Left, true},
            {"Deg No.", "lbldesignno", 0, Align::Left, true},       {"Cost Price", "lblcost_price", 0, Align::Left, true},
            {"Recv. Qty", "lblrecv_quantuty", 0, Align::Left, true}, {"Others", "lblothers", 0, Align::Left, true},
            {"Stock Qty", "lblhostock", 0, Align::Left, true},
        };
        // clang-format on
        kv::designs::addHeadsBetween(h, headEdges, headBox, 60, 540, 240);
        kv::designs::addCellsBetween(h, headEdges, headBox, 60, 840, 240);
        // The shop rows under their column heads.
        kv::designs::addHeadsBetween(h, kEdges, kColumns, 60, 1260, 240);
        h.addLine(QStringLiteral("Line1"), 0, 1540, 10800, 1540);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("Shape2"), {0, 0, 10800, 300});
        kv::designs::addCellsBetween(d, kEdges, kColumns, 60, 30, 240);
        // The totals line lies in the detail section at 420, below the row's frame, which ends at
        // 300. The label ends at 60 + 4140 = 4200, short of the Send Qty column at 4300.
        d.addLabel(QStringLiteral("lblcuerent_bill"), {60, 420, 4140, 240},
                   QStringLiteral("Sub Total ="))
            .setAlignment(Align::Right);
        const char *totals[] = {"txttotal_send", "txttotal_sold", "txttotal_return",
                                "txttotal_loss", "txttotal_stock"};
        // The totals start at the third column, hence the 2: for c = 0 the left is 4300 + 60 =
        // 4360 and the width 5600 - 4300 - 120 = 1180. For c = 4 the right edge is kEdges[7], the
        // last one. The names in totals must keep the column order of kColumns from Send Qty on.
        for (size_t c = 0; c < 5; ++c)
            kv::designs::addTotalFigure(
                d, QLatin1String(totals[c]), {kEdges[2 + c] + 60, 420, kEdges[3 + c] - kEdges[2 + c] - 120, 240});
        kv::designs::showControls(*this, TotalsLine, false);

        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLabel(QStringLiteral("lblDate"), {0, 60, 7200, 240});
        f.addLabel(QStringLiteral("lblPage"), {8700, 60, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {9200, 60, 500, 240});
        f.addLabel(QStringLiteral("lblOf"), {9750, 60, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {10100, 60, 600, 240});
    }

    // Shared by the column heads, the row cells and the totals, so that they stay in line. It
    // needs one entry more than kColumns.
    inline static const std::vector<int> kEdges {0, 3000, 4300, 5600, 6900, 8200, 9500, 10800};
    // clang-format off
    inline static const std::vector<kv::designs::ListColumn> kColumns {
        {"Shop Name", "txtshop_name"},
        {"Sale Price", "txtsale_price", 0, Align::Right},        {"Send Qty", "txtsend_quantity", 0, Align::Right},
        {"Sold Qty", "txtsold_quantity", 0, Align::Right},       {"Retrn Qty", "txtreturn_quantity", 0, Align::Right},
        {"Loss Qty", "lblloss_quantity", 0, Align::Right, true}, {"Stock Qty", "lblstock_suantity", 0, Align::Right, true},
    };
    // clang-format on

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        kv::db::Database &db = connection();
        // The order of the tests matters little for the result, but the column probe runs a query
        // and is reached only when both tables exist.
        if (!db.tableExists(QStringLiteral("Stock")) || !db.tableExists(QStringLiteral("Sales"))
            || !hasShopNumbers(db)) {
            kv::ui::msgBox(QStringLiteral("The style top sheet needs the head office's stock and "
                                          "sales tables (Stock, Sales and the shop numbers of the "
                                          "pieces), which this database does not have."),
                           kv::ui::Icon::Information);
            // The return has to follow, because the queries below read Stock and Sales. On this
            // path rows is not opened.
            abandon();
            return;
        }
        // One record at most is used: if several stock lines carry the style, the head box shows
        // the first that the query returns.
        const RecordSet head = openRecordSet(
            QStringLiteral("SELECT Product.Pname, Stock.StyleNo, Stock.DesignNo, Stock.Stockpprice, "
                           "Stock.Totalquantity FROM Stock INNER JOIN Product ON Stock.Pid = "
                           "Product.Pid WHERE Stock.StyleNo = ?"),
            {m_style});
        // These four statuses are the ones shown as Others. None of them is counted in fillRow, so
        // such pieces are missing from the sent quantity of the shop rows. The count covers the
        // style as a whole, not one shop.
        const QVariant others = db.scalar(
            QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE StyleNo = ? AND Status IN "
                           "('2', '6', '8', '11')"),
            {m_style});
        // A style the head office's stock does not hold shows its number and empty values.
        label(QStringLiteral("lblgoods_name")).setCaption(head.eof() ? QString() : head.field(0).toString());
        label(QStringLiteral("lblstyleno")).setCaption(head.eof() ? m_style : head.field(1).toString());
        label(QStringLiteral("lbldesignno")).setCaption(head.eof() ? QString() : head.field(2).toString());
        label(QStringLiteral("lblcost_price"))
            .setCaption(head.eof() ? QString() : kv::Money::fromVariant(head.field(3)).toPlainString());
        label(QStringLiteral("lblhostock")).setCaption(head.eof() ? QString() : head.field(4).toString());
        label(QStringLiteral("lblrecv_quantuty")).setCaption(m_received);
        label(QStringLiteral("lblothers")).setCaption(others.toString());
        // Rows come from Sales, so a shop and price without a sales record of this style get no
        // row, even if barcodes exist for them. DISTINCT folds repeated sales into one row;
        // without it the same barcodes would be counted and totalled again for each sale. The shop
        // number is spelled differently in the two tables.
        rows = openRecordSet(
            QStringLiteral("SELECT DISTINCT Sales.Slicenseno, Shop.Sname, Sales.Unitprice FROM "
                           "Sales INNER JOIN Shop ON Sales.Slicenseno = Shop.Slicensesno WHERE "
                           "Sales.StyleNo = ? ORDER BY Sales.Slicenseno, Sales.Unitprice"),
            {m_style});
    }

    void fillRow(const Rows &row) override
    {
        const QString price = row.field(2).toString();
        // Runs one query per call, so a row costs four. The style, price, shop number and status
        // together select the pieces, and COUNT gives 0 when none match.
        const auto count = [&](const char *status) {
            return connection()
                .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE StyleNo = ? AND "
                                       "Unitprice = ? AND Slicenseno = ? AND Status = ?"),
                        {m_style, price, row.field(0), QLatin1String(status)})
                .toLongLong();
        };
        m_stock = count("1");
        m_returned = count("3");
        m_lost = count("5");
        m_sold = count("0");
        // The sent quantity is not stored but derived from the four counts: 4 in stock, 1
        // returned, 0 lost and 5 sold make 10 sent. The counts must therefore be taken first.
        m_sent = m_stock + m_returned + m_lost + m_sold;
        field(QStringLiteral("txtshop_name")).setText(row.field(1).toString());
        field(QStringLiteral("txtsale_price")).setText(price);
        field(QStringLiteral("txtsend_quantity")).setText(QString::number(m_sent));
        field(QStringLiteral("txtsold_quantity")).setText(QString::number(m_sold));
        field(QStringLiteral("txtreturn_quantity")).setText(QString::number(m_returned));
        label(QStringLiteral("lblloss_quantity")).setCaption(QString::number(m_lost));
        label(QStringLiteral("lblstock_suantity")).setCaption(QString::number(m_stock));
    }

    // Ignores the record and uses the counts that fillRow has just left in the members.
    void addToTotals(const Rows &) override
    {
        addToWholeTotal(QStringLiteral("txttotal_send"), m_sent);
        addToWholeTotal(QStringLiteral("txttotal_sold"), m_sold);
        addToWholeTotal(QStringLiteral("txttotal_return"), m_returned);
        addToWholeTotal(QStringLiteral("txttotal_loss"), m_lost);
        addToWholeTotal(QStringLiteral("txttotal_stock"), m_stock);
    }

    // Makes the totals line visible; its figures were already built up row by row.
    void finishTotals() override
    {
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(true);
    }

    // The clock is read when the footer is formatted, not when the report starts.
    void pageFooterFormat() override
    {
        label(QStringLiteral("lblDate"))
            .setCaption(kv::designs::printedOnText(kv::clock::now(), m_user));
    }

private:
    // Probes for the column by selecting a single row from it. An empty Barcode table still
    // returns true, since the query itself succeeds. A DbError of whatever cause counts as a
    // missing column, and reportStart then shows its message and abandons the sheet.
    static bool hasShopNumbers(kv::db::Database &db)
    {
        try {
            db.query(db.dialect().selectFirst(1, QStringLiteral("Slicenseno FROM Barcode")));
            return true;
        } catch (const kv::db::DbError &) {
            // Kept: a barcode table without the shop numbers prints without them.
            return false;
        }
    }

    QString m_style;
    // Text handed in by the caller and printed as it is; it is not checked against the counts.
    QString m_received;
    QString m_user;
    // The counts of the current row, overwritten by the next fillRow. The sums are kept in the
    // totals controls.
    qint64 m_sent = 0, m_sold = 0, m_returned = 0, m_lost = 0, m_stock = 0;
};

} // namespace

DesignPtr makeStyleTopSheet(const QString &styleNo, const QString &received, const QString &user)
{
    return std::make_unique<RptPrintThisStyle>(styleNo, received, user);
}

} // namespace kv::stock
