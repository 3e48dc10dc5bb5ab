/*
 * Form for registering sundry debtors and changing registered ones. It has two modes: entry, where
 * the fields are saved as a new debtor, and update, entered when recall() has loaded a debtor by
 * ID. The caption of btnclear_all is the mode flag, and the read-only ID box and disabled save
 * button change together with it. Both modes collect the fields through typedEntry() and hand them
 * to the rules functions, whose refusal is shown while the form keeps what was typed. The balance
 * found at recall is kept in m_recalledBalance and passed along with the update.
 */
#include "frmcreditor_info.h"

#include "frmcreditor_info_rules.h"

#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::customers;
using kv::ui::onLeave;
using kv::ui::keepOnly;
using kv::ui::digits;
using kv::ui::isEnter;

namespace {

// These two captions also carry the form's state: recalled() compares the button's text with
// kUpdate, so the button must be given its caption from these constants, ampersand included.
const QString kClearAll = QStringLiteral("Clear &All");
const QString kUpdate = QStringLiteral("&Update");

kv::ui::Placement placement()
{
    return kv::ui::Placement::at(kv::ui::frameWidth() / 5, kv::ui::frameHeight() / 5);
}

// The rectangle is in twips and is converted to pixels here. NoInsert keeps a typed value out of
// the choices when Enter is pressed; the text itself stays in the edit field.
QComboBox *editableList(QWidget *parent, const char *name, const QRect &twips)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return list;
}

} // namespace

