#pragma once

// Closing a day and booking on one: the only writers of the days' closes (DayClose) and of the
// day book's Previous Amount and Rest after a close, and the lock between closing a day and
// booking on one (a close waits for the units booking meanwhile, and they wait for it). What a
// day's figures are is read in daysummary.h.
//
// Nothing is booked on another day than the one the clerk sees or enters (DayState below). A
// close can be made again at any time: it stores the day's figures as every reader gives them
// (a closed day's, its close as it stands). Whatever changes a day's rest carries into every
// later day's Previous Amount and Rest in the same transaction, and every changed close is sent
// to the head office.

#include "daysummary.h"

#include "platform/db/database.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kv::core {

// The four states a day is in as a unit of work books on it (DayBooking).
enum class DayState {
    Open,              // the latest day in the day book: nothing is settled, its close counts it
    OpenBeforeLater,   // later days in the book: its row's rest is worked out again and carried
                       // into them
    Closed,            // the latest day: its close moves by what the unit moved
    ClosedBeforeLater, // its close moves by what the unit moved, and its rest carries into the
                       // later days
};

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

// A unit of work asked to book on a day before the shop's opening date (DayBooking refuses
// it: the books begin with the opening day's row, and money dated before it would reach no
// day's Rest); its what() tells the clerk both days.
class BookedBeforeOpening : public std::runtime_error
{
public:
    BookedBeforeOpening(const QDate &day, const QDate &opening);
};

struct BookRow; // daysummary_internal.h

// A unit of work that books on a day (a sale, an exchange, an invoice's save, re-save or
// return, a condition's booking, money received, a customer return, card money, a deposit, an
// expense, an advance): made inside the unit's transaction before it touches any row, it takes
// the day close's lock and finds each day's state (DayState). The unit stores what it
// books on the day it was given, never another, also after that day's close: the booking
// amends the close by what the unit moved, carries a day's rest into the days after it and
// keeps the head office's calls of the closes it changed, and the unit commits through it
// (commit(), commitWith()), which does all that first. A day before the shop's opening date is
// refused (BookedBeforeOpening).
//
// What the unit moves on a closed day is its share of the day's figures (DayPart):
// - a unit that moves bills (a sale, an exchange): the share of the bills it changed
//   (changesBill, read before it changes them) and added (addedBill), read by their numbers;
// - a unit that stores only records whose share is their amounts' sum (kToldRecords: an
//   expense, an advance): what it tells as it stores them (stored()), read from nothing;
// - any other unit (an invoice, money received, a customer return, card money, a deposit): its
//   share of the day's records other than its bills, of the kinds it names (every kind
//   unnamed), read before its writes and after them.
// So a booking on a closed day costs about what it costs on an open one, whatever the day's
// size, and a close stored by an earlier build moves by nothing else.
//
// The close's amendment, the later days' rest carried (the later days that move by one amount
// in one statement a table) and the head office's calls are written last, in one round trip to
// a server. A unit whose share is read from what it stored writes the day book's moves of its
// days (addVat(), deduct()) with them, once the day's row is there: that row, on which every
// till of the day books, is held from then until the commit, whether the day is closed or not.
// Such a unit moves the day book through addVat() and deduct() alone; one whose share is read
// as sums reads the row's VAT with them, and its moves are written at once.
//
// The lock is taken shared by units that book side by side: on open days, and units whose share
// is read from what they stored on a closed latest day (their amendments add up whatever their
// order). It is held alone, as a close holds it, where the unit adds a day's first row (it
// starts from the balances of the day before, with every unit still booking there committed),
// where a day has later days in the book (its rest is carried), and by a unit whose share of a
// closed day is read as a sum before and after. Which of the two is chosen in the lock's own
// statement, by what the days hold as it is asked for, and checked again once it is held, in
// the same round trip. Made by a unit that runs in kv::db::retryTransient with the attempt it is
// handed: one that finds, holding the lock shared, that it must hold it alone (a close came in
// while it waited) notes so in the attempt and asks to be run again (kv::db::RunAgain), never a
// failure. In a build with debug checks, a booking whose transaction was committed past it says
// so.
class DayBooking
{
public:
    DayBooking(kv::db::Database &db, std::initializer_list<QDate> days, kv::db::Attempt &attempt,
               DayPart part = DayPart::Records, DayRecords records = DayRecords::All);
    DayBooking(kv::db::Database &db, const QDate &day, kv::db::Attempt &attempt,
               DayPart part = DayPart::Records)
        : DayBooking(db, {day}, attempt, part)
    {
    }
    // A unit that writes only the day's records of these kinds: its share is of them alone.
    DayBooking(kv::db::Database &db, const QDate &day, kv::db::Attempt &attempt,
               DayRecords records)
        : DayBooking(db, {day}, attempt, DayPart::Records, records)
    {
    }
    ~DayBooking();
    DayBooking(const DayBooking &) = delete;
    DayBooking &operator=(const DayBooking &) = delete;

    const QDate &day() const { return m_days.front().date; }
    // A stored bill the unit is about to change (a unit that moves bills): called before it
    // changes it.
    void changesBill(std::int32_t bill);
    // A bill the unit stored (a unit that moves bills).
    void addedBill(std::int32_t bill);
    // Records of one of kToldRecords' kinds the unit stored on the booking's day, `amount` in
    // all (a unit that names only such kinds tells every one).
    void stored(DayRecords kind, const kv::Money &amount);
    // The day book's VAT balance of the day moved, as addVatToDayBook moves it; the day book's
    // balance of the account type taken down by `amount`, as deductFromDayBook does.
    void addVat(const kv::Money &vat, const QDate &day);
    void deduct(const QDate &day, const QString &accountType, const kv::Money &amount);

    // Settles the booking (the closes amended, the rest carried, the head office's calls kept,
    // the day book's moves written) and commits the unit's transaction.
    void commit(kv::db::Transaction &tx);
    // The same, giving back the unit's result as kv::db::commitWith does.
    template<class Result>
    Result commitWith(kv::db::Transaction &tx, Result result)
    {
        settle();
        m_committed = true;
        return kv::db::commitWith(tx, std::move(result));
    }

private:
    struct Day
    {
        QDate date;
        DayState state = DayState::Open;
        bool hasRow = false; // its day-book row is there
        DaySummary before; // the unit's share read before its writes (bills: of those changed)
        std::optional<kv::Money> vatBefore; // with it, or alone: its row's VAT balance
        DaySummary told; // what the unit told it stored
        kv::Money restKept, vatKept; // the day book's moves kept for the settling
        kv::Money vatMoved; // all the VAT the unit moved through the booking
    };
    void settle();
    // The unit's share is read from what it stored (its bills, or what it told).
    bool knowsItsShare() const { return m_part == DayPart::Bills || m_told; }
    Day *dayOf(const QDate &date);
    // The day whose day-book moves are kept for the settling, or none where they are written at
    // once.
    Day *keeps(const QDate &date);

    kv::db::Database &m_db;
    DayPart m_part;
    DayRecords m_records;
    bool m_told = false; // a unit that tells its records' share (stored())
    std::vector<Day> m_days; // in date order
    // The day book's rows from the first day on, read once the lock is held where a day has
    // later days in the book, and the rests of their closes: as the booking carries them.
    std::vector<BookRow> m_book;
    std::map<QDate, kv::Money> m_closeRests;
    std::vector<std::int32_t> m_bills; // changed and added, of a unit that moves bills
    QDate m_firstBookDay; // the day book's, as m_book was read
    bool m_settle = false;
    bool m_committed = false;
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
