#pragma once

// The day book (AccountRecord: one row per business date). The day's sale figures are in
// daysales.h.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>

// ---- Day book
namespace kv::core {
// Whether money taken under a customer's payment type comes into the shop's drawer: cash and
// a condition's cash do. A card, a cheque, a transfer or a draft does not: the cash book
// counts it beside the rest of cash (its card figure), and the VAT it carries never enters
// the day book.
bool intoTheDrawer(const QString &paymentType);

// The day book's two changes on a given connection (the routines below pass the shop's).
// Each is one transaction; the day's row is added when the day has none yet.
void addVatToDayBook(kv::db::Database &db, const kv::Money &vat, const QDate &businessDate);
void deductFromDayBook(kv::db::Database &db,
                       const QDate &businessDate,
                       const QString &accountType,
                       const kv::Money &amount);

// The day book's readings on a given connection (the routines below pass the shop's).
kv::Money currentBalance(kv::db::Database &db, const QString &accountType);
bool dayHasTransactions(kv::db::Database &db, const QDate &day);
kv::Money dayBankDeposits(kv::db::Database &db, const QDate &day);
kv::Money dayExpenses(kv::db::Database &db, const QDate &day);
kv::Money dayAdvances(kv::db::Database &db, const QDate &day);
kv::Money dayCardCashReceived(kv::db::Database &db, const QDate &day);

// The four day sums above for every day from first to last, one grouped statement each; a day
// with none of them is missing.
struct DayBookSums
{
    kv::Money deposits;
    kv::Money expenses;
    kv::Money advances;
    kv::Money cardReceived;
};
std::map<QDate, DayBookSums>
dayBookSumsRange(kv::db::Database &db, const QDate &first, const QDate &last);
} // namespace kv::core

void zunik_AddVatToDayBook(const kv::Money &vat, const QDate &businessDate);
kv::Money korv_CurrentBalance(const QString &accountType);
void korv_DeductFromDayBook(const QDate &businessDate,
                            const QString &accountType,
                            const kv::Money &amount);
bool korv_DayHasTransactions(const QDate &day);
kv::Money zunik_DayBankDeposits(const QDate &day);
kv::Money zunik_DayExpenses(const QDate &day);
kv::Money zunik_DayAdvances(const QDate &day);
kv::Money zunik_DayCardCashReceived(const QDate &day);
