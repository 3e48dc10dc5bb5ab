// The customer dues: every customer whose balance is above 0, in code order, with code,
// name, contact person, contact number and the amount due, and the total due at the end.

#include "customerreports.h"

#include "wholesale/accounts.h"

namespace kv::customers {

using kv::Money;
using kv::db::RecordSet;
using kv::report::Align;
using kv::report::SectionKind;

namespace {

class RptDuesInfo : public kv::cashmemo::ListReport
{
public:
    explicit RptDuesInfo(const Money &vatRate)
        : ListReport(QStringLiteral("rptdues_info"))
        , m_vatRate(vatRate)
    {
        setPrintWidth(9540);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("report_title"), {0, 0, 9450, 360})
            .setBold(true)
            .setAlignment(Align::Center);
        const int edges[] = {0, 1260, 4050, 5760, 8100, 9450};
        const char *heads[] = {"Code No.", "Customer Name", "Contract Person", "Contract No",
                               " Amount Due"};
        const char *cells[] = {"txtid", "txtname", "txtjoining_date", "txtphone", "txtdue_amount"};
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        h.addLine(QStringLiteral("HeadTop"), 0, 540, 9450, 540);
        h.addLine(QStringLiteral("HeadBottom"), 0, 810, 9450, 810);
        for (int c = 0; c < 5; ++c) {
            const int width = edges[c + 1] - edges[c];
            h.addLabel(QStringLiteral("Head%1").arg(c), {edges[c] + 30, 540, width - 60, 270},
                       QLatin1String(heads[c]))
                .setBold(true)
                .setAlignment(Align::Center);
            d.addField(QLatin1String(cells[c]), {edges[c] + 30, 0, width - 60, 270});
        }
        for (int c = 0; c < 6; ++c) {
            h.addLine(QStringLiteral("HeadEdge%1").arg(c), edges[c], 540, edges[c], 810);
            d.addLine(QStringLiteral("Edge%1").arg(c), edges[c], 0, edges[c], 270);
        }
        d.addLine(QStringLiteral("Rule"), 0, 270, 9450, 270);
        field(QStringLiteral("txtdue_amount")).setAlignment(Align::Right);
        auto &g = addSection(SectionKind::GroupFooter, QStringLiteral("GroupFooter1"));
        g.addLabel(QStringLiteral("lblgross_amount"), {5670, 90, 1890, 270},
                   QStringLiteral("Total Due Amount ="))
            .setBold(true);
        g.addField(QStringLiteral("txtgross"), {7560, 90, 1890, 270}, QStringLiteral("0"))
            .setAlignment(Align::Right);
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        const QString title = QStringLiteral("Customer Dues Information");
        setTitle(title);
        label(QStringLiteral("report_title")).setCaption(title);
        rows = openForwardOnly(QStringLiteral("SELECT cus_code, cus_name, contact_person, "
                                              "contract_no FROM customer_info ORDER BY cus_code"));
    }

    // A customer who owes nothing, or is owed, is left out.
    bool printsRow(const RecordSet &row) override
    {
        m_balance = kv::wholesale::customerOutstanding(connection(), row.field(0).toString(), m_vatRate);
        return m_balance > Money();
    }

    void fillRow(const RecordSet &row) override
    {
        field(QStringLiteral("txtid")).setText(row.field(0).toString());
        field(QStringLiteral("txtname")).setText(row.field(1).toString());
        field(QStringLiteral("txtjoining_date")).setText(row.field(2).toString());
        field(QStringLiteral("txtphone")).setText(row.field(3).toString());
        field(QStringLiteral("txtdue_amount")).setText(m_balance.toPlainString());
    }

    void addToTotals(const RecordSet &) override
    {
        m_total += m_balance;
        field(QStringLiteral("txtgross")).setText(m_total.toPlainString());
    }

private:
    Money m_vatRate;
    Money m_balance; // of the row about to print
    Money m_total;
};

} // namespace

DesignPtr makeCustomerDues(const Money &vatRate)
{
    return std::make_unique<RptDuesInfo>(vatRate);
}

} // namespace kv::customers
