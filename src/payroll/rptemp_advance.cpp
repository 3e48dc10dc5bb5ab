// The salary advances of a range of employees over a range of dates, per employee with the
// total.

#include "entrylist.h"

namespace kv::payroll {

DesignPtr makeAdvances(const StaffRange &range)
{
    static const EntryListLook look {
        .design = "rptemp_advance",
        .title = "Employee Advance",
        .heading = "Employee Advance Information",
        .totalLabel = "Total Advance Amount",
        .printWidth = 9960,
        .table = "EmployeeAdvance",
        .prefix = "Advance",
    };
    return makeEntryList(look, range);
}

} // namespace kv::payroll
