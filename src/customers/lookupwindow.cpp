/*
 * Runs what the look-up windows have in common: a grid with two buttons, the caller to answer and
 * the window kept disabled meanwhile. serve sets the caller and the held window, showCodes fills
 * the grid and selectedCode reads the choice. Both release and the close event enable the held
 * window and forget it, so passing through both does no harm.
 */
#include "lookupwindow.h"

#include "boxkit.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace kv::customers {

LookupWindow::LookupWindow(QWidget *parent,
                           const QString &name,
                           const QString &caption,
                           const QSize &twips,
                           const QStringList &heads)
    : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(kv::pxSize(twips.width(), twips.height()));
    const int w = twips.width(), h = twips.height();
    fgd_list = kv::ui::listGrid(this,
                                QStringLiteral("fgd_list"),
                                heads,
                                QRect(120, 120, w - 300, h - 1300),
                                1,
                                kv::ui::GridColumns::StretchLast);
    fgd_list->setTabKeyNavigation(false);
    // A window 6000 twips wide has a grid of 5700 and a first column of 1900; the name column
    // stretches over the rest.
    fgd_list->setColumnWidth(0, kv::px((w - 300) / 3));
    cmdok = kv::ui::button(
        this, QStringLiteral("cmdok"), QStringLiteral("&Ok"), QRect(w - 2600, h - 650, 1150, 400));
    cmdcancel = kv::ui::button(this,
                               QStringLiteral("cmdcancel"),
                               QStringLiteral("&Cancel"),
                               QRect(w - 1330, h - 650, 1150, 400));
    // A plain QWidget does not close on Escape as a QDialog does, so the button carries the key.
    cmdcancel->setShortcut(Qt::Key_Escape);
    kv::ui::onKey(fgd_list, [this](QKeyEvent *e) {
        if (isEnter(e)) {
            cmdok_Click();
            return true;
        }
        // Backspace comes with a control character as its text, so it is told apart before the
        // printable test. That test leaves the arrows and other keys without printable text to the
        // grid.
        const bool backspace = e->key() == Qt::Key_Backspace;
        const QString t = e->text();
        if (!backspace && (t.isEmpty() || !t.at(0).isPrint()))
            return false;
        // An apostrophe names no area and no customer: the key is ignored.
        if (t != QLatin1String("'"))
            onGridKey(t, backspace);
        return true;
    });
    // Mouse events of a table arrive at its viewport, not at the table itself.
    kv::ui::onDoubleClick(fgd_list->viewport(), [this] { cmdok_Click(); });
    kv::ui::onClicked(cmdok, this, &LookupWindow::cmdok_Click);
    kv::ui::onClicked(cmdcancel, this, &LookupWindow::cmdcancel_Click);
}

void LookupWindow::serve(const QVariant &caller, QWidget *hold)
{
    // Serving again with the same window skips this, so it stays disabled throughout.
    if (m_held && m_held != hold)
        m_held->setEnabled(true);
    m_caller = caller.value<QObject *>();
    m_held = hold;
    if (m_held)
        m_held->setEnabled(false);
}

void LookupWindow::release()
{
    if (m_held)
        m_held->setEnabled(true);
    // Forgotten before the close, so closeEvent finds nothing held.
    m_held = nullptr;
    kv::ui::closeWhole(this);
}

void LookupWindow::showCodes(const QList<CodeAndName> &rows)
{
    QList<QStringList> cells;
    for (const CodeAndName &row : rows)
        cells << QStringList {row.code, row.name};
    kv::ui::showRows(fgd_list, cells, true);
    fgd_list->setCurrentCell(0, 0);
}

CodeAndName LookupWindow::selectedCode() const
{
    const int r = fgd_list->currentRow();
    return {kv::ui::cellText(fgd_list, r, 0), kv::ui::cellText(fgd_list, r, 1)};
}

void LookupWindow::closeEvent(QCloseEvent *event)
{
    if (m_held)
        m_held->setEnabled(true);
    m_held = nullptr;
    QWidget::closeEvent(event);
}

} // namespace kv::customers
