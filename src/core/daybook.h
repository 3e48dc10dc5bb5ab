#pragma once

// The day book (AccountRecord: one row per business date) and the day's sale figures.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>

// ---- Day book
namespace kv::core {
// The day book's two changes on a given connection (the routines below pass the shop's).
// Each is one transaction; the day's row is added when the day has none yet.
void addVatToDayBook(kv::db::Database &db, double vat, const QDate &businessDate);
void deductFromDayBook(kv::db::Database &db, const QDate &businessDate,
                       const QString &accountType, const kv::Money &amount);
} // namespace kv::core

void zunik_AddVatToDayBook(double vat, const QDate &businessDate);
kv::Money korv_CurrentBalance(const QString &accountType);
void korv_DeductFromDayBook(const QDate &businessDate, const QString &accountType,
                            const kv::Money &amount);
bool korv_DayHasTransactions(const QDate &day);
double zunik_DayBankDeposits(const QDate &day);
double zunik_DayExpenses(const QDate &day);
double zunik_DayAdvances(const QDate &day);
double zunik_DayCardCashReceived(const QDate &day);

// ---- Day sale figures
// Sets gDaySaleTotal, gDayCashSale, gDayCardSale and gDayDiscount for the day.
void zunik_ComputeDaySales(const QDate &day);
QVariant zunik_CountItemsSold(const QDate &day);       // a whole number of items
QVariant zunik_ExchangeExtraAmount(const QDate &day);  // the refund, a double
QVariant zunik_ExchangeItemDifference(std::int32_t bill); // empty, or a whole number > 0
