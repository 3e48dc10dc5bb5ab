#pragma once

// Work that would hold a window's thread (a transfer, an archive check) run on a thread of its
// own: the window keeps painting and answering, learns what the work is doing, can ask it to
// stop, and hears when it has ended, on its own thread.
//
//     auto result = std::make_shared<FetchResult>();
//     m_work.start([result](const kv::net::Job &job) { *result = fetch(..., job.cancelFlag()); });
//     connect(&m_work, &kv::net::OffThread::finished, this, [this, result] { ... });

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>

class QThread;

namespace kv::net {

// What the work sees of its runner.
class Job
{
public:
    // Set once the window asked the work to stop; a transfer looks at it between blocks.
    const std::atomic<bool> &cancelFlag() const { return *m_cancel; }
    bool cancelled() const { return m_cancel->load(); }
    // Tells the window what the work is doing now (shown on the window's thread).
    void say(const QString &text) const { m_say(text); }
    // Tells the window how far the work has come, in percent.
    void progress(int percent) const { m_progress(percent); }

private:
    friend class OffThread;
    Job(const std::atomic<bool> *cancel, std::function<void(const QString &)> say,
        std::function<void(int)> progress)
        : m_cancel(cancel)
        , m_say(std::move(say))
        , m_progress(std::move(progress))
    {}
    const std::atomic<bool> *m_cancel;
    std::function<void(const QString &)> m_say;
    std::function<void(int)> m_progress;
};

class OffThread : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(const Job &)>;

    explicit OffThread(QObject *parent = nullptr);
    // A work still running is asked to stop and waited for.
    ~OffThread() override;

    // Runs the work on a thread of its own; finished() follows on this object's thread. One
    // work at a time: false when one is running still.
    bool start(Work work);
    // Asks the work to stop; finished() still follows once it has.
    void cancel();
    // Blocks until the work has ended (after cancel(), as long as the work takes to look).
    void wait();

    bool running() const { return m_thread != nullptr; }
    bool cancelRequested() const { return m_cancel.load(); }
    // The text of an exception that ended the work, empty when it ended normally.
    QString failure() const { return m_failure; }
    // The exception that ended the work itself (null when it ended normally), to be thrown
    // again on the window's thread where the net shows it.
    std::exception_ptr failureException() const { return m_failureException; }

signals:
    void saying(const QString &text);
    void progressed(int percent);
    void finished();

private:
    void ended();

    std::atomic<bool> m_cancel {false};
    QThread *m_thread = nullptr;
    QString m_failure;
    std::exception_ptr m_failureException;
};

} // namespace kv::net
