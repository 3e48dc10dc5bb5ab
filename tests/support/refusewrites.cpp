/*
 * Puts triggers on a table so that the chosen operations (INSERT, UPDATE, DELETE) fail with 'write
 * refused', letting a test see how a refused write is handled.
 */
#include "refusewrites.h"

#include <QRegularExpression>

namespace kv::test {

void refuseWrites(kv::db::Database &db, const QString &table, const QStringList &operations)
{
    // Names cannot be bound as parameters, so the table goes into the SQL text and must be a plain
    // identifier.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        throw kv::db::DbError(QStringLiteral("Not a table name: ") + table);
    if (db.engine() == kv::db::Engine::Sqlite) {
        // An SQLite trigger takes a single operation, hence one for each.
        for (const QString &op : operations)
            db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1_%2 BEFORE %1 ON %2 BEGIN "
                                   "SELECT RAISE(ABORT, 'write refused'); END")
                        .arg(op, table));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_refuse_write() RETURNS trigger "
                           "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$"));
    // PostgreSQL joins them in one trigger, as in INSERT OR UPDATE.
    db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1 BEFORE %2 ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION kv_refuse_write()")
                .arg(table, operations.join(QStringLiteral(" OR "))));
}

} // namespace kv::test
