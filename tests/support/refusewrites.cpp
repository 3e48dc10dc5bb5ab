#include "refusewrites.h"

#include <QRegularExpression>

namespace kv::test {

void refuseWrites(kv::db::Database &db, const QString &table)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        throw kv::db::DbError(QStringLiteral("Not a table name: ") + table);
    if (db.engine() == kv::db::Engine::Sqlite) {
        for (const char *op : {"INSERT", "UPDATE", "DELETE"})
            db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1_%2 BEFORE %1 ON %2 BEGIN "
                                   "SELECT RAISE(ABORT, 'write refused'); END")
                        .arg(QLatin1String(op), table));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_refuse_write() RETURNS trigger "
                           "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$"));
    db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1 BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION kv_refuse_write()")
                .arg(table));
}

} // namespace kv::test
