/*
 * Prepares SQL straight on the SQLite connection that a Database holds, or on a second read-only
 * connection to the same file, and moves values between SQLite and StoredValue without a QVariant
 * for each. A prepared statement lives in a Handle, which pairs it with the connection its
 * failures are reported from and finalizes it at the end. The order of use is bind, step until it
 * returns false, then reset before the next run. KeptNativeStatement passes such a statement
 * through the connection's StatementCache, so that one SQL text need not be prepared on every use.
 */
#include "nativestatement.h"
#include "boundstatement.h"
#include "recordstore.h"
#include "statementcache.h"

#include <sqlite3.h>

namespace kv::db {

// ---------------------------------------------------------------- NativeStatement

struct NativeStatement::Handle
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // sqlite3_finalize accepts a null pointer, so a Handle whose prepare failed needs no special
    // case.
    ~Handle() { sqlite3_finalize(stmt); }
    // Suits calls whose one success code is SQLITE_OK. step() cannot use it, since sqlite3_step
    // answers SQLITE_ROW or SQLITE_DONE when it goes well.
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw sqliteFailure(db, rc);
    }
};

bool NativeStatement::available(const Database &db)
{
    // open on the embedded database: its own connection is known
    if (db.m_file)
        return true;
    return db.isOpen() && db.engine() == Engine::Sqlite && sqliteHandle(db);
}

NativeStatement::NativeStatement(const Database &db, const QString &sql)
    : m_h(std::make_unique<Handle>())
{
    if (!available(db))
        throw DbError(QStringLiteral("No embedded database connection for a native statement."));
    m_h->db = sqliteHandle(db);
    const QByteArray text = sql.toUtf8();
    // The length counts the bytes of the UTF-8 text, not the characters of the QString. No tail
    // pointer is passed, so only the first SQL statement in the text is compiled.
    m_h->check(sqlite3_prepare_v2(m_h->db, text.constData(), int(text.size()), &m_h->stmt, nullptr));
}

struct NativeReader::Connection
{
    sqlite3 *db = nullptr;
    // Takes a null pointer too. With statements still open on it, sqlite3_close_v2 puts off the
    // real closing until the last of them is finalized.
    ~Connection() { sqlite3_close_v2(db); }
};

