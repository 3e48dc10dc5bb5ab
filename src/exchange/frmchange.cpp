/*
 * Takes an earlier bill's number and, once checkBill passes it, opens the exchange screen for it.
 * Form_Load has to run before the first press of Open, because the age limit given to checkBill is
 * read there. cbttopen_Click acts on the outcome: Ignored changes nothing, Refused rewrites the
 * box and tells the reason, Open closes this dialog and goes on. The number travels in the
 * session's gNextBillNo, so the next screen needs nothing from this dialog.
 */
#include "frmchange.h"

#include "changeentries.h"
#include "frmchange_rules.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kv::exchange::BillCheck;

frmchange::frmchange(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmchange"));
    setWindowTitle(QStringLiteral("Change Goods"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kv::pxSize(4365, 1290) - QSize(0, 25)); // less the caption bar

    Label1 = kv::ui::label(this,
                           QStringLiteral("Label1"),
                           QStringLiteral("Bill Number :"),
                           QRect(120, 150, 1215, 255));
    txtshopbill = kv::ui::lineBox(this, QStringLiteral("txtshopbill"), QRect(1335, 90, 1455, 360));
    txtshopbill->setMaxLength(7);
    kv::ui::useFont(txtshopbill, QStringLiteral("System"), 9.75, true);
    kv::ui::onHover(txtshopbill, [this] {
        if (txtshopbill->text().isEmpty())
            txtshopbill->setToolTip(QStringLiteral("Please insert a bill number."));
    });
    kv::ui::EntryFilter::install(txtshopbill, kv::ui::EntryFilter::DigitsOnly)
        ->onRefusal(kv::ui::EntryFilter::DigitsOnly,
                    {kv::exchange::notANumberMessage().text,
                     kv::exchange::notANumberMessage().title,
                     kv::ui::Icon::Exclamation});

    cbttopen = kv::ui::button(
        this, QStringLiteral("cbttopen"), QStringLiteral("&Open"), QRect(2940, 60, 1215, 360));
    cbttopen->setDefault(true);
    cbttcancel = kv::ui::button(
        this, QStringLiteral("cbttcancel"), QStringLiteral("&Cancel"), QRect(2940, 480, 1215, 360));

    // A sample number struck through under the box: it shows what is typed, not how.
    Label2 = kv::ui::label(
        this, QStringLiteral("Label2"), QStringLiteral("0000123"), QRect(1200, 405, 1740, 495));
    QFont sample = kv::ui::fontFor(QStringLiteral("Times New Roman"), 24, false, true);
    sample.setStrikeOut(true);
    Label2->setFont(sample);
    // The sample starts at 405 twips and the number box reaches down to 450 (90 + 360), so the
    // label covers the box's lower edge. Letting the mouse through keeps that strip clickable.
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(kv::pxRect(1200, 645, 1725, 15));

    kv::ui::onClicked(cbttopen, this, &frmchange::cbttopen_Click);
    kv::ui::onClicked(cbttcancel, this, &frmchange::cbttcancel_Click);
}

frmchange *frmchange::open()
{
    // A fixed dialog at a share of the main window's size, as the shop has always had it.
    const auto opened = kv::ui::openOne<frmchange>(kv::ui::Placement::frameShare(2.9, 3.3),
                                                   [](frmchange *d) { d->Form_Load(); });
    // A dialog that was already open keeps its focus and its half-typed number.
    if (opened.fresh && opened.form)
        opened.form->txtshopbill->setFocus();
    return opened.form;
}

void frmchange::Form_Load()
{
    // An exchange screen still open goes first; its own close guard decides.
    kv::core::runAction(QStringLiteral("frmchangeproduct.close"));
    // Read once per load: a changed setting or user status counts from the next opening.
    allowed_days = kv::exchange::allowedExchangeDays(gShopConnection, gUserStatus);
    // The total lives in the session, beyond the life of a screen, so an earlier exchange's figure
    // is cleared here.
    gExchangeNewTotal = kv::Money();
}

void frmchange::cbttopen_Click()
{
    // Declared outside the guarded call so that the result outlives it.
    BillCheck check;
    // A failed check is told by the net; the bill number stays in its box for another try.
    if (!kv::ui::guardedAt(cbttopen, this, [&] {
            check = kv::exchange::checkBill(
                gShopConnection, txtshopbill->text(), allowed_days, kv::clock::today());
        })) {
        txtshopbill->setFocus();
        return;
    }
    if (check.outcome == BillCheck::Outcome::Ignored)
        return;
    // Set before the message is told: a refused number is cleared from the box, a passed one shows
    // its padded form.
    txtshopbill->setText(check.boxText);
    if (check.outcome == BillCheck::Outcome::Refused) {
        if (check.message)
            kv::ui::tell(this, *check.message);
        return;
    }

    // Has to be set before the exchange screen opens, since that screen's Form_Load reads it.
    gNextBillNo = check.billNo;
    // The dialog deletes itself on closing, so nothing below may use its members.
    unload();
    // Switched off before the screen opens, because that screen's closeEvent switches the entries
    // on again. In the reverse order a screen that closed at once would leave them off.
    kv::exchange::setChangeGoodsEntriesEnabled(false);
    // Without an exchange screen the entries would stay off for nothing.
    if (!kv::core::openScreenOrSayNotReady(QStringLiteral("frmchangeproduct")))
        kv::exchange::setChangeGoodsEntriesEnabled(true);
}

void frmchange::cbttcancel_Click()
{
    unload();
}

void frmchange::unload()
{
    kv::ui::closeWhole(this);
}
