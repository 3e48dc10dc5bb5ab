// The sales account report: the bills this computer recorded in a range, one row per bill,
// and a grand-total line with the bill count and the cash and card money.

#include "billlist.h"

#include "designs/printedforms.h"

#include "core/paymentkind.h"

namespace kv::reports {

namespace {

// Lists one computer's bills for a range and sums them into a grand-total line. reportStart opens
// the rows and builds the bill rule; handleBill then takes one bill at a time, lets the rule judge
// it, adds to the totals and fills the row's fields. Its return value says whether the bill gets a
// row, which is separate from whether it counts. The base class is given the names of the row
// fields and of the total controls, so these names have to match the controls created in the
// constructor.
const char *const kRowFields[] = {"lblbillno",   "txttotal_amount", "txttotal_dis", "txtnet_amount", "txtsale_type",
                                  "txtrecv_amount", "txtuser_name", "lblsale_date",  "txtsaletime"};

// A free function because the list is needed as an argument to the base constructor, before any
// member of the report exists.
QStringList rowFields()
{
    QStringList out;
    for (const char *name : kRowFields)
        out << QLatin1String(name);
    return out;
}

class RptSaleAccount : public BillListReport
{
public:
    RptSaleAccount(const QDate &start, const QDate &end, const QString &computerName)
        : BillListReport(QStringLiteral("rptsaleaccount"), rowFields(),
                         {"lblsub_total", "total_amount", "total_discount", "gross_amount", "txttotal_bill",
                          "txtcash", "txtcard"})
        , m_start(start)
        , m_end(end)
        , m_computer(computerName)
    {
        setTitle(QStringLiteral(" Sales Account Information"));
        setPrintWidth(10200);
        pageSetup().leftMargin = pageSetup().rightMargin = 720;
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label1"), {2400, 0, 5400, 400}, QStringLiteral("Sales Account Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addLabel(QStringLiteral("Label9"), {0, 500, 1600, 240}, QStringLiteral(" Terminal Name :"));
        h.addLabel(QStringLiteral("lblshop_name"), {1600, 500, 4000, 240});
        h.addLabel(QStringLiteral("Field1"), {7000, 450, 700, 240}, QStringLiteral("From :"));
        h.addLabel(QStringLiteral("lblstart_date"), {7700, 450, 2500, 240});
        h.addLabel(QStringLiteral("Field2"), {7000, 720, 700, 240}, QStringLiteral("To :"));
        h.addLabel(QStringLiteral("lblend_date"), {7700, 720, 2500, 240});
        h.addShape(QStringLiteral("Shape1"), {0, 1050, 10200, 300});
        // heads, widths and kRowFields are read with the same index, so a column has to be added
        // or moved in all three and the 9 in the loop adjusted. The widths add up to the print
        // width of 10200.
        const char *const heads[] = {"Bill Number", "Total Amount", "Total Dis.", "Gross Amount", "Sale Type",
                                     "Recv. Amount", "User Name",    "Sale Date",  "Sale Time"};
        const int widths[] = {1200, 1200, 1000, 1200, 1000, 1200, 1100, 1100, 1200};
        std::vector<kv::designs::ListColumn> columns;
        for (int i = 0; i < 9; ++i)
            columns.push_back({heads[i], kRowFields[i], widths[i]});
        kv::designs::addRuledHeads(h, QStringLiteral("Head"), 1050, 300, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addRuledFields(d, 270, columns);
        d.addLabel(QStringLiteral("lblsub_total"), {0, 330, 1200, 240}, QStringLiteral("Grand Total ="))
            .setVisible(false);
        // x and i both skip the bill number column, where the caption stands. The six totals take
        // the widths of columns 1 to 6, so the bill count lands under Sale Type, cash under Recv.
        // Amount and card under User Name.
        int x = 1200, i = 1;
        for (const char *name : {"total_amount", "total_discount", "gross_amount", "txttotal_bill", "txtcash", "txtcard"}) {
            d.addField(QLatin1String(name), {x + 30, 330, widths[i] - 60, 240}, QStringLiteral("0")).setVisible(false);
            x += widths[i++];
        }
        kv::designs::addPageFooter(*this, kv::designs::ruledFooter(10200));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblshop_name")).setCaption(m_computer);
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::periodDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::periodDate(m_end));
        m_lookup = std::make_unique<PeriodBillLookup>(connection(), m_start, m_end);
        m_rule = std::make_unique<AccountBillRule>(*m_lookup);
        // handleBill reads columns 0, 7, 8 and 9 (number, time, received amount, user) straight
        // from these rows, so their positions have to stay. Bills recorded under another computer
        // name are left out.
        rows = walkRows(
            QStringLiteral(
                "SELECT SBillNo, PaymentType, Status, TotalAmount, TotalDiscount, GrossAmount, "
                "SaleDate, SaleTime, ReceiveAmount, UserName FROM SaleAccount WHERE "
                "ComputerName = ? AND SaleDate BETWEEN ? AND ? ORDER BY SBillNo, SaleDate"),
            {m_computer, m_start, m_end});
        if (rows.eof())
            emptyResult();
    }

