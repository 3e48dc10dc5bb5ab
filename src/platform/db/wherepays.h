#pragma once

// Work done one way where it pays on the engine and left to the engine elsewhere: statements
// prepared ahead, rows put in order by the program.

#include <QString>
#include <QVariantList>

#include <functional>

namespace kv::db {

class Cursor;
class Database;

// Runs `runs` (statements a window is sure to run, kept on the connection, each run for no
// row) on one read of the database, where preparing ahead pays: on the file database
// preparing a long statement costs about what running it does, and the statement stays kept
// on the connection. A server prepares a statement on its first use as cheaply, where a run
// ahead would cost a round trip each: there, and on a closed connection, nothing runs. Throws
// DbError.
void prepareAhead(Database &db, const std::function<void()> &runs);

// Hands `sort` the rows of `select` (bound to `values`) as they come, for the program to put
// them in order itself, where that pays: the file reads the rows through an index on another
// column (a period's bills through their day's) in about half the time it takes to read and
// sort them. `sort` gives back whether it could (false: their values were of forms it does
// not order). Returns whether the rows were put in order so; where that does not pay (a server
// sorts as it sends) nothing is read, and false comes back: the caller then has the engine
// order them. Throws DbError.
bool sortInProgram(const Database &db, const QString &select, const QVariantList &values,
                   const std::function<bool(Cursor &)> &sort);

} // namespace kv::db
