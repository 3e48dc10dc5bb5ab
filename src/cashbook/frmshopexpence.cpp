/*
 * Builds the window that books one expense and carries its save through. Save gathers the boxes
 * into an ExpenseEntry, lets checkExpense judge it, asks a question where the amount calls for
 * one, stores it with saveExpense, passes the stored row on through m_link and ends with the clear
 * step. The rules and the database write lie in those called functions; the window itself holds
 * its boxes and m_link. Form_Load must follow the constructor, since it fills the head list, sets
 * the date and takes the link, so showShopExpense hands it to openOne.
 */
#include "frmshopexpence.h"

#include "cashentry.h"
#include "frmshopexpence_rules.h"

#include "core/headofficeindicator.h"
#include "core/shopprofile.h"
#include "core/businessday.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv::cashbook;

namespace {

// A third of the frame's width and height from its top left corner.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

} // namespace

frmshopexpence::frmshopexpence(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmshopexpence"));
    setWindowTitle(QStringLiteral("Daily Expense"));
    // Measures are in twips; pxSize and pxRect turn them into pixels.
    setFixedSize(kv::pxSize(5745, 2565));
    QLabel *heading = kv::ui::label(
        this, QString(), QStringLiteral("Daily Expense "), QRect(120, 60, 3000, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    kv::ui::caption(this, "Ledger Head", 120, 540, 1400);
    cmbaccount_head = new QComboBox(this);
    // The object names of the head, purpose and amount boxes must stay equal to the box names in
    // the refusals of checkExpense, which say where the focus goes.
    cmbaccount_head->setObjectName(QStringLiteral("cmbaccount_head"));
    cmbaccount_head->setGeometry(kv::pxRect(1800, 500, 3700, 315));
    kv::ui::caption(this, "Expense  Purpose", 120, 930, 1400);
    txtpurpose = new QPlainTextEdit(this);
    txtpurpose->setObjectName(QStringLiteral("txtpurpose"));
    txtpurpose->setGeometry(kv::pxRect(1800, 890, 3700, 480));
    // A plain text edit would otherwise take Tab as a character of the purpose instead of moving
    // to the next box.
    txtpurpose->setTabChangesFocus(true);
    kv::ui::freeTextBox(txtpurpose, kv::cashbook::kPurposeChars);
    kv::ui::caption(this, "Expense  Date", 120, 1450, 1400);
    txtsexdate = kv::ui::dateBox(this, QStringLiteral("txtsexdate"), QRect(1800, 1420, 1500, 315),
                                 kv::ui::Calendar::None);
    kv::ui::label(this, QString(), QStringLiteral("Amount"), QRect(3400, 1450, 750, 300));
    txtexamount = new kv::ui::AmountBox(this, QStringLiteral("txtexamount"), 8);
    txtexamount->setGeometry(kv::pxRect(4200, 1420, 1300, 315));

    btnsexp = kv::ui::button(
        this, QStringLiteral("btnsexp"), QStringLiteral("&Save"), QRect(1600, 1900, 1200, 400));
    btnsexp->setDefault(true);
    btnsexpcall = kv::ui::button(this,
                                 QStringLiteral("btnsexpcall"),
                                 QStringLiteral("Clear &All"),
                                 QRect(2900, 1900, 1200, 400));
    btnsexccancel = kv::ui::button(this,
                                   QStringLiteral("btnsexccancel"),
                                   QStringLiteral("&Cancel"),
                                   QRect(4200, 1900, 1200, 400));
    HOServer = kv::ui::headOfficeLamp(this, 5350, 80);

    kv::ui::onClicked(btnsexp, this, &frmshopexpence::btnsexp_Click);
    kv::ui::onClicked(btnsexpcall, this, &frmshopexpence::btnsexpcall_Click);
    kv::ui::onClicked(btnsexccancel, this, &frmshopexpence::btnsexccancel_Click);
    kv::ui::on(cmbaccount_head, &QComboBox::currentTextChanged, cmbaccount_head,
            [this](const QString &text) { cmbaccount_head->setToolTip(text); });
    kv::ui::onKey(txtpurpose, [this](QKeyEvent *key) { return txtpurpose_KeyPress(key); });
    // Enter in this box saves without the focus leaving it, so the text can reach the save before
    // this runs; storedPurpose therefore applies the same casing again.
    kv::ui::onFocusOut(txtpurpose, [this] {
        txtpurpose->setPlainText(kv::ui::EntryFilter::properCase(txtpurpose->toPlainText()));
    });
    // Save is the default button: Enter in any box saves.
    kv::ui::onKey(this, [this](QKeyEvent *key) {
        if (!kv::ui::isEnter(key))
            return false;
        btnsexp_Click();
        return true;
    });
}

void frmshopexpence::Form_Load()
{
    txtsexdate->setDate(kv::core::businessDay(kv::clock::now()));
    // With status 0 the date is only shown; saveExpense also sets the business day itself for such
    // a user.
    txtsexdate->setEnabled(gUserStatus != 0);
    cmbaccount_head->addItems(ledgerHeads(gShopConnection, gUserStatus));
    // Filling an empty combo box selects its first entry. Index -1 takes that back, so the text
    // stays empty and checkExpense refuses until a head is really chosen.
    cmbaccount_head->setCurrentIndex(-1);
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

void frmshopexpence::btnsexp_Click()
{
    // One copy of the boxes serves the check, the question and the save, so all three judge the
    // same values.
    const ExpenseEntry entry {cmbaccount_head->currentText(),
                              txtpurpose->toPlainText(),
                              txtexamount->text(),
                              txtsexdate->date()};
    // Checked before the question, so nobody confirms an amount that would be refused anyway. The
    // boxes keep their contents for correction.
    if (const auto refusal = checkExpense(entry)) {
        kv::ui::refuse(this, {*refusal, kv::ui::BoxRefusal::Box::Trim});
        return;
    }
    // The message box opens only when the first condition holds. An answer other than Yes stores
    // nothing and returns to the amount.
    if (expenseNeedsConfirmation(entry, gUserStatus)
        && kv::ui::msgBox(expenseConfirmationText(), kv::ui::Icon::Information,
                          kv::ui::Buttons::YesNo, QStringLiteral("Expense Amount"))
               != kv::ui::Answer::Yes) {
        txtexamount->setFocus();
        return;
    }
    const auto saved = saveExpense(gShopConnection, entry, gUserStatus, kv::clock::now());
    // The result holds either a Notice, for a save that was refused, or the stored row; past this
    // test std::get finds the SavedExpense.
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved)) {
        kv::ui::refuse(this, {*refusal, kv::ui::BoxRefusal::Box::Trim});
        return;
    }
    const QString shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
    // Runs after saveExpense has committed, so the head office is only told of an expense that is
    // in the shop's own database.
    m_link.mirror(QStringLiteral("ShopExpense"),
                  std::get<SavedExpense>(saved).headOfficeArguments(shopNo));
    btnsexpcall_Click();
}

void frmshopexpence::btnsexpcall_Click()
{
    // The ledger head and the date stay as they are, so the next expense under the same head needs
    // only a purpose and an amount.
    txtpurpose->clear();
    txtexamount->clear();
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown())
        HOServer->hide();
    txtpurpose->setFocus();
}

void frmshopexpence::btnsexccancel_Click()
{
    kv::ui::closeWhole(this);
}

// The purpose box: Enter saves (Save is the default button, also in this box), an
// apostrophe is dropped, and it takes at most 150 characters.
bool frmshopexpence::txtpurpose_KeyPress(QKeyEvent *key)
{
    // Handled before the text edit sees it, as Enter would otherwise add a line break to the
    // purpose.
    if (kv::ui::isEnter(key)) {
        btnsexp_Click();
        return true;
    }
    if (key->text() == QLatin1String("'"))
        return true;
    // At the limit a key that carries text is swallowed, while arrow keys have no text and pass.
    // Backspace does carry text, hence its own exception. Longer text that gets in another way is
    // cut by storedPurpose.
    return txtpurpose->toPlainText().size() >= kv::cashbook::kPurposeChars && !key->text().isEmpty()
        && key->key() != Qt::Key_Backspace;
}

void showShopExpense()
{
    const auto opened = kv::ui::openOne<frmshopexpence>(kPlace, &frmshopexpence::Form_Load);
    // A window that was already open keeps the focus where the user left it.
    if (opened.fresh && opened.form)
        opened.form->cmbaccount_head->setFocus();
}
