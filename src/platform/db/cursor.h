#pragma once

// The road for walking many rows (a report's lines, a period's bills, a table copied or
// checked row by row); a small result is read whole with Database::query() (database.h).
//
// One statement walked forward with its columns read by type, written once for both engines:
// on the embedded database it steps the engine's own statement and reads each column where the
// engine keeps it, with no QVariant and no allocation per row; on a server it reads the rows as
// they come over the connection (the portable layer's forward-only query, a row at a time),
// never holding the whole result. Another statement run on the same connection while a
// server's rows are still coming (a look-up inside the walk) first takes the rest of them into
// memory, and the walk goes on from there. A statement kept (Keep::Yes: the hot reads, each of
// a modest result) runs on PostgreSQL through the server's client library itself: prepared
// once on the connection, run with its values sent as text, and its result, taken whole, read
// where the client library keeps it; where its rows hold a kind read only through the
// portable layer, or a value is of a kind sent only by it, it runs as any other statement.
// Each typed read gives what the value read by Database::query() gives through the QVariant
// conversion named beside it, so a reader written on it reads alike on both engines. What
// other statements write while a cursor walks should not be the rows being walked.
//
//     kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
//     c.bind(1, day);
//     while (c.next())
//         total += c.money(2);

#include "database.h"
#include "nativestatement.h"

#include "platform/money.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_value;
struct pg_result;

namespace kv::db {

class Cursor
{
public:
    // Keep::Yes keeps the statement prepared on the connection between uses (a long text run
    // on every Show); a server keeps every statement with values anyway.
    enum class Keep { No, Yes };

    // Throws DbError (the statement rejected, no connection).
    Cursor(const Database &db, const QString &sql, Keep keep = Keep::No);
    // On a read-only connection beside the embedded database (NativeReader); the reader
    // outlives the cursor. Only on SQLite.
    Cursor(const NativeReader &reader, const QString &sql);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Whether the rows are read straight off the embedded database's statement.
    bool isNative() const { return m_native != nullptr; }

    // Parameters ('?') count from 1; each value is bound as Database::query() binds it (a
    // date in the form the engine keeps). Binding after next() runs the statement again from
    // its first row with the values then bound.
    void bind(int parameter, qint64 value);
    void bind(int parameter, int value) { bind(parameter, qint64(value)); }
    void bind(int parameter, const QString &text);
    void bind(int parameter, const QDate &day);
    void bind(int parameter, const QVariant &value);
    // Each of `values` to the parameter of its place, from the first.
    void bind(const QVariantList &values);
    // A value as the embedded database keeps it (column() of another cursor, say), bound
    // as it is there; its bytes are borrowed and must live until the statement has run. On a
    // server bound as the QVariant of its kind (a text as QString, bytes as QByteArray).
    void bind(int parameter, const StoredValue &value);

    // Runs a statement that gives no rows (a write) with the values bound; they stay bound.
    void exec();
    // The current row's `column` of another cursor, bound as bind(parameter, from.value(column))
    // binds it; where both read the embedded database's own statements, straight from the
    // engine's row (a look-up run once a row of another walk).
    void bind(int parameter, const Cursor &from, int column);

    // The next row: true while there is one. The first call runs the statement.
    bool next()
    {
        // the common step on the embedded database, its columns read where the engine keeps them
        if (m_native && m_atRow)
            return m_atRow = m_native->step();
        return nextRow();
    }

    int columnCount() const;
    // The current row's column c, from 0, as Database::query()'s value would give it:
    bool isNull(int c) const;           // isNull()
    qint64 integer(int c) const;        // toLongLong()
    std::int32_t int32(int c) const;    // toInt()
    double real(int c) const;           // toDouble()
    kv::Money money(int c) const;       // Money::fromVariant()
    QString text(int c) const;          // toString()
    QDate date(int c) const;            // readDate()
    QVariant value(int c) const;        // the value itself
    // The value's text as UTF-8 (a date as "yyyy-MM-dd", whichever engine keeps it); empty
    // for null. Lives until the next row is read.
    std::string_view utf8(int c) const;
    // A number column that holds an integer that fits in 32 bits, read without a conversion;
    // nothing for null. Anything else as int32() reads it.
    std::optional<std::int32_t> number(int c) const;
    // The form the column's value is kept in, as the embedded database names them; a server's
    // whole numbers are Integer, its other numbers Real, its bytes Blob, and anything else
    // (texts, days, times) Text, with utf8() giving its text. For readers that take the
    // common forms straight and leave the others to a longer road.
    StoredValue::Type kind(int c) const;
    // The column's value as the engine keeps it, read afresh on every call (for a reader that
    // reads each column of a row once): on the embedded database straight off its statement;
    // on a server made from the value, its texts and bytes as utf8() gives them. The bytes
    // live until the next row is read.
    StoredValue column(int c) const { return m_native ? m_native->column(c) : servedColumn(c); }

private:
    friend class Database;
    void run();
    // Runs a kept statement through the server's client library (above): false where it
    // does not run that way.
    bool runServed();
    // The server's result of a kept statement is through, or given up.
    void dropServed();
    bool nextRow();
    // The embedded database's value of the current row's column c, where the statement keeps
    // it (valid until the next step).
    sqlite3_value *fileValue(int c) const;
    StoredValue servedColumn(int c) const;
    // A server's value of the current row, as the portable layer gives it.
    QVariant served(int c) const;
    // The same, made from the client library's result of a kept statement.
    QVariant servedValue(int c) const;
    // The server's walk stops streaming: the current row and the rest are read into memory
    // (another statement is about to run on the connection).
    void holdTheRest();
    // The server's walk is given up or through: its statement ends.
    void endStreaming();

    const Database *m_db = nullptr;
    QString m_sql;
    bool m_keep = false;
    // the embedded database: its own statement, kept on the connection or owned here
    std::unique_ptr<KeptNativeStatement> m_kept;
    std::unique_ptr<NativeStatement> m_own;
    NativeStatement *m_native = nullptr;
    sqlite3_stmt *m_fileStatement = nullptr; // m_native's own
    // a server: the values bound; the rows as they come, or held once another statement ran
    QVariantList m_values;
    std::optional<QSqlQuery> m_streaming;
    const void *m_result = nullptr; // the client library's result of the current row, where it gives it
    int m_resultRow = 0;            // the row's place in it
    std::optional<RecordSet> m_rows;
    pg_result *m_servedResult = nullptr; // a kept statement's whole result, owned here
    int m_servedRows = 0;
    std::vector<std::uint8_t> m_servedKinds; // its columns' kinds, read once
    bool m_started = false;
    bool m_atRow = false;
    // texts made for utf8() where the engine does not keep the value as text
    mutable std::vector<std::string> m_texts;
};

} // namespace kv::db
