#include "headofficesender.h"

#include "session.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QThread>

#include <utility>

namespace kv::core {

// ---------------------------------------------------------------- SenderLine

bool SenderLine::ping(const HeadOfficeTarget &target)
{
    if (stopping())
        return false;
    m_lastPing = pingHeadOffice(target);
    return *m_lastPing;
}

kv::db::Database *SenderLine::office(const HeadOfficeTarget &target, bool *opened)
{
    if (opened)
        *opened = false;
    // A sender being stopped makes no new connection.
    if (target.spec.host.isEmpty() || stopping())
        return nullptr;
    // A connection the head office ended, or one given up past its answer limit, is made again
    // by its next statement; one that goes elsewhere now (other settings) is opened afresh.
    if (m_office.isOpen() && m_office.spec() == target.spec)
        return &m_office;
    if (!m_office.open(target.spec))
        return nullptr;
    if (opened)
        *opened = true;
    return &m_office;
}

kv::db::Database *SenderLine::shop(const kv::db::ConnectionSpec &spec)
{
    if (spec.database.isEmpty() || stopping())
        return nullptr;
    if (m_shop.isOpen() && m_shop.spec() == spec)
        return &m_shop;
    return m_shop.open(spec) ? &m_shop : nullptr;
}

void SenderLine::close()
{
    // On the sender's thread, which opened them: nothing of them is left for another thread.
    for (kv::db::Database *db : {&m_office, &m_shop}) {
        db->close();
        QSqlDatabase::removeDatabase(db->connectionName());
    }
}

// ---------------------------------------------------------------- HeadOfficeSender

HeadOfficeSender::HeadOfficeSender()
    : m_shared(std::make_shared<Shared>())
{
}

HeadOfficeSender::~HeadOfficeSender()
{
    stop();
}

void HeadOfficeSender::hand(std::function<void(SenderLine &)> work, std::function<void()> report)
{
    auto job = std::make_shared<Job>(Job {std::move(work), std::move(report)});
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        if (m_shared->stopping)
            return;
        m_shared->waiting.push_back(std::move(job));
        ++m_handed;
        if (!m_thread) {
            m_thread = QThread::create([this, shared = m_shared] { run(this, *shared); });
            m_thread->setObjectName(QStringLiteral("head-office sender"));
            m_thread->start();
        }
    }
    m_shared->wake.notify_one();
}

void HeadOfficeSender::run(HeadOfficeSender *sender, Shared &shared)
{
    // The thread touches the sender itself only to hand a report back, under the lock while
    // the sender is not stopping: a sender that stopped may be gone.
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> hold(shared.lock);
            shared.wake.wait(hold, [&] { return shared.stopping || !shared.waiting.empty(); });
            if (shared.stopping)
                break;
            job = std::move(shared.waiting.front());
            shared.waiting.pop_front();
        }
        try {
            job->work(shared.line);
        } catch (const std::exception &) {
            // Best effort: the record reaches the head office by its other road.
        }
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.stopping)
            break;
        QMetaObject::invokeMethod(
            sender,
            [sender, job = std::move(job)] { sender->reportDone(job); },
            Qt::QueuedConnection);
    }
    shared.line.close();
}

void HeadOfficeSender::reportDone(const std::shared_ptr<Job> &job)
{
    if (job->report) {
        try {
            job->report();
        } catch (const std::exception &) {
            // A report paints and hands values over; nothing of it is the window's action.
        }
    }
    bool nowIdle = false;
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        nowIdle = ++m_reported == m_handed;
    }
    if (nowIdle)
        emit wentIdle();
}

bool HeadOfficeSender::idle() const
{
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_reported == m_handed;
}

bool HeadOfficeSender::stop(int ms)
{
    {
        const std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->stopping = true;
        m_shared->line.m_stopping = true;
        m_shared->waiting.clear();
    }
    m_shared->wake.notify_all();
    m_shared->line.m_office.giveUpWaiting();
    m_shared->line.m_shop.giveUpWaiting();
    if (!m_thread)
        return true;
    if (!m_thread->wait(QDeadlineTimer(ms))) {
        // Inside a connection being made: it ends within the connect limit, by itself. Its
        // thread object is left to it.
        m_thread = nullptr;
        return false;
    }
    delete m_thread;
    m_thread = nullptr;
    return true;
}

void connectHeadOffice(const std::shared_ptr<std::atomic<bool>> &green,
                       std::function<void(bool open)> then)
{
    const HeadOfficeTarget target = headOfficeTarget();
    struct Answer
    {
        bool open = false;
        bool openedNow = false;
    };
    auto answer = std::make_shared<Answer>();
    headOfficeSender().hand(
        [green, target, answer](SenderLine &line) {
            answer->open = line.ping(target) && line.office(target, &answer->openedNow);
            line.noteLink(answer->open);
            if (green)
                *green = answer->open;
        },
        [answer, then = std::move(then)] {
            gHeadOfficeOnline = answer->open;
            if (answer->openedNow)
                korv_ComputeSyncInterval();
            if (then)
                then(answer->open);
        });
}

HeadOfficeSender &headOfficeSender()
{
    HeadOfficeSender *&sender = sessionState().headOfficeSender;
    if (!sender) {
        // One not stopped before is stopped as the application goes, while the program's
        // registry of connections is still there (stopping one already stopped does nothing).
        qAddPostRoutine([] { stopHeadOfficeSender(); });
        sender = new HeadOfficeSender;
        // Its reports run on the window's thread, whichever thread made it.
        if (QCoreApplication *app = QCoreApplication::instance())
            sender->moveToThread(app->thread());
    }
    return *sender;
}

bool stopHeadOfficeSender(int ms)
{
    HeadOfficeSender *sender = std::exchange(sessionState().headOfficeSender, nullptr);
    if (!sender)
        return true;
    const bool stopped = sender->stop(ms);
    delete sender;
    return stopped;
}

} // namespace kv::core
