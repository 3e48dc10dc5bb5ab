/*
 * Rewrites dates kept as text into the canonical form of their column's kind. Each column's
 * non-null values are read, those that differ are collected, and they are updated by row id after
 * the walk.
 */
#include "storedforms.h"

#include "cursor.h"

#include <utility>

namespace kv::db {

void oneFormPerDateKind(Database &db, const std::vector<DatedColumn> &columns)
{
    if (!db.dialect().keepsDatesAsText())
        return;
    const QString id = db.dialect().rowId();
    QString table;
    bool there = false;
    for (const DatedColumn &c : columns) {
        // Columns listed table by table cost one existence check a table.
        if (c.table != table) {
            table = c.table;
            there = db.tableExists(table);
        }
        if (!there)
            continue;
        std::vector<std::pair<QVariant, QString>> changes;
        Cursor rows(db, QStringLiteral("SELECT %1, CAST(%2 AS TEXT) FROM %3 WHERE %2 IS NOT NULL")
                            .arg(id, c.column, c.table));
        while (rows.next()) {
            const QString stored = rows.text(1);
            const QString one = Dialect::canonicalText(c.kind, stored);
            // An empty canonical text leaves the stored value as it is.
            if (!one.isEmpty() && one != stored)
                changes.emplace_back(rows.value(0), one);
        }
        for (const auto &[row, one] : changes)
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(c.table, c.column, id),
                    {one, row});
    }
}

} // namespace kv::db
