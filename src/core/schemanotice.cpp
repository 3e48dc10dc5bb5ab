#include "schemanotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace kv::core {

SchemaNotice::SchemaNotice() = default;

SchemaNotice::~SchemaNotice()
{
    delete m_window.data();
}

SchemaProgressObserver SchemaNotice::observer()
{
    return [this](const SchemaProgress &p) { show(p); };
}

QString SchemaNotice::shown() const
{
    return m_window && m_window->isVisible() ? m_window->text() : QString();
}

QString SchemaNotice::lineFor(const SchemaProgress &p)
{
    if (p.otherTill)
        return QStringLiteral("Another till is making the shop database ready for this version "
                              "of the program. Please wait (%1 seconds so far).")
            .arg(p.waitedMs / 1000);
    if (p.of > 0)
        return QStringLiteral("Making the shop database ready for this version of the program "
                              "(step %1 of %2: %3 of %4 %5). Please wait.")
            .arg(p.step)
            .arg(p.steps)
            .arg(p.done)
            .arg(p.of)
            .arg(p.parts);
    return QStringLiteral("Making the shop database ready for this version of the program "
                          "(step %1 of %2). Please wait.")
        .arg(p.step)
        .arg(p.steps);
}

void SchemaNotice::show(const SchemaProgress &p)
{
    // Only a program with windows shows it.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_window) {
        m_window = new QLabel(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("kvSchemaNotice"));
        m_window->setWindowTitle(QStringLiteral("Kelvora"));
        m_window->setWordWrap(true);
        m_window->setMargin(16);
        m_window->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF4A8; color: black; border: 1px solid #8A7A00; }"));
        m_window->setFixedWidth(420);
    }
    m_window->setText(lineFor(p));
    m_window->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    const bool shown = m_window->isVisible();
    m_window->show();
    m_window->raise();
    // The start holds the thread: a window is painted only once the window system has put it
    // on the screen, which it tells through the event loop. The new window waits for that
    // (a second at most), keys typed meanwhile left for the windows they were typed for; then
    // each line is painted at once.
    if (!shown) {
        QElapsedTimer waited;
        waited.start();
        while (!(m_window->windowHandle() && m_window->windowHandle()->isExposed())
               && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    m_window->repaint();
}

} // namespace kv::core
