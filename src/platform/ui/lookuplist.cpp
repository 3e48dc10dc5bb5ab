#include "lookuplist.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/net.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv::ui {

LookupList::LookupList(const Frame &frame, QObject *caller, QWidget *parent)
    : QWidget(parent)
    , m_caller(caller)
    , m_bringCallerBack(frame.bringCallerBack)
{
    setObjectName(frame.name);
    setWindowTitle(frame.title);
    setFixedSize(kv::pxSize(frame.twips.width(), frame.twips.height()));
    if (!frame.findCaption.isEmpty()) {
        label(this, QStringLiteral("Label1"), frame.findCaption, frame.findLabel);
        txtfind = lineBox(this, QStringLiteral("txtfind"), frame.find);
        on(txtfind, &QLineEdit::textChanged, this, [this] { txtfind_Change(); });
    }
    fgd_list = listGrid(
        this, QStringLiteral("fgd_list"), frame.heads, frame.grid, 1, GridColumns::StretchLast);
    fgd_list->setTabKeyNavigation(false);
    cmdok = button(this, QStringLiteral("cmdok"), QStringLiteral("&Ok"), frame.ok);
    cmdcancel = button(this, QStringLiteral("cmdcancel"), QStringLiteral("&Cancel"), frame.cancel);
    cmdcancel->setShortcut(QKeySequence(Qt::Key_Escape));

    onKey(fgd_list, [this](QKeyEvent *key) { return gridKey(key); });
    on(fgd_list, &QTableWidget::cellDoubleClicked, this, [this] { cmdok_Click(); });
    onClicked(cmdok, this, [this] { cmdok_Click(); });
    onClicked(cmdcancel, this, [this] { cmdcancel_Click(); });
}

void LookupList::serve(QObject *caller)
{
    if (caller == m_caller)
        return;
    if (QWidget *window = m_caller ? callerWindow() : nullptr)
        window->setEnabled(true);
    m_caller = caller;
}

void LookupList::cmdcancel_Click()
{
    closeWhole(this);
}

void LookupList::holdCaller()
{
    if (QWidget *window = m_caller ? callerWindow() : nullptr)
        window->setEnabled(false);
}

void LookupList::release()
{
    if (QWidget *window = m_caller ? callerWindow() : nullptr)
        window->setEnabled(true);
    closeWhole(this);
}

bool LookupList::gridKey(QKeyEvent *key)
{
    if (isEnter(key)) {
        enterOnGrid();
        return true;
    }
    const bool backspace = key->key() == Qt::Key_Backspace;
    const QString typed = key->text();
    if (!backspace && (typed.isEmpty() || !typed.at(0).isPrint()))
        return false;
    typedOnGrid(typed, backspace);
    return true;
}

void LookupList::typedOnGrid(const QString &typed, bool backspace)
{
    if (txtfind)
        txtfind->setText(nextFindText(txtfind->text(), typed, backspace));
}

void LookupList::showRows(const QList<QStringList> &rows)
{
    kv::ui::showRows(fgd_list, rows, true);
    fgd_list->setCurrentCell(0, 0);
    m_shown = int(rows.size());
}

int LookupList::currentIndex() const
{
    const int row = fgd_list->currentRow();
    return row >= 0 && row < m_shown ? row : -1;
}

QString LookupList::currentCell(int column) const
{
    return cellText(fgd_list, fgd_list->currentRow(), column);
}

void LookupList::closeEvent(QCloseEvent *event)
{
    // However the list closes, its caller's window is enabled again.
    if (QWidget *window = m_caller ? callerWindow() : nullptr) {
        window->setEnabled(true);
        if (m_bringCallerBack)
            showChild(window);
    }
    event->accept();
}

} // namespace kv::ui
