#include "waitnotice.h"

#include "platform/db/database.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

namespace {

QPointer<QLabel> g_line;
bool g_pointer = false;

// The window the clerk is working in: a modal dialog, else the active window, else the
// window of the box with the keys, else the first window shown.
QWidget *windowWorkedIn()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    if (QWidget *w = QApplication::focusWidget())
        return w->window();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            return w;
    return nullptr;
}

QString lineFor(const kv::db::BusyWait &wait)
{
    if (wait.rows)
        return QStringLiteral("Please wait: records this work needs are in use by another till "
                              "on %1. The program waits for them up to %2 seconds (%3 so far).")
            .arg(wait.file.isEmpty() ? QStringLiteral("the database server") : wait.file)
            .arg((wait.limitMs + 500) / 1000)
            .arg(wait.waitedMs / 1000);
    const QString file = wait.file.isEmpty() ? QStringLiteral("the shop's database file")
                                             : QStringLiteral("the file '%1'").arg(wait.file);
    return QStringLiteral("Please wait: %1 is in use by another program (or another till). The "
                          "program waits for it up to %2 seconds (%3 so far).")
        .arg(file)
        .arg((wait.limitMs + 500) / 1000)
        .arg(wait.waitedMs / 1000);
}

void hideNotice()
{
    if (g_pointer) {
        g_pointer = false;
        QApplication::restoreOverrideCursor();
    }
    if (g_line) {
        g_line->hide();
        g_line->deleteLater();
        g_line = nullptr;
    }
}

void showNotice(const kv::db::BusyWait &wait)
{
    if (!g_pointer) {
        g_pointer = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Should a wait end without its statement saying so (rows read on later), the line
        // goes once the window's thread is free again.
        QTimer::singleShot(0, qApp, [] { hideNotice(); });
    }
    QWidget *window = windowWorkedIn();
    if (!window)
        return;
    if (g_line && g_line->window() != window) {
        delete g_line.data();
        g_line = nullptr;
    }
    if (!g_line) {
        g_line = new QLabel(window);
        g_line->setObjectName(QStringLiteral("kvWaitNotice"));
        g_line->setWordWrap(true);
        g_line->setMargin(6);
        g_line->setAutoFillBackground(true);
        g_line->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF4A8; color: black; border: 1px solid #8A7A00; }"));
    }
    const QString text = lineFor(wait);
    const bool shownAlready = g_line->isVisible() && g_line->text() == text;
    if (shownAlready)
        return;
    g_line->setText(text);
    const int width = std::max(120, window->width() - 16);
    const int height = g_line->heightForWidth(width);
    g_line->setGeometry(8, std::max(0, window->height() - height - 8), width, height);
    g_line->raise();
    g_line->show();
    // The thread is held by the wait: painted now, not at the next turn of the event loop.
    g_line->repaint();
}

void onWait(const kv::db::BusyWait &wait)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (wait.over)
        hideNotice();
    else
        showNotice(wait);
}

} // namespace

void installWaitNotice()
{
    kv::db::setBusyWaitObserver(onWait);
}

QString waitNoticeShown()
{
    return g_line && g_line->isVisible() ? g_line->text() : QString();
}

} // namespace kv::ui
