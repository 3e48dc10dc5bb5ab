/*
 * Installs triggers that make writes to a chosen table fail inside the database itself, so the
 * code under test meets a real statement error. One routine refuses the named operations for good;
 * the other fails a set number of statements and then lets them pass. Both put the table name
 * straight into the SQL, so it is checked first.
 */
#include "support/databases/refusewrites.h"

#include <QRegularExpression>

namespace kv::test {

void refuseWrites(kv::db::Database &db, const QString &table, const QStringList &operations)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        throw kv::db::DbError(QStringLiteral("Not a table name: ") + table);
    if (db.engine() == kv::db::Engine::Sqlite) {
        // A SQLite trigger takes a single event, so each operation gets its own, such as
        // kv_refuse_INSERT_sale.
        for (const QString &op : operations)
            db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1_%2 BEFORE %1 ON %2 BEGIN "
                                   "SELECT RAISE(ABORT, 'write refused'); END")
                        .arg(op, table));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_refuse_write() RETURNS trigger "
                           "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$"));
    // The function is shared between tables, the trigger belongs to one. It fires per row, so an
    // UPDATE that matches no row still succeeds.
    db.exec(QStringLiteral("CREATE TRIGGER kv_refuse_%1 BEFORE %2 ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION kv_refuse_write()")
                .arg(table, operations.join(QStringLiteral(" OR "))));
}

void deadlockWrites(kv::db::Database &db, const QString &table, int times)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch() || db.engine() != kv::db::Engine::Postgres)
        throw kv::db::DbError(QStringLiteral("No deadlocks to be had for: ") + table);
    // A sequence, because its numbers are not given back when the transaction rolls back.
    db.exec(QStringLiteral("CREATE SEQUENCE kv_deadlock_%1").arg(table));
    db.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION kv_deadlock_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN IF nextval(TG_ARGV[0]) <= TG_ARGV[1]::int THEN RAISE EXCEPTION 'deadlock "
        "detected' USING ERRCODE = '40P01'; END IF; RETURN NULL; END $$"));
    // Fires once per statement, however many rows it touched. With times = 2 the sequence gives 1
    // and 2, which fail, then 3, which passes.
    db.exec(QStringLiteral("CREATE TRIGGER kv_deadlock_%1 AFTER INSERT OR UPDATE OR DELETE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION kv_deadlock_write('kv_deadlock_%1', "
                           "'%2')")
                .arg(table)
                .arg(times));
}

} // namespace kv::test
