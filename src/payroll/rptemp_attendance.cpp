// The attendance of a range of employees over a range of dates: each employee on pages of
// their own under their particulars, one line per attendance row with the working hours, and
// the number of days present under the last line.

#include "staffreport.h"

#include "designs/printedforms.h"
#include "workinghours.h"

#include "platform/clock.h"

namespace kv::payroll {

namespace {

constexpr int kWidth = 10560;
// The caption and the figure of the days present. Both stand in the Detail section under the row,
// and are switched together.
const char *const DaysPresentLine[] = {"lbltotal_days", "lblpresent_days"};

// StaffReport supplies the employees as groups and the date range. This class fetches one
// employee's attendance rows, heads the page from the first of them, and prints the rest of the
// columns line by line.
class RptEmpAttendance : public StaffReport
{
public:
    // The labels lblid_no, lbldemp_name, lblemp_work_on and lblemp_desination must exist under
    // these names, because StaffReport::fillParticulars writes to them.
    explicit RptEmpAttendance(const StaffRange &range)
        : StaffReport(QStringLiteral("rptemp_attendance"), range)
    {
        setTitle(QStringLiteral("Employee Attendance"));
        kv::designs::setUpPage(*this, {kWidth});
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"))
            .addLabel(QStringLiteral("Label10"), {0, 0, kWidth, 400},
                      QStringLiteral("Employee Attendance Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);

        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        kv::designs::addHeadingPairs(h, {
            {"ID No. :", "lblid_no", 0, 60, 1400, 3700, "Label1"},
            {"Name :", "lbldemp_name", 0, 360, 1400, 3700, "Label2"},
            {"Work At :", "lblemp_work_on", 5400, 60, 1400, 3700, "Label3"},
            {"Designation :", "lblemp_desination", 5400, 360, 1400, 3700, "Label4"},
        }, {.height = 270, .boldCaptions = true});
        h.addLine(QStringLiteral("Line1"), 0, 720, kWidth, 720);
        h.addLine(QStringLiteral("Line2"), 0, 1050, kWidth, 1050);
        // Six edges for five columns. The heads, the vertical rules and the cells below are all
        // placed from this list, so they stay aligned when an edge is moved.
        const std::vector<int> rules {0, 1890, 3690, 5400, 7020, kWidth};
        kv::designs::addColumnHeads(h, 735, rules,
                       {"Attendance Date", "Arrival Time", "Leave Time", "Working Hour", "Remarks"});
        // Names the rules Line3 to Line8. The Detail section's own rules are Line10 to Line15, so
        // the two sets don't clash.
        for (int i = 0; i < 6; ++i)
            h.addLine(QStringLiteral("Line%1").arg(3 + i), rules[size_t(i)], 720, rules[size_t(i)], 1050);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addLabel(QStringLiteral("lblatten_date"), {60, 0, 1800, 270});
        const char *cells[] = {"txtarrived_time", "txtleave_time", "txtworking_hour",
                               "txtleave_remerks"};
        // The date column is a label placed above, so the four fields start at the second column,
        // hence c + 1 and c + 2. For c = 0 the edges are 1890 and 3690, which gives a left of 1950
        // and a width of 1800 - 120 = 1680.
        for (int c = 0; c < 4; ++c)
            d.addField(QLatin1String(cells[c]),
                       {rules[size_t(c) + 1] + 60, 0, rules[size_t(c) + 2] - rules[size_t(c) + 1] - 120, 270});
        for (int i = 0; i < 6; ++i)
            d.addLine(QStringLiteral("Line%1").arg(10 + i), rules[size_t(i)], 0, rules[size_t(i)], 270);
        d.addLine(QStringLiteral("Line16"), 0, 270, kWidth, 270);
        d.addLabel(QStringLiteral("lbltotal_days"), {5400, 360, 3000, 270},
                   QStringLiteral("Total Number of days Present :"))
            .setBold(true);
        d.addLabel(QStringLiteral("lblpresent_days"), {8400, 360, 900, 270}).setBold(true);
        showDaysPresent(false);
        kv::designs::addPageFooter(*this, {.right = kWidth, .countWidth = 700});
    }

protected:
    // Columns 0 to 2 are the particulars that fillParticulars expects, and 3 to 6 are the date,
    // arrival, leave and remarks that fillRow reads, so the order of the SELECT must be kept.
    // Status "1" picks the current posting, and BETWEEN takes in both end dates. The inner joins
    // leave an employee without attendance in the range with no rows. Several rows of one date
    // come in order of arrival.
    Rows openGroup(const Rows &group) override
    {
        return openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                           "Emp_Promotion.work_on, EmployeeAttendance.AttendanceDate, "
                           "EmployeeAttendance.ArrivedTime, EmployeeAttendance.LeaveTime, "
                           "EmployeeAttendance.AttendanceRemarks FROM (EmployeeInfo INNER JOIN "
                           "Emp_Promotion ON EmployeeInfo.emp_code = Emp_Promotion.emp_code) "
                           "INNER JOIN EmployeeAttendance ON EmployeeInfo.emp_code = "
                           "EmployeeAttendance.emp_code WHERE EmployeeInfo.emp_code = ? AND "
                           "Emp_Promotion.Status = ? AND EmployeeAttendance.AttendanceDate "
                           "BETWEEN ? AND ? ORDER BY EmployeeAttendance.AttendanceDate, "
                           "EmployeeAttendance.ArrivedTime"),
            {group.field(0), QStringLiteral("1"), m_range.start, m_range.end});
    }

    // fillParticulars reads the first of the group's rows, so they must have been opened before
    // this runs. The days line is hidden again here because endGroup left it showing for the
    // employee before.
    void beginGroup(const Rows &group) override
    {
        showDaysPresent(false);
        fillParticulars(group);
        // Every row of a date counts it once, whatever its status.
        label(QStringLiteral("lblpresent_days")).setCaption(QString::number(daysPresent(group.field(0))));
    }

    // Prints one attendance row. An employee who arrives twice on a date gets two lines, though
    // the date adds one to the days present.
    void fillRow(const Rows &row) override
    {
        const QTime arrived = row.field(4).toTime();
        // A missing leave time comes back as an empty leave text with "00:00" hours, so the leave
        // cell is filled from the result and not from the row.
        const WorkingHours hours = workingHours(arrived, row.field(5).toTime());
        label(QStringLiteral("lblatten_date"))
            .setCaption(kv::designs::bodyDate(row.field(3).toDate()));
        // An arrival that is null or can't be read as a time leaves the cell blank.
        field(QStringLiteral("txtarrived_time"))
            .setText(arrived.isValid() ? kv::clock::longTimeText(arrived) : QString());
        field(QStringLiteral("txtleave_time")).setText(hours.leave);
        field(QStringLiteral("txtworking_hour")).setText(hours.hours);
        field(QStringLiteral("txtleave_remerks")).setText(row.field(6).toString());
    }

    // The number was set in beginGroup and needs no running count, so ending the group just
    // reveals it.
    void endGroup() override { showDaysPresent(true); }

private:
    void showDaysPresent(bool shown)
    {
        for (const char *name : DaysPresentLine)
            control(QLatin1String(name)).setVisible(shown);
    }
};

} // namespace

DesignPtr makeAttendance(const StaffRange &range)
{
    return std::make_unique<RptEmpAttendance>(range);
}

} // namespace kv::payroll
