#pragma once

// What the per-employee payroll reports share: the active employees of a code range as the
// groups, each on pages of their own under their particulars, the preview's print tool off.

#include "designs.h"

namespace kv::payroll {

class StaffReport : public kv::designs::GroupedListReport
{
public:
    StaffReport(const QString &name, const StaffRange &range);

protected:
    // The employees with EmployeeInfo.Status "1" whose codes lie in the range, by code.
    void reportStart() override;
    // lblid_no from the group; lbldemp_name, lblemp_desination and lblemp_work_on from the
    // first row's columns 0, 1 and 2.
    void fillParticulars(const Rows &group);
    // The dates of the range on which the employee has any attendance row.
    qint64 daysPresent(const QVariant &code) const;

    const StaffRange m_range;
};

} // namespace kv::payroll
