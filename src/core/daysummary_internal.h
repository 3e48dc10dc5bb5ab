#pragma once

// What the day's reading (daysummary.cpp) and the days' closes (dayclose.cpp) share: the one
// body that works a day's figures out of its records, and the pieces the closes are stored and
// carried by. For those two files, and for the tests that hold a close, or a day's shares added
// up, to what the day's records give (tst_frmshopacc, tst_shop_week, tst_counter_trial,
// tst_customer_money): no public reader gives a closed day's records. The rest of the program
// reads a day through daysummary.h.

#include "daysummary.h"

#include <QVariantList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::core {

// The rest a day's figures come to: its previous amount and the drawer's money in, less what
// went out of the drawer.
kv::Money restOf(const DaySummary &s);
DaySummary &operator+=(DaySummary &a, const DaySummary &b);
// Figure by figure.
DaySummary operator-(const DaySummary &a, const DaySummary &b);

// The day's figures from its records (whether it is closed or not), by the cash book's rule;
// none when its book did not move.
std::optional<DaySummary> workOutDay(kv::db::Database &db, const QDate &date,
                                     const QDate &openingDate);

// The share of a day's figures some of its records give, by the same body: the bills named
// (those of the day), or the day's records but its bills of the kinds named (every kind: the
// invoices and their pieces, the re-saves and returns made on it, the customers' payments, the
// condition invoices, the day book's money). Its previous amount is nothing, its rest what the
// share moves. What the day's bills give and what its other records give add up to workOutDay
// less the previous amount. `vat`, when given with the day's other records, takes its day-book
// row's VAT balance, read with them (none without the row).
DaySummary dayShare(kv::db::Database &db, const QDate &day, DayPart part,
                    const std::vector<std::int32_t> &bills = {},
                    std::optional<kv::Money> *vat = nullptr,
                    DayRecords records = DayRecords::All);
// The share records of one of kToldRecords' kinds whose amounts come to `amount` give, counted
// as the day's reading counts them.
DaySummary toldShare(DayRecords kind, const kv::Money &amount);

// The columns a close is stored in, each with the figure it holds (a sum or a count): the one
// list the closes are read, written, added and taken apart by.
struct CloseColumn
{
    const char *name;
    kv::Money DaySummary::*money = nullptr;
    std::int64_t DaySummary::*count = nullptr;
};
std::span<const CloseColumn> closeColumns();
// Their names, in their order, for a statement ("TotalSales, CashAmount, ...").
const QString &closeColumnList();
// A close's figures as the values of its columns, in their order.
QVariantList closeValues(const DaySummary &close);

// The statement that reads the day book's first day.
extern const char *const kFirstBookDay;

// A day-book row as the carrying forward reads it.
struct BookRow
{
    QDate day;
    kv::Money previous, rest;
};
// The Previous Amount a day takes from the day-book rows (`rows`, in date order), by the rule
// of previousAmount(): on the opening date its own row's (`own`, when it has a row), else the
// rest of the latest row before it within 16 days, else 0.
kv::Money previousFrom(const std::vector<BookRow> &rows, const QDate &day,
                       const std::optional<kv::Money> &own, const QDate &openingDate);

} // namespace kv::core
