#pragma once

// What the day's reading (daysales.cpp), the period readers (daysales_period.cpp) and the
// period links (daysales_periodlinks.cpp) share: a day's stored forms and the exchange links
// of the bills that are not of status "1". For those three files only.

#include "daysales.h"

#include "platform/db/storedvalue.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::core::detail {

// A day as the engine gives it back: the text a file database keeps, or the server's date.
// Two lines are of one day when these agree, as the engine compares the stored values.
inline QString dayKey(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// A day kept in the common form, "yyyy-MM-dd", as a number in the same order (yyyyMMdd).
inline std::optional<std::int32_t> isoDayNumber(const kv::db::StoredValue &v)
{
    const std::string_view t = v.bytes;
    if (v.type != kv::db::StoredValue::Type::Text || t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    const auto digit = [&t](size_t i) { return unsigned(t[i]) - unsigned('0'); };
    std::int32_t n = 0;
    for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (digit(i) > 9)
            return std::nullopt;
        n = n * 10 + std::int32_t(digit(i));
    }
    return n;
}

// The exchange links of bills with pieces of their own day that are not of status "1": the
// bill the first link names (none when it names none), as a number, and whether that bill's
// first piece was sold on this bill's day (1 or 0; -1 when that bill has no lines).
struct Links
{
    std::optional<std::int32_t> prev, cur;
    std::int8_t prevOnDay = -1, curOnDay = -1;
    bool seenPrev = false, seenCur = false;
    qint64 before = 0, now = 0;
};

// One bill with pieces of its own day that is not of status "1".
struct LinkedBill
{
    std::int32_t bill;
    int status; // the status as a number
    qint64 pieces;
    QString day; // the bill's day as stored (dayKey)
};

// A bill of a period weighed by its exchange links, with its day as the period keeps it.
struct PeriodLinked
{
    QDate date;
    LinkedBill bill; // its day left empty: the links read `day`
    std::string day;
};

// The links of the bills of a period (or of a day): for each bill not of status "1" its first
// link by number, with the lines of the bills the links name, kept by bill number in sorted
// lists.
QHash<std::int32_t, Links> readPeriodLinks(kv::db::Database &db,
                                           std::vector<PeriodLinked> &linked);

// Adds one linked bill to its day's count: a bill of status "1" written otherwise in full; an
// exchange bill in full when the bill it replaced was sold on its day, else the pieces the
// exchange added, once; a bill replaced by a bill of another day in full.
void countLinked(const LinkedBill &b, const QHash<std::int32_t, Links> &links, qint64 &count,
                 std::int32_t &lastExchange);

} // namespace kv::core::detail
