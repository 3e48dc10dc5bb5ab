/*
 * Shows the clerk that a database statement is waiting, using the busy pointer and a line of text
 * at the foot of a window. The database layer calls the observer with each wait report; a report
 * marked over takes the notice down, any other puts it up or refreshes it. The pointer flag and
 * the line are shared state for one notice at a time, touched only on the application's thread.
 */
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

// The line is a child of the window it stands in and dies with it; the QPointer then reads null,
// so the next report makes a new one.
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
    // A lookup is tested first, so it wins when `rows` is set too. Limits round to the nearest
    // second (2500 ms gives 3), while the time waited is cut down (2999 ms gives 2).
    if (wait.lookup)
        return QStringLiteral("Please wait: the connection to the database server was lost as "
                              "the work was being stored. The program asks the server whether "
                              "it was stored, up to %1 seconds.")
            .arg((wait.limitMs + 500) / 1000);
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
    // Qt stacks override cursors, so the flag pairs one restore with one set; a second call finds
    // nothing to undo.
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
    // Without a window the busy pointer still stands, and hideNotice restores it.
    if (!window)
        return;
    if (g_line && g_line->window() != window) {
        delete g_line.data();
        g_line = nullptr;
    }
    if (!g_line)
        g_line = footLine(window, QStringLiteral("kvWaitNotice"),
                          QStringLiteral("background: #FFF4A8; border: 1px solid #8A7A00;"));
    const QString text = lineFor(wait);
    // The text changes only when a whole second has passed, so reports in between cost no repaint.
    const bool shownAlready = g_line->isVisible() && g_line->text() == text;
    if (shownAlready)
        return;
    g_line->setText(text);
    placeAtFoot(g_line, window);
    g_line->raise();
    g_line->show();
    // The thread is held by the wait: painted now, not at the next turn of the event loop.
    g_line->repaint();
}

void onWait(const kv::db::BusyWait &wait)
{
    // Widgets may be touched only on the application's thread, so reports from other threads are
    // dropped.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (wait.over)
        hideNotice();
    else
        showNotice(wait);
}

} // namespace

QLabel *footLine(QWidget *window, const QString &name, const QString &colours)
{
    auto *line = new QLabel(window);
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setMargin(6);
    line->setAutoFillBackground(true);
    line->setStyleSheet(QStringLiteral("QLabel { color: black; %1 }").arg(colours));
    return line;
}

void placeAtFoot(QLabel *line, QWidget *window)
{
    const int width = std::max(120, window->width() - 16);
    const int height = line->heightForWidth(width);
    line->setGeometry(8, std::max(0, window->height() - height - 8), width, height);
}

void installWaitNotice()
{
    kv::db::setBusyWaitObserver(onWait);
}

QString waitNoticeShown()
{
    return g_line && g_line->isVisible() ? g_line->text() : QString();
}

} // namespace kv::ui
