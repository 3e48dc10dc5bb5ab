/*
 * Checks a typed card number and puts its percent on the lines of the calling screen. The caller's
 * caption is kept in gCurrentScreen, and each step looks the target up again through it, so that
 * global must not change while the dialog is open. Loading hides the screen and closeEvent shows
 * it again, whichever way the dialog ends. A refused card changes nothing on the screen and leaves
 * the dialog open.
 */
#include "frmdiscount_card.h"

#include "activescreen.h"

#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kv::pxRect;
using kv::till::CardResult;
using kv::till::DiscountTarget;
using kv::ui::EntryFilter;

frmdiscount_card::frmdiscount_card(const QString &callerCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmdiscount_card"));
    setWindowTitle(QStringLiteral("Discount Card"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kv::pxSize(4455, 1920));

    Label1 = kv::ui::label(
        this, QStringLiteral("Label1"), QStringLiteral("Card No."), QRect(240, 300, 1000, 300));
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(1260, 240, 2940, 375));
    txtbarcode->setMaxLength(16);
    kv::ui::useFont(txtbarcode, QStringLiteral("MS Sans Serif"), 10, true);
    // The card box takes digits only, sixteen at most; whether they make a valid card is decided
    // by receiveCard when Receive is pressed.
    EntryFilter::install(txtbarcode, EntryFilter::DigitsOnly);

    btndis_barcode_receive = kv::ui::button(this,
                                            QStringLiteral("btndis_barcode_receive"),
                                            QStringLiteral("&Receive"),
                                            QRect(1260, 960, 1380, 420));
    btndis_barcode_receive->setDefault(true);
    kv::ui::onClicked(
        btndis_barcode_receive, this, &frmdiscount_card::btndis_barcode_receive_Click);
    btndis_barcode_cancel = kv::ui::button(this,
                                           QStringLiteral("btndis_barcode_cancel"),
                                           QStringLiteral("&Cancel"),
                                           QRect(2820, 960, 1380, 420));
    kv::ui::onClicked(btndis_barcode_cancel, this, &frmdiscount_card::btndis_barcode_cancel_Click);

    // The caption has to be set before Form_Load, which already uses it to find the screen to
    // hide.
    gCurrentScreen = callerCaption;
    Form_Load();
}

frmdiscount_card *frmdiscount_card::showOverActiveScreen()
{
    // The caption is read while the constructor's argument is worked out, before the new dialog
    // can become the active window.
    frmdiscount_card *dialog = kv::ui::openOne(kv::ui::theOne<frmdiscount_card>(),
                                               kv::ui::Placement::overMainWindow(1.0 / 3, 1.0 / 4.5),
                                               [] { return new frmdiscount_card(kv::till::activeScreenCaption()); })
                                   .form;
    dialog->txtbarcode->setFocus();
    return dialog;
}

// The pointer is not kept between calls, because the screen can close while the dialog is open;
// callers have to test for nullptr.
DiscountTarget *frmdiscount_card::target() const
{
    return kv::till::discountTarget(gCurrentScreen);
}

void frmdiscount_card::Form_Load()
{
    // A card accepted earlier is shown again for the cashier to keep or replace. Without an open
    // target the box stays empty and no screen is hidden.
    if (DiscountTarget *t = target()) {
        t->setScreenVisible(false);
        txtbarcode->setText(t->discountCard());
    }
}

void frmdiscount_card::btndis_barcode_receive_Click()
{
    DiscountTarget *t = target();
    if (!t) { // the screen was closed meanwhile
        close();
        return;
    }
    QString chain;
    chain = kv::core::chainCode(gShopConnection);
    // The verdict depends on the number, the shop's chain code and today's date, so the same card
    // can be judged differently in another chain or on another day.
    const CardResult r = kv::till::receiveCard(txtbarcode->text(), chain,
                                               kv::clock::now().date());
    // A refusal must carry a message, as it is read without a test. The result also says whether
    // the box is trimmed, emptied or left as typed for another try.
    if (r.outcome == CardResult::Outcome::Refused) {
        kv::ui::tell(this, *r.message);
        if (r.trimBox)
            txtbarcode->setText(txtbarcode->text().trimmed());
        if (r.emptyBox)
            txtbarcode->clear();
        return;
    }
    // The discounts are written first, then the reference is cleared and the card number stored,
    // all while the screen is still hidden; close() then brings it back with its new totals.
    kv::till::applyDiscountPercent(*t, r.percent, kv::till::VatSettings::fromSession());
    // A card discount replaces a discount reference.
    t->setDiscountReference(QString());
    t->setDiscountCard(r.number);
    close();
}

// Cancel leaves the lines, the stored card and the reference as they were.
void frmdiscount_card::btndis_barcode_cancel_Click()
{
    close();
}

void frmdiscount_card::closeEvent(QCloseEvent *event)
{
    // If the screen has closed meanwhile there is no target, and the dialog closes without showing
    // anything.
    if (DiscountTarget *t = target())
        t->setScreenVisible(true);
    QDialog::closeEvent(event);
}
