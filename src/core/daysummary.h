#pragma once

// A day's figures as the cash book shows and closes them and as every reader of the day gives
// them (the operation summary's Show and its report, the day figures, the sales VAT summary,
// the packet's day rows), and the days' closes as they are stored. Read only: closing a day and
// booking on one are in dayclose.h.
//
// One rule for every reader: a closed day gives what its close stored; an open day what its
// records give, counted by the cash book's rule: for one day by the day's reading here, for a
// range by the period readers of daysales.h, which count by the same rule (tests hold the two
// to one result).

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

#include <cstdint>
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

// The kinds of a day's records other than its bills, as a unit of work booking on the day names
// what it writes (flags).
enum class DayRecords : unsigned {
    Invoices = 1 << 0,  // wholesale and condition invoices, their re-saves, returns and pieces
    Payments = 1 << 1,  // customers' payments, and the VAT the day book took of them
    Deposits = 1 << 2,  // the day book's bank deposits
    Expenses = 1 << 3,  // the day book's expenses
    Advances = 1 << 4,  // the day book's advances
    CardMoney = 1 << 5, // card money received
    All = (1 << 6) - 1,
};
constexpr DayRecords operator|(DayRecords a, DayRecords b)
{
    return DayRecords(unsigned(a) | unsigned(b));
}
constexpr bool operator&(DayRecords a, DayRecords b)
{
    return (unsigned(a) & unsigned(b)) != 0;
}
// The kinds whose share of the day is the sum of their records' amounts, whatever else the
// records hold: a unit of work that stores only such records can tell its share from what it
// stored (kv::core::DayBooking::stored).
inline constexpr DayRecords kToldRecords = DayRecords::Expenses | DayRecords::Advances;

// The two parts of a day's records whose shares of its figures add up to the day's: its bills
// (and the VAT the drawer took with them), and its other records (DayRecords).
enum class DayPart { Bills, Records };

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
// The same where the day book's first day was read already (kFirstBookDay).
QDate openingDay(const QDate &firstBookDay);

// ---- The closes

// The day's close; none while the day is open (or was closed by an older version).
std::optional<DaySummary> dayClose(kv::db::Database &db, const QDate &day);
// The closes of the days from first to last.
std::map<QDate, DaySummary> dayCloses(kv::db::Database &db, const QDate &first,
                                      const QDate &last);

} // namespace kv::core
