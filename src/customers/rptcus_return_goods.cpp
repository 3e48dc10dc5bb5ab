// The customer returns: per customer with returns in the period, on pages of its own under
// the customer's code, name, address and area, one line per return with the price with VAT
// and the amount, and under the last line the customer's quantity and amount.

#include "customerreports.h"

#include "designs/printedforms.h"
#include "vatprice.h"

namespace kv::customers {

namespace {

// Customers form the groups and their returns the rows. fillRow works out the quantity and amount
// of a line and leaves them in m_lineQuantity and m_lineAmount, addToTotals adds these to the
// customer's sums, and endGroup prints the sums. There is no total over all customers.
class RptCusReturnGoods : public kv::designs::GroupedListReport
{
public:
    explicit RptCusReturnGoods(const CustomerPeriod &request)
        : GroupedListReport(QStringLiteral("rptcus_return_goods"))
        , m_request(request)
    {
        auto &h = addTitledSection(*this,
                                   QStringLiteral("Coustomer Return Goods Information"),
                                   10485,
                                   SectionKind::PageHeader,
                                   QStringLiteral("Label8"),
                                   {810, 180, 8100, 360});
        h.addImage(QStringLiteral("Image1"), {1980, 0, 720, 720}, titlePicture(720));
        addCustomerHeading(h,
                           {.codeTop = 720,
                            .nameTop = 1080,
                            .nameWidth = 3510,
                            .addressLabel = {5580, 720, 990, 270},
                            .address = {6660, 540, 2520, 540},
                            .areaLabel = {5400, 1080, 1260, 270},
                            .area = {6660, 1080, 2520, 270}});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Eight edges bound seven columns, so a new column needs one more edge. Several control
        // names do not fit their content: txtdepo_amount holds the goods name, txttotal_deposit
        // the style number and txtcurrent_balance the unit price.
        addGrid(h,
                1620,
                270,
                d,
                270,
                {0, 1170, 2520, 5580, 6930, 8010, 9000, 10440},
                {{"Return Date", "txtdeposit_date"},
                 {"Invoice No.", "lbldepo_slipno", 0, Align::Left, true},
                 {"Goods Name", "txtdepo_amount"},
                 {"Style Number", "txttotal_deposit"},
                 {"Return Qty.", "txtpaid_amount", 0, Align::Right},
                 {"Unit Price", "txtcurrent_balance", 0, Align::Right},
                 {"Return Amount", "txtreturn_amount", 0, Align::Right}});
        // The totals stand in Detail at 360, below the row of 270, and follow the grid by hand:
        // the quantity column runs from 6930 to 8010, so its total starts 30 further in at 6960
        // and is 60 narrower, 1020. Moving an edge means moving these too.
        addTotalCaption(d,
                        QStringLiteral("lbladvance_amount"),
                        {5580, 360, 1350, 270},
                        QStringLiteral("Gross Total ="));
        addTotalFigure(d, QStringLiteral("txttotal_receive"), {6960, 360, 1020, 270});
        addTotalFigure(d, QStringLiteral("txtpaidamount"), {9030, 360, 1380, 270});
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // Only the code range is applied here, both ends included. The period is checked in
        // openGroup, so a customer whose returns all lie outside it is still listed as a group but
        // gets no rows.
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT cus_code FROM CustomerReturn WHERE "
                                              "cus_code BETWEEN ? AND ? ORDER BY cus_code"),
                               {m_request.codeFrom, m_request.codeTo});
    }

    // Selects the customer's returns of the period by date, then invoice and style. beginGroup and
    // fillRow read the columns by index, so their order must be kept.
    Rows openGroup(const Rows &group) override
    {
        // A return whose customer, area or product is unknown is left out by the joins.
        return walkRows(
            QStringLiteral(
                "SELECT CustomerReturn.invoice_no, market.market_name, customer_info.cus_name, "
                "customer_info.cus_address, CustomerReturn.StyleNo, Product.Pname, "
                "Product.Modelno, CustomerReturn.return_qnty, CustomerReturn.UnitPrice, "
                "CustomerReturn.return_date FROM Product INNER JOIN ((CustomerReturn INNER JOIN "
                "customer_info ON CustomerReturn.cus_code = customer_info.cus_code) INNER JOIN "
                "market ON CustomerReturn.market_code = market.market_code) ON Product.Pid = "
                "CustomerReturn.pro_code WHERE CustomerReturn.cus_code = ? AND "
                "CustomerReturn.return_date BETWEEN ? AND ? ORDER BY CustomerReturn.return_date, "
                "CustomerReturn.invoice_no, CustomerReturn.StyleNo"),
            {group.field(0), m_request.start, m_request.end});
    }

