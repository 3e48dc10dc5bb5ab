#pragma once

// The rows of a table over a period, read a day at a time, the days asked for in their order.

#include "cursor.h"

#include <QDate>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

namespace kv::db {

// Each day's rows of `table`, the day being `dayColumn`'s, in the order `orderInDay` gives
// them within their day. A day is asked for as the text a file keeps it in ("yyyy-MM-dd"): a
// row of a day kept in another form is of no day asked for. Where a statement is cheap (the
// file steps its own) each day is a statement of its own, bound anew for each day: a short
// walk of an index on the day and `orderInDay`. Where each statement costs a round trip (a
// server) the period's rows come in one statement, in the order of their day, read on to the
// day asked for, so a period costs no round trip a day; there the period's statement runs as
// this is made.
//
//     kv::db::RowsByDay lines(db, "SaleDetail", "SaleDate", "SBillno", "SBillno", first, last);
//     for (each day, in order) {
//         lines.startDay(day);
//         while (lines.next())
//             ... lines.column(0) ...
//     }
class RowsByDay
{
public:
    // `columns` are read (column(0) the first of them). Throws DbError.
    RowsByDay(const Database &db, const QString &table, const QString &dayColumn,
              const QString &columns, const QString &orderInDay, const QDate &first,
              const QDate &last);
    ~RowsByDay();
    RowsByDay(const RowsByDay &) = delete;
    RowsByDay &operator=(const RowsByDay &) = delete;

    // The rows of the day kept as `day` from now on; a day after the one asked for before.
    void startDay(std::string_view day);
    // The next row of the day: true while there is one.
    bool next();
    // The current row's column c (from 0, of `columns`), as Cursor::column() reads it.
    StoredValue column(int c) const { return m_day ? m_day->column(c) : m_period->column(c + 1); }
    // False once the period's days came out of the order of their texts (read no further).
    bool inOrder() const { return m_inOrder; }

private:
    // The period's next row of a day kept as text.
    bool readPeriodRow();

    std::unique_ptr<Cursor> m_day, m_period;
    std::string m_today;
    bool m_inOrder = true;
    // the period's row at hand: its day, whether there is one, whether it was handed out
    bool m_atRow = false, m_handed = false;
    std::string m_rowDay;
};

} // namespace kv::db
