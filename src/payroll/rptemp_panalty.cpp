// The penalties of a range of employees over a range of dates, per employee with the total.

#include "entrylist.h"

namespace kv::payroll {

DesignPtr makePenalties(const StaffRange &range)
{
    static const EntryListLook look {
        .design = "rptemp_panalty",
        .title = "Employee Penalty",
        .heading = "Employee Panalty Information",
        .totalLabel = "Total Peanty Amount",
        .printWidth = 9780,
        .table = "EmployeePenalty",
        .prefix = "Penalty",
    };
    return makeEntryList(look, range);
}

} // namespace kv::payroll