    // Takes the name, address and area from the rows of openGroup, which therefore have to be open
    // and still at the first return. Only the code comes from the group record.
    void beginGroup(const Rows &group) override
    {
        showTotals(false);
        field(QStringLiteral("txttotal_receive")).setText(QStringLiteral("0"));
        field(QStringLiteral("txtpaidamount")).setText(QStringLiteral("0"));
        // Without this reset the sums of the previous customer would run on into this one.
        m_quantity = 0;
        m_amount = Money();
        fillCustomerHeading(*this,
                            group.field(0).toString(),
                            rows.field(2).toString(),
                            rows.field(3).toString(),
                            rows.field(1).toString());
    }

    void fillRow(const Rows &row) override
    {
        // The stored unit price goes through priceWithVat first, so the printed price and the
        // amount both rest on the price with VAT.
        const Money price = priceWithVat(Money::fromVariant(row.field(8)), m_request.vatRate);
        m_lineQuantity = row.field(7).toLongLong();
        // The price is rounded to a whole unit before it is multiplied, not the product
        // afterwards. A price with VAT of 100.40 and 3 pieces give 100 * 3 = 300, not 301.20.
        m_lineAmount = Money::whole(price.toWholeBanker() * m_lineQuantity);
        field(QStringLiteral("txtdeposit_date"))
            .setText(kv::designs::lineDate(row.field(9).toDate(), m_request.locale));
        label(QStringLiteral("lbldepo_slipno")).setCaption(row.field(0).toString());
        field(QStringLiteral("txtdepo_amount"))
            .setText(row.field(5).toString() + QStringLiteral(" - ") + row.field(6).toString());
        field(QStringLiteral("txttotal_deposit")).setText(row.field(4).toString());
        field(QStringLiteral("txtpaid_amount")).setText(QString::number(m_lineQuantity));
        field(QStringLiteral("txtcurrent_balance")).setText(kv::designs::lineAmount(price));
        field(QStringLiteral("txtreturn_amount")).setText(kv::designs::lineAmount(m_lineAmount));
    }

    // Uses what fillRow worked out for the same line instead of the row, so it must run after
    // fillRow and once per line. This way the total is the sum of the line amounts as rounded
    // there.
    void addToTotals(const Rows &) override
    {
        m_quantity += m_lineQuantity;
        m_amount += m_lineAmount;
    }

    void endGroup() override
    {
        showTotals(true);
        // The quantity is wrapped as a whole Money value only to get the same regional number
        // format as the amount beside it.
        field(QStringLiteral("txttotal_receive"))
            .setText(kv::designs::regionalAmount(Money::whole(m_quantity), m_request.locale));
        field(QStringLiteral("txtpaidamount"))
            .setText(kv::designs::regionalAmount(m_amount, m_request.locale));
    }

private:
    // Switches the caption and both figures together: beginGroup turns them off and endGroup turns
    // them on, so they appear only under the customer's last line.
    void showTotals(bool on)
    {
        showControls(*this, {"lbladvance_amount", "txttotal_receive", "txtpaidamount"}, on);
    }

    CustomerPeriod m_request;
    // Quantity and amount of the current line, overwritten by each fillRow.
    qint64 m_lineQuantity = 0;
    Money m_lineAmount;
    // Sums for the current customer, started again in beginGroup.
    qint64 m_quantity = 0;
    Money m_amount;
};

} // namespace

DesignPtr makeCustomerReturns(const CustomerPeriod &request)
{
    return std::make_unique<RptCusReturnGoods>(request);
}

} // namespace kv::customers
