#pragma once

// The working hours of one attendance row as the attendance report prints them: the leave
// time (empty while the employee is still in) and the hours and minutes between arrival and
// leave. A leave after midnight and before 07:00 is taken to be on the next morning.

#include <QString>
#include <QTime>

namespace kv::payroll {

struct WorkingHours
{
    QString leave; // the leave time in the long time form; empty without a leave
    QString hours; // "HH:mm"; hours of 0 or below show "00", negative minutes as they are

    friend bool operator==(const WorkingHours &, const WorkingHours &) = default;
};

// A null leave gives no leave time and "00:00". Seconds are not counted.
WorkingHours workingHours(const QTime &arrived, const QTime &leave);

} // namespace kv::payroll
