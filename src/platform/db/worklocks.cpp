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

SharedLockRead lockNameForWorkAloneWhen(Database &db, const QString &name,
                                        const QString &aloneWhen, const QVariantList &whenValues,
                                        const QString &thenRead, const QVariantList &values)
{
    const QString lock = db.dialect().transactionLockAloneWhenSql(aloneWhen);
    if (lock.isEmpty())
        return lockNameSharedForWork(db, name, thenRead, values);
    std::optional<QVariantList> taken;
    std::optional<QVariantList> row
        = db.firstRowAfter(lock, whenValues + QVariantList {name, name}, thenRead, values, &taken);
    return {std::move(row), taken && !taken->isEmpty() && taken->at(0).toInt() == 1};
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
