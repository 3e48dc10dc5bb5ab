#pragma once

// Tills started as processes of the test program itself: how the test names the shop database
// on such a till's command line, and what the till said.

#include "support/databases/fixture.h"

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace kv::test {

// The engine as a till's command line names it.
inline QString engineName(EngineUnderTest engine)
{
    return engine == EngineUnderTest::Postgres ? QStringLiteral("postgres")
                                               : QStringLiteral("sqlite");
}

// How the till connects to the shop database named on its command line (the engine's name and
// the database: a file, or a database on the test server).
inline kv::db::ConnectionSpec specOf(const QString &engine, const QString &database)
{
    if (engine == QLatin1String("postgres"))
        return PgServer::fromEnvironment().spec(database);
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Sqlite;
    spec.database = database;
    return spec;
}

// Reads the till's output until a line holding `what` came; all it said.
inline QString readUntil(QProcess &till, const QString &what, int timeoutMs = 60000)
{
    QString said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains(what) && waited.elapsed() < timeoutMs
           && till.state() != QProcess::NotRunning)
        if (till.waitForReadyRead(500))
            said += QString::fromLocal8Bit(till.readAllStandardOutput());
    said += QString::fromLocal8Bit(till.readAllStandardOutput());
    return said;
}

} // namespace kv::test
