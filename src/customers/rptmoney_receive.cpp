// The money received: per invoiced customer with receipts in the period, on pages of its own
// under the customer's code, name, address and area, one line per receipt, and under the
// last one the total paid by that customer (less amounts print but are not totalled).

#include "customerreports.h"

#include "designs/printedforms.h"

namespace kv::customers {

namespace {

// GroupedListReport drives this with two record sets: groups holds the customer codes and rows the
// receipts of the current one. For each customer the calls run openGroup, beginGroup, then fillRow
// and addToTotals per receipt, and endGroup after the last.
class RptMoneyReceive : public kv::designs::GroupedListReport
{
public:
    explicit RptMoneyReceive(const CustomerPeriod &request)
        : GroupedListReport(QStringLiteral("rptmoney_receive"))
        , m_request(request)
    {
        addTitledSection(*this,
                         QStringLiteral("Money Receive Information"),
                         9450,
                         SectionKind::ReportHeader,
                         QStringLiteral("Label8"),
                         {270, 90, 8100, 360});
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addImage(QStringLiteral("Image2"), {8010, 0, 1350, 990}, titlePicture(990))
            .setSizeMode(kv::report::SizeMode::Zoom);
        // The heading sits in the page header, while its texts belong to one customer; beginGroup
        // therefore fills it anew for each group.
        addCustomerHeading(h,
                           {.codeTop = 180,
                            .nameTop = 540,
                            .nameWidth = 2970,
                            .addressLabel = {4770, 180, 990, 270},
                            .address = {5850, 0, 2160, 540},
                            .areaLabel = {4590, 540, 1170, 270},
                            .area = {5760, 540, 2250, 270}});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Seven edges bound six columns. The reference number is the one column made as a label,
        // so fillRow sets its caption where the other columns get a text.
        addGrid(h,
                1080,
                270,
                d,
                270,
                {0, 1530, 2970, 4410, 6030, 7470, 9090},
                {{"Reference No.", "lbldepo_slipno", 0, Align::Left, true},
                 {"Paid Amount", "txtpaid_amount", 0, Align::Right},
                 {"Less Amount", "txtless_amount", 0, Align::Right},
                 {"Payment Type", "txtpayment_type"},
                 {"Receive By", "txtreceive_by"},
                 {"Receive Date", "txtdeposit_date"}});
        // Line and total lie in the detail band itself, below the 270 high row, so they would
        // print under every receipt if beginGroup did not hide them.
        d.addLine(QStringLiteral("Line21"), 0, 720, 3690, 720);
        addTotalCaption(d,
                        QStringLiteral("lblpaid_amount"),
                        {90, 810, 1890, 270},
                        QStringLiteral("Total Paid Amount ="));
        addTotalFigure(d, QStringLiteral("txtpaidamount"), {1980, 810, 1620, 270});
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // Every customer of the range with an invoice of any date.
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT cus_code FROM CustomerAccount "
                                              "WHERE cus_code BETWEEN ? AND ? ORDER BY cus_code"),
                               {m_request.codeFrom, m_request.codeTo});
        // Moves on to the first customer who has receipts in the period and fills the heading for
        // that customer. detailFormat then finds the group open and does not open it a second
        // time.
        openFirstGroup(); // the report header opens the first page
    }

    Rows openGroup(const Rows &group) override
    {
        // Both joins are inner: a receipt counts only if its customer has a customer_info row and
        // that row's market_code is found in market. A customer left without rows is passed over
        // by openGroupAtKey and gets no page. Receipts of one day follow in order of their time.
        return walkRows(
            QStringLiteral(
                "SELECT customer_info.cus_name, customer_info.cus_address, market.market_name, "
                "money_received.Reference, money_received.amount, money_received.lessamount, "
                "money_received.payment_type, money_received.received_by, money_received.m_date "
                "FROM (money_received INNER JOIN customer_info ON money_received.cus_code = "
                "customer_info.cus_code) INNER JOIN market ON customer_info.market_code = "
                "market.market_code WHERE money_received.cus_code = ? AND money_received.m_date "
                "BETWEEN ? AND ? ORDER BY money_received.m_date, money_received.m_time"),
            {group.field(0), m_request.start, m_request.end});
    }

    // Called only once the group is known to have a row, so the name, address and area can be read
    // from the first receipt; the code comes from the group key.
    void beginGroup(const Rows &group) override
    {
        // The previous customer's endGroup left these three visible, so they are hidden again
        // before the first receipt of this one.
        showControls(*this, {"Line21", "lblpaid_amount", "txtpaidamount"}, false);
        // Each customer's total starts again from nothing.
        m_paid = Money();
        field(QStringLiteral("txtpaidamount")).setText(QStringLiteral("0"));
        fillCustomerHeading(*this,
                            group.field(0).toString(),
                            rows.field(0).toString(),
                            rows.field(1).toString(),
                            rows.field(2).toString());
    }

    void fillRow(const Rows &row) override
    {
        // Columns 0 to 2 of the row repeat the customer's heading on each receipt, which is why
        // the receipt's own values start at 3.
        label(QStringLiteral("lbldepo_slipno")).setCaption(row.field(3).toString());
        field(QStringLiteral("txtpaid_amount"))
            .setText(kv::designs::lineAmount(Money::fromVariant(row.field(4))));
        field(QStringLiteral("txtless_amount"))
            .setText(kv::designs::lineAmount(Money::fromVariant(row.field(5))));
        field(QStringLiteral("txtpayment_type")).setText(row.field(6).toString());
        field(QStringLiteral("txtreceive_by")).setText(row.field(7).toString());
        field(QStringLiteral("txtdeposit_date"))
            .setText(kv::designs::regionalShortDate(row.field(8).toDate(), m_request.locale));
    }

    // Adds the amount from the row and not from the printed text, so the way lineAmount writes it
    // has no effect on the sum. Receipts of 500 and 300 give 800.
    void addToTotals(const Rows &row) override { m_paid += Money::fromVariant(row.field(4)); }

    // detailFormat calls this after the last receipt was filled and added but before its band is
    // emitted, so the total appears in the same band, right under that receipt. It replaces the
    // "0" set by beginGroup.
    void endGroup() override
    {
        showControls(*this, {"Line21", "lblpaid_amount", "txtpaidamount"}, true);
        field(QStringLiteral("txtpaidamount"))
            .setText(kv::designs::regionalAmount(m_paid, m_request.locale));
    }

private:
    CustomerPeriod m_request;
    Money m_paid;
};

} // namespace

// No query runs here; the request is kept in the report, and the database is first read in
// reportStart.
DesignPtr makeMoneyReceived(const CustomerPeriod &request)
{
    return std::make_unique<RptMoneyReceive>(request);
}

} // namespace kv::customers
