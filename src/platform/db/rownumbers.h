#pragma once

// Row numbers the program may set, where rows keep one.

#include <QString>

#include <optional>

namespace kv::db {

class Database;

// The greatest number of `table`'s rows (0 for no row), where rows keep a number the program
// may set when it adds them and an update keeps (the file's "_rowid_",
// Dialect::rowNumberColumn): rows added with the numbers after it go in the order of those
// numbers. None where rows have no such number (a server), and nothing is read. Throws DbError.
std::optional<qint64> lastRowNumber(const Database &db, const QString &table);

} // namespace kv::db
