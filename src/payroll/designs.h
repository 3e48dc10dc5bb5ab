#pragma once

// The payroll reports, one design per file, each made with what it prints. register.cpp
// registers them by name with the report centre's hand-over values.

#include "designs/design.h"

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

// ---- What the designs share

// The print width, the page's side margins sharing what an A4 page leaves.
void setPrintWidthOnA4(kv::report::Report &report, int width);
// Column heads Head0, Head1, … between the x positions `rules` (one more than the heads):
// bold, centred, on one line at `points` points.
void addColumnHeads(kv::report::Section &header, int top, const std::vector<int> &rules,
                    const QStringList &heads, double points = 9);
// The page footer: "Page", txtPage, "of", txtPageCount at the right of `width`.
void addPageNumbers(kv::report::Report &report, int width);
// A stored amount as the line prints it: "10.5", "100".
QString plainAmount(const QVariant &amount);
// Adds the amount, rounded to a whole number (a half to the even one), to the whole number
// that the field's text holds ("22", "22.00", ".00"); writes the sum back, with ".00" when
// asked.
void addRounded(kv::report::Field &field, const QVariant &amount, bool withCents);

} // namespace kv::payroll
