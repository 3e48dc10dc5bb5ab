#pragma once

// The road for walking many rows (a report's lines, a period's bills, a table copied or
// checked row by row); a small result is read whole with Database::query() (database.h).
//
// One statement walked forward with its columns read by type, one class for both engines, each
// engine's road in a file of its own:
// - the embedded database (cursor_file.cpp): the engine's own statement stepped, each column
//   read where the engine keeps it, with no QVariant and no allocation per row;
// - a server (cursor_server.cpp): the rows read as they come over the connection (the portable
//   layer's forward-only query, a row at a time, each row's values read off the server's
//   client library's result), never holding the whole result. Another statement run on the
//   same connection while a server's rows are still coming (a look-up inside the walk) first
//   takes the rest of them into memory, and the walk goes on from there. A statement kept
//   (Keep::Yes: the hot reads, each of a modest result) runs through the client library
//   itself: prepared once on the connection (in the round trip of its first run), run with
//   its values sent as text, and its result, taken whole, read where the client library keeps
//   it; where its rows hold a kind
//   read only through the portable layer, or a value is of a kind sent only by it, it runs as
//   any other statement.
// What both share (the road chosen, values bound, the statement run and stepped) is in
// cursor.cpp. Each typed read gives what the value read by Database::query() gives through the
// QVariant conversion named beside it, so a reader written on it reads alike on both engines.
// What other statements write while a cursor walks should not be the rows being walked.
//
// A walk is a unit of work of its own where it starts outside a transaction: a connection the
// server ended meanwhile is made again before its statement is sent (Database::open).
//
//     kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
//     c.bind(1, day);
//     while (c.next())
//         total += c.money(2);

#include "database.h"
#include "nativestatement.h"
#include "storedvalue.h"

#include "platform/money.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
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
    StoredValue column(int c) const { return m_native ? m_native->column(c) : serverColumn(c); }

    // Where the current row's values are read: off the embedded database's own statement, off
    // the server's client library's result (a kept statement's whole result, or the row as it
    // came over the connection), or from the portable layer's values (the rest of a walk held
    // in memory once another statement ran, or a row the driver gives no such result for).
    enum class Road { File, ClientLibrary, Portable };
    Road road() const
    {
        return m_native ? Road::File : m_result ? Road::ClientLibrary : Road::Portable;
    }

private:
    friend class Database;

    // What both roads share (cursor.cpp).
    void run();
    bool nextRow();
    // Starts the statement afresh with the values bound from now on.
    void restart();
    // The text of value(c) as UTF-8, kept until the next row (a day as "yyyy-MM-dd").
    std::string_view keptUtf8(int c) const;
    static bool fitsInt32(qint64 n)
    {
        return n >= std::numeric_limits<std::int32_t>::min()
            && n <= std::numeric_limits<std::int32_t>::max();
    }

    // The embedded database's road (cursor_file.cpp). The value of the current row's column c,
    // where the statement keeps it (valid until the next step).
    sqlite3_value *fileValue(int c) const;
    // A value bound as the file keeps it (Dialect::storedForm's value).
    void bindOnFile(int parameter, const QVariant &stored);
    bool fileIsNull(int c) const;
    qint64 fileInteger(int c) const;
    std::int32_t fileInt32(int c) const;
    double fileReal(int c) const;
    kv::Money fileMoney(int c) const;
    QString fileText(int c) const;
    QDate fileDate(int c) const;
    std::string_view fileUtf8(int c) const;
    StoredValue::Type fileKind(int c) const;

    // A server's road (cursor_server.cpp). Runs the statement: kept ones through the client
    // library where they can, the others as rows that come over the connection.
    void runOnServer();
    // The next row of the result, of the rows as they come, or of the rows held.
    bool nextOnServer();
    int serverColumnCount() const;
    // Runs a kept statement through the server's client library (above): false where it
    // does not run that way.
    bool runKeptOnServer();
    // The server's result of a kept statement is through, or given up.
    void dropKeptResult();
    StoredValue serverColumn(int c) const;
    // A server's value of the current row, as the portable layer gives it.
    QVariant serverValue(int c) const;
    // The same, made from the client library's result of a kept statement.
    QVariant keptResultValue(int c) const;
    bool serverIsNull(int c) const;
    qint64 serverInteger(int c) const;
    std::int32_t serverInt32(int c) const;
    double serverReal(int c) const;
    kv::Money serverMoney(int c) const;
    QString serverText(int c) const;
    QDate serverDate(int c) const;
    std::string_view serverUtf8(int c) const;
    StoredValue::Type serverKind(int c) const;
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
    pg_result *m_keptResult = nullptr; // a kept statement's whole result, owned here
    int m_keptRows = 0;
    std::vector<std::uint8_t> m_keptForms; // its columns' forms (cursor_server.cpp), read once
    bool m_started = false;
    bool m_atRow = false;
    // texts made for utf8() where the engine does not keep the value as text
    mutable std::vector<std::string> m_texts;
};

// Each read goes straight to its road.
inline bool Cursor::isNull(int c) const { return m_native ? fileIsNull(c) : serverIsNull(c); }
inline qint64 Cursor::integer(int c) const { return m_native ? fileInteger(c) : serverInteger(c); }
inline std::int32_t Cursor::int32(int c) const { return m_native ? fileInt32(c) : serverInt32(c); }
inline double Cursor::real(int c) const { return m_native ? fileReal(c) : serverReal(c); }
inline kv::Money Cursor::money(int c) const { return m_native ? fileMoney(c) : serverMoney(c); }
inline QString Cursor::text(int c) const { return m_native ? fileText(c) : serverText(c); }
inline QDate Cursor::date(int c) const { return m_native ? fileDate(c) : serverDate(c); }
inline std::string_view Cursor::utf8(int c) const { return m_native ? fileUtf8(c) : serverUtf8(c); }
inline StoredValue::Type Cursor::kind(int c) const { return m_native ? fileKind(c) : serverKind(c); }

} // namespace kv::db
