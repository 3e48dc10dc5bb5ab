#pragma once

// The day's sale figures: what the shop sold on one day, read from the shop database.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QVariant>

#include <cstdint>
#include <map>

namespace kv::core {

struct DayFigures
{
    kv::Money total;
    kv::Money cash;
    kv::Money card;
    kv::Money discount;
};

// The four day figures of the day on a given connection.
DayFigures computeDaySales(kv::db::Database &db, const QDate &day);
// The same figures for every day from first to last, in a few grouped statements; a day
// without sales is missing.
std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last);
// The items sold on the day (pieces of retail bills, wholesale quantities).
QVariant countItemsSold(kv::db::Database &db, const QDate &day); // a whole number of items

// The items sold on each day from first to last, in a few grouped statements; a day without
// sales is missing. lastExchangeBill is the exchange bill whose added pieces the day counted
// last (what countItemsSold of that day leaves in gLastExchangeBill), 0 when none.
struct DayItems
{
    std::int32_t items = 0;
    std::int32_t lastExchangeBill = 0;
};
std::map<QDate, DayItems>
countItemsSoldRange(kv::db::Database &db, const QDate &first, const QDate &last);
QVariant exchangeExtraAmount(kv::db::Database &db, const QDate &day);
// The refund of each day from first to last with one; the others are missing.
std::map<QDate, double>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last);
QVariant exchangeItemDifference(kv::db::Database &db, std::int32_t bill);

} // namespace kv::core

// On the shop connection. Sets gDaySaleTotal, gDayCashSale, gDayCardSale and gDayDiscount
// for the day.
void zunik_ComputeDaySales(const QDate &day);
QVariant zunik_CountItemsSold(const QDate &day); // a whole number of items
QVariant zunik_ExchangeExtraAmount(const QDate &day); // the refund, a double
QVariant zunik_ExchangeItemDifference(std::int32_t bill); // empty, or a whole number > 0
