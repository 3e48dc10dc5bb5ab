#pragma once

// Failure injection for the net under the windows: while the object lives, every statement of
// one connection fails, reads and writes alike, as the engine itself fails it. On SQLite the
// connection's authoriser refuses every statement ("not authorized"); on PostgreSQL the server
// ends the connection and lets no new one into the database, so the statement meets a lost
// connection and connecting again fails. Rows already stored are untouched; other connections
// of a SQLite file read on.

#include "platform/db/database.h"

namespace kv::test {

class FailingDatabase
{
public:
    FailingDatabase(kv::db::Database &db, const kv::db::ConnectionSpec &spec);
    ~FailingDatabase();
    FailingDatabase(const FailingDatabase &) = delete;
    FailingDatabase &operator=(const FailingDatabase &) = delete;

private:
    kv::db::Database &m_db;
    kv::db::ConnectionSpec m_spec;
    bool m_onFile; // the connection was on a SQLite file when it was made to fail
};

// Makes the statements of db that `matches` fail `times` times (every time when negative)
// with the engine's transient failure: SQLITE_BUSY on SQLite (a second connection holds the
// write lock while the statement runs), a deadlock on PostgreSQL. Undone when the object goes.
class InjectedTransient
{
public:
    InjectedTransient(kv::db::Database &db, const QString &table, int times);
    ~InjectedTransient();
    InjectedTransient(const InjectedTransient &) = delete;
    InjectedTransient &operator=(const InjectedTransient &) = delete;
    // How many statements met the failure.
    int met() const;

private:
    kv::db::Database &m_db;
    QString m_table;
};

} // namespace kv::test
