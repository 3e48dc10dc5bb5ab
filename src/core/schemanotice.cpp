#include "schemanotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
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
    return m_window && m_window->isVisible() ? m_line->text() : QString();
}

int SchemaNotice::bar() const
{
    return m_window && m_window->isVisible() && m_bar->isVisible() ? m_bar->value() : -1;
}

QString SchemaNotice::lineFor(const SchemaProgress &p)
{
    if (!p.list.isEmpty())
        return QStringLiteral("Loading the head office's lists into the new shop database: %1, "
                              "%2 rows so far. Please wait.")
            .arg(p.list)
            .arg(p.listRows);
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
        m_window = new QFrame(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("kvSchemaNoticeWindow"));
        m_window->setWindowTitle(QStringLiteral("Kelvora"));
        m_window->setStyleSheet(QStringLiteral(
            "QFrame#kvSchemaNoticeWindow { background: #FFF4A8; border: 1px solid #8A7A00; } "
            "QLabel { color: black; }"));
        m_window->setFixedWidth(420);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(16, 16, 16, 16);
        m_line = new QLabel(m_window);
        m_line->setObjectName(QStringLiteral("kvSchemaNotice"));
        m_line->setWordWrap(true);
        layout->addWidget(m_line);
        m_bar = new QProgressBar(m_window);
        m_bar->setObjectName(QStringLiteral("kvSchemaNoticeBar"));
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        m_bar->hide();
        layout->addWidget(m_bar);
    }
    m_line->setText(lineFor(p));
    // The bar stands for how much of a list's file is read.
    m_bar->setVisible(!p.list.isEmpty());
    m_bar->setValue(p.listPermille);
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
