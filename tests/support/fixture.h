#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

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
    static PgServer fromEnvironment();
    // Why PostgreSQL tests are skipped on this machine; empty when a server is reachable.
    static QString unavailableReason();
};

// A new database on the test server, dropped when the object goes.
class PgDatabase
{
public:
    explicit PgDatabase(const QString &prefix = QStringLiteral("kvtest"));
    ~PgDatabase();
    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    const PgServer &server() const { return m_server; }
    kv::db::ConnectionSpec spec() const;
    QString error() const { return m_error; }

private:
    PgServer m_server;
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// A shop database on each engine, made from the real schema.
enum class EngineUnderTest { Sqlite, Postgres };

class ShopDb
{
public:
    // Opens a fresh shop database. For Postgres, ok() is false when no server is reachable.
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

// Several tills at once: `workers` threads, each on its own connection opened from spec,
// each calling work(db, worker) `units` times. Returns the texts of the failures (a
// connection that would not open fails all its units).
QStringList runOnConnections(const kv::db::ConnectionSpec &spec, int workers, int units,
                             const std::function<void(kv::db::Database &, int)> &work);

} // namespace kv::test

// Skips the current Qt test when the PostgreSQL test server is not reachable. In CI
// (CI=true) it fails instead, so a missing server never passes silently.
#define KV_REQUIRE_PG()                                                                           \
    do {                                                                                          \
        const QString why = kv::test::PgServer::unavailableReason();                             \
        if (!why.isEmpty()) {                                                                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                             \
                QFAIL(qPrintable(why));                                                           \
            QSKIP(qPrintable(why));                                                               \
        }                                                                                         \
    } while (0)
