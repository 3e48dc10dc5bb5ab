/*
 * Holds query results in memory and walks through them. RecordStore packs each value into a small
 * fixed cell, row after row, with longer text and bytes in a pool and unusual types kept whole as
 * QVariants. ForwardCursor reads an SQLite statement in place, one step at a time; for other
 * drivers it first copies the entire result into a RecordStore. RecordSet is a position over a
 * shared store, so copies of it share the rows but move separately. With either one, check for the
 * end before reading a field, then move on.
 */
#include "database.h"
#include "recordstore.h"

#include "platform/largeblocks.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kv::db {

namespace {

// Types whose value is a few plain bytes, copied in and out of a cell unchanged.
bool isRaw(int type)
{
    // A type listed here must fit into a cell's data, since append() copies its sizeOf() bytes
    // there without checking. It must also survive a plain byte copy, as QDate and QTime do.
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

QString noRow()
{
    return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");
}

QString notInCollection(const QString &what)
{
    return QStringLiteral("Item cannot be found in the collection corresponding to the "
                          "requested name or ordinal: %1")
        .arg(what);
}

} // namespace

QString engineErrorText(const QSqlError &e);
DbError engineError(const QSqlError &e, Engine engine, const QString &place = {});

// ---------------------------------------------------------------- RecordStore

namespace {

// Tells value() how to read a cell's data. For Latin1, Utf16 and Bytes it is a pointer into the
// pool, followed at offset 8 by a 32-bit length; for Other it is an index into m_other.
enum Kind : std::uint8_t {
    Invalid, // QVariant()
    Null,    // a typed null
    Raw,     // a small value copied as it is (numbers, yes/no, dates, times)
    Short,   // text of up to 12 one-byte characters, in the cell
    Latin1,  // longer text whose characters all fit in one byte, in the pool
    Utf16,   // any other text, in the pool
    Bytes,   // QByteArray, in the pool
    Other    // anything else, kept whole beside the cells
};

// Cell data need not be aligned for T, so values go in and out through memcpy instead of a cast
// pointer.
template <class T> void store(unsigned char *to, T value)
{
    std::memcpy(to, &value, sizeof value);
}

template <class T> T load(const unsigned char *from)
{
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

} // namespace

// Gives the memory back without running destructors, so whatever is stored in these blocks must
// need none.
void RecordStore::FreeBlock::operator()(void *p) const
{
    std::free(p);
}

RecordStore::RecordStore(QSqlRecord header)
    : m_header(std::move(header))
    , m_columns(m_header.count())
{
    // Only the names and types of the fields are wanted, not the values of the row the record came
    // from.
    m_header.clearValues();
}

RecordStore::~RecordStore() = default;

// The first ChunkCells cells go into m_first, so a small result needs no large block; later ones
// go into chunks. If ChunkBits were 10 and ChunkCells 1024, cell 2500 would lie in chunk (2500 >>
// 10) - 1 = 1 at place 2500 & 1023 = 452. No constructor runs on a chunk's cells, so the caller
// must set kind, type and, where it is read, length.
RecordStore::Cell &RecordStore::newCell()
{
    const size_t i = m_cells++;
    if (i < ChunkCells)
        return m_first.emplace_back();
    const size_t chunk = (i >> ChunkBits) - 1;
    if (chunk == m_chunks.size()) {
        void *p = kv::allocateLargeBlock(ChunkCells * sizeof(Cell));
        if (!p)
            throw std::bad_alloc();
        m_chunks.emplace_back(static_cast<Cell *>(p));
    }
    return m_chunks[chunk].get()[i & (ChunkCells - 1)];
}

// Returns `bytes` of pool memory at a multiple of `align`: with the next free address at 1001 and
// align 2, one byte is skipped. When the current block is too short, its rest stays unused and the
// call repeats on a new block. That block has at least bytes + align, which covers any skip, so
// the second call succeeds.
char *RecordStore::poolSpace(size_t bytes, size_t align)
{
    const size_t pad = size_t(reinterpret_cast<std::uintptr_t>(m_poolNext) % align);
    const size_t skip = pad ? align - pad : 0;
    if (!m_poolNext || m_poolLeft < bytes + skip) {
        // Blocks double up to 2 MB; a long value gets a block of its own.
        const size_t block = std::max(bytes + align, m_nextBlock);
        m_nextBlock = std::min(m_nextBlock * 2, kv::HugePage);
        void *p = kv::allocateLargeBlock(block);
        if (!p)
            throw std::bad_alloc();
        m_pool.emplace_back(static_cast<char *>(p)); // malloc'd memory suits any alignment
        m_poolNext = m_pool.back().get();
        m_poolLeft = block;
        return poolSpace(bytes, align);
    }
    char *p = m_poolNext + skip;
    m_poolNext += skip + bytes;
    m_poolLeft -= skip + bytes;
    return p;
}

// Expects one byte for each character. Pure ASCII from SQLite qualifies as it is, since UTF-8 and
// Latin-1 agree there.
void RecordStore::appendLatin1(Cell &c, const char *text, size_t n)
{
    c.type = QMetaType::QString;
    if (n <= sizeof c.data) {
        c.kind = Short;
        c.length = std::uint8_t(n);
        std::memcpy(c.data, text, n);
        return;
    }
    c.kind = Latin1;
    char *to = poolSpace(n, 1);
    std::memcpy(to, text, n);
    store<const char *>(c.data, to);
    store<std::uint32_t>(c.data + 8, std::uint32_t(n));
}

void RecordStore::appendBytes(Cell &c, const char *bytes, size_t n)
{
    c.kind = Bytes;
    c.type = QMetaType::QByteArray;
    // No bytes take no pool space: the cell gets a null pointer and length 0, but stays of kind
    // Bytes, distinct from Null.
    char *to = n > 0 ? poolSpace(n, 1) : nullptr;
    if (to)
        std::memcpy(to, bytes, n);
    store<const char *>(c.data, to);
    store<std::uint32_t>(c.data + 8, std::uint32_t(n));
}

void RecordStore::appendText(Cell &c, const QString &s)
{
    const qsizetype n = s.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(s.constData());
    // One character above 0xFF decides for the whole text: "é" (0xE9) still fits in a byte, "€"
    // (0x20AC) makes it Utf16.
    bool latin1 = true;
    for (qsizetype i = 0; i < n && latin1; ++i)
        latin1 = from[i] <= 0xFF;
    if (latin1) {
        char buffer[sizeof c.data];
        // Short text is narrowed on the stack, as it ends up in the cell itself. Longer text is
        // narrowed straight into the pool, which saves a second copy.
        char *to = size_t(n) <= sizeof buffer ? buffer : poolSpace(size_t(n), 1);
        for (qsizetype i = 0; i < n; ++i)
            to[i] = char(from[i]);
        if (to == buffer) {
            appendLatin1(c, buffer, size_t(n));
        } else {
            c.kind = Latin1;
            c.type = QMetaType::QString;
            store<const char *>(c.data, to);
            store<std::uint32_t>(c.data + 8, std::uint32_t(n));
        }
        return;
    }
    c.kind = Utf16;
    c.type = QMetaType::QString;
    // The stored length counts 16-bit units, not bytes: a text of 20 units takes 40 bytes and
    // stores 20.
    char *to = poolSpace(size_t(n) * 2, alignof(char16_t));
    std::memcpy(to, from, size_t(n) * 2);
    store<const char *>(c.data, to);
    store<std::uint32_t>(c.data + 8, std::uint32_t(n));
}

void RecordStore::append(const QVariant &v)
{
    Cell &c = newCell();
    const int type = v.typeId();
    c.type = std::uint16_t(type);
    c.length = 0;
    // The cell keeps the type in 16 bits. Larger ids, which Qt gives to types registered by the
    // program, would be cut, so those values go to m_other, as do texts and byte arrays too long
    // for the 32-bit length.
    if (type <= 0xFFFF) {
        // Asked before isNull(), because an invalid QVariant counts as null too and would come
        // back as a typed null.
        if (!v.isValid()) {
            c.kind = Invalid;
            return;
        }
        if (v.isNull()) {
            c.kind = Null;
            return;
        }
        if (isRaw(type)) {
            c.kind = Raw;
            std::memcpy(c.data, v.constData(), size_t(v.metaType().sizeOf()));
            return;
        }
        if (type == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(v.constData());
            if (text.size() <= qsizetype(UINT32_MAX)) {
                appendText(c, text);
                return;
            }
        } else if (type == QMetaType::QByteArray) {
            const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
            if (b.size() <= qsizetype(UINT32_MAX)) {
                appendBytes(c, b.constData(), size_t(b.size()));
                return;
            }
        }
    }
    c.kind = Other;
    // The size before the push is the index of the value about to be added.
    store<std::uint64_t>(c.data, m_other.size());
    m_other.push_back(v);
}

// The values the SQLite driver of QtSql gives: whole numbers as qlonglong, reals as double,
// NULL as a null QString, blobs as QByteArray, anything else as text.
void RecordStore::appendSqliteValue(sqlite3_stmt *st, int column)
{
    Cell &c = newCell();
    c.length = 0;
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        c.kind = Raw;
        c.type = QMetaType::LongLong;
        store<qlonglong>(c.data, sqlite3_column_int64(st, column));
        return;
    case SQLITE_FLOAT:
        c.kind = Raw;
        c.type = QMetaType::Double;
        store<double>(c.data, sqlite3_column_double(st, column));
        return;
    case SQLITE_NULL:
        c.kind = Null;
        c.type = QMetaType::QString;
        return;
    case SQLITE_BLOB: {
        const void *from = sqlite3_column_blob(st, column);
        appendBytes(c, static_cast<const char *>(from), size_t(sqlite3_column_bytes(st, column)));
        return;
    }
    default: {
        // The text is fetched before its length, because fetching may convert the value and
        // sqlite3_column_bytes then counts the converted form.
        const auto *from = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        const int n = sqlite3_column_bytes(st, column);
        // ASCII text goes into the store without a QString in between. A single byte of 0x80 or
        // more sends the text through fromUtf8 and appendText, which may still find that it fits
        // Latin-1.
        bool ascii = true;
        for (int i = 0; i < n && ascii; ++i)
            ascii = (static_cast<unsigned char>(from[i]) & 0x80) == 0;
        if (ascii)
            appendLatin1(c, from, size_t(n));
        else
            appendText(c, QString::fromUtf8(from, n));
        return;
    }
    }
}

template <class Row> void RecordStore::appendValues(const Row &row)
{
    // A row without columns leaves no cells behind to count it by, so it is counted on its own.
    if (m_columns == 0) {
        ++m_emptyRows;
        return;
    }
    for (int i = 0; i < m_columns; ++i)
        append(row.value(i));
}

void RecordStore::appendRow(const ForwardCursor &cursor)
{
    sqlite3_stmt *st = cursor.sqliteStatement();
    // With an SQLite statement the cells are filled directly, without a QVariant for each value.
    // The general way also takes care of rows without columns.
    if (!st || m_columns == 0) {
        appendValues(cursor);
        return;
    }
    for (int i = 0; i < m_columns; ++i)
        appendSqliteValue(st, i);
}

void RecordStore::appendRow(const QSqlQuery &q)
{
    appendValues(q);
}

void RecordStore::appendRow(const QSqlRecord &r)
{
    appendValues(r);
}

QVariant RecordStore::value(size_t row, int column) const
{
    // Cells lie row by row: with 5 columns, row 3 and column 2 are cell 3 * 5 + 2 = 17. Nothing is
    // checked here; RecordSet checks both numbers before it calls.
    const Cell &c = cellAt(row * size_t(m_columns) + size_t(column));
    switch (c.kind) {
    case Invalid:
        return {};
    case Null:
        return QVariant(QMetaType(c.type));
    case Raw:
        // The two raw types that SQLite values have are built directly; the others are copied from
        // the bytes according to their type id.
        switch (c.type) {
        case QMetaType::LongLong:
            return QVariant(load<qlonglong>(c.data));
        case QMetaType::Double:
            return QVariant(load<double>(c.data));
        default:
            return QVariant(QMetaType(c.type), c.data);
        }
    case Short:
        return QVariant(QString::fromLatin1(reinterpret_cast<const char *>(c.data), c.length));
    case Latin1:
        return QVariant(QString::fromLatin1(load<const char *>(c.data),
                                            qsizetype(load<std::uint32_t>(c.data + 8))));
    case Utf16:
        return QVariant(QString(reinterpret_cast<const QChar *>(load<const char *>(c.data)),
                                qsizetype(load<std::uint32_t>(c.data + 8))));
    case Bytes: {
        const char *p = load<const char *>(c.data);
        const auto n = qsizetype(load<std::uint32_t>(c.data + 8));
        return QVariant(QByteArray(p, n));
    }
    default:
        return m_other[size_t(load<std::uint64_t>(c.data))];
    }
}

// ---------------------------------------------------------------- ForwardCursor

namespace {

// The statement behind an executed SQLite query, when QtSql's driver is the system SQLite.
sqlite3_stmt *statementOf(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return nullptr;
    const QVariant h = r->handle();
    // The type name is compared before the cast, since another driver's handle holds another type.
    // A null result makes ForwardCursor copy all rows up front.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

Engine engineOf(const QSqlQuery &q)
{
    const QSqlDriver *d = q.driver();
    switch (d ? d->dbmsType() : QSqlDriver::UnknownDbms) {
    case QSqlDriver::PostgreSQL:
        return Engine::Postgres;
    case QSqlDriver::MSSqlServer:
        return Engine::SqlServer;
    default:
        return Engine::Sqlite;
    }
}

} // namespace

// Takes over a query that has already been executed. The initializers read members set before
// them, so the class must declare m_query before m_header and m_stmt, and m_header before
// m_columns.
ForwardCursor::ForwardCursor(QSqlQuery query, std::weak_ptr<StatementCache> cache, QString sql)
    : m_query(std::move(query))
    , m_cache(std::move(cache))
    , m_sql(std::move(sql))
    , m_header(m_query.record())
    , m_columns(m_header.count())
    , m_stmt(statementOf(m_query))
{
    m_header.clearValues();
    if (m_stmt) {
        // Executing the query already stepped to its first row; a statement that ran to
        // its end has been reset.
        m_atEnd = !sqlite3_stmt_busy(m_stmt);
        if (m_atEnd)
            done();
        return;
    }
    // Without a statement to step, every row is copied now, so the query can be handed back before
    // the caller reads the first one.
    m_held = std::make_shared<RecordStore>(m_header);
    while (m_query.next())
        m_held->appendRow(m_query);
    // next() returns false at the end and on a failure alike; only lastError() tells them apart,
    // and it has to be read before finish() clears it.
    const QSqlError e = m_query.lastError();
    m_query.finish();
    if (e.type() != QSqlError::NoError)
        throw engineError(e, engineOf(m_query));
    m_atEnd = m_held->rowCount() == 0;
    giveBack();
}

ForwardCursor::~ForwardCursor()
{
    // A cursor dropped before its last row still hands its statement back here; one that failed
    // does not.
    if (!m_failed)
        giveBack();
}

// Both done() and the destructor may come here, and m_holdsStatement makes the second call do
// nothing. finish() runs before the put, so that the cache gets a query at rest. When the cache is
// already gone, the query is simply released.
void ForwardCursor::giveBack()
{
    if (!m_holdsStatement)
        return;
    m_holdsStatement = false;
    m_query.finish();
    if (const auto cache = m_cache.lock())
        cache->put(m_sql, std::move(m_query));
    m_query = QSqlQuery();
}

void ForwardCursor::done()
{
    m_atEnd = true;
    // The statement belongs to the query, which is about to be given away or destroyed, so the
    // pointer must not be kept.
    m_stmt = nullptr;
    // The statement is done: reset it at once and hand it back for the next run.
    if (m_failed) {
        m_holdsStatement = false;
        m_query = QSqlQuery();
    } else {
        giveBack();
    }
}

void ForwardCursor::fetch()
{
    // Rows held in memory need no step, only a look at whether the position has passed the last
    // one.
    if (m_held) {
        m_atEnd = m_pos >= m_held->rowCount();
        return;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return;
    // The message and the file name are read before done(), which clears m_stmt and resets or
    // frees the statement.
    sqlite3 *file = sqlite3_db_handle(m_stmt);
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(file));
    const QString place
        = error.isNull() ? QString() : QString::fromUtf8(sqlite3_db_filename(file, "main"));
    // A null string, not an empty one, stands for a normal end: fromUtf8 gives a non-null string
    // even for an empty message.
    m_failed = !error.isNull();
    done();
    if (!error.isNull())
        throw engineFailure(Engine::Sqlite, QString::number(rc), error, false, place);
}

void ForwardCursor::next()
{
    if (m_atEnd)
        return;
    ++m_pos;
    fetch();
}

// Gives the same types as appendSqliteValue() followed by RecordStore::value(), a null QString for
// NULL included. Change them together, or a field's type would depend on whether it was read in
// place or from a store.
QVariant sqliteValue(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void *from = sqlite3_column_blob(st, column);
        return QVariant(QByteArray(static_cast<const char *>(from), sqlite3_column_bytes(st, column)));
    }
    default: {
        const auto *from = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        return QVariant(QString::fromUtf8(from, sqlite3_column_bytes(st, column)));
    }
    }
}

