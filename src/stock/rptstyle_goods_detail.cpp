// The style goods detail: per style of a range, every piece of it that stands sold, with its
// bill and seller, and the style's totals; each style on pages of its own.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"
#include "core/zunik.h"
#include "core/paymentkind.h"

#include "platform/clock.h"

namespace kv::stock {

namespace {

// Paired by index with the values array in fillRow: a new entry or a changed order has to be made
// in both, along with the loop bound of 8 there. The seller label is left out because fillRow sets
// it apart from these.
const char *const RowLabels[] = {"lblbill_no", "lblgoods_name", "lbldesign_no", "lblunit_price",
                                 "lblunit_dis", "lblsale_type", "lblsale_date", "lblreceive_date"};
// Names of the controls that show a style's totals. They lie in the Detail section beside the row
// labels, so they are hidden and shown by name; Label20 to Label25 must match the names the
// constructor builds from 20 + t.
const char *const TotalsBlock[] = {"Shape_indv_shop", "Label20", "txtsubtotal", "Label21",
                                   "txtdiscout", "Label22", "txtgross", "Label23", "txtcard",
                                   "Label24", "txtcash", "Label25", "totalquantity"};

// Prints the sold pieces of each style in a range, followed by that style's sums. reportStart
// opens the list of styles, openGroup selects the pieces of one style, and beginGroup resets the
// sums and hides the totals block. fillRow writes a piece into the Detail labels, addToTotals adds
// it to the sums, and endGroup writes the sums out and shows the block. A piece on a bill whose
// Status is '0' is printed in red but not summed.
class RptStyleGoodsDetail : public kv::designs::GroupedListReport
{
public:
    RptStyleGoodsDetail(const QString &from, const QString &to)
        : GroupedListReport(QStringLiteral("rptstyle_goods_detail"))
        , m_from(from)
        , m_to(to)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Goods Style Sales Information"), 10890});
        kv::designs::setUpPage(*this, {10890});
        h.addLabel(QStringLiteral("Label1"), {2700, 0, 5400, 400}, QStringLiteral("Goods Style Sales Information"));
        // clang-format off
        kv::designs::addHeadingPairs(h, {
            {"Report Date :", "lblstart_date", 0, 450, 1300, 1500, "Label2"},
            {"Shop Name :", "lblbranch", 3000, 450, 1200, 4000, "Label3"},
            {"Style Number :", "lblstyle_no", 0, 720, 1300, 1700, "Label4"},
            {"Receive Qty. :", "lblreceive_quantity", 3000, 720, 1400, 1000, "Label5"},
        });
        // The widths add up to 10890, the page width given above, so widening one column means
        // narrowing another.
        const std::vector<kv::designs::ListColumn> columns {
            {"Bill Number", "lblbill_no", 1100, Align::Left, true, "Label6"},
            {"Goods Name", "lblgoods_name", 2300, Align::Left, true, "Label7"},
            {"Design No.", "lbldesign_no", 1100, Align::Left, true, "Label8"},
            {"Unit Price", "lblunit_price", 900, Align::Left, true, "Label9"},
            {"Unit Dis.", "lblunit_dis", 800, Align::Left, true, "Label10"},
            {"Sale Type", "lblsale_type", 900, Align::Left, true, "Label11"},
            {"Sale Date", "lblsale_date", 1100, Align::Left, true, "Label12"},
            {"In Date", "lblreceive_date", 1100, Align::Left, true, "Label13"},
            {"Sold by", "lblsales_man", 1590, Align::Left, true, "Label14"},
        };
        // clang-format on
        const std::vector<int> edges = kv::designs::edgesOf(columns);
        kv::designs::addHeadRow(
            h, {.top = 1000, .width = 10890, .height = 300, .inset = 30, .headHeight = 240,
                .topRule = "Line1", .bottomRule = "Line2"},
            edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, 0, 0, 240);
        d.addShape(QStringLiteral("Shape_indv_shop"), {5400, 330, 5400, 1000});
        const char *captions[] = {"Sub Total =", "Total Discount =", "Gross Amount =",
                                  "Total Card =", "Total Cash =", "Total Quantity ="};
        const char *fields[] = {"txtsubtotal", "txtdiscout", "txtgross", "txtcard", "txtcash", "totalquantity"};
        // Lays the six totals out in two columns and three rows: t % 2 picks the column, t / 2 the
        // row. For t = 3 that gives left 8200 and top 680, so Label23 reads "Total Card =" and
        // txtcard starts at 9700. The order of captions and fields must agree.
        for (int t = 0; t < 6; ++t) {
            const int left = 5500 + (t % 2) * 2700, top = 380 + (t / 2) * 300;
            d.addLabel(QStringLiteral("Label%1").arg(20 + t), {left, top, 1500, 240}, QLatin1String(captions[t]));
            d.addField(QLatin1String(fields[t]), {left + 1500, top, 1100, 240}, QStringLiteral("0"));
        }
        // Must follow the loop above, which creates most of these controls. Left visible, the
        // block would share the Detail section with the first style's rows.
        for (const char *name : TotalsBlock)
            control(QLatin1String(name)).setVisible(false);
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblbranch")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        label(QStringLiteral("lblstart_date"))
            .setCaption(kv::designs::bodyDate(kv::clock::today()));
        m_initial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
        // Only styles with at least one sale line come up, both ends of the range included.
        // Barcode.Status is not tested here but is in openGroup, so a style can appear with no
        // rows. A piece is matched on Billno and Barcodenum together, as in the other queries
        // here.
        groups = openRecordSet(
            QStringLiteral("SELECT DISTINCT Barcode.StyleNo FROM (SaleDetail INNER JOIN SaleAccount "
                           "ON SaleDetail.SBillno = SaleAccount.SBillNo) INNER JOIN Barcode ON "
                           "SaleDetail.Barcodenum = Barcode.Barcodenum AND SaleDetail.Billno = "
                           "Barcode.Billno WHERE Barcode.StyleNo BETWEEN ? AND ? ORDER BY "
                           "Barcode.StyleNo"),
            {m_from, m_to});
    }

