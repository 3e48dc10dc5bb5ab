/*
 * Turns an arrival and a leave time into the leave text and the hours worked as "hh:mm", counting
 * in whole minutes.
 */
#include "workinghours.h"

#include "platform/clock.h"

namespace kv::payroll {

WorkingHours workingHours(const QTime &arrived, const QTime &leave)
{
    // Without a leave time there is nothing to subtract, so the hours are "00:00".
    if (!leave.isValid())
        return {QString(), QStringLiteral("00:00")};
    const int difference
        = (leave.hour() * 60 + leave.minute()) - (arrived.hour() * 60 + arrived.minute());
    // A leave after midnight and before 07:00 counts as the next day. From 22:00 to 06:00 the
    // difference is 360 - 1320 = -960, and adding 1440 gives 480, printed as "08:00".
    const bool overnight = leave > QTime(0, 0) && leave < QTime(7, 0);
    const int total = overnight ? 1440 + difference : difference;
    const int minutes = total % 60; // with the sign of the total
    const int hours = (total - minutes) / 60;
    const QString h = hours <= 0 ? QStringLiteral("00")
                                 : QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0'));
    const QString m = minutes < 0 ? QString::number(minutes)
                                  : QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    return {kv::clock::longTimeText(leave), h + QLatin1Char(':') + m};
}

} // namespace kv::payroll
