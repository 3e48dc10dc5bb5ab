#pragma once

// Round trips of one PostgreSQL connection, counted by the server: the connection turns on
// log_statement for its own session and the server's log (KELVORA_TEST_PG_LOG) is read for the
// lines of its server process. Every message the client sends (a statement, a PREPARE, an
// EXECUTE, a DEALLOCATE) is one line.

#include "platform/db/database.h"

#include <QString>

namespace kv::test {

class StatementLog
{
public:
    // Starts counting on db (a PostgreSQL connection of a superuser, as the test server's is).
    // available() is false when the server's log is not known or cannot be read.
    explicit StatementLog(kv::db::Database &db);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    bool available() const { return m_available; }
    // Messages sent since the start or the last restart().
    int count() const;
    // The lines counted, for a message when a count is off.
    QStringList statements() const;
    // The same, each "execute" of a statement prepared through the client library followed,
    // after a tab, by the values it ran with as the server logged them ("$1 = '...', ..."),
    // empty when it had none.
    QStringList statementsWithValues() const;
    void restart();

private:
    kv::db::Database &m_db;
    QString m_path;
    QString m_marker;
    qint64 m_offset = 0;
    bool m_available = false;
};

} // namespace kv::test
