// The goods moving report: the goods sold in a range, ranked by the pieces sold.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

#include <vector>

namespace kv::stock {

namespace {

// One group of sold pieces. reportStart fills it by position, so the order of the members must
// match the braces there. The price stays as the text that was read, and detailFormat binds it
// again to find the group's barcodes.
struct Moving
{
    qint64 sold = 0;
    QString styleNo;
    QString pid;
    QString unitPrice;
};

// Ranks groups of sold pieces by count and prints them from the highest down, with the totals
// under the last row. reportStart loads the groups into m_table and sorts them in ascending order;
// detailFormat then walks the table backwards through m_next, looks up the names, prices and
// received quantity of one entry, and emits it. The sums and the position carry over from row to
// row, so the entries must be printed in table order.
class RptGoodsMovingDetail : public kv::designs::ShopReport
{
public:
    RptGoodsMovingDetail(const QDate &start, const QDate &end)
        : ShopReport(QStringLiteral("rptgoods_moving_detail"))
        , m_start(start)
        , m_end(end)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Goods Moving Detail Information"), 10800});
        kv::designs::setUpPage(*this, {10800});
        h.addLabel(QStringLiteral("Label1"), {2700, 0, 5400, 400}, QStringLiteral("Goods Moving Detail Information"));
        kv::designs::addHeadingPairs(h, {{"Name:", "txtcompany_name", 0, 450, 700, 4000, "Label2"}},
                                     {.valueFields = true});
        h.addLabel(QStringLiteral("lblreport_date"), {6000, 450, 4800, 240});
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {.caption = "Goods Name", .field = "txtname", .width = 3000, .head = "Label3"},
            {.caption = "Style No.", .field = "txtid", .width = 1500, .head = "Label4"},
            {.caption = "Design No.", .field = "txtpost", .width = 1300, .head = "Label5"},
            {.caption = "In Quantity", .field = "txtcostPrice", .width = 1200, .head = "Label6"},
            {.caption = "Quantity", .field = "txtquantity", .width = 1100, .head = "Label7"},
            {.caption = "Sale Price", .field = "txtsaleprice", .width = 1300, .head = "Label8"},
            {.caption = "Position", .field = "txtposition", .width = 1000, .head = "Label9"},
        };
        // clang-format on
        const std::vector<int> edges = kv::designs::edgesOf(columns);
        kv::designs::addHeadRow(
            h, {.top = 750, .width = 10800, .height = 300, .inset = 30, .headHeight = 240,
                .topRule = "Line1", .bottomRule = "Line2"},
            edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, 0, 0, 240);
        // The totals line is part of the detail section, 300 below its top, and stays hidden until
        // detailFormat reaches the last entry. Its figures stand under their columns: the received
        // total at 3000 + 1500 + 1300 = 5800, the sold total at 7000 and the amount at 8100.
        d.addLabel(QStringLiteral("lbltotal_quantity"), {4500, 300, 1300, 240}, QStringLiteral("Sub Total ="))
            .setVisible(false);
        d.addField(QStringLiteral("txtcost_price"), {5800, 300, 1200, 240}, QStringLiteral("0")).setVisible(false);
        d.addField(QStringLiteral("txttotal_quantity"), {7000, 300, 1100, 240}, QStringLiteral("0")).setVisible(false);
        d.addField(QStringLiteral("txtsub_total"), {8100, 300, 1300, 240}, QStringLiteral("0")).setVisible(false);
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        field(QStringLiteral("txtcompany_name")).setText(kv::core::shopProfileText(QStringLiteral("Sname")));
        label(QStringLiteral("lblreport_date"))
            .setCaption(QStringLiteral("From : ") + kv::designs::periodDate(m_start)
                        + QStringLiteral(" To : ") + kv::designs::periodDate(m_end));
        // Sold pieces have Status '0', and both end dates count. A group is one style, Pid and
        // unit price, so a style sold at two prices takes two entries. The ORDER BY matters
        // although the list is sorted again below: the order of ties depends on the order in which
        // the groups arrive.
        for (kv::db::RecordSet r = connection().query(
                 QStringLiteral(
                     "SELECT StyleNo, Pid, Unitprice, COUNT(Pid) FROM Barcode WHERE Status "
                     "= '0' AND SaleDate BETWEEN ? AND ? GROUP BY StyleNo, Pid, Unitprice "
                     "ORDER BY StyleNo, Pid, Unitprice"),
                 {m_start, m_end});
             !r.eof();
             r.moveNext()) {
            m_table.push_back({r.field(3).toLongLong(),
                               r.field(0).toString(),
                               r.field(1).toString(),
                               r.field(2).toString()});
        }
        // An exchange sort that swaps equal counts too: it fixes the order of ties. The rows
        // print from the last entry to the first, the most sold first.
        const size_t n = m_table.size();
        // Traced with A 3, B 5, C 3: the first pass swaps A and C as equals, the second moves B to
        // the end, giving C, A, B, which prints as B, A, C. With > in place of >= it would print
        // B, C, A, so a library sort or a strict test can change the printed order of ties.
        for (size_t j = 0; j < n; ++j)
            for (size_t d = j + 1; d < n; ++d)
                if (m_table[j].sold >= m_table[d].sold)
                    std::swap(m_table[j], m_table[d]);
        // An empty table gives -1, on which detailFormat returns at once without emitting a row.
        m_next = qint64(n) - 1;
    }

