// The money received: per invoiced customer with receipts in the period, on pages of its own
// under the customer's code, name, address and area, one line per receipt, and under the
// last one the total paid by that customer (less amounts print but are not totalled).

#include "customerreports.h"

namespace kv::customers {

using kv::Money;
using kv::db::RecordSet;
using kv::report::Align;
using kv::report::SectionKind;

namespace {

const char *const TotalPart[] = {"Line21", "lblpaid_amount", "txtpaidamount"};

class RptMoneyReceive : public kv::cashmemo::GroupedListReport
{
public:
    explicit RptMoneyReceive(const CustomerPeriod &request)
        : GroupedListReport(QStringLiteral("rptmoney_receive"))
        , m_request(request)
    {
        const QString title = QStringLiteral("Money Receive Information");
        setTitle(title);
        setPrintWidth(9450);
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"))
            .addLabel(QStringLiteral("Label8"), {270, 90, 8100, 360}, title)
            .setBold(true)
            .setAlignment(Align::Center);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addImage(QStringLiteral("Image2"), {8010, 0, 1350, 990}, titlePicture(990))
            .setSizeMode(kv::report::SizeMode::Zoom);
        h.addLabel(QStringLiteral("Label1"), {0, 180, 1620, 270}, QStringLiteral("Customer Code  :"));
        h.addField(QStringLiteral("txtcus_code"), {1620, 180, 1530, 270});
        h.addLabel(QStringLiteral("Label12"), {0, 540, 1620, 270}, QStringLiteral("Customer Name :"));
        h.addField(QStringLiteral("txtcus_name"), {1620, 540, 2970, 270});
        h.addLabel(QStringLiteral("Label13"), {4770, 180, 990, 270}, QStringLiteral("Address :"));
        h.addField(QStringLiteral("txtaddress"), {5850, 0, 2160, 540});
        h.addLabel(QStringLiteral("Label24"), {4590, 540, 1170, 270}, QStringLiteral("Area Name:"));
        h.addField(QStringLiteral("txtareaname"), {5760, 540, 2250, 270});

        const int edges[] = {0, 1530, 2970, 4410, 6030, 7470, 9090};
        const char *heads[] = {"Reference No.", "Paid Amount", "Less Amount", "Payment Type",
                               "Receive By", "Receive Date"};
        const char *cells[] = {"lbldepo_slipno", "txtpaid_amount", "txtless_amount",
                               "txtpayment_type", "txtreceive_by", "txtdeposit_date"};
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        h.addLine(QStringLiteral("HeadTop"), 0, 1080, 9090, 1080);
        h.addLine(QStringLiteral("HeadBottom"), 0, 1350, 9090, 1350);
        for (int c = 0; c < 6; ++c) {
            const int width = edges[c + 1] - edges[c];
            h.addLabel(QStringLiteral("Head%1").arg(c), {edges[c] + 30, 1080, width - 60, 270},
                       QLatin1String(heads[c]))
                .setBold(true)
                .setAlignment(Align::Center);
            const QRect cell {edges[c] + 30, 0, width - 60, 270};
            if (c == 0)
                d.addLabel(QLatin1String(cells[c]), cell);
            else
                d.addField(QLatin1String(cells[c]), cell);
        }
        for (int c = 0; c < 7; ++c) {
            h.addLine(QStringLiteral("HeadEdge%1").arg(c), edges[c], 1080, edges[c], 1350);
            d.addLine(QStringLiteral("Edge%1").arg(c), edges[c], 0, edges[c], 270);
        }
        d.addLine(QStringLiteral("Rule"), 0, 270, 9090, 270);
        for (const char *right : {"txtpaid_amount", "txtless_amount"})
            field(QLatin1String(right)).setAlignment(Align::Right);
        d.addLine(QStringLiteral("Line21"), 0, 720, 3690, 720);
        d.addLabel(QStringLiteral("lblpaid_amount"), {90, 810, 1890, 270},
                   QStringLiteral("Total Paid Amount ="))
            .setBold(true);
        d.addField(QStringLiteral("txtpaidamount"), {1980, 810, 1620, 270}, QStringLiteral("0"))
            .setAlignment(Align::Right);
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
        openFirstGroup(); // the report header opens the first page
    }

    RecordSet openGroup(const RecordSet &group) override
    {
        return openForwardOnly(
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

    void beginGroup(const RecordSet &group) override
    {
        for (const char *name : TotalPart)
            control(QLatin1String(name)).setVisible(false);
        // Each customer's total starts again from nothing.
        m_paid = Money();
        field(QStringLiteral("txtpaidamount")).setText(QStringLiteral("0"));
        field(QStringLiteral("txtareaname")).setText(rows.field(2).toString());
        field(QStringLiteral("txtcus_code")).setText(group.field(0).toString());
        field(QStringLiteral("txtcus_name")).setText(rows.field(0).toString());
        field(QStringLiteral("txtaddress")).setText(rows.field(1).toString());
    }

    void fillRow(const RecordSet &row) override
    {
        label(QStringLiteral("lbldepo_slipno")).setCaption(row.field(3).toString());
        field(QStringLiteral("txtpaid_amount")).setText(lineAmount(Money::fromVariant(row.field(4))));
        field(QStringLiteral("txtless_amount")).setText(lineAmount(Money::fromVariant(row.field(5))));
        field(QStringLiteral("txtpayment_type")).setText(row.field(6).toString());
        field(QStringLiteral("txtreceive_by")).setText(row.field(7).toString());
        field(QStringLiteral("txtdeposit_date"))
            .setText(m_request.locale.toString(row.field(8).toDate(), QLocale::ShortFormat));
    }

    void addToTotals(const RecordSet &row) override { m_paid += Money::fromVariant(row.field(4)); }

    void endGroup() override
    {
        for (const char *name : TotalPart)
            control(QLatin1String(name)).setVisible(true);
        field(QStringLiteral("txtpaidamount")).setText(regionalAmount(m_paid, m_request.locale));
    }

private:
    CustomerPeriod m_request;
    Money m_paid;
};

} // namespace

DesignPtr makeMoneyReceived(const CustomerPeriod &request)
{
    return std::make_unique<RptMoneyReceive>(request);
}

} // namespace kv::customers