std::unique_ptr<NativeReader> NativeReader::beside(const Database &db)
{
    sqlite3 *own = NativeStatement::available(db) ? sqliteHandle(db) : nullptr;
    // A plain BEGIN is not enough: SQLite reports SQLITE_TXN_WRITE only once the transaction has
    // taken the write lock.
    if (!own || sqlite3_txn_state(own, "main") != SQLITE_TXN_WRITE)
        return nullptr;
    const char *file = sqlite3_db_filename(own, "main");
    if (!file || !*file)
        return nullptr;
    {
        NativeStatement mode(db, QStringLiteral("PRAGMA journal_mode"));
        if (!mode.step() || mode.column(0).bytes != "wal")
            return nullptr;
    }
    std::unique_ptr<NativeReader> reader(new NativeReader);
    reader->m_c = std::make_unique<Connection>();
    // SQLite usually hands out a connection even when opening fails. It already belongs to
    // reader->m_c, so it is closed as the exception leaves; only without one is the text taken
    // from the code alone.
    const int rc = sqlite3_open_v2(file, &reader->m_c->db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw reader->m_c->db ? sqliteFailure(reader->m_c->db, rc)
                              : DbError(QString::fromUtf8(sqlite3_errstr(rc)));
    // A read that meets a lock waits up to 10000 ms, ten seconds, before it fails as busy.
    sqlite3_busy_timeout(reader->m_c->db, 10000);
    return reader;
}

NativeReader::~NativeReader() = default;

NativeStatement::NativeStatement(const NativeReader &reader, const QString &sql)
    : m_h(std::make_unique<Handle>())
{
    m_h->db = reader.m_c->db;
    const QByteArray text = sql.toUtf8();
    m_h->check(sqlite3_prepare_v2(m_h->db, text.constData(), int(text.size()), &m_h->stmt, nullptr));
}

NativeStatement::~NativeStatement() = default;

namespace {

sqlite3_destructor_type keeping(NativeStatement::Bytes bytes)
{
    // SQLITE_STATIC lets SQLite read the caller's memory in place; SQLITE_TRANSIENT makes it take
    // its own copy before the bind call returns.
    return bytes == NativeStatement::Bytes::Borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT;
}

} // namespace

void NativeStatement::bind(int parameter, const StoredValue &value, Bytes bytes)
{
    sqlite3_stmt *st = m_h->stmt;
    switch (value.type) {
    case StoredValue::Type::Null:
        m_h->check(sqlite3_bind_null(st, parameter));
        return;
    case StoredValue::Type::Integer:
        m_h->check(sqlite3_bind_int64(st, parameter, value.integer));
        return;
    case StoredValue::Type::Real:
        m_h->check(sqlite3_bind_double(st, parameter, value.real));
        return;
    case StoredValue::Type::Text:
        bind(parameter, value.bytes, bytes);
        return;
    case StoredValue::Type::Blob:
        // No bytes at all stay bytes (a null pointer would bind a null).
        m_h->check(value.bytes.empty()
                       ? sqlite3_bind_zeroblob(st, parameter, 0)
                       : sqlite3_bind_blob64(st, parameter, value.bytes.data(), value.bytes.size(),
                                             keeping(bytes)));
        return;
    }
}

void NativeStatement::bind(int parameter, qint64 value)
{
    m_h->check(sqlite3_bind_int64(m_h->stmt, parameter, value));
}

void NativeStatement::bind(int parameter, std::string_view text, Bytes bytes)
{
    // An empty text stays a text (a null pointer would bind a null).
    m_h->check(sqlite3_bind_text64(m_h->stmt, parameter, text.data() ? text.data() : "",
                                   text.size(), keeping(bytes), SQLITE_UTF8));
}

bool NativeStatement::step()
{
    const int rc = sqlite3_step(m_h->stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset also ends the failed run, so the statement can be bound and stepped again after
    // the exception.
    throw sqliteFailure(m_h->db, sqlite3_reset(m_h->stmt)); // the failure's extended code
}

void NativeStatement::reset()
{
    sqlite3_reset(m_h->stmt);
}

void NativeStatement::clearBindings()
{
    sqlite3_clear_bindings(m_h->stmt);
}

QVariant NativeStatement::value(int column) const
{
    return sqliteValue(m_h->stmt, column);
}

StoredValue NativeStatement::column(int column) const
{
    // One call into the connection for the column; its value is then read without taking the
    // connection's lock again for each part (a statement serves only its connection's thread).
    sqlite3_value *in = sqlite3_column_value(m_h->stmt, column);
    StoredValue v;
    switch (sqlite3_value_type(in)) {
    case SQLITE_INTEGER:
        v.type = StoredValue::Type::Integer;
        v.integer = sqlite3_value_int64(in);
        break;
    case SQLITE_FLOAT:
        v.type = StoredValue::Type::Real;
        v.real = sqlite3_value_double(in);
        break;
    case SQLITE_TEXT: {
        v.type = StoredValue::Type::Text;
        // The text is asked for before its length: sqlite3_value_text may convert the value to
        // UTF-8, and sqlite3_value_bytes then counts the converted form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(in));
        v.bytes = std::string_view(text, size_t(sqlite3_value_bytes(in)));
        break;
    }
    case SQLITE_BLOB: {
        v.type = StoredValue::Type::Blob;
        const auto *bytes = static_cast<const char *>(sqlite3_value_blob(in));
        v.bytes = std::string_view(bytes, size_t(sqlite3_value_bytes(in)));
        break;
    }
    // SQLITE_NULL is the type left over, and v goes back as it was constructed.
    default:
        break;
    }
    return v;
}

int NativeStatement::columnCount() const
{
    return sqlite3_column_count(m_h->stmt);
}

sqlite3_stmt *NativeStatement::handle() const
{
    return m_h->stmt;
}

// ---------------------------------------------------------------- KeptNativeStatement

KeptNativeStatement::KeptNativeStatement(const Database &db, const QString &sql)
    : m_sql(sql)
{
    if (!NativeStatement::available(db))
        throw DbError(QStringLiteral("No embedded database connection for a native statement."));
    if (const std::shared_ptr<StatementCache> cache = db.statementCache()) {
        // Held weakly, so the guard does not keep the cache alive. If the cache is gone by the
        // time the guard ends, the statement is freed instead of put back.
        m_cache = cache;
        m_st = cache->takeNative(sql);
    }
    if (!m_st)
        m_st = std::make_shared<NativeStatement>(db, sql);
}

KeptNativeStatement::~KeptNativeStatement()
{
    // Reset comes first: a statement stopped in the middle of its rows would keep its read open on
    // the file, and SQLite refuses new bindings until it is reset.
    m_st->reset();
    m_st->clearBindings(); // a long list bound stays with nobody
    if (const std::shared_ptr<StatementCache> cache = m_cache.lock())
        cache->putNative(m_sql, std::move(m_st));
}

} // namespace kv::db
