/*
 * Ends the program, on request or once its last window has gone. endProgram() exits the process
 * or, with a handler set, calls it and unwinds with ProgramEnded. endWithLastWindow() replaces
 * Qt's own quitting with an event filter that queues a check of the windows left.
 */
#include "programend.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace kv {

namespace {

std::function<void(int)> g_handler;

// Watches every window's hide and close; a pending check runs once the event loop is free.
class LastWindowWatch : public QObject
{
public:
    explicit LastWindowWatch(std::function<void()> onGone)
        : QObject(qApp)
        , m_onGone(std::move(onGone))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Hide || t == QEvent::Close) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow() && !m_checkPending) {
            // A closing window can still be visible here, so the look is queued; further hides and
            // closes until then share it.
            m_checkPending = true;
            QMetaObject::invokeMethod(this, &LastWindowWatch::check, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        // Cleared first, so that a window hidden from within m_onGone queues a new check.
        m_checkPending = false;
        if (anyWindowShown())
            return;
        if (m_onGone)
            m_onGone();
        else
            QCoreApplication::exit(0);
    }

    std::function<void()> m_onGone;
    bool m_checkPending = false;
};

QPointer<LastWindowWatch> g_watch;

} // namespace

void endProgram(int code)
{
    if (g_handler) {
        g_handler(code);
        // Even when the handler returns, endProgram() must not return to its caller.
        throw ProgramEnded{code};
    }
    std::exit(code);
}

void setProgramEndHandler(std::function<void(int)> handler)
{
    g_handler = std::move(handler);
}

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
            return true;
    }
    return false;
}

void endWithLastWindow(std::function<void()> onLastWindowGone)
{
    if (!qApp)
        return;
    QApplication::setQuitOnLastWindowClosed(false);
    // Deleting the earlier watch also removes its filter and drops its queued check.
    delete g_watch;
    g_watch = new LastWindowWatch(std::move(onLastWindowGone));
    qApp->installEventFilter(g_watch);
}

} // namespace kv
