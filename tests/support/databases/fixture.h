#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace kv::test {

// A fresh program folder (Help/APPCONFIG.dat, Help/Kelvora.ini, Image/) that the program
// folder seam points to while the fixture lives.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    void writeServerFile(const QByteArray &content) const;
    void setSetting(const QString &key, const QVariant &value) const;

private:
    QTemporaryDir m_dir;
};

// The PostgreSQL server the test command starts (KELVORA_TEST_PG_HOST / _PORT / _USER).
struct PgServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    bool available() const { return !host.isEmpty(); }
    // How a test connects to one database on this server.
    kv::db::ConnectionSpec spec(const QString &database, int connectTimeoutSeconds = 5) const;
    static PgServer fromEnvironment();
    // Why PostgreSQL tests are skipped on this machine; empty when a server is reachable.
    static QString unavailableReason();
};

// A new database on the test server, dropped when the object goes.
class PgDatabase
{
public:
    // An empty database, or a copy of the template database when one is named.
    explicit PgDatabase(const QString &prefix = QStringLiteral("kvtest"),
                        const QString &templateName = QString());
    ~PgDatabase();
    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    const PgServer &server() const { return m_server; }
    kv::db::ConnectionSpec spec() const;
    // Points the program's settings group (ShopServer, HeadOffice) at this database: port,
    // database, login and password. The server's name comes from where the program reads it.
    void writeSettings(const ProgramFolder &folder, const QString &group) const;
    QString error() const { return m_error; }

private:
    PgServer m_server;
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// A shop database on each engine, made from the real schema.
enum class EngineUnderTest { Sqlite, Postgres };

// Tests that run on both engines: a data column "engine" (addEngineColumn), and one row per
// engine, "sqlite: <name>" and "postgres: <name>" (just "sqlite" and "postgres" without a
// name), to which fill adds the row's further columns. The test opens its database with
// KV_OPEN_SHOP_DB or, when the session's shop connection should point to it, KV_OPEN_SHOP.
void addEngineColumn();
void addEngineRows(const char *name = nullptr,
                   const std::function<void(QTestData &)> &fill = {});
// The whole data function of a test that takes nothing but its engine.
inline void engineRowsOnly()
{
    addEngineColumn();
    addEngineRows();
}

class ShopDb
{
public:
    // Opens a fresh shop database (a copy of the schema made once per test program). For
    // Postgres, ok() is false when no server is reachable.
    explicit ShopDb(EngineUnderTest engine);
    ~ShopDb();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    kv::db::Database &db() { return m_db; }
    kv::db::ConnectionSpec spec() const { return m_spec; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgDatabase> m_pg;
    kv::db::Database m_db;
    kv::db::ConnectionSpec m_spec;
    bool m_ok = false;
    QString m_error;
};

// How a till started as a process of its own reaches a test's shop database: `engine` "sqlite"
// (`database` is the file) or "postgres" (a database of the test server).
kv::db::ConnectionSpec tillSpec(const QString &engine, const QString &database);
// The engine's name as tillSpec takes it.
QString engineName(EngineUnderTest engine);

// Several tills at once: `workers` threads, each on its own connection opened from spec,
// each calling work(db, worker) `units` times. Returns the texts of the failures (a
// connection that would not open fails all its units).
QStringList runOnConnections(const kv::db::ConnectionSpec &spec,
                             int workers,
                             int units,
                             const std::function<void(kv::db::Database &, int)> &work);

} // namespace kv::test

Q_DECLARE_METATYPE(kv::test::EngineUnderTest)

// Skips the current Qt test when the PostgreSQL test server is not reachable. In CI
// (CI=true) it fails instead, so a missing server never passes silently.
#define KV_REQUIRE_PG()                                                                            \
    do {                                                                                           \
        const QString why = kv::test::PgServer::unavailableReason();                               \
        if (!why.isEmpty()) {                                                                      \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable(why));                                                            \
            QSKIP(qPrintable(why));                                                                \
        }                                                                                          \
    } while (0)

// Fetches the row's engine into `engine`; skips (or in CI fails) PostgreSQL rows when no
// test server is reachable.
#define KV_FETCH_ENGINE()                                                                          \
    QFETCH(kv::test::EngineUnderTest, engine);                                                     \
    if (engine == kv::test::EngineUnderTest::Postgres)                                             \
        KV_REQUIRE_PG()

// A fresh shop `var` of type Type (made from the engine, with ok() and error()) on the row's
// engine.
#define KV_OPEN_SHOP_AS(Type, var)                                                                 \
    KV_FETCH_ENGINE();                                                                             \
    Type var(engine);                                                                              \
    QVERIFY2(var.ok(), qPrintable(var.error()))

// A fresh shop database `var` (kv::test::ShopDb) on the row's engine.
#define KV_OPEN_SHOP_DB(var) KV_OPEN_SHOP_AS(kv::test::ShopDb, var)
