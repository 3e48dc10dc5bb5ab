#pragma once

// Locks stated by what they keep waiting: those a unit of work takes inside its transaction,
// each held until the transaction ends, and a lock of the connection's session. Where a write
// transaction holds the whole database from its start (the file) there is nothing more to
// take, and they send nothing.

#include "database.h"

#include <QString>

#include <optional>
#include <vector>

namespace kv::db {

// Keeps every other writer of `table`, and every other unit of work that locks it so, waiting
// until the transaction ends; readers read on, and so do those that lock rows to write them
// later. For work that decides from the whole table (a packet already stored?) what it writes
// into it. Throws DbError.
void lockTableForWork(Database &db, const QString &table);

// Keeps every other unit of work that takes the lock of the same `name` waiting until the
// transaction ends; nothing else waits for it (it names no row). For work numbered one at a
// time (the next invoice number). Throws DbError.
void lockNameForWork(Database &db, const QString &name);
// The same, and then `thenRead` (with `values`) as it stands once the lock is held: its first
// row, nothing when it has none. What every unit of work that held the lock before stored is
// read. One round trip to a server (Database::firstRowAfter). Throws DbError.
std::optional<QVariantList> lockNameForWork(Database &db, const QString &name,
                                            const QString &thenRead,
                                            const QVariantList &values = {});

// The same lock of `name` shared: units of work that take it so run side by side, and one that
// takes it with lockNameForWork waits for them all, as they wait for it (a day's close against
// the tills booking on that day). Throws DbError.
void lockNameSharedForWork(Database &db, const QString &name);
// The same, and then `thenRead` (with `values`) as it stands once the lock is held: its first
// row, nothing when it has none. What the unit of work that held the lock alone stored before
// it let go is read (a day's close, by the units booking on a day). One round trip to a server
// (Database::firstRowAfter). Throws DbError.
// Says whether the lock it took holds the name alone after all: it does where the write
// transaction holds the whole database (the file), so no other unit takes it meanwhile.
struct SharedLockRead
{
    std::optional<QVariantList> row;
    bool alone = false;
};
SharedLockRead lockNameSharedForWork(Database &db, const QString &name, const QString &thenRead,
                                     const QVariantList &values = {});
// The lock of `name` taken alone where `aloneWhen` (a condition in SQL, with `whenValues`)
// holds as the lock is asked for, shared where it does not, and then `thenRead` as the shared
// form reads it; one round trip to a server. `alone` says which was taken. The condition is
// read before the lock is granted: what it asked is for the caller to check again in
// `thenRead` (a unit that took the lock shared and then finds it must hold it alone runs
// again). An engine that cannot choose in the lock's own statement takes it shared.
SharedLockRead lockNameForWorkAloneWhen(Database &db, const QString &name,
                                        const QString &aloneWhen, const QVariantList &whenValues,
                                        const QString &thenRead, const QVariantList &values = {});

// The lock of `name` taken, and then the statements of `thenRun`, each as it stands once the
// lock is held, all in one round trip to a server (Database::together): what each gave, and
// whether the lock is held alone. Taken alone where `alone` says so, else as
// lockNameForWorkAloneWhen() takes it by `aloneWhen` (with `whenValues`); shared where the
// condition is empty. Throws DbError.
struct LockedRun
{
    std::vector<StatementOutcome> outcomes; // of thenRun, in its order
    bool alone = false;
};
LockedRun lockNameForWorkThenRun(Database &db, const QString &name, bool alone,
                                 const QString &aloneWhen, const QVariantList &whenValues,
                                 const std::vector<Statement> &thenRun);

// A lock of a name held by the connection's session past its transactions, from tryTake() until
// it is destroyed (or the connection ends): one connection at a time holds it (one till making
// the shop's tables ready), and the work under it goes on on that session only (SessionWork).
// Given back on the session that took it; a lost connection gave it back with it.
class SessionLock
{
public:
    SessionLock(Database &db, QString name);
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // Takes it when no other connection holds it: true once held, and at once where there is
    // nothing to take; false while another connection holds it. Throws DbError.
    bool tryTake();

private:
    Database &m_db;
    QString m_name;
    bool m_taken = false;
    std::optional<SessionWork> m_held;
};

} // namespace kv::db
