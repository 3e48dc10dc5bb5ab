/*
 * Makes database work fail on purpose and takes the failure back when the injecting object goes.
 * One object blocks a whole connection, the other makes inserts into one table fail a set number
 * of times. Both branch on the engine: SQLite is reached through the raw handle of the connection
 * under test, while PostgreSQL is changed by statements, sent over a separate administrative
 * connection when the whole database is to be shut. The SQLite failure count lives in one global,
 * so it belongs to the InjectedTransient made last.
 */
#include "support/databases/failingdb.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

namespace kv::test {

namespace {

sqlite3 *sqliteHandle(kv::db::Database &db)
{
    const QVariant v = db.handle().driver()->handle();
    // The type name is compared first because the cast below would read any other driver's handle
    // as a sqlite3 pointer.
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw kv::db::DbError(QStringLiteral("Not a SQLite connection."));
    return *static_cast<sqlite3 *const *>(v.constData());
}

int refuseEverything(void *, int, const char *, const char *, const char *, const char *)
{
    // SQLite asks the authoriser while it compiles a statement, so a denied one fails before it
    // touches a row.
    return SQLITE_DENY;
}

// Another connection to the same server, to the maintenance database.
kv::db::ConnectionSpec maintenance(kv::db::ConnectionSpec spec)
{
    // PostgreSQL does not let a session disallow connections to its own database, and the shut
    // database could not be entered to open it again.
    spec.database = QStringLiteral("postgres");
    return spec;
}

// A table or database name of letters, digits and "_", as it is written in statements.
QString plainName(const QString &name)
{
    // Identifiers cannot be bound as parameters, so names are checked before they go into
    // statement text: "shop_1" passes, "1shop" and "a-b" throw.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw kv::db::DbError(QStringLiteral("Not a plain name: ") + name);
    return name;
}

// SQLite: the function the trigger of an injected transient failure calls. Its state is the
// number of failures still to give (negative: every time) and those given.
struct TransientState
{
    int left = 0;
    int met = 0;
};

void failTransiently(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *state = static_cast<TransientState *>(sqlite3_user_data(ctx));
    // With left at 2, the first two calls fail and bring met to 2; the third returns null and the
    // insert goes on. A left of -1 is not counted down, so it fails every time.
    if (state->left != 0) {
        if (state->left > 0)
            --state->left;
        ++state->met;
        sqlite3_result_error(ctx, "database is locked", -1);
        // The code is set after the message because sqlite3_result_error resets it to
        // SQLITE_ERROR.
        sqlite3_result_error_code(ctx, SQLITE_BUSY);
        return;
    }
    sqlite3_result_null(ctx);
}

// Static storage keeps the pointer given to SQLite valid: the function stays registered on the
// connection after the trigger is dropped.
TransientState g_sqliteState;

} // namespace

FailingDatabase::FailingDatabase(kv::db::Database &db, const kv::db::ConnectionSpec &spec)
    : m_db(db)
    , m_spec(spec)
    , m_onFile(db.engine() == kv::db::Engine::Sqlite)
{
    if (m_onFile) {
        sqlite3_set_authorizer(sqliteHandle(db), refuseEverything, nullptr);
        return;
    }
    kv::db::Database admin;
    if (!admin.open(maintenance(spec)))
        throw kv::db::DbError(admin.errorText());
    // The door is shut before the sessions are ended; the other way round a client could reconnect
    // in between.
    admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(plainName(spec.database)));
    admin.query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE datname = ?"),
                {spec.database});
    // pg_terminate_backend only sends a signal, so the sessions are polled until none is left. The
    // wait is 500 rounds of 10 ms, about 5 seconds plus the queries, and then ends without an
    // error.
    for (int i = 0; i < 500; ++i) {
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?"),
                         {spec.database})
                .toInt()
            == 0)
            break;
        QThread::msleep(10);
    }
}

FailingDatabase::~FailingDatabase()
{
    try {
        // Undone the way it was done: a window may have opened the connection on a file of
        // its own meanwhile.
        if (m_onFile) {
            if (m_db.isOpen() && m_db.engine() == kv::db::Engine::Sqlite)
                sqlite3_set_authorizer(sqliteHandle(m_db), nullptr, nullptr);
            return;
        }
        // Only the database is opened again; the connection that was ended is not reconnected
        // here.
        kv::db::Database admin;
        if (admin.open(maintenance(m_spec)))
            admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true")
                           .arg(plainName(m_spec.database)));
    } catch (const kv::db::DbError &) {
    }
}

InjectedTransient::InjectedTransient(kv::db::Database &db, const QString &table, int times)
    : m_db(db)
    , m_table(plainName(table))
{
    if (db.engine() == kv::db::Engine::Sqlite) {
        g_sqliteState = {times, 0};
        sqlite3_create_function(sqliteHandle(db), "kv_transient", 0, SQLITE_UTF8, &g_sqliteState,
                                failTransiently, nullptr, nullptr);
        // The trigger is TEMP because the function exists on this connection only; other
        // connections to the file neither see the trigger nor need the function.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER kv_transient_write BEFORE INSERT ON %1 "
                               "BEGIN SELECT kv_transient(); END")
                    .arg(m_table));
        return;
    }
    // A sequence counts the failures given: it is not rolled back with the transaction.
    db.exec(QStringLiteral("CREATE SEQUENCE kv_transient_met"));
    // With times at 2, a fresh sequence counts as 0, so the first two inserts draw 1 and 2 and
    // raise; at the third, 2 < 2 is false and the row passes.
    db.exec(QStringLiteral(
                "CREATE FUNCTION kv_transient() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF %1 < 0 OR (SELECT CASE WHEN is_called THEN last_value ELSE 0 END "
                "FROM kv_transient_met) < %1 THEN PERFORM nextval('kv_transient_met'); "
                "RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01'; END IF; "
                "RETURN NEW; END $$")
                .arg(times));
    db.exec(QStringLiteral("CREATE TRIGGER kv_transient_write BEFORE INSERT ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION kv_transient()")
                .arg(m_table));
}

InjectedTransient::~InjectedTransient()
{
    try {
        if (m_db.engine() == kv::db::Engine::Sqlite) {
            m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.kv_transient_write"));
            return;
        }
        // The trigger goes first, as PostgreSQL refuses to drop a function that a trigger still
        // depends on.
        m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS kv_transient_write ON %1").arg(m_table));
        m_db.exec(QStringLiteral("DROP FUNCTION IF EXISTS kv_transient()"));
        m_db.exec(QStringLiteral("DROP SEQUENCE IF EXISTS kv_transient_met"));
    } catch (const kv::db::DbError &) {
    }
}

int InjectedTransient::met() const
{
    if (m_db.engine() == kv::db::Engine::Sqlite)
        return g_sqliteState.met;
    const kv::db::RecordSet rs = m_db.query(
        QStringLiteral("SELECT last_value, is_called FROM kv_transient_met"));
    // An unused sequence already shows last_value 1, the same as after one failure; is_called
    // tells the two apart.
    return rs.field(1).toBool() ? rs.field(0).toInt() : 0;
}

} // namespace kv::test
