#pragma once

// The units of work on one connection, each lasting a scope: a transaction, committed whole or
// rolled back whole (Transaction); work that lives on the server's session past one
// transaction (SessionWork); work that reads much before it writes (ReadThenWrite); reads that
// belong together (ReadSnapshot); a larger page cache for one large write (LargerPageCache).
// A unit run again after a transient failure: retry.h.

#include "connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace kv::db {

// Work that lives on the connection's session past the statement that began it (a lock of
// the session, a transaction begun by a statement of its own): while it lasts, a lost
// connection is lost in the middle of the work, as inside a Transaction (no statement connects
// again, so nothing of the work goes on on a new session), and it is ended on its own session
// only. A session the server ended took the work with it: ending it on a new session would
// find nothing of it there (a lock not held, no transaction).
//
//     kv::db::SessionWork lock(db);           // right after the lock was taken
//     ...
//     lock.end(unlockSql, {name});            // nothing sent when the session is gone
class SessionWork
{
public:
    explicit SessionWork(const Database &db);
    ~SessionWork();
    SessionWork(const SessionWork &) = delete;
    SessionWork &operator=(const SessionWork &) = delete;

    // Ends the work with `sql` on the session it began on, and returns true; once it is over,
    // false. When that session is lost (found now without sending anything, or before), or
    // the connection was closed or made again since, nothing is sent and false comes back.
    // Throws DbError as Database::exec() does (a lost connection as lost).
    bool end(const QString &sql, const QVariantList &values = {});

private:
    const Database &m_db;
    quint64 m_session;
    bool m_open = true;
};

// Commit or roll back: whatever leaves the scope without commit() is rolled back.
class Transaction
{
public:
    explicit Transaction(Database &db)
        : m_db(db)
    {
        m_db.beginTransaction();
    }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_db.commit();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

// Work that reads much and then writes from what it read (the stock rebuild): the long reading
// holds nothing the other tills write, so that they go on meanwhile, and only the writing
// takes its locks. On a server the reading sees one state of the database (a read-only
// transaction of its own) and the writing, a transaction of its own, learns which rows were
// written since that state (writtenSince), to read those again under its locks. On the file
// the reading is the start of the writing's transaction, which holds the file from its start:
// nothing is written between them, unless the writing is run again after a failure (a busy
// file, a deadlock), when everything may have been.
//
//     kv::db::ReadThenWrite work(db);   // the reading begins
//     ... read ...
//     work.readingDone();
//     retryTransient(db, [&] {
//         work.beginWriting({"Pieces", "Lines"});     // locked in this order
//         if (const auto changed = work.writtenSince("Pieces", "Style")) ... read those again
//         else ... read everything again
//         ... write ...
//         work.commit();             // a failure before it: rollBackWriting()
//     });
class ReadThenWrite
{
public:
    // Throws DbError.
    explicit ReadThenWrite(Database &db);
    ~ReadThenWrite();
    ReadThenWrite(const ReadThenWrite &) = delete;
    ReadThenWrite &operator=(const ReadThenWrite &) = delete;

    // The reading is over (a server's read-only transaction ends).
    void readingDone();
    // The writing's transaction (again, after a failure), the tables locked against other
    // writers in the order given: the order every writer of them takes its locks in.
    void beginWriting(const QStringList &tables);
    // The distinct values of `column` of the rows of `table` written since the reading's
    // state, or nothing when any row may have been (read everything again).
    std::optional<QVariantList> writtenSince(const QString &table, const QString &column) const;
    void commit();
    // The writing failed: its transaction is rolled back, for beginWriting() to start again.
    void rollBackWriting();

private:
    // Ends the reading's own transaction on its session (see SessionWork).
    void endReading(const QString &sql);

    Database &m_db;
    QString m_state; // the state the reading saw, on a server
    std::optional<SessionWork> m_reading; // the server's read-only transaction while it reads
    bool m_writing = false;
    bool m_sameTransaction = false; // the file: still the transaction the reading ran in
};

// Reads that belong together, such as the figures of one Show: on the file database they run
// on one state of the file and take its read lock once, where each statement on its own takes
// and leaves it (which costs more than a small statement itself). Elsewhere, and inside a
// transaction, each statement reads as before. Nothing is written while it lasts.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db)
        : m_db(db)
    {
        const QString begin = db.dialect().beginReadSnapshotSql();
        if (!begin.isEmpty() && !db.inTransaction()) {
            db.exec(begin);
            m_open = true;
        }
    }
    ~ReadSnapshot()
    {
        if (m_open) {
            try {
                m_db.exec(m_db.dialect().endReadSnapshotSql());
            } catch (...) {
            }
        }
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
    bool m_open = false;
};

// A page cache of at least `kib` KiB on the connection while it lasts, for one large write
// (where the engine keeps one per connection), the cache it had afterwards.
class LargerPageCache
{
public:
    LargerPageCache(Database &db, qint64 kib);
    ~LargerPageCache();
    LargerPageCache(const LargerPageCache &) = delete;
    LargerPageCache &operator=(const LargerPageCache &) = delete;

private:
    Database &m_db;
    QString m_restore;
};

} // namespace kv::db
