/*
 * Asks the dialect for the engine's row number column and, where it names one, reads that column's
 * maximum in one query.
 */
#include "rownumbers.h"

#include "database.h"

namespace kv::db {

std::optional<qint64> lastRowNumber(const Database &db, const QString &table)
{
    const QString rowNumber = db.dialect().rowNumberColumn();
    if (rowNumber.isEmpty())
        return std::nullopt;
    return db.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(rowNumber, table))
        .toLongLong();
}

} // namespace kv::db