    Rows openGroup(const Rows &group) override
    {
        // fillRow and addToTotals read these columns by position, 0 to 9, so a new column belongs
        // at the end. Barcode.Status = '0' picks the sold pieces; SaleAccount.Status, field 9, is
        // the state of the bill and a different matter.
        return walkRows(
            QStringLiteral("SELECT SaleAccount.SBillNo, Product.Pname, Product.Pdiscription, "
                           "Barcode.DesignNo, SaleDetail.UnitPrice, SaleDetail.UnitDiscount, "
                           "SaleAccount.PaymentType, SaleAccount.SaleDate, Barcode.ReciveDate, "
                           "SaleAccount.Status FROM ((SaleDetail INNER JOIN SaleAccount ON "
                           "SaleDetail.SBillno = SaleAccount.SBillNo) INNER JOIN Barcode ON "
                           "SaleDetail.Barcodenum = Barcode.Barcodenum AND SaleDetail.Billno = "
                           "Barcode.Billno) INNER JOIN Product ON SaleDetail.Pid = Product.Pid "
                           "WHERE Barcode.StyleNo = ? AND Barcode.Status = '0' ORDER BY "
                           "SaleAccount.SBillNo, SaleDetail.Billno, SaleDetail.Barcodenum"),
            {group.field(0)});
    }

    void beginGroup(const Rows &group) override
    {
        label(QStringLiteral("lblstyle_no")).setCaption(group.field(0).toString());
        // Counts the style's pieces whatever their status, so it can exceed the number of rows
        // listed. COUNT(Pid) passes over pieces whose Pid is NULL.
        label(QStringLiteral("lblreceive_quantity"))
            .setCaption(connection()
                            .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE StyleNo = ?"),
                                    {group.field(0)})
                            .toString());
        // endGroup of the style before left the block visible.
        for (const char *name : TotalsBlock)
            control(QLatin1String(name)).setVisible(false);
        m_sub = m_discount = m_cash = m_card = Money();
        m_quantity = 0;
    }

