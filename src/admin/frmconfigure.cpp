/*
 * Shows the shop's settings in one window and writes them back. Opening it runs the load step,
 * which applies the user's rights and fills the boxes from the shop database; leaving certain
 * boxes corrects or checks their text through the rules functions. Update gathers all boxes into
 * one settings value, has it checked, then saved, and closes the window only if the save was
 * accepted. The VAT percent governs the registration number box, so its change handler takes part
 * in loading as well as in typing.
 */
#include "frmconfigure.h"

#include "boxrefusal.h"
#include "frmconfigure_rules.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv::admin;
using kv::ui::caption;
using Rule = kv::ui::EntryFilter::Rule;

namespace {

// A quarter of the frame's width from the left, a sixth of its height from the top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(4, 6);

// A maxLength of 0 means the general limit of a text column, not a box that takes nothing.
// Position and width are in twips.
QLineEdit *box(QWidget *parent, const char *name, int left, int top, int width, int maxLength)
{
    QLineEdit *b = kv::ui::lineBox(parent, QLatin1String(name), QRect(left, top, width, 315));
    kv::ui::freeTextBox(b, maxLength > 0 ? maxLength : kv::ui::kTextColumnChars);
    return b;
}

kv::ui::PickBox *pick(QWidget *parent, const char *name, int left, int top, int width,
                      const QStringList &entries)
{
    auto *p = new kv::ui::PickBox(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(kv::pxRect(left, top, width, 315));
    p->addItems(entries);
    // A combo box selects its first entry when filled. Taking that back lets checkShopSettings
    // notice a mark nobody has chosen.
    p->setCurrentIndex(-1);
    return p;
}

void paintUsable(QWidget *w, bool usable)
{
    // The enabled state is set first because palette() answers with the colours of the widget's
    // current state.
    w->setEnabled(usable);
    kv::ui::setBackground(w, w->palette().color(usable ? QPalette::Base : QPalette::Button));
}

} // namespace

// Qt chains the focus in the order widgets are created, so moving a block here also moves its box
// in the Tab order.
frmconfigure::frmconfigure(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmconfigure"));
    setWindowTitle(QStringLiteral("Application Initialization"));
    setFixedSize(kv::pxSize(8520, 5880));
    QLabel *heading = kv::ui::label(this, QStringLiteral("Label1"),
                                    QStringLiteral("Application Initialization"),
                                    QRect(240, 120, 6000, 420));
    kv::ui::useFont(heading, QStringLiteral("Times New Roman"), 14, true);

    caption(this, QStringLiteral("Shop Number"), 240, 730);
    txtlincencenumber = box(this, "txtlincencenumber", 1900, 700, 1700, 8);
    txtlincencenumber->setReadOnly(true);
    caption(this, QStringLiteral("Initial"), 4600, 730);
    txtshopinitial = box(this, "txtshopinitial", 6200, 700, 900, 0);
    txtshopinitial->setAlignment(Qt::AlignCenter);
    caption(this, QStringLiteral("Shop Name"), 240, 1130);
    txtshopname = box(this, "txtshopname", 1900, 1100, 6300, 50);
    caption(this, QStringLiteral("Phone Number"), 240, 1530);
    txtphone = box(this, "txtphone", 1900, 1500, 2400, 25);
    caption(this, QStringLiteral("Mark"), 4600, 1530);
    cmbmark = pick(this, "cmbmark", 6200, 1500, 900,
                   {QStringLiteral("\u00AE"), QStringLiteral("\u2122")});
    caption(this, QStringLiteral("Shop Address"), 240, 1930);
    txtaddress = new QPlainTextEdit(this);
    txtaddress->setObjectName(QStringLiteral("txtaddress"));
    txtaddress->setGeometry(kv::pxRect(1900, 1900, 6300, 660));
    txtaddress->setTabChangesFocus(true); // Tab moves on, as from every other box
    kv::ui::freeTextBox(txtaddress);
    caption(this, QStringLiteral("E-mail Address"), 240, 2730);
    // An address shows and is taken whole; Update refuses one longer than an address is.
    txtemail = box(this, "txtemail", 1900, 2700, 3300, 0);
    txtemail->setMaxLength(32767);
    caption(this, QStringLiteral("VAT Percent"), 240, 3130);
    txtvatpercentage = box(this, "txtvatpercentage", 1900, 3100, 700, 4);
    txtvatpercentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption(this, QStringLiteral(" No."), 2700, 3130, 500);
    txtvatregno = box(this, "txtvatregno", 3200, 3100, 2000, 11);
    caption(this, QStringLiteral("Commission[%]"), 5500, 3130, 1500);
    txtcom_amount = box(this, "txtcom_amount", 7200, 3100, 1000, 2);
    txtcom_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption(this, QStringLiteral("Opening Date"), 240, 3530);
    dtpstartdate
        = kv::ui::dateBox(this, QStringLiteral("dtpstartdate"), QRect(1900, 3500, 1700, 315));
    caption(this, QStringLiteral("Discount Type"), 4600, 3530);
    cmbdis_type = pick(this, "cmbdis_type", 6200, 3500, 2000,
                       {QStringLiteral("Regular"), QStringLiteral("Reference"),
                        QStringLiteral("Member")});
    caption(this, QStringLiteral("Opening BDT"), 240, 3930);
    txtopening_amount = box(this, "txtopening_amount", 1900, 3900, 1700, 6);
    txtopening_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption(this, QStringLiteral("Change Days"), 4600, 3930);
    txtchangedate = box(this, "txtchangedate", 6200, 3900, 900, 2);
    txtchangedate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chkduplicate = new QCheckBox(QStringLiteral("Print Duplicate Memo"), this);
    chkduplicate->setObjectName(QStringLiteral("chkduplicate"));
    chkduplicate->setGeometry(kv::pxRect(1900, 4330, 3000, 285));

    QFrame *buttons = kv::ui::frame(this, QStringLiteral("Frame1"), QRect(120, 4860, 8280, 840));
    btncancel = kv::ui::button(buttons, QStringLiteral("btncancel"), QStringLiteral("&Cancel"),
                               QRect(3000, 200, 1600, 420));
    btnallclear = kv::ui::button(buttons, QStringLiteral("btnallclear"),
                                 QStringLiteral("Clear &All"), QRect(4800, 200, 1600, 420));
    btnshopsave = kv::ui::button(buttons, QStringLiteral("btnshopsave"), QStringLiteral("&Update"),
                                 QRect(6500, 200, 1600, 420));

    kv::ui::EntryFilter::install(txtchangedate, Rule::DigitsOnly);
    kv::ui::EntryFilter::install(txtopening_amount, Rule::DigitsAndPoint);
    kv::ui::EntryFilter::install(txtvatpercentage, Rule::DigitsAndPoint);
    kv::ui::EntryFilter::install(txtlincencenumber, Rule::UpperOnLeave);
    kv::ui::EntryFilter::install(txtshopinitial, Rule::UpperOnLeave);
    kv::ui::EntryFilter::install(txtshopname, Rule::ProperOnLeave);
    // Sets the whole text again each time the box is left, which also drops its undo history.
    kv::ui::onFocusOut(txtaddress, [this] {
        txtaddress->setPlainText(kv::ui::EntryFilter::properCase(txtaddress->toPlainText()));
    });
    kv::ui::onFocusOut(txtchangedate, [this] { txtchangedate_LostFocus(); });
    kv::ui::onFocusOut(txtvatpercentage, [this] { txtvatpercentage_LostFocus(); });
    kv::ui::onFocusOut(txtvatregno, [this] { txtvatregno_LostFocus(); });
    // Connected before Form_Load runs, so filling the percent there already triggers the handler.
    // The order of the lines in Form_Load depends on this.
    kv::ui::on(txtvatpercentage, &QLineEdit::textChanged, this, &frmconfigure::txtvatpercentage_Change);
    kv::ui::onClicked(btnshopsave, this, &frmconfigure::btnshopsave_Click);
    kv::ui::onClicked(btncancel, this, &frmconfigure::btncancel_Click);
    kv::ui::onClicked(btnallclear, this, &frmconfigure::btnallclear_Click);
}

void frmconfigure::Form_Load()
{
    // Status 0 may only look. saveShopSettings refuses such a user too, so the disabled button is
    // not the sole guard.
    if (gUserStatus == 0) {
        btnshopsave->setEnabled(false);
        btnallclear->setEnabled(false);
    }
    // The shop name and the VAT percent are locked below status 2, matching saveShopSettings,
    // which writes these two only from 2 upwards.
    if (gUserStatus < 2) {
        paintUsable(txtvatpercentage, false);
        paintUsable(txtvatregno, false);
        txtshopname->setReadOnly(true);
    }
    ShopSettings s;
    s = loadShopSettings(gShopConnection);
    txtlincencenumber->setText(s.shopNumber);
    txtshopname->setText(s.shopName);
    txtphone->setText(s.phone);
    // A stored mark that is not in the list gives -1 and leaves the box unselected; Update then
    // asks for a mark.
    cmbmark->setCurrentIndex(cmbmark->findText(s.mark));
    txtaddress->setPlainText(s.address);
    txtemail->setText(s.email);
    txtvatpercentage->setText(s.vatPercent);
    txtvatpercentage_Change(); // also for a text that did not change
    txtcom_amount->setText(s.commission);
    // Must come after the percent: its handler empties this box for a percent of "" or "0" and
    // would wipe a number filled in earlier.
    txtvatregno->setText(s.vatRegNo);
    txtshopinitial->setText(s.initial);
    // QDateEdit ignores an invalid date, so with no stored opening date the box keeps the one it
    // was created with.
    dtpstartdate->setDate(s.openingDate);
    cmbdis_type->setCurrentIndex(cmbdis_type->findText(s.discountType));
    txtopening_amount->setText(s.openingAmount);
    chkduplicate->setChecked(s.duplicateMemo);
    txtchangedate->setText(s.changeDays);
}

// Runs at each keystroke. Clearing the percent in order to type another one passes through the
// empty text, and that already empties the registration number.
void frmconfigure::txtvatpercentage_Change()
{
    const bool usable = vatRegNoUsable(txtvatpercentage->text());
    if (!usable)
        txtvatregno->clear();
    paintUsable(txtvatregno, usable);
}

void frmconfigure::txtvatpercentage_LostFocus()
{
    // Only a move inside the window (not another window taking the keys) leaves the box.
    if (!txtvatpercentage->isEnabled() || !isActiveWindow())
        return;
    // Text that is no number becomes "0", and this setText in turn fires the change handler, which
    // empties and disables the registration number.
    txtvatpercentage->setText(vatOnLeave(txtvatpercentage->text()));
    // The value stays in the box after the notice, 60 for example, so checkShopSettings tests the
    // limit again on Update.
    if (const auto limit = vatLimitNotice(txtvatpercentage->text()))
        kv::ui::tell(this, *limit);
}

void frmconfigure::txtvatregno_LostFocus()
{
    // An enabled but empty number box takes the focus back. The window tests keep it from doing so
    // while the form is closing or another window is in front.
    if (txtvatregno->isEnabled() && txtvatregno->text().isEmpty() && isVisible() && isActiveWindow())
        txtvatregno->setFocus();
}

void frmconfigure::txtchangedate_LostFocus()
{
    txtchangedate->setText(changeDaysOnLeave(txtchangedate->text()));
}

void frmconfigure::btnshopsave_Click()
{
    // The values are matched to the fields by position. Most are strings, so two swapped entries
    // would still compile and land in each other's columns.
    const ShopSettings s {txtlincencenumber->text(), txtshopinitial->text(), txtshopname->text(),
                          txtphone->text(),          cmbmark->currentText(), txtaddress->toPlainText(),
                          txtemail->text(),          txtvatpercentage->text(), txtvatregno->text(),
                          txtcom_amount->text(),     dtpstartdate->date(),   cmbdis_type->currentText(),
                          txtopening_amount->text(), chkduplicate->isChecked(), txtchangedate->text()};
    // Only the first refusal is shown; nothing has been written at this point.
    if (const auto refusal = checkShopSettings(s))
        return kv::ui::refuse(this, *refusal);
    // False means the user's status does not allow saving. The window then stays open with its
    // entries.
    if (!saveShopSettings(gShopConnection, s, gUserStatus))
        return;
    // The window is closed before the message, and nothing after this line touches a member of the
    // form.
    kv::ui::closeWhole(this);
    kv::ui::msgBox(settingsSavedMessage(), kv::ui::Icon::Information);
}

void frmconfigure::btncancel_Click()
{
    kv::ui::closeWhole(this);
}

void frmconfigure::btnallclear_Click()
{
    // Empties the boxes on screen only; the database changes at Update. VAT, commission, opening
    // date, both pick boxes and the duplicate tick keep their values. An e-mail left empty keeps
    // the stored address when saved.
    for (QLineEdit *b : {txtlincencenumber, txtshopname, txtshopinitial, txtopening_amount,
                         txtphone, txtemail, txtchangedate})
        b->clear();
    txtaddress->clear();
    txtlincencenumber->setFocus();
}

void showShopSettings()
{
    const auto opened = kv::ui::openOne<frmconfigure>(kPlace, &frmconfigure::Form_Load);
    // The focus is set only for a newly made window; one that was already open keeps it where the
    // user left it.
    if (opened.fresh && opened.form)
        opened.form->txtlincencenumber->setFocus();
}