QVariant ForwardCursor::value(int column) const
{
    // Only for use before the end: done() has set m_stmt to null by then. Without held rows it
    // reads the row the statement stands on, so a row passed by next() cannot be read again.
    return m_held ? m_held->value(m_pos, column) : sqliteValue(m_stmt, column);
}

// ---------------------------------------------------------------- RecordSet

RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(const RecordSet &) = default;
RecordSet::RecordSet(RecordSet &&) noexcept = default;
RecordSet &RecordSet::operator=(const RecordSet &) = default;
RecordSet &RecordSet::operator=(RecordSet &&) noexcept = default;

RecordSet::RecordSet(QSqlRecord header, std::vector<QSqlRecord> rows)
{
    auto store = std::make_shared<RecordStore>(std::move(header));
    for (const QSqlRecord &r : rows)
        store->appendRow(r);
    m_store = std::move(store);
}

RecordSet::RecordSet(std::shared_ptr<const RecordStore> store)
    : m_store(std::move(store))
{}

const QSqlRecord &RecordSet::header() const
{
    // A set without a store still has to return a reference, so it refers to one empty record that
    // lives as long as the program.
    static const QSqlRecord none;
    return m_store ? m_store->header() : none;
}

bool RecordSet::isEmpty() const
{
    return !m_store || m_store->rowCount() == 0;
}

