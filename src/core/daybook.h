#pragma once

// The day book (AccountRecord: one row per business date) and the days' closes (DayClose).
// The day's sale figures are in daysales.h.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

// ---- Day book
namespace kv::core {
// The day book's two changes on a given connection (the routines below pass the shop's).
// Each is one transaction; the day's row is added when the day has none yet. The day is the
// one bookingDay() gave inside the caller's transaction (a closed day's book never moves).
void addVatToDayBook(kv::db::Database &db, const kv::Money &vat, const QDate &businessDate);
void deductFromDayBook(kv::db::Database &db,
                       const QDate &businessDate,
                       const QString &accountType,
                       const kv::Money &amount);

// The day book's readings on a given connection (the routines below pass the shop's).
kv::Money currentBalance(kv::db::Database &db, const QString &accountType);
// Whether the day's book moved: a sale or exchange, an expense, a deposit, an advance, an
// invoice, a customer's payment, card money from the bank, an invoice's VAT moved, a customer
// return. Such a day can be shown and closed.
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

// ---- The days' closes

// What a day's close stored: the operation summary's figures of the day as the books held
// them when it closed. A closed day is shown, reported and sent with these; nothing done
// afterwards changes them.
struct DayClose
{
    kv::Money totalSale, cash, card, condAmount;
    std::int64_t condInvoices = 0;
    kv::Money discount, refund;
    std::int64_t quantity = 0;
    kv::Money deposit, expense, previous, cardReceive, advance, rest;
    bool operator==(const DayClose &) const = default;
};
// The day's close; none while the day is open.
std::optional<DayClose> dayClose(kv::db::Database &db, const QDate &day);
// The closes of the days from first to last; an open day is missing.
std::map<QDate, DayClose> dayCloses(kv::db::Database &db, const QDate &first, const QDate &last);
// Stores the day's close, at `at`. Run it inside the close's transaction, after
// lockDayCloses(db, true); a close stored already stays as it is.
void storeDayClose(kv::db::Database &db, const QDate &day, const DayClose &close,
                   const QDateTime &at);

// The lock between closing a day and booking on one, held until the transaction ends. A close
// (closing true) waits for every unit of work that books meanwhile, and they wait for it;
// units that book run side by side. On the embedded database the write transaction holds the
// file: nothing to take.
void lockDayCloses(kv::db::Database &db, bool closing);
// The day a unit of work that moves the day book, or writes what a day's figures count, books
// on: `day` itself, unless a day on or after it is closed, then the day after the latest
// closed day. A closed day stays as it was closed, and the days before it with it (a later
// day's Previous Amount is theirs): what comes after a close counts on the next day. Takes
// the lock (lockDayCloses); run it inside the unit's transaction and book on what it gives.
// A day before the shop's opening date is refused (BookedBeforeOpening): the books begin with
// the opening day's row, and money dated before it would reach no day's Rest.
QDate bookingDay(kv::db::Database &db, const QDate &day);

// A unit of work asked to book on a day before the shop's opening date; its what() tells the
// clerk both days.
class BookedBeforeOpening : public std::runtime_error
{
public:
    BookedBeforeOpening(const QDate &day, const QDate &opening);
};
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
