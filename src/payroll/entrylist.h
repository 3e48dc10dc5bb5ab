#pragma once

// The design the penalty and the advance reports share: per active employee of a code range,
// on pages of their own, one line per row of the date range in date order, and the
// employee's total under the last line. Each report gives its words and its table.

#include "designs.h"

namespace kv::payroll {

struct EntryListLook
{
    const char *design;     // the design's name
    const char *title;      // the design's title
    const char *heading;    // the report header's label
    const char *totalLabel; // the caption of the total
    int printWidth;
    const char *table;      // EmployeePenalty, EmployeeAdvance
    const char *prefix;     // its columns' prefix and the heads' first word: Penalty, Advance
};

DesignPtr makeEntryList(const EntryListLook &look, const StaffRange &range);

} // namespace kv::payroll
