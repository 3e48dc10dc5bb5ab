#include "numbering.h"

namespace kv::db {

std::optional<qint64> insertUnderNextNumber(Database &db, const QString &table,
                                            const QStringList &columns, const QVariantList &values)
{
    const QString insert = db.dialect().insertUnderNextNumber(table, columns);
    const QString highest = QStringLiteral("SELECT MAX(%1) FROM %2").arg(columns.value(0), table);
    std::optional<qint64> before;
    for (;;) {
        const RecordSet stored = db.query(insert, values);
        if (!stored.eof())
            return stored.field(0).toLongLong();
        // The number was stored by a till whose work ended after the statement read the
        // highest: the highest has moved on since, and the next try starts past it. A miss that
        // leaves the highest where it was has another cause, which trying again would only meet
        // again.
        const qint64 now = db.scalar(highest).toLongLong();
        if (before && now <= *before)
            return std::nullopt;
        before = now;
    }
}

} // namespace kv::db