    // Prints the entry at m_next and steps down by one; below zero it does nothing.
    void detailFormat() override
    {
        if (m_next < 0)
            return;
        const Moving &e = m_table[size_t(m_next)];
        // The join can give many rows for one group, one for each pairing of a stock line and a
        // barcode. The ordering makes the choice definite: the earliest StockDate, then the lowest
        // SalePrice.
        const RecordSet goods = openRecordSet(
            connection().dialect().selectFirst(
                1, QStringLiteral("Product.Pname, Product.Pdiscription, ShopStock.SalePrice, "
                                  "Barcode.Unitprice, Barcode.DesignNo FROM (ShopStock INNER JOIN "
                                  "Barcode ON ShopStock.StyleNo = Barcode.StyleNo) INNER JOIN "
                                  "Product ON Barcode.Pid = Product.Pid WHERE Barcode.StyleNo = ? "
                                  "AND Barcode.Pid = ? AND Barcode.Unitprice = ? AND "
                                  "Barcode.SaleDate BETWEEN ? AND ? ORDER BY ShopStock.StockDate, "
                                  "ShopStock.SalePrice")),
            {e.styleNo, e.pid, e.unitPrice, m_start, m_end});
        // Summed by style number alone, without Pid, price or dates, so entries that share a style
        // show the same figure. A style with no stock lines gives a NULL sum, which prints as 0.
        const qint64 inQuantity
            = connection()
                  .scalar(QStringLiteral("SELECT SUM(ReceiveQuantity) FROM ShopStock WHERE StyleNo = ?"),
                          {e.styleNo})
                  .toLongLong();
        // Two prices are in play: the row prints the barcode's Unitprice, while the total amount
        // multiplies the stock line's SalePrice by the pieces sold.
        Money stockPrice;
        if (!goods.eof()) {
            field(QStringLiteral("txtname"))
                .setText(goods.field(0).toString() + QLatin1Char(' ') + goods.field(1).toString());
            field(QStringLiteral("txtpost")).setText(goods.field(4).toString());
            field(QStringLiteral("txtsaleprice")).setText(goods.field(3).toString());
            stockPrice = Money::fromVariant(goods.field(2));
        } else {
            // The same controls serve each row, so without this the previous entry's name, design
            // number and price would stay on the sheet.
            for (const char *name : {"txtname", "txtpost", "txtsaleprice"})
                field(QLatin1String(name)).setText(QString());
        }
        field(QStringLiteral("txtid")).setText(e.styleNo);
        field(QStringLiteral("txtcostPrice")).setText(QString::number(inQuantity));
        field(QStringLiteral("txtquantity")).setText(QString::number(e.sold));
        // Equal counts share a position; positions have no gaps.
        if (m_position == 0 || e.sold < m_table[size_t(m_next) + 1].sold)
            ++m_position;
        // Counts of 9, 7, 7 and 4 print positions 1, 2, 2 and 3. The comparison looks at index
        // m_next + 1, the entry printed just before this one.
        field(QStringLiteral("txtposition")).setText(QString::number(m_position));
        m_totalQuantity += e.sold;
        m_totalIn += inQuantity;
        m_totalAmount += stockPrice * e.sold;
        // Stepping down before the test lets the last entry recognise itself, so the totals are
        // filled and shown before emitSection prints the section they share with that row. The
        // position test above needs the old value of m_next.
        --m_next;
        if (m_next < 0) {
            field(QStringLiteral("txtcost_price")).setText(QString::number(m_totalIn));
            field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_totalQuantity));
            field(QStringLiteral("txtsub_total")).setText(m_totalAmount.toPlainString());
            for (const char *name : {"lbltotal_quantity", "txtcost_price", "txttotal_quantity", "txtsub_total"})
                control(QLatin1String(name)).setVisible(true);
        }
        detail().emitSection();
    }

private:
    QDate m_start;
    QDate m_end;
    std::vector<Moving> m_table;
    qint64 m_next = -1;
    // Zero means that no row has been printed yet. On the first row this keeps detailFormat from
    // reading m_table one past its end.
    qint64 m_position = 0;
    qint64 m_totalQuantity = 0;
    qint64 m_totalIn = 0;
    Money m_totalAmount;
};

} // namespace

DesignPtr makeGoodsMoving(const QDate &start, const QDate &end)
{
    return std::make_unique<RptGoodsMovingDetail>(start, end);
}

} // namespace kv::stock
