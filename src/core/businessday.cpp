/*
 * Turns a clock time into the shop's booking date.
 */
#include "businessday.h"

namespace kv::core {

QDate businessDay(const QDateTime &now)
{
    const QTime t = now.time();
    // Seconds are ignored: 09:00:59 still gives the day before.
    if (t.hour() < 9 || (t.hour() == 9 && t.minute() == 0))
        return now.date().addDays(-1);
    return now.date();
}

} // namespace kv::core
