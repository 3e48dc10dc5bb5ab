/*
 * Builds the shared look-up window and turns keys typed on its grid into a find text. Each change
 * of that text runs the subclass's search, which hands its rows to showRows; the count kept there
 * lets currentIndex tell a found row from the blank one below. The caller is held weakly, so its
 * window is asked for only while the caller still exists. A change of caller and the closing of
 * the list both enable that window again.
 */
#include "lookupgrid.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv::wholesale {

// Qt reports the main Enter as Key_Return and the keypad's as Key_Enter; both count.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Builds the controls but loads no rows: openLookup has Form_Load do that once the object is
// complete. The connections to pick and txtfind_Change reach the subclass's overrides.
LookupList::LookupList(QObject *caller, const Layout &layout, QWidget *parent)
    : QWidget(parent)
    , m_caller(caller)
{
    setObjectName(layout.name);
    setWindowTitle(layout.title);
    const int width = layout.twips.width();
    const int height = layout.twips.height();
    setFixedSize(kv::pxSize(width, height));
    kv::ui::label(this,
                  QStringLiteral("Label1"),
                  layout.findCaption,
                  QRect(120, 150, layout.findLeft - 170, 300));
    txtfind
        = kv::ui::lineBox(this, QStringLiteral("txtfind"), QRect(layout.findLeft, 120, 3000, 315));

    fgd_list = kv::ui::listGrid(this,
                                QStringLiteral("fgd_list"),
                                layout.heads,
                                QRect(120, 540, width - 300, height - 1400),
                                1,
                                kv::ui::GridColumns::StretchLast);
    // The layout gives no width for the last column, which stretches over what is left.
    for (int c = 0; c < layout.widths.size(); ++c)
        fgd_list->setColumnWidth(c, kv::pxSize(layout.widths.at(c), 0).width());

    cmdok = kv::ui::button(this,
                           QStringLiteral("cmdok"),
                           QStringLiteral("&Ok"),
                           QRect(width - 2800, height - 700, 1200, 400));
    cmdcancel = kv::ui::button(this,
                               QStringLiteral("cmdcancel"),
                               QStringLiteral("&Cancel"),
                               QRect(width - 1450, height - 700, 1200, 400));
    cmdcancel->setShortcut(QKeySequence(Qt::Key_Escape));

    kv::ui::onKey(fgd_list, [this](QKeyEvent *key) { return fgd_list_KeyPress(key); });
    connect(txtfind, &QLineEdit::textChanged, this, &LookupList::txtfind_Change);
    // A double click on the blank row arrives here too, so pick has to cope with a currentIndex of
    // -1.
    connect(fgd_list, &QTableWidget::cellDoubleClicked, this, &LookupList::pick);
    kv::ui::onClicked(cmdok, this, &LookupList::pick);
    kv::ui::onClicked(cmdcancel, this, &LookupList::cmdcancel_Click);
}

void LookupList::serve(QObject *caller)
{
    if (caller == m_caller)
        return;
    // callerWindow takes no argument, so the old window is enabled before m_caller changes.
    // Loading rows for the new caller is left to openLookup.
    if (QWidget *window = m_caller ? callerWindow() : nullptr)
        window->setEnabled(true);
    m_caller = caller;
}

void LookupList::cmdcancel_Click()
{
    kv::ui::closeWhole(this);
}

void LookupList::showRows(const QList<QStringList> &rows)
{
    kv::ui::showRows(fgd_list, rows, true);
    fgd_list->setCurrentCell(0, 0);
    // Counts the found rows without the blank one; with no rows the blank row is current and
    // currentIndex gives -1.
    m_shown = int(rows.size());
}

int LookupList::currentIndex() const
{
    const int row = fgd_list->currentRow();
    // With three rows found, rows 0 to 2 are returned as they are, while the blank row 3 gives -1.
    return row >= 0 && row < m_shown ? row : -1;
}

QString LookupList::currentCell(int column) const
{
    return kv::ui::cellText(fgd_list, fgd_list->currentRow(), column);
}

// Enter picks; Backspace takes the last character off a find text that is not blank; a
// character is appended (a blank adds nothing).
bool LookupList::fgd_list_KeyPress(QKeyEvent *key)
{
    if (isEnter(key)) {
        enterOnGrid();
        return true;
    }
    const QString trimmed = txtfind->text().trimmed();
    if (key->key() == Qt::Key_Backspace) {
        if (!trimmed.isEmpty())
            txtfind->setText(trimmed.chopped(1));
        return true;
    }
    const QString typed = key->text().trimmed();
    // Arrows and other keys without printable text return false and are left to the grid; Space
    // returns true although it adds nothing.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return key->key() == Qt::Key_Space;
    // The trimmed text is extended, so "ab " and a typed "c" give "abc"; setText then starts the
    // search through textChanged.
    txtfind->setText(trimmed + typed);
    return true;
}

void LookupList::closeEvent(QCloseEvent *event)
{
    // However the list closes, its caller is enabled again and comes to the front.
    if (QWidget *window = m_caller ? callerWindow() : nullptr) {
        window->setEnabled(true);
        kv::ui::showChild(window);
    }
    event->accept();
}

} // namespace kv::wholesale
