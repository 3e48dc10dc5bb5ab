#include "rowinserter.h"
#include "boundstatement.h"

#include <algorithm>

namespace kv::db {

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
        if (sqlite3 *handle = sqliteHandle(db))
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

} // namespace kv::db
