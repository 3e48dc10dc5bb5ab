#pragma once

// Tills started as processes of the test program itself: how the test names the shop database
// on such a till's command line, and what the till said.

#include "support/databases/fixture.h"

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace kv::test {

// engineName and tillSpec (fixture.h) name the shop database on such a till's command line.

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