frmcreditor_info::frmcreditor_info(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmcreditor_info"));
    setWindowTitle(QStringLiteral("Sundry Debtors Information"));
    setFixedSize(kv::pxSize(8400, 5000));
    QLabel *heading = kv::ui::label(this,
                                    QStringLiteral("lblheader"),
                                    QStringLiteral("Debtors Information"),
                                    QRect(120, 60, 5000, 400));
    kv::ui::useFont(heading, QStringLiteral("Times New Roman"), 14, true, false);
    dtppanaltydate = kv::ui::dateBox(this, QStringLiteral("dtppanaltydate"),
                                     QRect(6400, 80, 1800, 315), kv::ui::Calendar::None);

    // The caption sits 30 twips below the top passed in, so the caller gives the same top to
    // caption and box: 700 puts the box at 700 and its caption at 730.
    auto caption = [this](const char *text, int left, int top) {
        kv::ui::label(this, QString(), QLatin1String(text), QRect(left, top + 30, 1500, 300));
    };
    // Left edges in twips of the two caption columns (L, R) and their boxes (LB, RB). A 2300 wide
    // box at LB ends at 4250, just short of R at 4300; one at RB ends at 8200, inside the form's
    // 8400.
    const int L = 240, LB = 1950, R = 4300, RB = 5900;
    caption("Employee ID:", L, 700);
    txtseid = kv::ui::lineBox(this, QStringLiteral("txtseid"), QRect(LB, 700, 1300, 315));
    txtseid->setMaxLength(6);
    chkdeb_active = new QCheckBox(QStringLiteral("Active"), this);
    chkdeb_active->setObjectName(QStringLiteral("chkdeb_active"));
    chkdeb_active->setGeometry(kv::pxRect(3300, 700, 900, 315));
    caption("Employee Name:", R, 700);
    txtemp_name = kv::ui::lineBox(this, QStringLiteral("txtemp_name"), QRect(RB, 700, 2300, 315));
    caption("Debtors Type", L, 1200);
    salarymonth = new kv::ui::PickBox(this);
    salarymonth->setObjectName(QStringLiteral("salarymonth"));
    salarymonth->setGeometry(kv::pxRect(LB, 1200, 2300, 315));
    salarymonth->addItems({QStringLiteral("Department"), QStringLiteral("Individual")});
    salarymonth->setCurrentIndex(-1);
    caption("Designation", R, 1200);
    designation = editableList(this, "designation", QRect(RB, 1200, 2300, 315));
    caption("Gross Salary", L, 1700);
    txtgross_salary
        = kv::ui::lineBox(this, QStringLiteral("txtgross_salary"), QRect(LB, 1700, 2300, 315));
    caption("Works At", R, 1700);
    txtwork_at = editableList(this, "txtwork_at", QRect(RB, 1700, 2300, 315));
    caption("Actual Balance ", L, 2200);
    txtactual_balance
        = kv::ui::lineBox(this, QStringLiteral("txtactual_balance"), QRect(LB, 2200, 2300, 315));
    caption("Area Name", R, 2200);
    txtarea_name
        = kv::ui::lineBox(this, QStringLiteral("txtarea_name"), QRect(RB, 2200, 2300, 315));
    for (QLineEdit *text : {txtemp_name, txtarea_name})
        kv::ui::freeTextBox(text);
    for (QComboBox *text : {designation, txtwork_at})
        kv::ui::freeTextBox(text);
    caption("Previous Balance ", L, 2700);
    lblpenalty = kv::ui::lineBox(this, QStringLiteral("lblpenalty"), QRect(LB, 2700, 2300, 315));
    for (QLineEdit *number : {txtgross_salary, txtactual_balance, lblpenalty}) {
        keepOnly(number, digits() + QLatin1Char('.'));
        number->setAlignment(Qt::AlignRight);
    }

    btnsave_panalty = kv::ui::button(this,
                                     QStringLiteral("btnsave_panalty"),
                                     QStringLiteral("&Save"),
                                     QRect(3600, 3900, 1400, 420));
    btnclear_all = kv::ui::button(
        this, QStringLiteral("btnclear_all"), kClearAll, QRect(5100, 3900, 1400, 420));
    btncancel = kv::ui::button(
        this, QStringLiteral("btncancel"), QStringLiteral("&Cancel"), QRect(6600, 3900, 1400, 420));

    // Enter recalls a debtor only on a full ID of six characters, the box's maximum length. With a
    // shorter ID the key is reported as not handled here.
    kv::ui::onKey(txtseid, [this](QKeyEvent *e) {
        if (isEnter(e) && txtseid->text().size() == 6) {
            recall();
            return true;
        }
        return false;
    });
    onLeave(txtseid, [this] { txtseid_LostFocus(); });
    // Choosing a designation reloads the work places. clear() empties the edit text too, and
    // adding items to an empty combo box selects the first one, so the typed text is kept aside
    // and put back last. The signal comes from the user's choice only, so the setEditText in
    // recall() does not trigger a reload.
    kv::ui::on(designation, qOverload<int>(&QComboBox::activated), this, [this] {
        const QString typed = txtwork_at->currentText();
        txtwork_at->clear();
        txtwork_at->addItems(workPlaces(gShopConnection));
        txtwork_at->setEditText(typed);
    });
    kv::ui::onClicked(btnsave_panalty, this, &frmcreditor_info::btnsave_panalty_Click);
    kv::ui::onClicked(btnclear_all, this, &frmcreditor_info::btnclear_all_Click);
    kv::ui::onClicked(btncancel, this, &frmcreditor_info::btncancel_Click);
}

void frmcreditor_info::Form_Load()
{
    dtppanaltydate->setDate(kv::clock::today());
    // A user whose status is 0 cannot change the date.
    dtppanaltydate->setEnabled(gUserStatus != 0);
    designation->clear();
    designation->addItems(designationChoices(gShopConnection));
    // Filling an empty combo box selects its first item; -1 undoes that, so the form opens with no
    // designation chosen.
    designation->setCurrentIndex(-1);
}

bool frmcreditor_info::recalled() const
{
    return btnclear_all->text() == kUpdate;
}

