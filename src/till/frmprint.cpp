/*
 * Offers reprints by number or by date and hands the choice to a print design. Selecting a tab
 * passes through SSTab1_Click, which takes the label, the caption and the kind of input box from
 * printTabLook. Show asks printOrder what to do, and openDesign stores the hand-over values before
 * it starts the preview. The dialog closes once a preview has succeeded; otherwise it stays open
 * with its input. A single current dialog is registered in theOne, and forget() takes it out.
 */
#include "frmprint.h"

#include "cashmemo/cashmemo.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

using kv::pxRect;
using kv::till::PrintOrder;
using kv::till::PrintTab;

namespace {

// The modifiers must be exactly Ctrl: with Shift held as well, the key is not a tab key.
bool isTabKey(const QKeyEvent *key)
{
    return key->modifiers() == Qt::ControlModifier
        && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp);
}

} // namespace

frmprint::frmprint(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmprint"));
    setFixedSize(kv::pxSize(4920, 1905));

    SSTab1 = new QTabBar(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(pxRect(60, 60, 4800, 360));
    // The tabs must stand in the order of PrintTab, because currentTab() casts the index straight
    // to it.
    SSTab1->addTab(QStringLiteral("Receive"));
    SSTab1->addTab(QStringLiteral("Shop"));
    SSTab1->addTab(QStringLiteral("Daily Expense"));
    SSTab1->addTab(QStringLiteral("Invoice"));

    // More than decoration: its text is passed on as the label and opens the message about a
    // number that is not an integer.
    Text1 = kv::ui::lineBox(this, QStringLiteral("Text1"), QRect(180, 600, 1620, 360));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setCursor(Qt::ArrowCursor);
    Text1->setStyleSheet(QStringLiteral("background: palette(button);"));
    Text1->setFocusPolicy(Qt::NoFocus); // a label that never keeps the focus

    txtbillnum = kv::ui::lineBox(this, QStringLiteral("txtbillnum"), QRect(1860, 570, 1800, 420));
    // Ten characters are for the invoice number. On the receive and cash memo tabs printOrder does
    // nothing with more than seven digits.
    txtbillnum->setMaxLength(10);
    kv::ui::useFont(txtbillnum, QStringLiteral("Impact"), 11);
    kv::ui::onKey(txtbillnum, [this](QKeyEvent *key) {
        // Tab keys come first, so that they work whatever the box holds.
        if (isTabKey(key))
            return nextTab(key);
        const QString t = key->text();
        // Control characters are not printable and pass, which keeps Backspace and pasting alive.
        // isDigit() also accepts digits of other scripts; on the two bill tabs printOrder stops
        // those.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit()) {
            kv::ui::tell(this, kv::till::notIntegerMessage(Text1->text()));
            return true;
        }
        return false;
    });

    // Shares the rectangle of txtbillnum, so just one of the two may be visible. It starts hidden
    // because the first tab asks for a number.
    dtpexpdate = kv::ui::dateBox(this, QStringLiteral("dtpexpdate"), QRect(1860, 570, 1800, 420));
    dtpexpdate->hide();
    kv::ui::onKey(dtpexpdate, [this](QKeyEvent *key) { return isTabKey(key) && nextTab(key); });

    // The form of the number, struck through under the field.
    QLabel *sample
        = kv::ui::label(this, QString(), QStringLiteral("0000045"), QRect(1860, 1020, 1800, 240));
    QFont struck = sample->font();
    struck.setStrikeOut(true);
    sample->setFont(struck);

    buttonbill = kv::ui::button(
        this, QStringLiteral("buttonbill"), QStringLiteral("&Show"), QRect(3720, 540, 1080, 420));
    buttonbill->setDefault(true);
    buttonbill->setAutoDefault(true);
    kv::ui::onClicked(buttonbill, this, &frmprint::buttonbill_Click);
    btnpcancel = kv::ui::button(this,
                                QStringLiteral("btnpcancel"),
                                QStringLiteral("&Cancel"),
                                QRect(3720, 1080, 1080, 420));
    kv::ui::onClicked(btnpcancel, this, &frmprint::btnpcancel_Click);

    Form_Load();
    // Connected last on purpose. Adding the first tab already emits currentChanged, and the
    // handler would then have run before the boxes existed. It also leaves the starting caption
    // and label from Form_Load in place until a tab is selected.
    kv::ui::on(SSTab1, &QTabBar::currentChanged, this, &frmprint::SSTab1_Click);
}

frmprint::~frmprint() = default;

