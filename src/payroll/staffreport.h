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
    struct Particular
    {
        const char *caption;
        const char *value; // the value label's name
        int left, top;
    };
    // Each caption with its value label beside it, captionWidth and valueWidth wide.
    static void addParticulars(kv::report::Section &header, std::initializer_list<Particular> list,
                               int captionWidth, int valueWidth);

    // The employees with EmployeeInfo.Status "1" whose codes lie in the range, by code.
    void reportStart() override;
    // lblid_no from the group; lbldemp_name, lblemp_desination and lblemp_work_on from the
    // first row's columns 0, 1 and 2.
    void fillParticulars(const kv::db::RecordSet &group);
    // The dates of the range on which the employee has any attendance row.
    qint64 daysPresent(const QVariant &code) const;

    const StaffRange m_range;
};

} // namespace kv::payroll
