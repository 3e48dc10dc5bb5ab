// The challan summary: the challans of a range in date order, each with the pieces sold and
// sent back since the challan before it, and the running balance of the shop's pieces.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

namespace kv::stock {

namespace {

// Heads and cells stand this far in from their columns' edges, so neighbours never touch.
const int kInset = 60;

// The constructor places the controls, reportStart opens the challans and works out the opening
// balance, and detailFormat prints one challan a call. m_balance and m_windowTo carry over from
// one call to the next, so the challans must be taken once and in date order.
class RptAllShopBillSummary : public kv::designs::ShopReport
{
public:
    RptAllShopBillSummary(const QDate &start, const QDate &end)
        : ShopReport(QStringLiteral("rptall_shop_bill_summary"))
        , m_start(start)
        , m_end(end)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Shop Challan Information"), 10800});
        kv::designs::setUpPage(*this, {10800});
        h.addLabel(QStringLiteral("Label1"), {3000, 0, 4800, 400}, QStringLiteral("Shop Challan Information"));
        kv::designs::addHeadingPairs(h,
                                     {{"Shop Code  :", "txtcus_code", 0, 450, 1200, 2400},
                                      {"Shop Name :", "txtcus_name", 0, 700, 1200, 4800},
                                      {"Address :", "txtaddress", 0, 950, 1200, 4800}},
                                     {.valueFields = true});
        h.addLabel(QStringLiteral("lblstart_date"), {7200, 450, 3600, 240});
        h.addLabel(QStringLiteral("lblend_date"), {7200, 700, 3600, 240});
        // Nine edges bound eight columns: column c runs from edges[c] to edges[c + 1]. A new
        // column needs an edge here, and the indexes given to under() below must still match.
        const std::vector<int> edges {0, 1260, 2520, 4050, 5310, 6840, 8100, 9270, 10800};
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {"Challan Date", "txtdeposit_date"},        {"Challan No.", "lbldepo_slipno"},
            {"Previous Quantity", "txtdepo_amount"},    {"Challan Qty.", "txtinvoice_quantity"},
            {"Challan Amount", "txttotal_deposit"},     {"Sale Qty.", "txtpaid_amount"},
            {"C. Return", "txtcenteral_return"},        {"Balance Quantity", "txtcurrent_balance"},
        };
        // clang-format on
        kv::designs::addHeadRow(h, {.top = 1250, .width = 10800, .height = 300, .inset = 30,
                                    .headHeight = 240, .sideInset = kInset, .topRule = "Line1",
                                    .bottomRule = "Line2"},
                                edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, kInset, 0, 240);
        // This rule and the totals below stay hidden until detailFormat reaches the last challan,
        // because the Detail section is used again for each row.
        d.addLine(QStringLiteral("Line3"), 0, 300, 10800, 300).setVisible(false);
        // The grand totals under their columns.
        const auto under = [&](size_t c) {
            // For c = 3 the column runs from 4050 to 5310, so the box starts at 4110 and is 5310 -
            // 4050 - 120 = 1140 wide, in line with the cells above it.
            return QRect {edges[c] + kInset, 330, edges[c + 1] - edges[c] - 2 * kInset, 240};
        };
        d.addLabel(QStringLiteral("lbladvance_amount"), under(2), QStringLiteral("Gross Total ="))
            .setVisible(false);
        d.addField(QStringLiteral("txttotal_quantity"), under(3)).setVisible(false);
        d.addField(QStringLiteral("txttotal_receive"), under(4)).setVisible(false);
        d.addField(QStringLiteral("txtpaidamount"), under(5)).setVisible(false);
        d.addField(QStringLiteral("txttotal_return"), under(6)).setVisible(false);
        kv::designs::addPageFooter(*this, {.right = 10650, .pageWidth = 450, .numberWidth = 450,
                                           .countWidth = 450, .dateWidth = 7000});
    }

protected:
    // Groups the lines into one row per Billno, dated by its earliest ReciveDate. The range ends
    // before the day after m_end, so a receipt at any hour of the last day is included.
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::longEnglishDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::longEnglishDate(m_end));
        // The windows follow the challans' dates.
        m_challans = openRecordSet(
            QStringLiteral("SELECT Billno, SUM(Quantity), SUM(Totalprice), MIN(ReciveDate) FROM "
                           "ReceiveProduct WHERE ReciveDate >= ? AND ReciveDate < ? GROUP BY "
                           "Billno ORDER BY MIN(ReciveDate), Billno"),
            {m_start, m_end.addDays(1)});
        // With no challan in the range the shop fields and the balance are left as they are, and
        // detailFormat returns at once.
        if (m_challans.eof())
            return;
        field(QStringLiteral("txtcus_code")).setText(kv::core::shopProfileText(QStringLiteral("Slicensesno")));
        field(QStringLiteral("txtcus_name")).setText(kv::core::shopProfileText(QStringLiteral("Sname")));
        field(QStringLiteral("txtaddress")).setText(kv::core::shopProfileText(QStringLiteral("Saddress")));
        const QVariant received = connection().scalar(
            QStringLiteral("SELECT SUM(Quantity) FROM ReceiveProduct WHERE ReciveDate < ?"), {m_start});
        // Pieces that had left before the first day, whatever took them out: a status other than
        // '1' counts.
        const qint64 gone = connection()
                                .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE "
                                                       "SaleDate < ? AND Status <> '1'"),
                                        {m_start})
                                .toLongLong();
        // SUM gives null when nothing was received before the start, and the balance then opens at
        // 0 whatever gone holds. Otherwise 500 received and 120 gone open it at 380.
        m_balance = received.isNull() ? 0 : received.toLongLong() - gone;
        // A window begins the day after m_windowTo, so standing one day before the start makes the
        // first window begin on m_start itself.
        m_windowTo = m_start.addDays(-1);
    }

    // Prints one challan with the sales and returns of its window. The window runs from the day
    // after the previous one to this challan's date, and for the last challan to m_end. With a
    // range of 1 to 31 March and challans on the 5th, 12th and 20th, the windows are 1 to 5, 6 to
    // 12 and 13 to 31.
    void detailFormat() override
    {
        if (m_challans.eof())
            return;
        const QDate challanDate = m_challans.field(3).toDate();
        const QDate from = m_windowTo.addDays(1);
        const qint64 qty = m_challans.field(1).toLongLong();
        const Money amount = Money::fromVariant(m_challans.field(2));
        field(QStringLiteral("txtdeposit_date")).setText(kv::designs::bodyDate(challanDate));
        field(QStringLiteral("lbldepo_slipno")).setText(m_challans.field(0).toString());
        field(QStringLiteral("txtinvoice_quantity")).setText(QString::number(qty));
        field(QStringLiteral("txttotal_deposit")).setText(amount.toPlainString());
        // The row's values are read above, before the cursor leaves it. Moving on now shows
        // whether this challan is the last, which decides where its window ends.
        m_challans.moveNext();
        const bool last = m_challans.eof();
        m_windowTo = last ? m_end : challanDate;
        qint64 sold = 0, sentBack = 0;
        // Two challans of one date leave the second an empty window unless it is the last: after
        // the 5th it would run from the 6th to the 5th. Its counts stay 0, and no piece is counted
        // twice.
        if (from <= m_windowTo) {
            // The status text is joined into the SQL, so it must stay one of the fixed conditions
            // below; the dates are bound.
            const auto count = [&](const char *status) {
                return connection()
                    .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE SaleDate BETWEEN "
                                           "? AND ? AND ")
                                + QLatin1String(status),
                            {from, m_windowTo})
                    .toLongLong();
            };
            sold = count("Status = '0'");
            sentBack = count("Status IN ('2', '3', '5')");
        }
        field(QStringLiteral("txtpaid_amount")).setText(QString::number(sold));
        field(QStringLiteral("txtcenteral_return")).setText(QString::number(sentBack));
        // The previous quantity has to be printed before m_balance is changed. With 380 before, 50
        // received, 30 sold and 5 sent back, the row shows 380 and then 395.
        field(QStringLiteral("txtdepo_amount")).setText(QString::number(m_balance));
        m_balance = qty + m_balance - sentBack - sold;
        field(QStringLiteral("txtcurrent_balance")).setText(QString::number(m_balance));
        m_totalQuantity += qty;
        // Amounts are rounded one by one, halves to the even number, before they are added: 10.50
        // and 12.50 add 10 and 12 and give 22, not 23.
        m_totalAmount += amount.toWholeBanker();
        m_totalSold += sold;
        m_totalReturn += sentBack;
        if (last) {
            field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_totalQuantity));
            field(QStringLiteral("txttotal_receive"))
                .setText(kv::designs::englishWholeAmount(m_totalAmount));
            field(QStringLiteral("txtpaidamount")).setText(QString::number(m_totalSold));
            field(QStringLiteral("txttotal_return")).setText(QString::number(m_totalReturn));
            for (const char *name : {"Line3", "lbladvance_amount", "txttotal_quantity",
                                     "txttotal_receive", "txtpaidamount", "txttotal_return"})
                control(QLatin1String(name)).setVisible(true);
            // The control is shared by the rows, so it is marked on the last one only, where it
            // holds the closing balance.
            field(QStringLiteral("txtcurrent_balance")).setBold(true).setBackStyle(1).setBackColor(QColor(255, 255, 192));
        }
        detail().emitSection();
    }

    void pageFooterFormat() override { fillPrintedOn(); }

private:
    QDate m_start;
    QDate m_end;
    RecordSet m_challans;
    // The last day whose sales and returns are already counted.
    QDate m_windowTo;
    // The shop's pieces after the challan printed last; before the first, the opening balance.
    qint64 m_balance = 0;
    qint64 m_totalQuantity = 0;
    qint64 m_totalAmount = 0;
    qint64 m_totalSold = 0;
    qint64 m_totalReturn = 0;
};

} // namespace

DesignPtr makeChallanSummary(const QDate &start, const QDate &end)
{
    return std::make_unique<RptAllShopBillSummary>(start, end);
}

} // namespace kv::stock
