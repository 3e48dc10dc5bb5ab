#include "rowinserter.h"
#include "recordstore.h"
#include "statementcache.h"

#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace kv::db {

namespace {

sqlite3 *connectionOf(const Database &db)
{
    const QSqlDriver *driver = db.handle().driver();
    if (!driver)
        return nullptr;
    const QVariant h = driver->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Null as QtSql's SQLite driver takes it: a null string or bytes, an invalid date or time.
bool boundAsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

// The failure as the engine words it; busy and locked files are transient.
DbError sqliteError(sqlite3 *db, int rc)
{
    return engineFailure(Engine::Sqlite,
                         QString::number(rc),
                         QString::fromUtf8(sqlite3_errmsg(db)),
                         false,
                         QString::fromUtf8(sqlite3_db_filename(db, "main")));
}

} // namespace

// ---------------------------------------------------------------- SQLite

class BoundStatement
{
public:
    BoundStatement(sqlite3 *db, const QString &sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw error(rc);
    }
    ~BoundStatement() { sqlite3_finalize(m_stmt); }

    // Binds the row as QtSql's driver binds it and runs the statement; with `first`, the
    // first row it gives goes there (nothing when it gives none).
    void run(const QVariantList &row, const Dialect &dialect,
             std::optional<QVariantList> *first = nullptr)
    {
        m_values.resize(size_t(row.size()));
        for (qsizetype i = 0; i < row.size(); ++i)
            m_values[size_t(i)] = &row.at(i);
        run(m_values, dialect, first);
    }
    void run(std::span<const QVariant *const> row, const Dialect &dialect,
             std::optional<QVariantList> *first = nullptr)
    {
        if (m_text.size() < row.size()) {
            m_text.resize(size_t(row.size()));
            m_lastDate.resize(size_t(row.size()));
            m_lastText.resize(size_t(row.size()));
            m_bound.resize(qsizetype(row.size()));
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const int at = int(i) + 1;
            const int rc = bind(at, *row[i], dialect, i);
            if (rc != SQLITE_OK)
                throw error(rc);
        }
        int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            rc = sqlite3_reset(m_stmt); // the failure's extended code
            throw error(rc);
        }
        if (first) {
            first->reset();
            if (rc == SQLITE_ROW) {
                QVariantList values;
                const int columns = sqlite3_column_count(m_stmt);
                values.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    values << sqliteValue(m_stmt, c);
                *first = std::move(values);
            }
        }
        sqlite3_reset(m_stmt);
    }

private:
    int bind(int at, const QVariant &in, const Dialect &dialect, size_t slot)
    {
        // The plain values straight from the row; the rest in the form the database keeps.
        switch (in.typeId()) {
        case QMetaType::QString: {
            const auto *s = static_cast<const QString *>(in.constData());
            if (s->isNull())
                return sqlite3_bind_null(m_stmt, at);
            if (s->contains(QChar(u'\0')))
                throw DbError(nulInTextMessage());
            return bindText(at, *s, slot);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(m_stmt, at, in.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(m_stmt, at, in.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_stmt, at, in.toLongLong());
        case QMetaType::QDate: {
            // Rows of one batch mostly share their days: the text of the last one is kept.
            const QDate d = in.toDate();
            if (d.isValid() && d == m_lastDate[slot]) {
                const std::string &b = m_text[slot];
                return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
            }
            break;
        }
        default:
            break;
        }
        QVariant &v = m_bound[qsizetype(slot)];
        v = dialect.storedForm(in);
        if (boundAsNull(v))
            return sqlite3_bind_null(m_stmt, at);
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const auto *bytes = static_cast<const QByteArray *>(v.constData());
            return sqlite3_bind_blob(m_stmt, at, bytes->constData(), int(bytes->size()),
                                     SQLITE_STATIC);
        }
        case QMetaType::QDateTime:
            return bindText(at, v.toDateTime().toString(Qt::ISODateWithMs), slot);
        case QMetaType::QTime:
            return bindText(at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")), slot);
        case QMetaType::QString: {
            const int rc = bindText(at, *static_cast<const QString *>(v.constData()), slot);
            if (in.typeId() == QMetaType::QDate)
                m_lastDate[slot] = in.toDate();
            return rc;
        }
        default:
            return bindText(at, v.toString(), slot);
        }
    }

    // The text as UTF-8 in the slot's own buffer, which lives until the next row.
    int bindText(int at, const QString &s, size_t slot)
    {
        m_lastDate[slot] = QDate();
        std::string &b = m_text[slot];
        // The very text of the row before (rows of one batch share their repeated values):
        // its UTF-8 is in the buffer already. The inserter keeps that text, so a string that
        // shares its data is unchanged (raw data, which may change under the same address,
        // shares nothing).
        QString &last = m_lastText[slot];
        if (last.isSharedWith(s) && last.constData() == s.constData() && last.size() == s.size())
            return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
        last = s;
        const qsizetype n = s.size();
        b.resize(size_t(n));
        const QChar *from = s.constData();
        qsizetype i = 0;
        for (; i < n && from[i].unicode() < 0x80; ++i)
            b[size_t(i)] = char(from[i].unicode());
        if (i < n) {
            const QByteArray utf8 = s.toUtf8();
            b.assign(utf8.constData(), size_t(utf8.size()));
        }
        return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
    }

    DbError error(int rc) const { return sqliteError(m_db, rc); }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<const QVariant *> m_values; // the row being bound
    QVariantList m_bound;              // values bound in another form, per column
    std::vector<std::string> m_text;   // texts bound as UTF-8, per column
    std::vector<QDate> m_lastDate;     // the day whose text the column's buffer holds
    std::vector<QString> m_lastText;   // the text whose UTF-8 the column's buffer holds
};

// ---------------------------------------------------------------- RowInserter

RowInserter::RowInserter(const Database &db, const QString &table, const QStringList &columns)
    : m_db(db)
    , m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(u',')))
    , m_oneRow(QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(u',')
               + QLatin1Char(')'))
    , m_columns(int(columns.size()))
    , m_rowsPerStatement(std::max(1, 2000 / std::max(1, int(columns.size()))))
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (db.engine() == Engine::Sqlite)
        if (sqlite3 *handle = connectionOf(db))
            m_sqlite = std::make_unique<BoundStatement>(handle, m_head + m_oneRow);
}