// Loads the debtor of the typed ID and switches to update mode; with no such debtor the form stays
// as it was.
void frmcreditor_info::recall()
{
    const auto debtor = recallDebtor(gShopConnection, txtseid->text());
    if (!debtor)
        return;
    txtemp_name->setText(debtor->name);
    designation->setEditText(debtor->designation);
    txtwork_at->setEditText(debtor->workOn);
    txtarea_name->setText(debtor->area);
    salarymonth->setCurrentIndex(salarymonth->findText(debtor->type));
    txtgross_salary->setText(debtor->salary);
    txtactual_balance->setText(debtor->actualBalance);
    chkdeb_active->setChecked(debtor->active);
    lblpenalty->setText(debtor->previousBalance);
    dtppanaltydate->setDate(debtor->date);
    // Kept from the stored debtor, before the user can edit the field, because updateDebtor()
    // needs the balance as it was at recall. Text that yields no number counts as a default Money.
    m_recalledBalance = typedNumber(debtor->actualBalance, true).value_or(kv::Money());
    // Must come before the focus moves on: leaving the ID box runs txtseid_LostFocus(), which
    // returns at once for a read-only box. Otherwise a debtor stored without a name would be
    // reported as already existing.
    txtseid->setReadOnly(true);
    btnsave_panalty->setEnabled(false);
    btnclear_all->setText(kUpdate);
    txtemp_name->setFocus();
}

// Puts the ID in capitals and checks that it is free for a new debtor. The check is skipped once a
// name is filled in, so returning to the ID box during an entry does not repeat the message.
void frmcreditor_info::txtseid_LostFocus()
{
    if (txtseid->isReadOnly())
        return;
    txtseid->setText(txtseid->text().toUpper());
    if (!txtemp_name->text().isEmpty() || txtseid->text().isEmpty())
        return;
    if (debtorRegistered(gShopConnection, txtseid->text()))
        kv::ui::tell(this,
                     {QStringLiteral("Your inserted employee ID allrady exist."),
                      QString(),
                      kv::ui::Icon::Critical,
                      QStringLiteral("txtseid")});
    else
        txtemp_name->setFocus();
}

void frmcreditor_info::clearAll()
{
    for (QLineEdit *b :
         {txtseid, txtemp_name, txtgross_salary, txtarea_name, lblpenalty, txtactual_balance})
        b->clear();
    // Only the text is emptied; the list of work places stays available for the next entry.
    txtwork_at->setEditText(QString());
    chkdeb_active->setChecked(false);
    txtseid->setFocus();
}

// The values are matched by position, and many are plain strings, so two swapped lines would still
// compile and store a value in the wrong field. Numbers go over as typed, unconverted.
DebtorEntry frmcreditor_info::typedEntry() const
{
    return {txtseid->text(),
            txtemp_name->text(),
            designation->currentText(),
            txtwork_at->currentText(),
            txtarea_name->text(),
            salarymonth->currentText(),
            txtgross_salary->text(),
            txtactual_balance->text(),
            lblpenalty->text(),
            chkdeb_active->isChecked(),
            dtppanaltydate->date()};
}

void frmcreditor_info::btnsave_panalty_Click()
{
    const DebtorEntry entry = typedEntry();
    // An ID of blanks only is emptied on screen. The entry was read before this, so saveDebtor()
    // still gets the ID as typed.
    if (entry.id.trimmed().isEmpty())
        txtseid->setText(entry.id.trimmed());
    if (const auto refusal = saveDebtor(gShopConnection, entry)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    clearAll();
}

// One button with two jobs: in entry mode it clears the fields, in update mode it stores the
// recalled debtor. A refused update leaves the form in update mode, with the ID still locked, so
// the user can correct and try again.
void frmcreditor_info::btnclear_all_Click()
{
    if (!recalled()) {
        clearAll();
        return;
    }
    const DebtorEntry entry = typedEntry();
    if (const auto refusal = updateDebtor(gShopConnection, entry, m_recalledBalance)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    // Back to entry mode: caption, save button and ID box are restored together, undoing what
    // recall() set.
    btnclear_all->setText(kClearAll);
    btnsave_panalty->setEnabled(true);
    txtseid->setReadOnly(false);
    clearAll();
}

void frmcreditor_info::btncancel_Click()
{
    kv::ui::closeWhole(this);
}

void showSundryDebtors()
{
    const auto opened
        = kv::ui::openOne<frmcreditor_info>(placement(), &frmcreditor_info::Form_Load);
    // Only a newly opened form gets the focus on its ID box; one that was already open keeps the
    // user's place.
    if (opened.fresh && opened.form)
        opened.form->txtseid->setFocus();
}
