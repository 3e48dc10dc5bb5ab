#pragma once

// The embedded database's own statements, for bulk work over many rows where a QVariant per
// value is the cost: bound and read exactly as the file keeps the values, on the connection
// of a Database or on a read-only connection of their own beside it. Only on SQLite.

#include "database.h"
#include "storedvalue.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>

struct sqlite3_stmt;

namespace kv::db {

class StatementCache;

// A read-only connection of its own on the embedded database's file, for reading on another
// thread while `db` holds its write transaction. The file is in write-ahead mode, so nobody
// else commits while that transaction lasts: the reader sees the very rows `db` sees, but
// for `db`'s own changes not yet committed. One thread at a time uses it.
class NativeReader
{
public:
    // None when `db` keeps no such file (in memory, or not in write-ahead mode), or is not
    // in a write transaction. Throws DbError when the file cannot be opened.
    static std::unique_ptr<NativeReader> beside(const Database &db);
    ~NativeReader();
    NativeReader(const NativeReader &) = delete;
    NativeReader &operator=(const NativeReader &) = delete;

private:
    NativeReader() = default;
    friend class NativeStatement;
    struct Connection;
    std::unique_ptr<Connection> m_c;
};

// One statement on the embedded database's own connection, bound and read without any
// conversion, for bulk work over many rows where QVariant per value is the cost. Only on
// SQLite: available() says whether `db` has such a connection; the constructor throws DbError
// when not. Failures throw DbError (a busy file as transient).
class NativeStatement
{
public:
    static bool available(const Database &db);

    NativeStatement(const Database &db, const QString &sql);
    // On a reader's connection; the reader outlives the statement.
    NativeStatement(const NativeReader &reader, const QString &sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    // Parameters count from 1. A text or bytes value is copied by the engine, or with
    // Borrowed read where it lies when the statement steps: it must stay there until then.
    enum class Bytes { Copied, Borrowed };
    void bind(int parameter, const StoredValue &value, Bytes bytes = Bytes::Copied);
    void bind(int parameter, qint64 value);
    void bind(int parameter, std::string_view text, Bytes bytes = Bytes::Copied);
    // The next row (true), or the end of the rows (false; a write has then been done).
    // After the end, reset() runs the statement again with the values bound.
    bool step();
    void reset();
    // Unbinds every parameter (each reads as null).
    void clearBindings();

    // A column of the current row, from 0.
    StoredValue column(int column) const;
    // The same column read as Database::query() reads it.
    QVariant value(int column) const;
    int columnCount() const;
    // The engine's own statement, for a reader that reads its columns in place (Cursor).
    sqlite3_stmt *handle() const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_h;
};

// A NativeStatement on `db`'s own connection kept prepared there between uses: taken from the
// connection's statements when one of the same text is kept, else prepared, and reset and
// put back when the guard goes (freed with the connection's other statements, before it
// closes). Use it where a long text would be prepared on every call. Throws as
// NativeStatement does.
class KeptNativeStatement
{
public:
    KeptNativeStatement(const Database &db, const QString &sql);
    ~KeptNativeStatement();
    KeptNativeStatement(const KeptNativeStatement &) = delete;
    KeptNativeStatement &operator=(const KeptNativeStatement &) = delete;

    NativeStatement &operator*() const { return *m_st; }
    NativeStatement *operator->() const { return m_st.get(); }

private:
    std::shared_ptr<NativeStatement> m_st;
    std::weak_ptr<StatementCache> m_cache;
    QString m_sql;
};

} // namespace kv::db
