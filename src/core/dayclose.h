#pragma once

// Closing a day and booking on one: the only writers of the days' closes (DayClose) and of the
// day book's Previous Amount and Rest after a close. What a day's figures are is read in
// daysummary.h.
//
// Nothing is booked on another day than the one the clerk sees or enters. A day is in one of
// four states as a unit of work books on it:
//   open, the latest day in the day book  nothing is settled: its close counts it;
//   open, with later days in the book     its row's rest is worked out again and carried into
//                                         the later days;
//   closed, the latest day                its close moves by what the unit moved;
//   closed, with later days in the book   its close moves by what the unit moved, and its rest
//                                         carries into the later days.
// A close can be made again at any time: it stores the day's figures as every reader gives them
// (a closed day's, its close as it stands). Whatever changes a day's rest carries into every
// later day's Previous Amount and Rest in the same transaction, and every changed close is sent
// to the head office.

#include "daysummary.h"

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

// Whether the shop's VAT percent (the profile's text) is none: empty or 0.
bool vatPercentIsZero(const QString &vatPercent);

// What a close stored: the day's figures and its day-book row's VAT balance.
struct ClosedDayBook
{
    DaySummary figures;
    kv::Money vat;
};
// Closes the day, in one transaction under the day close's lock (held alone): a day not closed
// yet takes its figures as the books hold them now (what came in since the Show included), a
// closed day keeps its close as it stands (every booking since moved it already), and either is
// stored as its close and in its day-book row (Previous Amount and Rest; a new row starts with
// the VAT balance of the day before it); the rest carries into every later day's Previous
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
// Keeps the head office's call of every stored close, inside the caller's transaction: once
// for a shop database, as it is made ready for this program (schema.h), since an earlier one
// did not send a close amended or carried into after it had been sent.
void queueEveryStoredClose(kv::db::Database &db);

// The shop's opening amount (the opening day's Previous Amount) set, inside the caller's
// transaction under the day close's lock held alone: the day's rest moves by as much, its
// close with it, and every later day's Previous Amount and Rest follow; the head office is sent
// each close that changed. Nothing without the day's row.
void setOpeningAmount(kv::db::Database &db, const QDate &openingDate, const kv::Money &amount);

// ---- Booking on a day

// A unit of work that books on a day (a sale, an exchange, an invoice's save, re-save or
// return, a condition's booking, money received, a customer return, card money, a deposit, an
// expense, an advance): made inside the unit's transaction before it touches any row, it takes
// the day close's lock (kv::core::lockDayCloses) and finds each day's state (dayclose.h's
// head); settle(), after the unit's writes and before its commit, amends the closed days' closes
// by what the unit moved, carries a day's rest into the days after it and keeps the head
// office's calls of the closes it changed.
//
// What the unit moves on a closed day is its share of the day's figures after its writes less
// the share before them: of the day's records other than its bills (of the kinds it writes,
// where it names them: an expense, a deposit, card money, an advance), or, for a unit that moves
// bills alone (a sale, an exchange), of the bills it changed (changesBill) and added
// (addedBill). So a booking on a closed day costs about what it costs on an open one, whatever
// the day's size, and a close stored by an earlier build moves by nothing else.
//
// The lock is taken shared by units that book side by side: on open days, and units that move
// bills on a closed latest day (their amendments add up whatever their order). It is held
// alone, as a close holds it, where the unit adds a day's first row (it starts from the
// balances of the day before, with every unit still booking there committed), where a day has
// later days in the book (its rest is carried), and by a unit that moves a closed day's other
// records (their share is read as a sum, before and after). Which of the two is chosen in the
// lock's own statement, by what the days hold as it is asked for, and checked again once it is
// held. The unit stores what it books on the day it was given, never another; a day before the
// shop's opening date is refused (kv::core::BookedBeforeOpening, daybook.h). Made by a unit that
// runs in kv::db::retryTransient with the attempt it is handed: one that finds, holding the
// lock shared, that it must hold it alone (a close came in while it waited) notes so in the
// attempt and asks to be run again (kv::db::RunAgain), never a failure.
class DayBooking
{
public:
    // What the unit moves of its days' figures.
    enum class Moves {
        Records, // the day's records but its bills, of the kinds it names (every kind unnamed)
        Bills,   // bills alone (and the VAT the drawer took with them)
    };
    DayBooking(kv::db::Database &db, std::initializer_list<QDate> days, kv::db::Attempt &attempt,
               Moves moves = Moves::Records, DayRecords records = DayRecords::All);
    DayBooking(kv::db::Database &db, const QDate &day, kv::db::Attempt &attempt,
               Moves moves = Moves::Records)
        : DayBooking(db, {day}, attempt, moves)
    {
    }
    // A unit that writes only the day's records of these kinds: its share is read of them
    // alone.
    DayBooking(kv::db::Database &db, const QDate &day, kv::db::Attempt &attempt,
               DayRecords records)
        : DayBooking(db, {day}, attempt, Moves::Records, records)
    {
    }
    const QDate &day() const { return m_days.front().date; }
    // A stored bill the unit is about to change (a unit that moves bills): called before it
    // changes it.
    void changesBill(std::int32_t bill);
    // A bill the unit stored (a unit that moves bills).
    void addedBill(std::int32_t bill);
    void settle();

private:
    enum class DayState { Open, OpenBeforeLater, Closed, ClosedBeforeLater };
    struct Day
    {
        QDate date;
        DayState state = DayState::Open;
        DaySummary before; // of a closed day: the unit's share before its writes
        std::optional<kv::Money> vatBefore; // with it, its row's VAT balance
    };
    bool closed(const Day &d) const
    {
        return d.state == DayState::Closed || d.state == DayState::ClosedBeforeLater;
    }

    kv::db::Database &m_db;
    Moves m_moves;
    DayRecords m_records;
    std::vector<Day> m_days; // in date order
    std::vector<std::int32_t> m_bills; // changed and added, of a unit that moves bills
    bool m_settle = false;
    std::map<QDate, std::optional<kv::Money>> m_vatBefore; // of each day, where one carries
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
