#pragma once

// The storage behind the record sets: the rows of a result packed into fixed cells and a text
// pool, and the running query they are read from.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "statementcache.h"

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kv::db {

class ForwardCursor;

// Rows of one result, values only: one shared header for all rows. Every value takes a
// 16-byte cell; text, bytes and anything unusual go to pools beside the cells. Reading a value
// back gives the same type and value the driver gave (typed nulls included).
class RecordStore
{
public:
    explicit RecordStore(QSqlRecord header);
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    const QSqlRecord &header() const { return m_header; }
    int columnCount() const { return m_columns; }
    size_t rowCount() const { return m_columns > 0 ? m_cells / size_t(m_columns) : m_emptyRows; }

    // Appends the cursor's / the query's current row, or a whole record.
    void appendRow(const ForwardCursor &c);
    void appendRow(const QSqlQuery &q);
    void appendRow(const QSqlRecord &r);

    QVariant value(size_t row, int column) const;

private:
    // A value in 16 bytes: a number or a date in place, text of up to 12 one-byte
    // characters in place, longer text and bytes as a pointer into the pool and a size.
    struct Cell
    {
        unsigned char data[12];
        std::uint16_t type; // the value's QMetaType id
        std::uint8_t kind;
        std::uint8_t length; // text in place: its characters
    };
    static_assert(sizeof(Cell) == 16);
    struct FreeBlock
    {
        void operator()(void *p) const;
    };
    template <class T> using Block = std::unique_ptr<T, FreeBlock>;

    void append(const QVariant &v);
    template <class Row> void appendValues(const Row &row);
    void appendSqliteValue(sqlite3_stmt *st, int column);
    void appendText(Cell &c, const QString &s);
    void appendLatin1(Cell &c, const char *text, size_t n);
    void appendBytes(Cell &c, const char *bytes, size_t n);
    Cell &newCell();
    const Cell &cellAt(size_t i) const
    {
        return i < ChunkCells ? m_first[i] : m_chunks[(i >> ChunkBits) - 1].get()[i & (ChunkCells - 1)];
    }
    char *poolSpace(size_t bytes, size_t align);

    // 2 MB chunks: large sets are laid out in whole (huge) pages, and growing never copies
    // what is there; the first chunk grows as it fills, for the many small sets.
    static constexpr int ChunkBits = 17;
    static constexpr size_t ChunkCells = size_t(1) << ChunkBits;

    QSqlRecord m_header;
    int m_columns;
    size_t m_emptyRows = 0; // rows of a result without columns
    size_t m_cells = 0;
    std::vector<Cell> m_first;
    std::vector<Block<Cell>> m_chunks;
    // Long text and bytes. A block never moves once made.
    std::vector<Block<char>> m_pool;
    char *m_poolNext = nullptr;
    size_t m_poolLeft = 0;
    size_t m_nextBlock = 1024;
    std::vector<QVariant> m_other;
};

// A query QtSql ran, at its current row, as Database::query() reads it into a record set (and
// scalar() reads its first row). On SQLite the rows are read straight from the statement QtSql
// prepared, bound and ran, with the values its driver would give, one at a time. A server
// engine's client loses a result read row by row as soon as another statement runs on the
// connection; there the rows are read at once into a packed store, which the cursor then
// walks.
class ForwardCursor
{
public:
    // `query` has been executed and not moved yet. With a cache, the statement goes back to
    // it under `sql` once the rows are read (or the set is given up), reset.
    explicit ForwardCursor(QSqlQuery query,
                           std::weak_ptr<StatementCache> cache = {},
                           QString sql = {});
    ~ForwardCursor();
    ForwardCursor(const ForwardCursor &) = delete;
    ForwardCursor &operator=(const ForwardCursor &) = delete;
    const QSqlRecord &header() const { return m_header; }
    int columnCount() const { return m_columns; }
    bool atEnd() const { return m_atEnd; }
    // Moves to the next row. Throws DbError when the engine fails while reading.
    void next();
    QVariant value(int column) const;
    // The SQLite statement at the current row; nullptr on other engines.
    sqlite3_stmt *sqliteStatement() const { return m_stmt; }
    // Other engines: every row, read when the query ran.
    std::shared_ptr<const RecordStore> heldRows() const { return m_held; }

private:
    void fetch();
    void done();
    void giveBack();

    QSqlQuery m_query;
    std::weak_ptr<StatementCache> m_cache;
    QString m_sql;
    bool m_holdsStatement = true;
    bool m_failed = false; // a statement that failed is not kept
    QSqlRecord m_header;
    int m_columns;
    sqlite3_stmt *m_stmt = nullptr;
    std::shared_ptr<RecordStore> m_held;
    bool m_atEnd = false;
    size_t m_pos = 0;
};

// The value of a column of the SQLite statement's current row, as the record sets give it.
QVariant sqliteValue(sqlite3_stmt *st, int column);

} // namespace kv::db
