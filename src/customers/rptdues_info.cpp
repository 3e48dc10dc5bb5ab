// The customer dues: every customer whose balance is above 0, in code order, with code,
// name, contact person, contact number and the amount due, and the total due at the end.

#include "customerreports.h"

#include "wholesale/accounts.h"

namespace kv::customers {

namespace {

// The balance is not a column of the query. printsRow works it out, decides with it whether the
// customer is listed, and leaves it in m_balance for fillRow and addToTotals.
class RptDuesInfo : public kv::designs::ListReport
{
public:
    explicit RptDuesInfo(const Money &vatRate)
        : ListReport(QStringLiteral("rptdues_info"))
        , m_vatRate(vatRate)
    {
        kv::designs::setUpPage(*this, {9540, 360, 1440, 8});
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        // The caption stays empty until reportStart, which gives the label and the report's title
        // the same text.
        addTitle(h, QStringLiteral("report_title"), {0, 0, 9450, 360}, QString());
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        addGrid(h,
                540,
                270,
                d,
                270,
                {0, 1260, 4050, 5760, 8100, 9450},
                {{"Code No.", "txtid"},
                 {"Customer Name", "txtname"},
                 {"Contract Person", "txtjoining_date"},
                 {"Contract No", "txtphone"},
                 {" Amount Due", "txtdue_amount", 0, Align::Right}});
        // The total stands in the group footer, below the last customer, and not in the detail
        // band; that is why no control has to be hidden while the rows print.
        auto &g = addSection(SectionKind::GroupFooter, QStringLiteral("GroupFooter1"));
        addTotalCaption(g,
                        QStringLiteral("lblgross_amount"),
                        {5670, 90, 1890, 270},
                        QStringLiteral("Total Due Amount ="));
        addTotalFigure(g, QStringLiteral("txtgross"), {7560, 90, 1890, 270});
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
        // The statement reads every customer; those who owe nothing are dropped row by row in
        // printsRow.
        rows = walkRows(QStringLiteral("SELECT cus_code, cus_name, contact_person, "
                                              "contract_no FROM customer_info ORDER BY cus_code"));
    }

    // A customer who owes nothing, or is owed, is left out.
    bool printsRow(const Rows &row) override
    {
        // Kept in a member so that the balance is worked out once per customer. detailFormat asks
        // this for the next customer before it emits the current band, so fillRow and addToTotals
        // must have used the value by then, as they do.
        m_balance
            = kv::wholesale::customerOutstanding(connection(), row.field(0).toString(), m_vatRate);
        return m_balance > Money();
    }

    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtid")).setText(row.field(0).toString());
        field(QStringLiteral("txtname")).setText(row.field(1).toString());
        field(QStringLiteral("txtjoining_date")).setText(row.field(2).toString());
        field(QStringLiteral("txtphone")).setText(row.field(3).toString());
        field(QStringLiteral("txtdue_amount")).setText(m_balance.toPlainString());
    }

    void addToTotals(const Rows &) override
    {
        // Runs after fillRow, for printed customers only: balances of 500, 0, -20 and 300 print
        // two lines and add up to 800. The footer text is renewed each time, so it is complete
        // whenever the footer comes.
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