    void fillRow(const Rows &row) override
    {
        QString no = row.field(0).toString();
        // SalesCommision is searched by this printed form, prefix and padded number, while
        // SaleAccount holds the number without the prefix. Changing how the bill is printed would
        // therefore also lose the seller.
        const QString bill = m_initial + zunik_PadBillNumber(no);
        // Runs once for each row. Where several sellers share a bill, only the first by name is
        // printed.
        const RecordSet seller = openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_name FROM EmployeeInfo INNER JOIN SalesCommision "
                           "ON EmployeeInfo.emp_code = SalesCommision.emp_code WHERE "
                           "SalesCommision.SBillNo = ? ORDER BY EmployeeInfo.emp_name"),
            {bill});
        const QString values[]
            = {bill,
               row.field(1).toString() + QLatin1Char(' ') + row.field(2).toString(),
               row.field(3).toString(),
               Money::fromVariant(row.field(4)).toPlainString(),
               Money::fromVariant(row.field(5)).toPlainString(),
               row.field(6).toString(),
               kv::designs::bodyDate(row.field(7).toDate()),
               kv::designs::bodyDate(row.field(8).toDate())};
        // The colour is set on every row, black as well as red, because the same labels serve all
        // rows and would otherwise stay red after a replaced bill. The seller label keeps its own
        // colour.
        const bool replaced = row.field(9).toString() == QLatin1String("0");
        for (int c = 0; c < 8; ++c)
            label(QLatin1String(RowLabels[c])).setCaption(values[c]).setForeColor(replaced ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // With no seller found the caption is emptied, or the name from the previous row would
        // remain. Names are cut to 18 characters.
        label(QStringLiteral("lblsales_man")).setCaption(seller.eof() ? QString() : seller.field(0).toString().left(18));
    }

    void addToTotals(const Rows &row) override
    {
        // The same test as in fillRow, so the rows printed in black are the ones that make up the
        // totals.
        if (row.field(9).toString() == QLatin1String("0"))
            return; // a bill an exchange replaced counts nowhere
        // The price less its discount goes to either cash or card, while the full price and the
        // discount are summed apart. A price of 1200 with a discount of 200, paid by a kind that
        // goes into the drawer, adds 1000 to m_cash, 1200 to m_sub and 200 to m_discount. Cash
        // plus card thus equals subtotal less discount.
        const Money price = Money::fromVariant(row.field(4));
        const Money discount = Money::fromVariant(row.field(5));
        (kv::core::intoTheDrawer(kv::core::paymentKindOf(row.field(6))) ? m_cash : m_card)
            += price - discount;
        m_sub += price;
        m_discount += discount;
        ++m_quantity;
    }

    void endGroup() override
    {
        field(QStringLiteral("txtsubtotal")).setText(m_sub.toPlainString());
        field(QStringLiteral("txtdiscout")).setText(m_discount.toPlainString());
        // Each sum is rounded to a whole number before the subtraction, so this can differ from
        // cash plus card: 100.60 less 0.40 gives 101 - 0 = 101, not 100.20.
        field(QStringLiteral("txtgross")).setText(QString::number(m_sub.toWholeBanker() - m_discount.toWholeBanker()));
        field(QStringLiteral("txtcash")).setText(m_cash.toPlainString());
        field(QStringLiteral("txtcard")).setText(m_card.toPlainString());
        field(QStringLiteral("totalquantity")).setText(QString::number(m_quantity));
        for (const char *name : TotalsBlock)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    QString m_from;
    QString m_to;
    QString m_initial;
    Money m_sub, m_discount, m_cash, m_card;
    qint64 m_quantity = 0;
};

} // namespace

DesignPtr makeStyleGoodsDetail(const QString &styleFrom, const QString &styleTo)
{
    return std::make_unique<RptStyleGoodsDetail>(styleFrom, styleTo);
}

} // namespace kv::stock
