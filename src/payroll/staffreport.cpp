/*
 * Supplies the employee groups of a payroll report, the heading that identifies an employee, and
 * the count of days present. reportStart must run first to fill groups. A derived report then
 * opens one employee's rows, and calls fillParticulars once they are there.
 */
#include "staffreport.h"

namespace kv::payroll {

StaffReport::StaffReport(const QString &name, const StaffRange &range)
    : GroupedListReport(name)
    , m_range(range)
{
}

// An override that replaces this must still set groups, or call it.
void StaffReport::reportStart()
{
    switchOffToolA(0);
    switchOffPrint();
    groups = openRecordSet(QStringLiteral("SELECT DISTINCT emp_code FROM EmployeeInfo WHERE "
                                          "emp_code BETWEEN ? AND ? AND Status = ? ORDER BY emp_code"),
                           {m_range.from, m_range.to, QStringLiteral("1")});
}

// The code comes from the group, the rest from the current rows, whose first three columns must be
// name, designation and workplace.
void StaffReport::fillParticulars(const Rows &group)
{
    label(QStringLiteral("lblid_no")).setCaption(group.field(0).toString());
    label(QStringLiteral("lbldemp_name")).setCaption(rows.field(0).toString());
    label(QStringLiteral("lblemp_desination")).setCaption(rows.field(1).toString());
    label(QStringLiteral("lblemp_work_on")).setCaption(rows.field(2).toString());
}

// DISTINCT makes two rows of one date count once, and no rows give 0.
qint64 StaffReport::daysPresent(const QVariant &code) const
{
    return connection()
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT AttendanceDate) FROM EmployeeAttendance "
                               "WHERE emp_code = ? AND AttendanceDate BETWEEN ? AND ?"),
                {code, m_range.start, m_range.end})
        .toLongLong();
}

} // namespace kv::payroll
