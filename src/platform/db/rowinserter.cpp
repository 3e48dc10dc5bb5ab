/*
 * Turns rows of values into INSERTs for one table, along one of two paths chosen at construction.
 * With a BoundStatement each row is run as it is added; otherwise the values gather in one flat
 * list, which flush() sends through Database::exec() once a batch is full. Both paths check a
 * row's width first, so the flat list holds whole rows only. The last add() must be followed by
 * finish(), or a partly filled batch stays unsent.
 */
#include "rowinserter.h"
#include "boundstatement.h"

#include <algorithm>

namespace kv::db {

// ---------------------------------------------------------------- RowInserter

namespace {

// The columns written: the row's number first where it is given and the engine takes it.
QStringList writtenColumns(const Database &db, QStringList columns, RowInserter::RowNumbers numbers)
{
    if (numbers == RowInserter::RowNumbers::Given) {
        const QString rowNumber = db.dialect().rowNumberColumn();
        if (!rowNumber.isEmpty())
            columns.prepend(rowNumber);
    }
    return columns;
}

} // namespace

RowInserter::RowInserter(const Database &db, const QString &table, const QStringList &given,
                         RowNumbers numbers)
    : m_db(db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    const QStringList columns = writtenColumns(db, given, numbers);
    // Told by the column really added: where the dialect names no row number column, Given acts as
    // Engine does.
    m_numbered = columns.size() != given.size();
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(u','));
    m_oneRow = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(u',')
             + QLatin1Char(')');
    m_columns = int(columns.size());
    // With 7 columns 2000 / 7 gives 285 rows, 1995 values. The inner max keeps an empty column
    // list from dividing by zero, the outer one leaves one row a statement beyond 2000 columns.
    m_rowsPerStatement = std::max(1, 2000 / std::max(1, int(columns.size())));
    if (db.engine() == Engine::Sqlite)
        if (sqlite3 *handle = sqliteHandle(db))
            m_sqlite = std::make_unique<BoundStatement>(handle, m_head + m_oneRow);
}

RowInserter::~RowInserter() = default;

void RowInserter::add(std::span<const QVariant *const> row)
{
    if (m_numbered)
        add(std::nullopt, row);
    else
        addRow(row);
}

void RowInserter::add(std::optional<qint64> number, std::span<const QVariant *const> row)
{
    if (!m_numbered) {
        addRow(row);
        return;
    }
    m_number = number ? QVariant(*number) : QVariant(); // none: the engine's
    // The row travels as pointers, so the number lives in a member until it is bound. Three given
    // columns make four pointers here, which is the width addRow() expects.
    m_numberedRow.assign(1, &m_number);
    m_numberedRow.insert(m_numberedRow.end(), row.begin(), row.end());
    addRow(m_numberedRow);
}

void RowInserter::add(const QVariantList &row)
{
    if (m_numbered) {
        std::vector<const QVariant *> values;
        values.reserve(size_t(row.size()));
        for (const QVariant &v : row)
            values.push_back(&v);
        add(std::nullopt, values);
        return;
    }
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

void RowInserter::addRow(std::span<const QVariant *const> row)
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
    // The add() that fills a batch also sends it, so it may throw for a row added earlier.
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
    // Full batches share one text; a shorter one gets its own. With 3 columns, 1000 rows go as 666
    // and then 334 from finish().
    if (m_pendingRows == m_rowsPerStatement) {
        if (m_fullSql.isEmpty())
            m_fullSql = m_head + QStringList(m_rowsPerStatement, m_oneRow).join(u',');
    } else {
        partial = m_head + QStringList(m_pendingRows, m_oneRow).join(u',');
    }
    m_db.exec(partial.isEmpty() ? m_fullSql : partial, m_pending);
    // Counted after exec() returns, so written() leaves out a batch that threw.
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

} // namespace kv::db
