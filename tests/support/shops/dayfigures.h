#pragma once

// A day's figures as every reader of the day gives them (daySummary, from the shop's opening
// day): all nothing on a day that is open and whose book did not move.

#include "core/daysummary.h"

namespace kv::test {

inline kv::core::DaySummary dayFigures(kv::db::Database &db, const QDate &day)
{
    return kv::core::daySummary(db, day, kv::core::openingDay(db))
        .value_or(kv::core::DaySummary());
}

} // namespace kv::test
