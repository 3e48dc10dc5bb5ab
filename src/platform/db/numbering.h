#pragma once

// Rows numbered one after another by the tills that store them: each row stored under the next
// number of its table, without any till waiting for another's number.

#include "database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace kv::db {

// Stores a row of `table` under the next number of its first column (`columns` begins with it;
// a unique index numbers the table), the rest taking `values`: one more than the highest
// stored, or, while other units of work store rows of the table at the same moment (a server's
// tills), the first number after it that none of them holds. A number held by a unit of work
// still running is passed by, never waited for; a number stored by one that ended while this
// statement ran is taken again from the new highest, as often as that happens (each time
// another till's row has been stored). Returns the number the row was stored under; nothing
// when the row could not be stored for another reason (another unique index refused it).
// Throws DbError.
std::optional<qint64> insertUnderNextNumber(Database &db, const QString &table,
                                            const QStringList &columns, const QVariantList &values);

} // namespace kv::db
