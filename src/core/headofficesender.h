#pragma once

// The session's head-office sender: one thread off the window's thread that makes every ping,
// connection, call and queue round the clerk's actions ask of the head office, in the order
// they were handed over, each within the head office's time limits (headoffice.h). It keeps its
// own connection to the head office, and for the queue's rounds and the new-challan check its
// own connection to the shop database, both opened on its thread. A window hands work over and
// goes on at once; what the work came to comes back to the window's thread as a report, which
// looks for itself whether its window is still there.

#include "headoffice.h"

#include "platform/db/database.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace kv::core {

// How long the end of the program (and of a session) waits for the sender: its call under way
// is given up at once, a ping ends within its second; only a connection being made may take
// longer (up to the connect limit), and is then not waited for.
inline constexpr int kSenderStopMs = 3000;

// What a piece of work has on the sender's thread.
class SenderLine
{
public:
    SenderLine() = default;
    SenderLine(const SenderLine &) = delete;
    SenderLine &operator=(const SenderLine &) = delete;

    // Whether the head office's server takes a connection within kHeadOfficePingMs; the
    // answer is the sender's last ping from now on.
    bool ping(const HeadOfficeTarget &target);
    // The answer of the sender's last ping (or connection), in the order of the work handed
    // over; `handed` (the session's, when the work was handed over) while it made none.
    bool lastPing(bool handed) const { return m_lastPing.value_or(handed); }
    // A connection to the head office made or not: the last ping's answer from now on.
    void noteLink(bool open) { m_lastPing = open; }
    // The sender's connection to the head office, open where `target` says (opened or made
    // again now when it is not; `opened` says so), or nullptr when it cannot be opened.
    kv::db::Database *office(const HeadOfficeTarget &target, bool *opened = nullptr);
    // The sender's connection to the shop database, open where `spec` says, or nullptr.
    kv::db::Database *shop(const kv::db::ConnectionSpec &spec);
    // The sender is being stopped: long work ends at its next step.
    bool stopping() const { return m_stopping.load(); }

private:
    friend class HeadOfficeSender;
    void close();

    kv::db::Database m_office;
    kv::db::Database m_shop;
    std::optional<bool> m_lastPing;
    std::atomic<bool> m_stopping {false};
};

class HeadOfficeSender : public QObject
{
    Q_OBJECT

public:
    HeadOfficeSender();
    // Stops the sender (stop()); a thread still inside a connection being made is left to end
    // by itself.
    ~HeadOfficeSender() override;

    // Hands `work` to the sender's thread, behind what was handed before. Once it is done,
    // `report` runs on the window's thread (the thread the sender was made on); a report that
    // touches a window holds it by a QPointer and looks first whether it is still there. Work
    // and report catch what they expect themselves; a database failure the work lets through
    // is dropped with it (the head office is best effort), and its report still runs.
    void hand(std::function<void(SenderLine &)> work, std::function<void()> report = {});

    // Nothing handed over waits or is under way, and every report has run.
    bool idle() const;

    // Stops: what was handed over and not begun is dropped (its report never runs), the
    // statement under way is given up, and the thread is waited for at most `ms`. True when it
    // has ended; false when it is still inside a connection being made (bounded by the connect
    // limit), after which it ends by itself and touches nothing of the session.
    bool stop(int ms = kSenderStopMs);

    // A round of the head office's queue handed over and not begun yet (headofficequeue.cpp):
    // a call kept meanwhile goes with it.
    const std::shared_ptr<std::atomic<bool>> roundWaiting
        = std::make_shared<std::atomic<bool>>(false);

signals:
    // The last report of what was handed over has run.
    void wentIdle();

private:
    struct Job
    {
        std::function<void(SenderLine &)> work;
        std::function<void()> report;
    };
    // Shared with the thread, which may outlive the sender when it is left behind.
    struct Shared
    {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::shared_ptr<Job>> waiting;
        bool stopping = false;
        SenderLine line;
    };
    // The thread's way through what is handed over, until the sender stops: `sender` is
    // touched only under the lock while it is not stopping.
    static void run(HeadOfficeSender *sender, Shared &shared);
    void reportDone(const std::shared_ptr<Job> &job);

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    quint64 m_handed = 0; // on the window's thread
    quint64 m_reported = 0;
};

// Hands the session's sender a connection to the head office as it is now: a ping, then the
// sender's connection opened when it is not. `green`, when given, takes the answer on the
// sender's thread, in the order of the work handed over; then, on the window's thread,
// gHeadOfficeOnline takes it, a connection opened now sets the sync minute, and `then(open)`
// runs.
void connectHeadOffice(const std::shared_ptr<std::atomic<bool>> &green,
                       std::function<void(bool open)> then = {});

// The session's sender (kv::core::SessionState), made at its first use, on the window's
// thread.
HeadOfficeSender &headOfficeSender();
// Stops the session's sender, if one was made, and deletes it; the next use makes a new one.
// False when its thread had to be left behind (see HeadOfficeSender::stop).
bool stopHeadOfficeSender(int ms = kSenderStopMs);

} // namespace kv::core
