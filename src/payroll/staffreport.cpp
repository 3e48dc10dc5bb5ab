#include "staffreport.h"

namespace kv::payroll {

StaffReport::StaffReport(const QString &name, const StaffRange &range)
    : GroupedListReport(name)
    , m_range(range)
{
}

void StaffReport::addParticulars(kv::report::Section &header, std::initializer_list<Particular> list,
                                 int captionWidth, int valueWidth)
{
    int n = 1;
    for (const Particular &p : list) {
        header.addLabel(QStringLiteral("Label%1").arg(n++), {p.left, p.top, captionWidth, 270},
                        QLatin1String(p.caption))
            .setBold(true);
        header.addLabel(QLatin1String(p.value), {p.left + captionWidth, p.top, valueWidth, 270});
    }
}

void StaffReport::reportStart()
{
    switchOffToolA(0);
    switchOffPrint();
    groups = openRecordSet(QStringLiteral("SELECT DISTINCT emp_code FROM EmployeeInfo WHERE "
                                          "emp_code BETWEEN ? AND ? AND Status = ? ORDER BY emp_code"),
                           {m_range.from, m_range.to, QStringLiteral("1")});
}

void StaffReport::fillParticulars(const kv::db::RecordSet &group)
{
    label(QStringLiteral("lblid_no")).setCaption(group.field(0).toString());
    label(QStringLiteral("lbldemp_name")).setCaption(rows.field(0).toString());
    label(QStringLiteral("lblemp_desination")).setCaption(rows.field(1).toString());
    label(QStringLiteral("lblemp_work_on")).setCaption(rows.field(2).toString());
}

qint64 StaffReport::daysPresent(const QVariant &code) const
{
    return connection()
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT AttendanceDate) FROM EmployeeAttendance "
                               "WHERE emp_code = ? AND AttendanceDate BETWEEN ? AND ?"),
                {code, m_range.start, m_range.end})
        .toLongLong();
}

} // namespace kv::payroll
