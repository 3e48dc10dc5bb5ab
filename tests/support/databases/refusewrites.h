#pragma once

// Failure injection for all-or-nothing tests: from now on every INSERT, UPDATE and DELETE of a
// table fails on the database, so the statement of a save that writes it fails and the test
// checks that nothing of the save stayed. On SQLite and PostgreSQL alike.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kv::test {

// table: a table name of letters, digits and "_" (anything else throws kv::db::DbError).
// operations: which of INSERT, UPDATE and DELETE fail (all three unless named).
void refuseWrites(kv::db::Database &db, const QString &table,
                  const QStringList &operations = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                                   QStringLiteral("DELETE")});

// Server database only: the next `times` statements that write the table fail as a deadlock
// would (SQLSTATE 40P01), each after its rows were written; later ones go through. The
// count survives the rollback of the failed transaction.
void deadlockWrites(kv::db::Database &db, const QString &table, int times = 1);

} // namespace kv::test
