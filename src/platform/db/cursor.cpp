// What both roads of the cursor share: the road chosen, values bound, the statement run and
// stepped. The reads of each road are in cursor_file.cpp and cursor_server.cpp.

#include "cursor.h"

#include <limits>

namespace kv::db {

// Each cursor takes one of two roads when it is built: with m_native set, calls go to the embedded
// database's statement; with it null, values gather in m_values and the statement runs through
// m_db. Binding calls restart(), which ends a walk under way, and the next nextRow() runs the
// statement with the values then held. m_started tells whether that run has begun and m_atRow
// whether a row can be read, so columns are read after nextRow() has returned true.
Cursor::Cursor(const Database &db, const QString &sql, Keep keep)
    : m_db(&db)
    , m_sql(sql)
    , m_keep(keep == Keep::Yes)
{
    if (NativeStatement::available(db)) {
        if (keep == Keep::Yes) {
            m_kept = std::make_unique<KeptNativeStatement>(db, sql);
            // The first star reaches the KeptNativeStatement, the second the statement inside it;
            // m_native owns nothing, so m_kept or m_own must outlive its use.
            m_native = &**m_kept;
        } else {
            m_own = std::make_unique<NativeStatement>(db, sql);
            m_native = m_own.get();
        }
        m_fileStatement = m_native->handle();
    } else if (db.isClosed()) {
        // A connection the server ended is made again when the statement runs.
        throw DbError(QStringLiteral("The database is not open."));
    }
}

// m_db stays null here, so code on the native road must test it before use. The members are
// initialised in the order they are declared: m_own, then m_native, then the handle taken from it.
Cursor::Cursor(const NativeReader &reader, const QString &sql)
    : m_sql(sql)
    , m_own(std::make_unique<NativeStatement>(reader, sql))
    , m_native(m_own.get())
    , m_fileStatement(m_native->handle())
{
}

Cursor::~Cursor()
{
    // A walk still open goes back through Database::endWalk() with its text, values and this
    // cursor, so it has to end while the members still exist.
    endStreaming();
    dropServed();
}

void Cursor::restart()
{
    // Binding several values in a row therefore resets the statement once, at the first of them.
    if (!m_started)
        return;
    if (m_native) {
        m_native->reset();
    } else {
        endStreaming();
        dropServed();
        m_rows.reset();
    }
    // m_values is left alone, so on a server a parameter not bound again keeps its value for the
    // next run.
    m_started = m_atRow = false;
}

void Cursor::bind(int parameter, qint64 value)
{
    if (!m_native) {
        bind(parameter, QVariant(value));
        return;
    }
    restart();
    m_native->bind(parameter, value);
}

void Cursor::bind(int parameter, const QString &text)
{
    if (!m_native) {
        bind(parameter, QVariant(text));
        return;
    }
    if (text.isNull()) {
        bind(parameter, QVariant(QMetaType::fromType<QString>()));
        return;
    }
    // Checked before restart(), so a refused text leaves the current walk where it was.
    if (text.contains(QChar(0)))
        throw DbError(nulInTextMessage());
    restart();
    const QByteArray bytes = text.toUtf8();
    m_native->bind(parameter, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void Cursor::bind(int parameter, const QDate &day)
{
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    // The short form below has room for exactly four year digits. A null day gives y = 0 and so
    // takes the QVariant road too.
    if (!m_native || y < 1000 || y > 9999) {
        bind(parameter, QVariant(day));
        return;
    }
    // the file's form of a day (Dialect::storedForm), written here without a text on the way
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10),   '-',                      char('0' + m / 10),
                           char('0' + m % 10),   '-',                      char('0' + d / 10),
                           char('0' + d % 10)};
    restart();
    m_native->bind(parameter, std::string_view(text, sizeof text));
}

void Cursor::bind(int parameter, const QVariant &value)
{
    restart();
    if (m_native) {
        // A cursor on a NativeReader has no Database to ask for the stored form, so its value is
        // bound as it comes.
        bindOnFile(parameter, m_db ? m_db->dialect().storedForm(value) : value);
        return;
    }
    // Parameters may come in any order: binding the third first makes a list of three, the first
    // two being invalid QVariants until they are bound.
    if (m_values.size() < parameter)
        m_values.resize(parameter);
    m_values[parameter - 1] = value;
}

void Cursor::bind(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void Cursor::bind(int parameter, const StoredValue &value)
{
    if (m_native) {
        restart();
        m_native->bind(parameter, value, NativeStatement::Bytes::Borrowed);
        return;
    }
    switch (value.type) {
    case StoredValue::Type::Null:
        bind(parameter, QVariant());
        return;
    case StoredValue::Type::Integer:
        bind(parameter, QVariant(value.integer));
        return;
    case StoredValue::Type::Real:
        bind(parameter, QVariant(value.real));
        return;
    case StoredValue::Type::Text:
        bind(parameter,
             QVariant(QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size()))));
        return;
    case StoredValue::Type::Blob:
        bind(parameter, QVariant(QByteArray(value.bytes.data(), qsizetype(value.bytes.size()))));
        return;
    }
}

void Cursor::bind(int parameter, const Cursor &from, int column)
{
    if (!m_native || !from.m_native) {
        bind(parameter, from.value(column));
        return;
    }
    restart();
    m_native->bind(parameter, from.m_native->column(column));
}

void Cursor::exec()
{
    if (m_native) {
        // A walk left part way must go back to its start, or the step below would read its next
        // row instead of running the statement.
        if (m_started)
            m_native->reset();
        m_native->step();
        m_native->reset();
    } else {
        endStreaming();
        dropServed();
        m_rows.reset();
        m_db->exec(m_sql, m_values);
    }
    m_started = m_atRow = false;
}

void Cursor::run()
{
    // On the embedded database nothing has run yet at this point; the step() that follows in
    // nextRow() does it.
    m_started = true;
    if (!m_native)
        runOnServer();
}

bool Cursor::nextRow()
{
    if (!m_started)
        run();
    else if (m_native && !m_atRow)
        return false; // the rows are through; reading on would run the statement again
    m_atRow = m_native ? m_native->step() : nextOnServer();
    // the columns are the statement's: counted on its first row
    if (m_atRow && m_texts.empty())
        m_texts.resize(size_t(columnCount()));
    return m_atRow;
}

int Cursor::columnCount() const
{
    return m_native ? m_native->columnCount() : serverColumnCount();
}

QVariant Cursor::value(int c) const
{
    return m_native ? m_native->value(c) : served(c);
}

// Needs a row to have been read, since that is what sizes m_texts. A second call for the same
// column writes over the string the first view points to.
std::string_view Cursor::keptUtf8(int c) const
{
    const QVariant v = value(c);
    std::string &kept = m_texts[size_t(c)];
    if (v.isNull()) {
        kept.clear();
        return {};
    }
    const QByteArray bytes
        = (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString()).toUtf8();
    kept.assign(bytes.constData(), size_t(bytes.size()));
    return kept;
}

std::optional<std::int32_t> Cursor::number(int c) const
{
    if (isNull(c))
        return std::nullopt;
    return int32(c);
}

} // namespace kv::db
