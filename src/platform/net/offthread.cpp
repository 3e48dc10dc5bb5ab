#include "offthread.h"

#include <QThread>

#include <exception>

namespace kv::net {

OffThread::OffThread(QObject *parent)
    : QObject(parent)
{}

OffThread::~OffThread()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool OffThread::start(Work work)
{
    if (m_thread)
        return false;
    m_cancel = false;
    m_failure.clear();
    m_failureException = nullptr;
    // This object outlives the thread (its end waits for it); a queued call is dropped when
    // the object is gone by the time it would run.
    auto say = [this](const QString &text) {
        QMetaObject::invokeMethod(this, [this, text] { emit saying(text); }, Qt::QueuedConnection);
    };
    auto progress = [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { emit progressed(percent); },
                                  Qt::QueuedConnection);
    };
    auto *failure = &m_failure;
    auto *failureException = &m_failureException;
    m_thread = QThread::create([this, work = std::move(work), say, progress, failure,
                                failureException] {
        const Job job(&m_cancel, say, progress);
        // The failure is read only after the thread has ended.
        try {
            work(job);
        } catch (const std::exception &e) {
            *failure = QString::fromLocal8Bit(e.what());
            *failureException = std::current_exception();
        } catch (...) {
            *failure = QStringLiteral("The work ended with an unknown failure.");
            *failureException = std::current_exception();
        }
    });
    connect(m_thread, &QThread::finished, this, &OffThread::ended, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void OffThread::cancel()
{
    m_cancel = true;
}

void OffThread::wait()
{
    if (m_thread)
        m_thread->wait();
}

void OffThread::ended()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit finished();
}

} // namespace kv::net
