// The sundry debtors of one type, a group per work place: each debtor's id, name,
// designation, salary, area, opening balance and current balance; per work place the number
// of debtors and the sum of their opening balances; at the end the grand total.

#include "designs.h"

namespace kv::customers {

namespace {

// Names of the sub total controls, which have to match the names the constructor gives them in
// Detail. The constructor and beginGroup hide the three together and endGroup shows them.
const char *const SubTotalLine[] = {"lblsub_total", "txttotal_persion", "txttotal_amount"};

// reportStart lists the work places, openGroup fetches the debtors of one, and fillRow and
// addToTotals handle each debtor row. m_count and m_sum cover the current work place and restart
// in beginGroup, while m_grand runs on through the whole report.
class RptDebtorsInformation : public kv::designs::GroupedListReport
{
public:
    explicit RptDebtorsInformation(const QString &debtorType)
        : GroupedListReport(QStringLiteral("rptcredotor_information"))
        , m_type(debtorType)
    {
        setTitle(QStringLiteral("Debtors Information"));
        setPrintWidth(10320);
        kv::designs::useNarrowMargins(*this);
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"));
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("lblrprort_head"), {0, 0, 10320, 400})
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addLabel(QStringLiteral("Label2"), {0, 480, 1000, 240}, QStringLiteral("Work At:"));
        h.addLabel(QStringLiteral("lbldep_name"), {1000, 480, 6000, 240});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        const int right = kv::designs::addColumns(h,
                                     800,
                                     d,
                                     {{"Code No.", "txtoff_code", 1000},
                                      {" Name", "txtname", 2000},
                                      {"Designation", "txtaddress", 1400},
                                      {"Gross Salary", "txtwork_at", 1200},
                                      {"Working Area", "txtworking_area", 1400},
                                      {"Outstanding", "txtoutstanding", 1300},
                                      {"Net Balance", "txtnetbalance", 1300}});
        // addColumns has to run first, because field() finds these cells by name. txtwork_at holds
        // the gross salary here, so it is set to the right like the two balances.
        for (const char *n : {"txtwork_at", "txtoutstanding", "txtnetbalance"})
            field(QLatin1String(n)).setAlignment(kv::report::Align::Right);
        // The sub total line lies in the Detail section itself, below the cells of the row, and
        // not in a group footer. That is why its visibility has to be switched as the report runs.
        d.addLabel(
            QStringLiteral("lblsub_total"), {4760, 330, 1200, 240}, QStringLiteral("Sub Total ="));
        d.addField(QStringLiteral("txttotal_persion"), {6080, 330, 1400, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txttotal_amount"), {7600, 330, 1300, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(false);
        kv::designs::addPageFooter(*this, {.right = right});
        auto &rf = addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"));
        rf.addLabel(QStringLiteral("lblgrand_total"),
                    {6080, 60, 1400, 240},
                    QStringLiteral("Grand Total ="));
        // Only endGroup writes this field, so the "0" stays when no work place is closed.
        rf.addField(QStringLiteral("txtgrand_total"), {7600, 60, 1300, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        label(QStringLiteral("lblrprort_head"))
            .setCaption(QStringLiteral("Debtors Information ") + m_type);
        // DISTINCT gives one group per work place, however many debtors share it. The balances are
        // not looked at here, so a work place is listed even if openGroup then finds no debtor
        // with an opening balance.
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT work_on FROM CreditorsInfo WHERE "
                                              "sandry_type = ? ORDER BY work_on"),
                               {m_type});
    }

    Rows openGroup(const Rows &group) override
    {
        // The CreditSale row with Reference "0" carries the opening balance, and the other
        // references are left out. A debtor without such a row drops out through the inner join.
        // The order of the columns matters: fillRow and addToTotals read them by index.
        return walkRows(
            QStringLiteral("SELECT CreditorsInfo.emp_code, CreditorsInfo.emp_name, "
                           "CreditorsInfo.designation, CreditorsInfo.emp_salary, "
                           "CreditorsInfo.work_area, CreditSale.PurcaseAmount, "
                           "CreditorsInfo.actual_balance FROM CreditSale INNER JOIN CreditorsInfo "
                           "ON CreditSale.emp_code = CreditorsInfo.emp_code WHERE "
                           "CreditSale.Reference = ? AND CreditorsInfo.work_on = ? AND "
                           "CreditorsInfo.sandry_type = ? ORDER BY CreditorsInfo.emp_code"),
            {QStringLiteral("0"), group.field(0), m_type});
    }

    void beginGroup(const Rows &group) override
    {
        // endGroup of the previous work place left these controls visible, so they are hidden
        // again before the new rows print.
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(false);
        // m_grand is left alone here, since it has to carry over from one work place to the next.
        m_count = 0;
        m_sum = Money();
        field(QStringLiteral("txttotal_persion")).setText(QStringLiteral("0"));
        field(QStringLiteral("txttotal_amount")).setText(QStringLiteral("0"));
        label(QStringLiteral("lbldep_name")).setCaption(group.field(0).toString());
    }

    void fillRow(const Rows &row) override
    {
        // Cell c takes column c of the query in openGroup, so both lists have to change together.
        const char *cells[] = {"txtoff_code",
                               "txtname",
                               "txtaddress",
                               "txtwork_at",
                               "txtworking_area",
                               "txtoutstanding",
                               "txtnetbalance"};
        for (int c = 0; c < 7; ++c) {
            const QVariant v = row.field(c);
            // Columns 3, 5 and 6 (salary, opening balance, current balance) go through Money to
            // print as amounts. Column 4, the working area, lies between them and stays text.
            const bool amount = c == 3 || c >= 5;
            field(QLatin1String(cells[c]))
                .setText(amount ? Money::fromVariant(v).toPlainString() : v.toString());
        }
    }

    void addToTotals(const Rows &row) override
    {
        // The fields are rewritten after each row, so they are already right when endGroup shows
        // them. Opening balances of 500 and 250 leave a count of 2 and a sum of 750.
        ++m_count;
        m_sum += Money::fromVariant(row.field(5));
        field(QStringLiteral("txttotal_persion")).setText(QString::number(m_count));
        field(QStringLiteral("txttotal_amount")).setText(m_sum.toPlainString());
    }

    void endGroup() override
    {
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(true);
        // Adding the finished m_sum once per work place keeps the grand total right: sums of 750
        // and 300 give 1050. It has to happen before beginGroup clears m_sum for the next one.
        m_grand += m_sum;
        field(QStringLiteral("txtgrand_total")).setText(m_grand.toPlainString());
    }

private:
    QString m_type;
    qint64 m_count = 0;
    Money m_sum;
    Money m_grand;
};

} // namespace

DesignPtr makeDebtorsInformation(const QString &debtorType)
{
    return std::make_unique<RptDebtorsInformation>(debtorType);
}

} // namespace kv::customers
