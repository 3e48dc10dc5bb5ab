#pragma once

// One table read side by side on several connections: read-only connections of their own
// beside a write transaction, and the table's rows in shares for them.

#include "cursor.h"
#include "nativestatement.h"

#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <vector>

namespace kv::db {

// Read-only connections of their own beside `db`'s write transaction, each for one thread at a
// time, where the engine gives them: on a file in write-ahead mode nobody else commits while
// the transaction lasts, so a reader sees the very rows the transaction sees, but for its own
// changes not yet committed. None elsewhere (a server, a file in memory or not in write-ahead
// mode, no write transaction): `db` then reads alone.
class ReadersBeside
{
public:
    // Up to `wanted` of them. Throws DbError when the file cannot be opened.
    ReadersBeside(const Database &db, int wanted);
    ~ReadersBeside();
    ReadersBeside(const ReadersBeside &) = delete;
    ReadersBeside &operator=(const ReadersBeside &) = delete;

    int count() const { return int(m_readers.size()); }
    // A statement on reader `n` (from 0); the reader outlives it.
    std::unique_ptr<Cursor> open(int n, const QString &sql) const;
    // Closes them (their statements ended first).
    void close() { m_readers.clear(); }

private:
    std::vector<std::unique_ptr<NativeReader>> m_readers;
};

// The rows of one table in shares, taken one at a time by whoever reads next, on any thread:
// ranges of the rows' numbers small enough for `readers` side by side to share them out, where
// rows keep a number and more than one reads (the file); else one share of every row.
class RowShares
{
public:
    // Throws DbError.
    RowShares(const Database &db, const QString &table, int readers);

    // The next share: a condition on the table's rows (for the statement's WHERE) and the
    // values bound to it; false once none is left.
    bool take(QString &condition, QVariantList &values);

private:
    QString m_rowNumber;
    qint64 m_from = 0, m_to = 0, m_rows = 0; // m_rows: a share's; 0: one share of every row
    std::atomic<qint64> m_next {0};
};

} // namespace kv::db
