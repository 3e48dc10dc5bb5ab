#pragma once

// Another till at the same moment as the test's: work on a connection of its own, in a thread
// of its own, that the test starts at a chosen point and can see waiting on a row lock that
// the test's own transaction holds (server database).

#include "platform/db/database.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::test {

class OtherTill
{
public:
    using Step = std::function<void(kv::db::Database &)>;

    // Opens the connection and runs prepare on it (opening a screen, say); returns when it ran.
    OtherTill(const kv::db::ConnectionSpec &spec, Step prepare, Step work);
    ~OtherTill();

    // Lets work run, and returns once it finished or waits for a lock another connection holds
    // (observed through observer, any other connection to the same server). True when it
    // waits; false when it finished (or after timeoutMs).
    bool startUntilLockedOut(kv::db::Database &observer, int timeoutMs = 10000);
    // Waits until work finished. Its failure, if it threw anything, else empty.
    QString join();

private:
    enum class Phase { Opening, Ready, Going, Done };
    void run(const kv::db::ConnectionSpec &spec);
    bool reached(Phase p);

    Step m_prepare;
    Step m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Phase m_phase = Phase::Opening;
    qint64 m_backend = 0;
    QString m_error;
    std::thread m_thread;
};

} // namespace kv::test