    // The rule's answers are handled independently. A bill can change the totals and still return
    // false, so the totals need not equal the sum of the printed rows.
    bool handleBill(const AccountRow &row) override
    {
        const BillOutcome o = m_rule->handle(row);
        // Chosen by the money type the rule returns, not by the row's own payment type. Kinds that
        // go into the drawer count as cash and all others as card.
        const QString money
            = kv::core::intoTheDrawer(kv::core::paymentKindOf(QStringView(o.moneyType)))
            ? QStringLiteral("txtcash")
            : QStringLiteral("txtcard");
        if (o.counted) {
            // The money total takes amount less discount: a counted bill of 1000 with discount 100
            // adds 900 to cash or card, 1000 to the amounts, 100 to the discounts and 1 to the
            // bill count.
            addToTotal(money, o.amount - o.discount);
            addToTotal(QStringLiteral("total_amount"), o.amount);
            addToTotal(QStringLiteral("total_discount"), o.discount);
            addToTotal(QStringLiteral("gross_amount"), o.gross);
            addToWholeTotal(QStringLiteral("txttotal_bill"), 1);
        }
        // Moves only the cash or card total; the amounts, the discounts and the bill count are
        // untouched.
        if (o.moneyOnly)
            addToTotal(money, *o.moneyOnly);
        if (!o.shown)
            return false;
        field(QStringLiteral("lblbillno")).setText(printedBillNumber(rows.field(0)));
        field(QStringLiteral("txttotal_amount")).setText(o.amount.toPlainString());
        field(QStringLiteral("txttotal_dis")).setText(o.discount.toPlainString());
        field(QStringLiteral("txtnet_amount")).setText(o.gross.toPlainString());
        field(QStringLiteral("txtsale_type")).setText(o.saleType);
        // A bill with no received amount stored prints 0 instead of an empty cell.
        field(QStringLiteral("txtrecv_amount"))
            .setText(rows.field(8).isNull() ? QStringLiteral("0") : Money::fromVariant(rows.field(8)).toPlainString());
        field(QStringLiteral("txtuser_name")).setText(rows.field(9).toString());
        field(QStringLiteral("lblsale_date")).setText(kv::designs::bodyDate(row.bill.saleDate));
        field(QStringLiteral("txtsaletime")).setText(kv::designs::storedTimeText(rows.field(7)));
        detail().setBackColor(saleTypeColour(o.saleType));
        return true;
    }

private:
    QDate m_start;
    QDate m_end;
    QString m_computer;
    std::unique_ptr<PeriodBillLookup> m_lookup;
    // Built on *m_lookup and declared after it, so it is destroyed first.
    std::unique_ptr<AccountBillRule> m_rule;
};

} // namespace

DesignPtr makeSalesAccount(const QDate &start, const QDate &end, const QString &computerName)
{
    return std::make_unique<RptSaleAccount>(start, end, computerName);
}

} // namespace kv::reports
