#pragma once

// A PostgreSQL server of one test's own, on a free port of 127.0.0.1, that the test may stop
// and start again (the shared test server stays up for the other tests). Made in a temporary
// folder and removed with the object.

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

class PrivatePgServer
{
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer &) = delete;
    PrivatePgServer &operator=(const PrivatePgServer &) = delete;

    // False (with error()) when PostgreSQL is not installed or the server would not start.
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    bool stop();
    bool start();

    // A new empty database on the server; how a test connects to it.
    bool createDatabase(const QString &name);
    // Replaces the server's pg_hba.conf with these lines (a shop server's own, say) and
    // starts the server again on them.
    bool setHostRules(const QStringList &lines);
    kv::db::ConnectionSpec spec(const QString &database) const;
    // What the server wrote to its log so far (the warnings it gave its clients among it).
    QString log() const;

private:
    bool run(const QStringList &command);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_user;
    int m_port = 0;
    bool m_ok = false;
    bool m_running = false;
    QString m_error;
};

// Waits (at most 10 s) until the server's process of the session `pid` (pg_backend_pid()) has
// ended, its connection closed; false when it has not. The server runs on this computer.
bool sessionEnded(qint64 pid);

} // namespace kv::test

// A server of the test's own as `server`; skips the test where it cannot start (PostgreSQL
// not installed), and fails it in CI.
#define KV_OWN_PG_SERVER(server)                                                                   \
    kv::test::PrivatePgServer server;                                                              \
    do {                                                                                           \
        if (!server.ok()) {                                                                        \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable(server.error()));                                                 \
            QSKIP(qPrintable(server.error()));                                                     \
        }                                                                                          \
    } while (false)
