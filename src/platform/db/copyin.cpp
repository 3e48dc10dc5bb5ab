/*
 * Streams rows into a server table as COPY text. open() returns a stream only once the server
 * waits for data; add() then builds tab-separated lines in m_held, which send() passes on whenever
 * it reaches kSendAt. finish() sends what is left, ends the stream and takes the server's verdict.
 * m_open tells the destructor whether a stream still has to be abandoned.
 */
#include "copyin.h"

#include "serverclient.h"

#include <QSqlError>

#include <libpq-fe.h>

#include "platform/lazylib.h"

#include <charconv>
#include <cmath>

// The server's client library, which the portable layer's driver has loaded already.
#define PQexec KV_LAZY("libpq.so.5", PQexec)
#define PQputCopyData KV_LAZY("libpq.so.5", PQputCopyData)
#define PQputCopyEnd KV_LAZY("libpq.so.5", PQputCopyEnd)
#define PQgetResult KV_LAZY("libpq.so.5", PQgetResult)

namespace kv::db {

namespace {

// Rows are handed to the client library in pieces of about this many bytes.
constexpr size_t kSendAt = 256 * 1024;

// `bytes` as the stream's text format writes a value: its separators and backslash escaped.
void appendEscaped(std::string &out, std::string_view bytes)
{
    // Left bare, a tab would start another column, a line end would cut the row, and a backslash
    // would begin an escape.
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendValue(std::string &out, const StoredValue &v)
{
    // Room enough: the shortest form of a double takes at most 24 characters, a 64-bit integer 20.
    char digits[40];
    switch (v.type) {
    case StoredValue::Type::Null:
        // A text that itself reads \N leaves appendEscaped() with its backslash doubled, so it is
        // not taken for a null.
        out += "\\N";
        return;
    case StoredValue::Type::Integer:
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v.integer).ptr);
        return;
    case StoredValue::Type::Real:
        if (std::isnan(v.real))
            out += "NaN";
        else if (std::isinf(v.real))
            out += v.real > 0 ? "Infinity" : "-Infinity";
        else
            out.append(digits, std::to_chars(digits, digits + sizeof digits, v.real).ptr);
        return;
    case StoredValue::Type::Text:
        if (v.bytes.find('\0') != std::string_view::npos)
            throw DbError(nulInTextMessage());
        appendEscaped(out, v.bytes);
        return;
    case StoredValue::Type::Blob: {
        static constexpr char hex[] = "0123456789abcdef";
        // Two backslashes go out; the stream's unescaping leaves one, giving the \x that opens a
        // hex value. The byte 0x4A alone is sent as \\x4a.
        out += "\\\\x";
        for (const char c : v.bytes) {
            out += hex[(unsigned char)c >> 4];
            out += hex[(unsigned char)c & 15];
        }
        return;
    }
    }
}

} // namespace

std::unique_ptr<CopyIn>
CopyIn::open(const Database &db, const QString &table, const QStringList &columns)
{
    if (!serverConnection(db))
        return nullptr;
    const Database::StatementWait through(db);
    PGconn *conn = db.serverForStatement();
    if (!conn)
        return nullptr;
    // The table and its columns are the program's own names, never a user's text.
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table, columns.join(QStringLiteral(", ")))
                               .toUtf8();
    std::unique_ptr<CopyIn> copy(new CopyIn(db, conn));
    PGresult *r = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COPY_IN) {
        // No stream began, so the destructor must not try to end one.
        copy->m_open = false;
        const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // Copied because the field belongs to the result, which is cleared before the throw.
        const std::string code = state ? state : "";
        PQclear(r);
        throw copy->failure(code.c_str());
    }
    PQclear(r);
    return copy;
}

CopyIn::CopyIn(const Database &db, PGconn *conn)
    : m_db(db)
    , m_conn(conn)
{
    m_held.reserve(kSendAt + 4096);
}

CopyIn::~CopyIn()
{
    if (!m_open)
        return;
    // Abandoned: the server takes none of the rows, and the connection is free again.
    if (PQputCopyEnd(m_conn, "the rows were abandoned") == 1)
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
}

void CopyIn::add(std::span<const StoredValue> row)
{
    // A row that throws midway is cut back to here, so that the buffer holds whole rows only.
    const size_t before = m_held.size();
    try {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                m_held += '\t';
            appendValue(m_held, row[c]);
        }
    } catch (...) {
        m_held.resize(before);
        throw;
    }
    m_held += '\n';
    if (m_held.size() >= kSendAt)
        send();
}

void CopyIn::send()
{
    if (m_held.empty())
        return;
    if (PQputCopyData(m_conn, m_held.data(), int(m_held.size())) != 1)
        throw failure(nullptr);
    m_held.clear();
}

void CopyIn::finish()
{
    const Database::StatementWait through(m_db);
    // Sent while m_open is still true: if this throws, the destructor still abandons the stream.
    send();
    m_open = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        throw failure(nullptr);
    // Every result is taken, the connection free for the next statement, before a failure
    // is told.
    std::string state;
    // The first failure is the one told; later results are only cleared.
    bool failed = false;
    while (PGresult *r = PQgetResult(m_conn)) {
        if (!failed && PQresultStatus(r) != PGRES_COMMAND_OK) {
            failed = true;
            const char *s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = s ? s : "";
        }
        PQclear(r);
    }
    if (failed)
        throw failure(state.c_str());
}

// Goes through Database::failed() so that a connection lost during the stream is remembered there
// too.
DbError CopyIn::failure(const char *state)
{
    return m_db.failed(serverError(m_conn, state));
}

} // namespace kv::db
