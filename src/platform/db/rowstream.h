#pragma once

// Many rows into one table, each row given as the file keeps its values (StoredValue, no
// QVariant a value): on the embedded database one statement prepared once and run a row, on a
// server one COPY stream (copyin.h) for every row. For loading a list of many rows read from
// outside; inside the caller's transaction.

#include "copyin.h"
#include "database.h"
#include "nativestatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace kv::db {

class RowStream
{
public:
    // Throws DbError when the table cannot take the rows.
    RowStream(const Database &db, const QString &table, const QStringList &columns);
    // A stream left unfinished on a server is abandoned: the server keeps none of its rows, and
    // the caller's transaction cannot commit until it is rolled back (to a savepoint, say).
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // `row` holds one value a column, a date or time as its text ("2024-03-01"), which both
    // engines read as the value; texts and bytes need live only during the call. Throws
    // DbError (a text holding a NUL character among them).
    void add(std::span<const StoredValue> row);
    // Every row is in the table when it returns. Throws DbError.
    void finish();
    qint64 written() const { return m_written; }

private:
    std::unique_ptr<NativeStatement> m_file;
    std::unique_ptr<CopyIn> m_server;
    qint64 m_written = 0;
};

// A part of the caller's transaction that can be undone alone: what was written since it
// began is rolled back by undo() (or when it goes without keep()), what was written before
// stays, and the transaction goes on. On a server a statement that failed inside it (a stream
// abandoned) is undone with it, and the transaction can commit again.
class Savepoint
{
public:
    // Throws DbError; outside a transaction as well.
    explicit Savepoint(Database &db);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void keep();
    void undo();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace kv::db
