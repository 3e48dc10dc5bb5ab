/*
 * Lets a user grant a discount by reference on the screen that was active when the dialog opened.
 * That screen's caption goes into gCurrentScreen, and target() finds the screen through it
 * whenever the total or the lines are needed. Form_Load puts an earlier reference back into the
 * boxes, typing is trimmed against the bill's total, and the Discount button has checkReference
 * judge the entries before anything on the bill changes. Closing by Cancel leaves the bill alone.
 */
#include "frmdiscount_reference.h"

#include "activescreen.h"

#include "core/session.h"

#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kv::Money;
using kv::pxRect;
using kv::till::DiscountTarget;
using kv::ui::EntryFilter;

frmdiscount_reference::frmdiscount_reference(const QString &callerCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmdiscount_reference"));
    setWindowTitle(QStringLiteral("Discount Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kv::pxSize(4815, 2835));

    auto label = [this](const QString &text, int top) {
        kv::ui::label(this, QString(), text, QRect(240, top, 1300, 300));
    };
    // The lengths bound the joined reference: 30 + 25 + 25 characters and two separators make 82
    // at most.
    auto box = [this](const char *name, int top, int width, int maxLength) {
        auto *b = kv::ui::lineBox(this, QString::fromLatin1(name), QRect(1620, top, width, 315));
        b->setMaxLength(maxLength);
        return b;
    };
    label(QStringLiteral("Name"), 240);
    txtdiscount_name = box("txtdiscount_name", 240, 2880, 30);
    EntryFilter::install(txtdiscount_name, EntryFilter::ProperOnLeave);
    label(QStringLiteral("Contact No."), 660);
    txtdiscount_contact = box("txtdiscount_contact", 660, 2880, 25);
    label(QStringLiteral("Approved By"), 1080);
    txtapproved_by = box("txtapproved_by", 1080, 2880, 25);
    EntryFilter::install(txtapproved_by, EntryFilter::UpperOnLeave);
    label(QStringLiteral("Discount"), 1500);
    txtref_discount = box("txtref_discount", 1500, 1200, 5);
    txtref_discount->setAlignment(Qt::AlignRight);
    // Tests single printable characters and returns false for the rest, so Backspace and the
    // shortcuts keep working. Pasted text does not pass through here; checkReference judges it
    // when the button is pressed.
    kv::ui::onKey(txtref_discount, [this](QKeyEvent *key) {
        const QString t = key->text();
        if (t.size() == 1 && t[0].isPrint()
            && !kv::till::referenceKeyAccepted(t[0], txtref_discount->text())) {
            txtref_discount->setFocus();
            return true;
        }
        return false;
    });
    // Connected before Form_Load runs, so a discount filled in there is trimmed like a typed one.
    kv::ui::on(txtref_discount, &QLineEdit::textChanged, this,
            &frmdiscount_reference::txtref_discount_Change);

    btnsave_data = kv::ui::button(this,
                                  QStringLiteral("btnsave_data"),
                                  QStringLiteral("Di&scount"),
                                  QRect(1620, 2040, 1300, 420));
    btnsave_data->setDefault(true);
    kv::ui::onClicked(btnsave_data, this, &frmdiscount_reference::btnsave_data_Click);
    btncancel = kv::ui::button(
        this, QStringLiteral("btncancel"), QStringLiteral("&Cancel"), QRect(3200, 2040, 1300, 420));
    kv::ui::onClicked(btncancel, this, &frmdiscount_reference::btncancel_Click);

    // Has to be set before Form_Load, which reaches the screen through target().
    gCurrentScreen = callerCaption;
    Form_Load();
}

// The caption is read as the constructor's argument, before the dialog exists; read later, it
// could name this dialog instead of the screen beneath it.
frmdiscount_reference *frmdiscount_reference::showOverActiveScreen()
{
    frmdiscount_reference *dialog
        = kv::ui::openOne(kv::ui::theOne<frmdiscount_reference>(), kv::ui::Placement::onScreen(),
                          [] { return new frmdiscount_reference(kv::till::activeScreenCaption()); })
              .form;
    dialog->txtdiscount_name->setFocus();
    return dialog;
}

// Looks the screen up afresh on each call instead of holding a pointer, since the screen may close
// while the dialog is open. Callers must expect null.
DiscountTarget *frmdiscount_reference::target() const
{
    return kv::till::discountTarget(gCurrentScreen);
}

// Without a screen the total is 0, and txtref_discount_Change then trims a plain amount away
// completely.
Money frmdiscount_reference::callerTotal() const
{
    const DiscountTarget *t = target();
    return t ? t->discountableTotal() : Money();
}

void frmdiscount_reference::Form_Load()
{
    // With no reference kept, the boxes stay empty, even if the bill already has a discount.
    if (gDiscountReference.isEmpty())
        return;
    const kv::till::ReferenceEntries e = kv::till::splitReference(gDiscountReference);
    txtdiscount_name->setText(e.name);
    txtdiscount_contact->setText(e.contact);
    txtapproved_by->setText(e.approver);
    DiscountTarget *t = target();
    if (!t)
        return;
    // The discount returns as the screen's current amount, not as the percentage that may have
    // been typed: the "%" form is not kept in the reference.
    txtref_discount->setText(t->discountableDiscount().toPlainString());
    if (t->isExchange()) {
        // The earlier bill's reference stays as it was given.
        txtdiscount_name->setReadOnly(true);
        txtdiscount_contact->setReadOnly(true);
        txtapproved_by->setReadOnly(true);
    }
}

// Cuts an amount back below the total: on a total of 500, typing 500 leaves 50. setText fires
// textChanged and enters this method again; that second run finds nothing left to trim and returns
// at the comparison, which ends the recursion.
void frmdiscount_reference::txtref_discount_Change()
{
    const QString trimmed = kv::till::trimReferenceDiscount(txtref_discount->text(), callerTotal());
    if (trimmed == txtref_discount->text())
        return;
    txtref_discount->setText(trimmed);
    // setText leaves the cursor at the end as well, but the position is set outright so that
    // typing goes on after the last digit.
    txtref_discount->setCursorPosition(int(trimmed.size()));
    txtref_discount->setFocus();
}

void frmdiscount_reference::btnsave_data_Click()
{
    DiscountTarget *t = target();
    if (!t) { // the screen was closed meanwhile
        close();
        return;
    }
    // Copied before the percentage sign is taken out of the box, so e.discount still tells a
    // percentage from an amount.
    const kv::till::ReferenceEntries e {txtdiscount_name->text(), txtdiscount_contact->text(),
                                        txtapproved_by->text(), txtref_discount->text()};
    // The total is read again at the press, so the entry is judged against the bill as it stands
    // now.
    const kv::till::ReferenceResult r = kv::till::checkReference(e, t->discountableTotal());
    // A refusal leaves the dialog open with its entries and the bill untouched.
    if (r.refusal) {
        kv::ui::tell(this, *r.refusal);
        return;
    }
    // The percentage sign leaves the box before the discount is spread.
    if (txtref_discount->text().endsWith(QLatin1Char('%'))) {
        // Without the blocker, the bare number would be trimmed as an amount: "20%" on a total of
        // 15 would become "20" and then "2".
        QSignalBlocker block(txtref_discount);
        txtref_discount->setText(txtref_discount->text().chopped(1));
    }
    // Amounts and percentages both arrive here as a percent: 80 on a total of 400 has become 20.
    kv::till::applyDiscountPercent(*t, r.discount.percent, kv::till::VatSettings::fromSession());
    // A reference discount replaces a card discount; a discount of 0 takes the reference off.
    t->setDiscountCard(QString());
    t->setDiscountReference(r.discount.keepsReference ? kv::till::joinReference(e) : QString());
    close();
}

void frmdiscount_reference::btncancel_Click()
{
    close();
}
