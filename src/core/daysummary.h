#pragma once

// A day's figures as the cash book shows and closes them and as every reader of the day gives
// them (the operation summary's Show and its report, the day figures, the sales VAT summary,
// the packet's day rows), the days' closes, and the units of work that book on a day.
//
// One rule for every reader: a closed day gives what its close stored; an open day what its
// records give, counted by the cash book's rule: for one day by the day's reading here, for a
// range by the period readers of daysales.h, which count by the same rule (tests hold the two
// to one result). Nothing is booked on another day than the one the clerk sees or enters. A
// close can be made again at any time and writes the day again; money that moves on a closed
// day amends what its close stored; and whatever changes a day's rest carries into every later
// day's Previous Amount and Rest in the same transaction.

#include "platform/db/database.h"
#include "platform/db/retry.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace kv::core {

// The operation summary's fourteen figures of a day: what the Show gives, a close stores and
// every reader of the day gives.
struct DaySummary
{
    kv::Money totalSale, cash, card, condAmount;
    std::int64_t condInvoices = 0;
    kv::Money discount, refund;
    std::int64_t quantity = 0;
    kv::Money deposit, expense, previous, cardReceive, advance, rest;
    bool operator==(const DaySummary &) const = default;
};

// One day as the operation summary's Show reads it: the day's figures (a closed day's as its
// close stored them), none when the day's book did not move; and the SMS number, read with
// them in one reading.
struct DayReading
{
    std::optional<DaySummary> summary;
    QString smsHost;
};
DayReading readDay(kv::db::Database &db, const QDate &day, const QDate &openingDate);
// Prepares the statements of readDay on the connection and keeps them there (where that pays:
// the file database), each run for no day, reading nothing.
void prepareDaySummary(kv::db::Database &db);

// The day's figures as every reader gives them; none when the day is open and its book did
// not move.
std::optional<DaySummary> daySummary(kv::db::Database &db, const QDate &day,
                                     const QDate &openingDate);
// What a reader of many days needs of each: the whole summary, or only its sales (total sale,
// discount, quantity, refund; the rest left at nothing), as every reader counts them.
enum class SummaryParts { Whole, Sales };
// The same for every day from first to last that is closed or whose book moved, the open days
// read over the range together; a day with neither is missing. With only the sales, an open
// day is there when its sales count anything.
std::map<QDate, DaySummary> daySummaries(kv::db::Database &db, const QDate &first,
                                         const QDate &last, const QDate &openingDate,
                                         SummaryParts parts = SummaryParts::Whole);

// The previous rest of a day: on the opening date its own row's Previous Amount (the opening
// amount), else the rest of the latest day-book row before it, looking back at most 16 days;
// 0 when none is found.
kv::Money previousAmount(kv::db::Database &db, const QDate &date, const QDate &openingDate);
// The shop's opening date: the loaded profile's, else the first day of the day book.
QDate openingDay(kv::db::Database &db);

// ---- The closes

// The day's close; none while the day is open (or was closed by an older version).
std::optional<DaySummary> dayClose(kv::db::Database &db, const QDate &day);
// The closes of the days from first to last.
std::map<QDate, DaySummary> dayCloses(kv::db::Database &db, const QDate &first,
                                      const QDate &last);

// Whether the shop's VAT percent (the profile's text) is none: empty or 0.
bool vatPercentIsZero(const QString &vatPercent);

// What a close stored: the day's figures and its day-book row's VAT balance.
struct ClosedDayBook
{
    DaySummary figures;
    kv::Money vat;
};
// Closes the day, in one transaction under the day close's lock: its figures as the books hold
// them now (what came in since the Show included) are stored as its close and in its day-book
// row (Previous Amount and Rest; a new row starts with the VAT balance of the day before it),
// over whatever a close stored before, and the rest carries into every later day's Previous
// Amount and Rest. None for a day whose book did not move. Run again when another till's write
// is in the way.
std::optional<ClosedDayBook> closeDayBook(kv::db::Database &db, const QDate &day,
                                          const QDate &openingDate, const QString &vatPercent,
                                          const QDateTime &at);

// ---- The head office's copy of the closes

// Whatever changes a day's stored close (a close, one made again, money booked on a closed
// day, a close carried into a later day, VAT moved under a closed day) keeps the head office's
// call of that day in the same transaction (headofficequeue.h), once for the unit of work; the
// call is made from the close as it stands when it goes.
inline const QString kDayCloseCall = QStringLiteral("OprationSummery");
// The call's fifteen arguments: the shop's number, the close's figures, the day and its
// day-book row's VAT balance.
QVariantList dayCloseArguments(const QString &shopNo, const QDate &day, const DaySummary &close,
                               const kv::Money &vat);
// The same from the day's close as it is stored now; none for a day without a close.
std::optional<QVariantList> storedDayCloseArguments(kv::db::Database &db, const QDate &day);
// Tells the head office's queue how a kept call of a day's close is made. At start-up.
void registerDayCloseCalls();

// ---- Booking on a day

// A unit of work that books on a day (a sale, an exchange, an invoice's save, re-save or
// return, a condition's booking, money received, a customer return, card money, a deposit, an expense, an advance):
// made inside the unit's transaction before it touches any row, it takes the day close's lock
// (kv::core::lockDayCloses) shared, or alone where the day is closed, a later day is in the
// day book already, or the day has no row in it yet (its first row starts from the balances
// of the day before, with every unit still booking there committed); settle(), after the
// unit's writes and before its commit, then amends the closed day's figures, carries the day's
// rest into every later day and keeps the head office's calls of the closes it changed. The
// unit stores what it books on the day it was given, never another; a day before the shop's
// opening date is refused (kv::core::BookedBeforeOpening, daybook.h). Made by a unit that runs
// in kv::db::retryTransient with the attempt it is handed: one that finds, holding the lock
// shared, that it must hold it alone notes so in the attempt and asks to be run again
// (kv::db::RunAgain), never a failure.
class DayBooking
{
public:
    DayBooking(kv::db::Database &db, std::initializer_list<QDate> days, kv::db::Attempt &attempt);
    DayBooking(kv::db::Database &db, const QDate &day, kv::db::Attempt &attempt)
        : DayBooking(db, {day}, attempt)
    {
    }
    const QDate &day() const { return m_days.front(); }
    void settle();

private:
    kv::db::Database &m_db;
    std::vector<QDate> m_days; // in date order
    bool m_settle = false;
    std::map<QDate, std::optional<kv::Money>> m_vatBefore; // of each day, when it settles
};

// What a re-save or a return of an invoice changed of its totals and pieces. Kept when made on
// another business day than the invoice's (`bookDay`), so that it counts on that day and not
// on the invoice's: a condition invoice's totals count in no day's sales, its pieces do.
struct InvoiceChange
{
    QDate bookDay;
    QString invoiceNo;
    QDate invoiceDate;
    kv::Money total, discount;
    std::int64_t pieces = 0;
};
void keepInvoiceChange(kv::db::Database &db, const InvoiceChange &change, const QDateTime &at);

} // namespace kv::core