int RecordSet::recordCount() const
{
    return m_store ? int(m_store->rowCount()) : 0;
}

bool RecordSet::eof() const
{
    return !m_store || m_pos >= m_store->rowCount();
}

bool RecordSet::bof() const
{
    // True only when there are no rows at all; standing on the first row does not count, and there
    // is no position before it.
    return isEmpty();
}

void RecordSet::moveFirst()
{
    move(0);
}

void RecordSet::moveNext()
{
    if (!eof())
        ++m_pos;
}

void RecordSet::move(int row)
{
    // The number is not checked. One past the last row makes eof() true, and so does a negative
    // one, which turns into a very large size_t.
    m_pos = size_t(row);
}

int RecordSet::position() const
{
    return int(m_pos);
}

int RecordSet::checkedIndex(const QString &name) const
{
    // QSqlRecord::indexOf ignores case and gives the first match, so of two columns with the same
    // name only the first is reached by name.
    const int i = header().indexOf(name);
    if (i < 0)
        throw DbError(notInCollection(name));
    return i;
}

void RecordSet::checkField(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(notInCollection(QString::number(index)));
}

QVariant RecordSet::field(int index) const
{
    // The row is checked before the index, so on an empty set even a wrong index is reported as a
    // missing row.
    if (eof())
        throw DbError(noRow());
    checkField(index);
    return m_store->value(m_pos, index);
}

QString RecordSet::text(int index) const
{
    return field(index).toString();
}

qint64 RecordSet::integer(int index) const
{
    return field(index).toLongLong();
}

double RecordSet::real(int index) const
{
    return field(index).toDouble();
}

bool RecordSet::isNull(int index) const
{
    return field(index).isNull();
}

kv::Money RecordSet::money(int index) const
{
    return kv::Money::fromVariant(field(index));
}

QVariant RecordSet::field(const QString &name) const
{
    // Checked here as well as in field(int), so that at the end an unknown name is reported as a
    // missing row, not as a missing item.
    if (eof())
        throw DbError(noRow());
    return field(checkedIndex(name));
}

QVariant RecordSet::value(int row, int index) const
{
    // Reads any row without moving the current position. A negative row is refused before the
    // conversion to size_t would turn it into a large number.
    if (row < 0 || !m_store || size_t(row) >= m_store->rowCount() || index < 0
        || index >= fieldCount())
        throw DbError(QStringLiteral("No row %1, field %2").arg(row).arg(index));
    return m_store->value(size_t(row), index);
}

QVariant RecordSet::value(int row, const QString &name) const
{
    return value(row, checkedIndex(name));
}

} // namespace kv::db
