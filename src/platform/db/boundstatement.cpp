/*
 * Runs one prepared SQLite statement for row after row, directly on the connection's handle. Both
 * run() forms and runThrough() lead to step(), which binds the values, steps the statement, reads
 * the rows asked for and resets it for the next run. bind() picks the form of a value and
 * bindText() turns text into UTF-8. Texts are bound without a copy, from per-column buffers in the
 * object that must stay unchanged until the step is over; the same buffers save converting a value
 * that repeats from row to row.
 */
#include "boundstatement.h"
#include "database.h"
#include "recordstore.h"

#include <QDateTime>

#include <sqlite3.h>

namespace kv::db {

namespace {

// Null as QtSql's SQLite driver takes it: a null string or bytes, an invalid date or time.
bool boundAsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    // In Qt 6 a QVariant holding a null string or an invalid date is not null itself, so the value
    // inside is asked.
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

} // namespace

// SQLite words its latest failure on the handle, so call this before anything else uses the
// connection.
DbError sqliteFailure(sqlite3 *db, int rc)
{
    return engineFailure(Engine::Sqlite,
                         QString::number(rc),
                         QString::fromUtf8(sqlite3_errmsg(db)),
                         false,
                         QString::fromUtf8(sqlite3_db_filename(db, "main")));
}

BoundStatement::BoundStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // On failure SQLite leaves m_stmt null, so the throw leaks nothing although the destructor
    // will not run.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw error(rc);
}

BoundStatement::~BoundStatement()
{
    sqlite3_finalize(m_stmt);
}

void BoundStatement::run(const QVariantList &row, const Dialect &dialect,
                         std::optional<QVariantList> *first)
{
    m_values.resize(size_t(row.size()));
    // Only pointers are kept, good for this call while the caller's row lives.
    for (qsizetype i = 0; i < row.size(); ++i)
        m_values[size_t(i)] = &row.at(i);
    run(m_values, dialect, first);
}

int BoundStatement::runThrough(const QVariantList &values, const Dialect &dialect,
                               std::vector<QVariantList> &rows)
{
    m_values.resize(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values[size_t(i)] = &values.at(i);
    return step(m_values, dialect, nullptr, &rows);
}

void BoundStatement::run(std::span<const QVariant *const> row, const Dialect &dialect,
                         std::optional<QVariantList> *first)
{
    step(row, dialect, first, nullptr);
}

int BoundStatement::step(std::span<const QVariant *const> row, const Dialect &dialect,
                         std::optional<QVariantList> *first, std::vector<QVariantList> *all)
{
    // Sized before the first bind: SQLite holds pointers into m_text, and growing it halfway
    // through a row would move the buffers.
    if (m_text.size() < row.size()) {
        m_text.resize(size_t(row.size()));
        m_lastDate.resize(size_t(row.size()));
        m_lastText.resize(size_t(row.size()));
        m_bound.resize(qsizetype(row.size()));
    }
    for (size_t i = 0; i < row.size(); ++i) {
        // SQLite counts parameters from 1, the slots count from 0.
        const int at = int(i) + 1;
        const int rc = bind(at, *row[i], dialect, i);
        if (rc != SQLITE_OK)
            throw error(rc);
    }
    int rc = sqlite3_step(m_stmt);
    const auto failed = [&] {
        // The reset also readies the statement for another run after the failure.
        rc = sqlite3_reset(m_stmt); // the failure's extended code
        return error(rc);
    };
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw failed();
    const auto rowValues = [&] {
        QVariantList values;
        const int columns = sqlite3_column_count(m_stmt);
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values << sqliteValue(m_stmt, c);
        return values;
    };
    if (first) {
        // Emptied first, so a value from an earlier run does not pass for a row.
        first->reset();
        if (rc == SQLITE_ROW)
            *first = rowValues();
    }
    if (all) {
        // The first row was already stepped to above, so it is read before stepping on.
        for (; rc == SQLITE_ROW; rc = sqlite3_step(m_stmt))
            all->push_back(rowValues());
        if (rc != SQLITE_DONE)
            throw failed();
    }
    // sqlite3_changes() keeps the count of the last writing statement, so after a mere read it
    // would report an older one. It is asked before anything else runs.
    const int changed = sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes(m_db);
    sqlite3_reset(m_stmt);
    return changed;
}

int BoundStatement::bind(int at, const QVariant &in, const Dialect &dialect, size_t slot)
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
    // An unsigned value can pass the int range: 4294967295 needs the 64-bit form.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(m_stmt, at, in.toLongLong());
    case QMetaType::QDate: {
        // Rows of one batch mostly share their days: the text of the last one is kept.
        const QDate d = in.toDate();
        // The slot's buffer still holds this day's text, so neither storedForm() nor a conversion
        // is needed.
        if (d.isValid() && d == m_lastDate[slot]) {
            const std::string &b = m_text[slot];
            return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
        }
        break;
    }
    default:
        break;
    }
    // Kept in the member, not a local: a blob is bound by address and must live until the step.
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
        // Set after bindText(), which clears it.
        if (in.typeId() == QMetaType::QDate)
            m_lastDate[slot] = in.toDate();
        return rc;
    }
    default:
        return bindText(at, v.toString(), slot);
    }
}

int BoundStatement::bindText(int at, const QString &s, size_t slot)
{
    // The buffer is about to hold another text; a day left here would make bind() send that text
    // as the date.
    m_lastDate[slot] = QDate();
    std::string &b = m_text[slot];
    // The very text of the row before (rows of one batch share their repeated values):
    // its UTF-8 is in the buffer already. The inserter keeps that text, so a string that
    // shares its data is unchanged (raw data, which may change under the same address,
    // shares nothing).
    QString &last = m_lastText[slot];
    if (last.isSharedWith(s) && last.constData() == s.constData() && last.size() == s.size())
        return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
    // Holding a share keeps the data alive, so its address cannot come to hold another text while
    // it is compared against.
    last = s;
    const qsizetype n = s.size();
    b.resize(size_t(n));
    const QChar *from = s.constData();
    qsizetype i = 0;
    // ASCII is copied a byte to a character. At the first other character the whole text is
    // converted again: "Zoë" stops at 2 and becomes 4 bytes.
    for (; i < n && from[i].unicode() < 0x80; ++i)
        b[size_t(i)] = char(from[i].unicode());
    if (i < n) {
        const QByteArray utf8 = s.toUtf8();
        b.assign(utf8.constData(), size_t(utf8.size()));
    }
    // An empty text still has a non-null pointer here, so it is stored as empty text and not as
    // NULL.
    return sqlite3_bind_text(m_stmt, at, b.data(), int(b.size()), SQLITE_STATIC);
}

DbError BoundStatement::error(int rc) const
{
    return sqliteFailure(m_db, rc);
}

} // namespace kv::db
