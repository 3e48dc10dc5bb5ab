/*
 * Splits the reading of one table between threads: ReadersBeside opens the read-only connections
 * and RowShares gives out ranges of row numbers. Each thread calls take() until it returns false
 * and runs its statement with the condition and values it got. While shares are taken only the
 * atomic counter changes; the bounds are fixed in the constructor.
 */
#include "readersbeside.h"

#include <algorithm>

namespace kv::db {

ReadersBeside::ReadersBeside(const Database &db, int wanted)
{
    for (int n = 0; n < wanted; ++n) {
        std::unique_ptr<NativeReader> reader = NativeReader::beside(db);
        if (!reader)
            break;
        m_readers.push_back(std::move(reader));
    }
}

ReadersBeside::~ReadersBeside() = default;

std::unique_ptr<Cursor> ReadersBeside::open(int n, const QString &sql) const
{
    return std::make_unique<Cursor>(*m_readers.at(size_t(n)), sql);
}

RowShares::RowShares(const Database &db, const QString &table, int readers)
    : m_rowNumber(db.dialect().rowNumberColumn())
{
    if (m_rowNumber.isEmpty() || readers <= 1)
        return;
    // Each bound in a subquery of its own: MIN and MAX in one SELECT scan the whole table.
    const QVariantList range
        = db.firstRow(QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(m_rowNumber, table))
              .value_or(QVariantList {0, 0});
    m_from = range.value(0).toLongLong();
    m_to = std::max(m_from, range.value(1).toLongLong());
    // Aims at 16 shares for each reader, each 1 to 32768 numbers wide. Numbers 1 to 6400 with 4
    // readers give 6400 / 64 = 100 a share; gaps in the numbering make some shares hold fewer
    // rows.
    m_rows = std::clamp<qint64>((m_to - m_from + 1) / (16 * qint64(readers)), 1, 1 << 15);
}

bool RowShares::take(QString &condition, QVariantList &values)
{
    const qint64 n = m_next.fetch_add(1, std::memory_order_relaxed);
    if (m_rows == 0) {
        if (n > 0)
            return false;
        condition = QStringLiteral("1 = 1");
        values.clear();
        return true;
    }
    // With m_from 1 and m_rows 100, the third call has n = 2 and gets 201 to 300. The last share
    // is cut at m_to.
    const qint64 first = m_from + n * m_rows;
    if (first > m_to)
        return false;
    condition = QStringLiteral("%1 BETWEEN ? AND ?").arg(m_rowNumber);
    values = {first, std::min(m_to, first + m_rows - 1)};
    return true;
}

} // namespace kv::db
