#include "lookupwindow.h"

#include "boxkit.h"
#include "listgrid.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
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
    fgd_list = lookupGrid(this, heads, QRect(120, 120, w - 300, h - 1300));
    fgd_list->setObjectName(QStringLiteral("fgd_list"));
    cmdok = kv::ui::button(
        this, QStringLiteral("cmdok"), QStringLiteral("&Ok"), QRect(w - 2600, h - 650, 1150, 400));
    cmdcancel = kv::ui::button(this,
                               QStringLiteral("cmdcancel"),
                               QStringLiteral("&Cancel"),
                               QRect(w - 1330, h - 650, 1150, 400));
    cmdcancel->setShortcut(Qt::Key_Escape);
    kv::ui::onKey(fgd_list, [this](QKeyEvent *e) {
        if (isEnter(e)) {
            cmdok_Click();
            return true;
        }
        const bool backspace = e->key() == Qt::Key_Backspace;
        const QString t = e->text();
        if (!backspace && (t.isEmpty() || !t.at(0).isPrint()))
            return false;
        // An apostrophe names no area and no customer: the key is ignored.
        if (t != QLatin1String("'"))
            onGridKey(t, backspace);
        return true;
    });
    kv::ui::onDoubleClick(fgd_list->viewport(), [this] { cmdok_Click(); });
    connect(cmdok, &QPushButton::clicked, this, &LookupWindow::cmdok_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &LookupWindow::cmdcancel_Click);
}

void LookupWindow::serve(const QVariant &caller, QWidget *hold)
{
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
    m_held = nullptr;
    kv::ui::closeWhole(this);
}

void LookupWindow::closeEvent(QCloseEvent *event)
{
    if (m_held)
        m_held->setEnabled(true);
    m_held = nullptr;
    QWidget::closeEvent(event);
}

} // namespace kv::customers
