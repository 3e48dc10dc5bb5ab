#pragma once

// The payroll reports, one design per file, each made with what it prints. register.cpp
// registers them by name with the report centre's hand-over values.

#include "designs/design.h"
#include "designs/listkit.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace kv::payroll {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// Employee codes from `from` to `to` (compared as text) and a date range.
struct StaffRange
{
    QString from;
    QString to;
    QDate start;
    QDate end;
};

// Each active employee's attendance rows of the range with the working hours, on pages of
// their own, and the number of days present.
DesignPtr makeAttendance(const StaffRange &range);
// The shop's current staff without any attendance row on the date, and their number.
DesignPtr makeAbsentList(const QDate &date);
// Each active employee's commission bills of the range, with working days and sub-totals.
DesignPtr makeCommission(const StaffRange &range);
// Each active employee's penalties (advances) of the range with the employee's total.
DesignPtr makePenalties(const StaffRange &range);
DesignPtr makeAdvances(const StaffRange &range);
// The staff currently posted at the shop whose codes lie in the range.
DesignPtr makeEmployeeList(const QString &from, const QString &to, const QString &shopName);

} // namespace kv::payroll
