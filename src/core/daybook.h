#pragma once

// The day book (AccountRecord: one row per business date). The day's sale figures are in
// daysales.h.

#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>

// ---- Day book
void zunik_AddVatToDayBook(double vat, const QDate &businessDate);
kv::Money korv_CurrentBalance(const QString &accountType);
void korv_DeductFromDayBook(const QDate &businessDate,
                            const QString &accountType,
                            const kv::Money &amount);
bool korv_DayHasTransactions(const QDate &day);
double zunik_DayBankDeposits(const QDate &day);
double zunik_DayExpenses(const QDate &day);
double zunik_DayAdvances(const QDate &day);
double zunik_DayCardCashReceived(const QDate &day);
