#include "retry.h"

#include <QRandomGenerator>
#include <QThread>

namespace kv::db {

namespace {

// A bound on the runs of a unit waiting for a held row, should the server ever give up
// waiting at once.
constexpr int kHeldRowAttemptsAtMost = 200;

void pauseBeforeAttempt(int attempt)
{
    // 5–20 ms after the first failure, growing with each further one.
    const int base = 5 * attempt;
    QThread::msleep(base + QRandomGenerator::global()->bounded(15 * attempt));
}

std::function<void(int)> &pause()
{
    static std::function<void(int)> p = pauseBeforeAttempt;
    return p;
}

} // namespace

void setRetryPause(std::function<void(int attempt)> p)
{
    pause() = p ? std::move(p) : std::function<void(int)>(pauseBeforeAttempt);
}

void retryTransient(Database &db, const std::function<void()> &unit, int attempts)
{
    if (db.inTransaction() || attempts < 1) {
        unit();
        return;
    }
    // The attempts share one wait for a held file: a file held past the limit is told
    // once the limit is reached, not after a limit for each attempt.
    const Database::WaitSpan oneWait(db);
    for (int attempt = 1;; ++attempt) {
        bool heldRow = false;
        try {
            unit();
            return;
        } catch (const DbError &e) {
            if (!e.isTransient() || db.inTransaction())
                throw;
            // The server ended the connection meanwhile (the rollback found it gone): the work
            // is told as lost, not run again on a new connection.
            db.throwIfLost();
            if (db.busyWaitSpent())
                throw;
            // A row held on the server is waited for until the wait's limit, however many
            // runs that takes (each waited a slice for it); anything else has its attempts.
            heldRow = e.cause() == Cause::Held && db.engine() != Engine::Sqlite;
            if (heldRow ? attempt >= kHeldRowAttemptsAtMost : attempt >= attempts)
                throw;
        }
        // A held row was waited for already: the next run goes after a short pause only.
        pause()(heldRow ? 1 : attempt);
    }
}

} // namespace kv::db