RowInserter::~RowInserter() = default;

void RowInserter::add(std::span<const QVariant *const> row)
{
    if (qsizetype(row.size()) != m_columns)
        throw DbError(QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(m_columns));
    if (m_sqlite) {
        m_sqlite->run(row, m_db.dialect());
        ++m_written;
        return;
    }
    for (const QVariant *v : row)
        m_pending << *v;
    if (++m_pendingRows == m_rowsPerStatement)
        flush();
}

void RowInserter::add(const QVariantList &row)
{
    if (row.size() != m_columns)
        throw DbError(QStringLiteral("a row of %1 values for %2 columns").arg(row.size()).arg(m_columns));
    if (m_sqlite) {
        m_sqlite->run(row, m_db.dialect());
        ++m_written;
        return;
    }
    m_pending += row;
    if (++m_pendingRows == m_rowsPerStatement)
        flush();
}

void RowInserter::finish()
{
    if (m_pendingRows > 0)
        flush();
}

void RowInserter::flush()
{
    QString partial;
    if (m_pendingRows == m_rowsPerStatement) {
        if (m_fullSql.isEmpty())
            m_fullSql = m_head + QStringList(m_rowsPerStatement, m_oneRow).join(u',');
    } else {
        partial = m_head + QStringList(m_pendingRows, m_oneRow).join(u',');
    }
    m_db.exec(partial.isEmpty() ? m_fullSql : partial, m_pending);
    m_written += m_pendingRows;
    m_pending.clear();
    m_pendingRows = 0;
}

qint64 RowInserter::insertAll(const Database &db, const QString &table, const QStringList &columns,
                              const std::vector<QVariantList> &rows)
{
    RowInserter inserter(db, table, columns);
    for (const QVariantList &row : rows)
        inserter.add(row);
    inserter.finish();
    return inserter.written();
}

// ---------------------------------------------------------------- FirstRowQuery

FirstRowQuery::FirstRowQuery(const Database &db, const QString &sql)
    : m_db(db)
    , m_sql(sql)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (db.engine() == Engine::Sqlite)
        if (sqlite3 *handle = connectionOf(db))
            m_sqlite = std::make_unique<BoundStatement>(handle, sql);
}

FirstRowQuery::~FirstRowQuery() = default;

std::optional<QVariantList> FirstRowQuery::first(const QVariantList &values)
{
    std::optional<QVariantList> row;
    if (m_sqlite) {
        m_sqlite->run(values, m_db.dialect(), &row);
        return row;
    }
    const RecordSet rs = m_db.openForwardOnly(m_sql, values);
    if (!rs.eof()) {
        QVariantList fields;
        for (int c = 0; c < rs.fieldCount(); ++c)
            fields << rs.field(c);
        row = std::move(fields);
    }
    return row;
}

// ---------------------------------------------------------------- NativeStatement

struct NativeStatement::Handle
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    ~Handle() { sqlite3_finalize(stmt); }
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc);
    }
};

bool NativeStatement::available(const Database &db)
{
    return db.isOpen() && db.engine() == Engine::Sqlite && connectionOf(db);
}

NativeStatement::NativeStatement(const Database &db, const QString &sql)
    : m_h(std::make_unique<Handle>())
{
    if (!available(db))
        throw DbError(QStringLiteral("No embedded database connection for a native statement."));
    m_h->db = connectionOf(db);
    const QByteArray text = sql.toUtf8();
    m_h->check(sqlite3_prepare_v2(m_h->db, text.constData(), int(text.size()), &m_h->stmt, nullptr));
}

struct NativeReader::Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

std::unique_ptr<NativeReader> NativeReader::beside(const Database &db)
{
    sqlite3 *own = NativeStatement::available(db) ? connectionOf(db) : nullptr;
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
    const int rc = sqlite3_open_v2(file, &reader->m_c->db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw reader->m_c->db ? sqliteError(reader->m_c->db, rc)
                              : DbError(QString::fromUtf8(sqlite3_errstr(rc)));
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
    throw sqliteError(m_h->db, sqlite3_reset(m_h->stmt)); // the failure's extended code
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
    default:
        break;
    }
    return v;
}

int NativeStatement::columnCount() const
{
    return sqlite3_column_count(m_h->stmt);
}

// ---------------------------------------------------------------- KeptNativeStatement

KeptNativeStatement::KeptNativeStatement(const Database &db, const QString &sql)
    : m_sql(sql)
{
    if (!NativeStatement::available(db))
        throw DbError(QStringLiteral("No embedded database connection for a native statement."));
    if (const std::shared_ptr<StatementCache> cache = StatementCache::of(&db)) {
        m_cache = cache;
        m_st = cache->takeNative(sql);
    }
    if (!m_st)
        m_st = std::make_shared<NativeStatement>(db, sql);
}

KeptNativeStatement::~KeptNativeStatement()
{
    m_st->reset();
    m_st->clearBindings(); // a long list bound stays with nobody
    if (const std::shared_ptr<StatementCache> cache = m_cache.lock())
        cache->putNative(m_sql, std::move(m_st));
}

} // namespace kv::db
