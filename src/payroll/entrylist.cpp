/*
 * Lays out a three-column list with its total line once, in the constructor, and refills the same
 * controls for one employee after another through the overrides of StaffReport. openGroup selects
 * an employee's rows, beginGroup clears what the employee before left, fillRow and addToTotals
 * take a row, and endGroup reveals the total. The sum is kept in txttotal_advance, so it has to be
 * reset before the first row is added. Controls are found by name, so the overrides and the
 * constructor must agree on the names.
 */
#include "entrylist.h"

#include "staffreport.h"

#include "designs/printedforms.h"

namespace kv::payroll {

namespace {

// Shown and hidden as one by showTotal; a name here must be that of a control the constructor
// adds.
const char *const TotalLine[] = {"linadvance", "lbladvance_amount", "txttotal_advance"};

class EntryListReport : public StaffReport
{
public:
    EntryListReport(const EntryListLook &look, const StaffRange &range)
        : StaffReport(QLatin1String(look.design), range)
        , m_look(look)
    {
        setTitle(QLatin1String(look.title));
        kv::designs::setUpPage(*this, {look.printWidth});
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"))
            .addLabel(QStringLiteral("Label10"), {0, 0, 9270, 400}, QLatin1String(look.heading))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);

        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        kv::designs::addHeadingPairs(h, {
            {"ID No. :", "lblid_no", 720, 60, 1800, 2500, "Label1"},
            {"Employee Name :", "lbldemp_name", 720, 360, 1800, 2500, "Label2"},
            {"Work At :", "lblemp_work_on", 5000, 60, 1800, 2500, "Label3"},
            {"Designation :", "lblemp_desination", 5000, 360, 1800, 2500, "Label4"},
        }, {.height = 270, .boldCaptions = true});
        // Four vertical rules bound three columns. Heads and detail take their positions from this
        // one array, so the lines of a row continue those of the heads.
        const int rules[] = {720, 2790, 4860, 9270};
        const QString noun = QLatin1String(look.prefix);
        kv::designs::addColumnHeads(h, 735, {rules, rules + 4},
                       {noun + QStringLiteral(" Date"), noun + QStringLiteral(" Amount"),
                        noun + QStringLiteral(" Remark")});
        h.addLine(QStringLiteral("Line1"), 720, 720, 9270, 720);
        h.addLine(QStringLiteral("Line2"), 720, 1050, 9270, 1050);
        for (int i = 0; i < 4; ++i)
            h.addLine(QStringLiteral("Line%1").arg(3 + i), rules[i], 720, rules[i], 1050);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addLabel(QStringLiteral("lblatten_date"), {rules[0] + 60, 0, rules[1] - rules[0] - 120, 270});
        d.addField(QStringLiteral("txtadvance_amount"), {rules[1] + 60, 0, rules[2] - rules[1] - 120, 270})
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txtadvance_remarks"), {rules[2] + 60, 0, rules[3] - rules[2] - 120, 270});
        for (int i = 0; i < 4; ++i)
            d.addLine(QStringLiteral("Line%1").arg(10 + i), rules[i], 0, rules[i], 270);
        d.addLine(QStringLiteral("Line14"), rules[0], 270, rules[3], 270);
        // The total's controls belong to the detail section and lie below the row's bottom line at
        // 270, so they come out directly under the employee's last row. They stay hidden until
        // endGroup.
        d.addLine(QStringLiteral("linadvance"), rules[1], 330, rules[2], 330);
        d.addLabel(QStringLiteral("lbladvance_amount"), {rules[0] + 60, 360, 2000, 270},
                   QLatin1String(look.totalLabel))
            .setBold(true);
        d.addField(QStringLiteral("txttotal_advance"), {rules[1] + 60, 360, rules[2] - rules[1] - 120, 270},
                   QStringLiteral(".00"))
            .setBold(true)
            .setAlignment(kv::report::Align::Right);
        showTotal(false);
        kv::designs::addPageFooter(*this, {.right = look.printWidth, .countWidth = 700});
    }

protected:
    Rows openGroup(const Rows &group) override
    {
        const QString t = QLatin1String(m_look.table);
        const QString c = t + QLatin1Char('.') + QLatin1String(m_look.prefix);
        // Table and column names cannot be bound as parameters, so arg puts them in: table
        // EmployeePenalty with prefix Penalty turns %2Date into EmployeePenalty.PenaltyDate. The
        // inner joins give no row for an employee without a posting of Status 1 or without
        // entries, and BETWEEN includes both end dates.
        return openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                           "Emp_Promotion.work_on, %2Date, %2Amount, %2Reason FROM (EmployeeInfo "
                           "INNER JOIN Emp_Promotion ON EmployeeInfo.emp_code = "
                           "Emp_Promotion.emp_code) INNER JOIN %1 ON EmployeeInfo.emp_code = "
                           "%1.emp_code WHERE EmployeeInfo.emp_code = ? AND Emp_Promotion.Status "
                           "= ? AND %2Date BETWEEN ? AND ? ORDER BY %2Date")
                .arg(t, c),
            {group.field(0), QStringLiteral("1"), m_range.start, m_range.end});
    }

    void beginGroup(const Rows &group) override
    {
        // The controls still hold the previous employee's total, hence the hiding and the reset
        // before new rows are added.
        showTotal(false);
        field(QStringLiteral("txttotal_advance")).setText(QStringLiteral(".00"));
        fillParticulars(group);
    }

    void fillRow(const Rows &row) override
    {
        // Columns are read by their position in openGroup's SELECT: 3 date, 4 amount, 5 reason. A
        // column inserted before them there would shift these.
        label(QStringLiteral("lblatten_date"))
            .setCaption(kv::designs::bodyDate(row.field(3).toDate()));
        field(QStringLiteral("txtadvance_amount")).setText(kv::designs::plainAmount(row.field(4)));
        field(QStringLiteral("txtadvance_remarks")).setText(row.field(5).toString());
    }

    void addToTotals(const Rows &row) override
    {
        kv::designs::addRounded(field(QStringLiteral("txttotal_advance")), row.field(4), true);
    }

    void endGroup() override { showTotal(true); }

private:
    void showTotal(bool shown)
    {
        for (const char *name : TotalLine)
            control(QLatin1String(name)).setVisible(shown);
    }

    // Holds pointers, not copies of the words. openGroup reads table and prefix after
    // construction, so the strings must outlive the report.
    EntryListLook m_look;
};

} // namespace

DesignPtr makeEntryList(const EntryListLook &look, const StaffRange &range)
{
    return std::make_unique<EntryListReport>(look, range);
}

} // namespace kv::payroll
