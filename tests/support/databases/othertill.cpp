/*
 * Runs a second database connection on a thread of its own, so a test can watch its work get stuck
 * behind a lock. The phase goes from Opening to Ready, Going and Done, guarded by m_mutex and
 * announced through m_changed. The constructor returns once the preparation is over,
 * startUntilLockedOut releases the work, and join waits for its end and gives the error.
 */
#include "support/databases/othertill.h"

#include <QElapsedTimer>
#include <QThread>

namespace kv::test {

OtherTill::OtherTill(const kv::db::ConnectionSpec &spec, Step prepare, Step work)
    : m_prepare(std::move(prepare))
    , m_work(std::move(work))
{
    // The spec is captured by value because the thread may use it after the constructor has
    // returned.
    m_thread = std::thread([this, spec] { run(spec); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_phase != Phase::Opening; });
}

OtherTill::~OtherTill()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Work already going is not cut short; the join below waits for it to end.
            if (m_phase == Phase::Ready)
                m_phase = Phase::Done; // never started: the work is dropped
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void OtherTill::run(const kv::db::ConnectionSpec &spec)
{
    kv::db::Database db;
    const auto finish = [this](Phase phase, const QString &error) {
        {
            std::lock_guard lock(m_mutex);
            // The first error is kept; a later finish cannot replace it.
            if (m_error.isEmpty())
                m_error = error;
            m_phase = phase;
        }
        m_changed.notify_all();
    };
    if (!db.open(spec)) {
        finish(Phase::Done, QStringLiteral("the other till's connection did not open"));
        return;
    }
    try {
        // Stored before Ready is announced under the mutex, so the observing thread can read it
        // afterwards without a lock.
        if (spec.engine == kv::db::Engine::Postgres)
            m_backend = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        if (m_prepare)
            m_prepare(db);
    } catch (const std::exception &e) {
        finish(Phase::Done, QString::fromUtf8(e.what()));
        return;
    }
    finish(Phase::Ready, QString());
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_phase == Phase::Going || m_phase == Phase::Done; });
        if (m_phase == Phase::Done)
            return;
    }
    QString error;
    try {
        if (m_work)
            m_work(db);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Closed before Done is announced, so whoever sees Done finds the connection and its locks
    // gone.
    db.close();
    finish(Phase::Done, error);
}

bool OtherTill::reached(Phase p)
{
    std::lock_guard lock(m_mutex);
    return m_phase == p;
}

bool OtherTill::startUntilLockedOut(kv::db::Database &observer, int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        // If the preparation failed, the phase is already Done and stays so, and the loop below
        // returns false at once.
        if (m_phase == Phase::Ready)
            m_phase = Phase::Going;
    }
    m_changed.notify_all();
    QElapsedTimer clock;
    clock.start();
    // True means the work was seen waiting for a lock, and it is still waiting: the caller must
    // release that lock before join. False means the work ended first or the time ran out, in
    // which case it may still be running.
    while (clock.elapsed() < timeoutMs) {
        if (reached(Phase::Done))
            return false;
        // pg_locks is read live, also inside a transaction.
        if (m_backend != 0
            && observer
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND "
                                              "NOT granted"),
                               {m_backend})
                       .toInt()
                   > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

QString OtherTill::join()
{
    // Needs the work to have been started, since a thread waiting at Ready is not woken here. Once
    // joined, m_error can be read without the mutex, and a second call returns the same text.
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}

} // namespace kv::test
