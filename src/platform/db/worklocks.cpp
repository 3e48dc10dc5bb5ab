#include "worklocks.h"

#include <utility>

namespace kv::db {

void lockTableForWork(Database &db, const QString &table)
{
    if (const QString lock = db.dialect().lockTableSql(table); !lock.isEmpty())
        db.exec(lock);
}

void lockNameForWork(Database &db, const QString &name)
{
    // The server's lock yields a row: read as a query.
    if (const QString lock = db.dialect().transactionLockSql(); !lock.isEmpty())
        db.query(lock, {name});
}

void lockNameSharedForWork(Database &db, const QString &name)
{
    if (const QString lock = db.dialect().transactionSharedLockSql(); !lock.isEmpty())
        db.query(lock, {name});
}

namespace {

// The lock statement `lock` (none where the write transaction holds the file) and the read
// after it, in one round trip.
std::optional<QVariantList> lockThenRead(Database &db, const QString &lock, const QString &name,
                                         const QString &thenRead, const QVariantList &values)
{
    if (lock.isEmpty())
        return db.firstRow(thenRead, values);
    return db.firstRowAfter(lock, {name}, thenRead, values);
}

} // namespace

std::optional<QVariantList> lockNameForWork(Database &db, const QString &name,
                                            const QString &thenRead, const QVariantList &values)
{
    return lockThenRead(db, db.dialect().transactionLockSql(), name, thenRead, values);
}

SharedLockRead lockNameSharedForWork(Database &db, const QString &name, const QString &thenRead,
                                     const QVariantList &values)
{
    const QString lock = db.dialect().transactionSharedLockSql();
    return {lockThenRead(db, lock, name, thenRead, values), lock.isEmpty()};
}

LockedRun lockNameForWorkThenRun(Database &db, const QString &name, bool alone,
                                 const QString &aloneWhen, const QVariantList &whenValues,
                                 const std::vector<Statement> &thenRun)
{
    const Dialect &d = db.dialect();
    // The lock's statement: alone, chosen by the condition (it yields 1 when it took it
    // alone), or shared.
    Statement lock {alone ? d.transactionLockSql() : QString(), {name}};
    const bool chosen = !alone && !aloneWhen.isEmpty()
        && !(lock.sql = d.transactionLockAloneWhenSql(aloneWhen)).isEmpty();
    if (chosen)
        lock.values = whenValues + QVariantList {name, name};
    else if (!alone)
        lock.sql = d.transactionSharedLockSql();
    // Where the write transaction holds the whole file there is nothing to take.
    if (lock.sql.isEmpty())
        return {db.together(thenRun), true};
    std::vector<Statement> all {lock};
    all.insert(all.end(), thenRun.begin(), thenRun.end());
    std::vector<StatementOutcome> outcomes = db.together(all);
    const StatementOutcome taken = std::move(outcomes.front());
    outcomes.erase(outcomes.begin());
    const bool takenAlone = !taken.rows.empty() && !taken.rows.front().isEmpty()
        && taken.rows.front().at(0).toInt() == 1;
    return {std::move(outcomes), alone || (chosen && takenAlone)};
}

SharedLockRead lockNameForWorkAloneWhen(Database &db, const QString &name,
                                        const QString &aloneWhen, const QVariantList &whenValues,
                                        const QString &thenRead, const QVariantList &values)
{
    LockedRun run = lockNameForWorkThenRun(db, name, false, aloneWhen, whenValues,
                                           {{thenRead, values}});
    std::vector<QVariantList> &rows = run.outcomes.front().rows;
    return {rows.empty() ? std::nullopt : std::optional(std::move(rows.front())), run.alone};
}

SessionLock::SessionLock(Database &db, QString name)
    : m_db(db)
    , m_name(std::move(name))
{
}

SessionLock::~SessionLock()
{
    if (!m_held)
        return;
    try {
        m_held->end(m_db.dialect().sessionUnlockSql(), {m_name});
    } catch (const DbError &) {
        // A lost connection gave the lock back with it.
    }
}

bool SessionLock::tryTake()
{
    if (m_taken)
        return true;
    const QString tryLock = m_db.dialect().trySessionLockSql();
    if (tryLock.isEmpty())
        return m_taken = true;
    if (!m_db.scalar(tryLock, {m_name}).toBool())
        return false;
    // Held by this session: the work under it goes on on this session only.
    m_held.emplace(m_db);
    return m_taken = true;
}

} // namespace kv::db
