#include "retry.h"

#include <QRandomGenerator>
#include <QThread>

namespace kv::db {

namespace {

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
        try {
            unit();
            return;
        } catch (const DbError &e) {
            if (!e.isTransient() || attempt >= attempts || db.inTransaction() || db.busyWaitSpent())
                throw;
        }
        pause()(attempt);
    }
}

} // namespace kv::db
