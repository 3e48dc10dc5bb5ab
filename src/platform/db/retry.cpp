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
    retryTransient(db, [&unit](Attempt &) { unit(); }, attempts);
}

void retryTransient(Database &db, const std::function<void(Attempt &)> &unit, int attempts)
{
    Attempt learnt;
    if (db.inTransaction() || attempts < 1) {
        unit(learnt);
        return;
    }
    // The attempts share one wait for a held file: a file held past the limit is told
    // once the limit is reached, not after a limit for each attempt.
    const Database::WaitSpan oneWait(db);
    int runsAgain = 0;
    for (int attempt = 1;;) {
        bool heldRow = false;
        try {
            unit(learnt);
            return;
        } catch (const RunAgain &) {
            // Rolled back; run again at once with what it noted (each note is made once: a
            // unit that asks again and again has noted nothing).
            if (++runsAgain > kTransientAttempts)
                throw DbError(QStringLiteral("The work asked to be run again without end."));
            continue;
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
        ++attempt;
    }
}

} // namespace kv::db