frmprint *frmprint::instance()
{
    return kv::ui::openedOne<frmprint>();
}

// A tab number goes through selectTab, which clears the number box and sets the focus. A null tab
// leaves the label and any typed number as they are.
frmprint *frmprint::open(const QVariant &tab)
{
    frmprint *d = kv::ui::openOne<frmprint>(kv::ui::Placement::frameShare(3, 5)).form;
    if (!tab.isNull())
        d->selectTab(tab.toInt());
    else
        d->txtbillnum->setFocus();
    return d;
}

void frmprint::Form_Load()
{
    setWindowTitle(kv::till::printDesignCaption());
    Text1->setText(kv::till::printDesignLabel());
    dtpexpdate->setDate(kv::clock::today());
}

PrintTab frmprint::currentTab() const
{
    // The bounds keep the cast inside PrintTab even for index -1, which a tab bar gives when it
    // has no current tab.
    return PrintTab(qBound(0, SSTab1->currentIndex(), 3));
}

void frmprint::selectTab(int tab)
{
    // Selecting a tab runs the tab's handling even when it is the current one.
    const QSignalBlocker block(SSTab1);
    // The signal is blocked and the handler called directly, so it runs exactly once whether or
    // not the index changes. A number outside 0 to 3 goes to the nearest end.
    SSTab1->setCurrentIndex(qBound(0, tab, 3));
    SSTab1_Click();
}

void frmprint::SSTab1_Click()
{
    const kv::till::PrintTabLook look = kv::till::printTabLook(currentTab());
    Text1->setText(look.label);
    setWindowTitle(look.caption);
    // A number typed for one kind of print is not carried over to another.
    txtbillnum->clear();
    txtbillnum->setVisible(!look.byDate);
    dtpexpdate->setVisible(look.byDate);
    if (look.byDate)
        dtpexpdate->setFocus();
    else
        txtbillnum->setFocus();
}

bool frmprint::nextTab(const QKeyEvent *key)
{
    // Ctrl+PageDown and Ctrl+PageUp move between the tabs, as on any tab dialog.
    const int step = key->key() == Qt::Key_PageDown ? 1 : SSTab1->count() - 1;
    // Going back is done by adding count - 1, which avoids a negative remainder: with four tabs,
    // index 0 goes to (0 + 3) % 4 = 3, and forward from 3 to (3 + 1) % 4 = 0.
    selectTab((SSTab1->currentIndex() + step) % SSTab1->count());
    return true;
}

void frmprint::buttonbill_Click()
{
    const PrintOrder order = kv::till::printOrder(currentTab(), txtbillnum->text(),
                                                  dtpexpdate->date(), windowTitle(), Text1->text());
    switch (order.kind) {
    case PrintOrder::Kind::Nothing:
        return;
    case PrintOrder::Kind::Refused:
        // printOrder fills refusal whenever it answers Refused, which makes this dereference
        // valid.
        kv::ui::tell(this, *order.refusal);
        return;
    case PrintOrder::Kind::Open:
        // A failed preview keeps the dialog open, so the number can be corrected.
        if (openDesign(order))
            unload();
        return;
    }
}

// Returns true when the preview came up, which is the caller's signal to close. The cash memo gets
// its number as an argument and leaves gNextBillNo unchanged.
bool frmprint::openDesign(const PrintOrder &order)
{
    if (order.design.isEmpty()) // the cash memo, as a duplicate
        return kv::cashmemo::previewCashMemo(order.number);
    // Both hand-over values must be set before previewDesign, since the design reads them.
    gNextBillNo = order.number;
    if (!order.reportMode.isEmpty())
        gReportMode = order.reportMode;
    if (!kv::designs::previewDesign(order.design)) {
        kv::ui::msgBox(gNotReadyMessage, kv::ui::Icon::Information);
        return false;
    }
    return true;
}

void frmprint::btnpcancel_Click()
{
    unload();
}

// Covers closing by other ways than the two buttons. After unload() the call to forget() finds
// this dialog already taken out and does nothing.
void frmprint::closeEvent(QCloseEvent *event)
{
    forget();
    QWidget::closeEvent(event);
}

void frmprint::unload()
{
    forget();
    kv::ui::closeWhole(this);
}

// Compares before clearing, so that an older dialog on its way out cannot remove the entry of a
// newer one.
void frmprint::forget()
{
    // A design may reopen the dialog before this one is gone: it then gets a fresh one.
    if (kv::ui::theOne<frmprint>() == this)
        kv::ui::theOne<frmprint>() = nullptr;
}
