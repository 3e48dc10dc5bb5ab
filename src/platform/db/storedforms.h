#pragma once

// Stored dates and times brought to the one form of their kind.

#include "dialect.h"

#include <QString>

#include <vector>

namespace kv::db {

class Database;

// A column of dates, times or dates and times, and which of them it holds.
struct DatedColumn
{
    QString table, column;
    ColumnKind kind;
};

// Every value of `columns` kept as text in another form of its column's kind ("2031-04-01T00:
// 00:00.000" beside "2031-04-01", "3:00:22 AM" beside "03:19:17.056", which compare unequal)
// is written again in the one form of its kind (Dialect::canonicalText); a text of none of the
// known forms is left as it is, and so are the columns of a table that is not there. Where the
// engine keeps typed values (a server) there is nothing to write, and nothing is sent. Throws
// DbError.
void oneFormPerDateKind(Database &db, const std::vector<DatedColumn> &columns);

} // namespace kv::db
