#pragma once

// The day book (AccountRecord: one row per business date). The day's sale figures are in
// daysales.h, the days' figures in daysummary.h, their closes (and the lock between closing a
// day and booking on one) in dayclose.h.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <span>
#include <optional>

// ---- Day book
namespace kv::core {
// The account type of the VAT not yet deposited (its balance is the day book's VAT column);
// a deposit to a bank of this type moves the VAT, not the drawer's rest.
inline const QString kVatAccount = QStringLiteral("Vat Acc");
// The day book's two changes on a given connection (the routines below pass the shop's), on
// the day the unit of work books on (DayBooking, dayclose.h). Each is one transaction; the
// day's row is added when the day has none yet, with the balances of the latest row before it
// (of the latest row of all when none is before it). The VAT balance is a running total: a VAT
// moved on a day moves every later day's balance with it. The rest of the days after it
// follows when the unit commits through its booking (DayBooking::commit).
void addVatToDayBook(kv::db::Database &db, const kv::Money &vat, const QDate &businessDate);
void deductFromDayBook(kv::db::Database &db,
                       const QDate &businessDate,
                       const QString &accountType,
                       const kv::Money &amount);
// The day's row's balance of the account type (the VAT for the VAT account's, the rest for any
// other) moved by `amount`, as addVatToDayBook and deductFromDayBook move it, in one statement
// that a unit of work sends with others once the row is there (DayBooking): nothing moves
// without the row.
kv::db::Statement dayRowMove(const QDate &day, const QString &accountType, const kv::Money &amount);
// The VAT balance a new row of the day starts from: the latest row's before the day, else the
// latest row's of all; none with no row at all.
std::optional<kv::Money> vatBalanceOn(kv::db::Database &db, const QDate &day);

// The day book's readings on a given connection (the routines below pass the shop's).
kv::Money currentBalance(kv::db::Database &db, const QString &accountType);
// Whether the day's book moved: a sale or exchange, an expense, a deposit, an advance, an
// invoice, a customer's payment, card money from the bank, an invoice's VAT moved, a customer
// return, a re-save or return of an invoice of another day. Such a day can be shown and closed.
bool dayHasTransactions(kv::db::Database &db, const QDate &day);
// What dayHasTransactions looks at: each table whose rows move the day book, with the column
// that dates a row on its business day (each has an index on it).
struct BookMovingTable
{
    const char *table;
    const char *dateColumn;
};
std::span<const BookMovingTable> bookMovingTables();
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
