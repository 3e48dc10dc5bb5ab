/*
 * Takes in a wholesale customer's payment and stores it as a receipt. Receive opens the customer
 * list, whose answer leads on to the payment type, the reference and the amount; leaving the
 * reference box fetches what the invoice or condition still owes, and the later checks measure the
 * amount against that. Save runs through m_saveOnce, so that a receipt whose outcome stayed open
 * is looked for before it is stored again, and Revert and closing look first too. What was learnt
 * about one reference is dropped by forgetReceipt() before the next.
 */
#include "frmmoney_receive.h"

#include "frmmoney_receive_rules.h"

#include "core/paymentkind.h"
#include "core/businessday.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv::customers;
using kv::ui::onLeave;
using kv::ui::onFocusIn;
using kv::ui::keepOnly;
using kv::ui::digits;
using kv::ui::isEnter;

namespace {

kv::ui::Placement placement()
{
    return kv::ui::Placement::at(kv::ui::frameWidth() / 4, kv::ui::frameWidth() / 12);
}

QString shopNo()
{
    // checkReference compares the last two characters of this number with the first two of a
    // reference. For a shop number ending in 07, reference 071234 is looked up as an invoice,
    // while 081234 is not.
    return kv::core::shopProfileText(QStringLiteral("Slicensesno"));
}

} // namespace

frmmoney_receive::frmmoney_receive(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmmoney_receive"));
    setWindowTitle(QStringLiteral("Money Receive Information"));
    setFixedSize(kv::pxSize(7800, 5600));
    QLabel *heading = kv::ui::label(this,
                                    QStringLiteral("lblheader"),
                                    QStringLiteral("Money Receive Information"),
                                    QRect(120, 60, 6000, 400));
    kv::ui::useFont(heading, QStringLiteral("Times New Roman"), 14, true, false);
    HOServer = kv::ui::headOfficeLamp(this, 7350, 100);

    auto caption = [this](const char *text, int left, int top) {
        return kv::ui::label(
            this, QString(), QLatin1String(text), QRect(left, top + 30, 1500, 300));
    };
    const int L = 240, LB = 1800;
    caption("Code No", L, 650);
    txtcustomer_code
        = kv::ui::lineBox(this, QStringLiteral("txtcustomer_code"), QRect(LB, 650, 1800, 315));
    // Read-only, not disabled: the box must still take the focus, because Enter in it opens the
    // customer list.
    txtcustomer_code->setReadOnly(true);
    caption("Name", L, 1050);
    txtcustomer_name
        = kv::ui::lineBox(this, QStringLiteral("txtcustomer_name"), QRect(LB, 1050, 5700, 315));
    txtcustomer_name->setReadOnly(true);
    caption("Address", L, 1450);
    txtaddress = new QPlainTextEdit(this);
    txtaddress->setObjectName(QStringLiteral("txtaddress"));
    txtaddress->setGeometry(kv::pxRect(LB, 1450, 5700, 600));
    txtaddress->setReadOnly(true);
    txtaddress->setTabChangesFocus(true);
    caption("Payment Type", L, 2150);
    cmbtype = new QComboBox(this);
    cmbtype->setObjectName(QStringLiteral("cmbtype"));
    // A type may be typed as well as chosen, but NoInsert keeps it out of the list and
    // checkReceipt refuses one that is no receipt payment type.
    cmbtype->setEditable(true);
    cmbtype->setInsertPolicy(QComboBox::NoInsert);
    cmbtype->setGeometry(kv::pxRect(LB, 2150, 1800, 315));
    caption("Bank Name", 3800, 2150);
    txtbank_name
        = kv::ui::lineBox(this, QStringLiteral("txtbank_name"), QRect(5000, 2150, 2500, 315));
    lbldd_tt_no = caption("....", L, 2550);
    lbldd_tt_no->setObjectName(QStringLiteral("lbldd_tt_no"));
    txtreference_no
        = kv::ui::lineBox(this, QStringLiteral("txtreference_no"), QRect(LB, 2550, 2500, 315));
    txtreference_no->setMaxLength(30);
    kv::ui::EntryFilter::install(txtreference_no, kv::ui::EntryFilter::NoApostrophe);
    caption("Receive Date", 4500, 2550);
    dtpreceivedate = kv::ui::dateBox(this, QStringLiteral("dtpreceivedate"),
                                     QRect(5800, 2550, 1700, 315), kv::ui::Calendar::None);
    dtpreceivedate->setEnabled(false); // shows the day the money counts on
    caption("Due Amount", L, 2950);
    txtdue_amount
        = kv::ui::lineBox(this, QStringLiteral("txtdue_amount"), QRect(LB, 2950, 1800, 315));
    txtdue_amount->setReadOnly(true);
    txtdue_amount->setAlignment(Qt::AlignRight);
    caption("Paid Amount", 4500, 2950);
    txtpaidamount = new kv::ui::AmountBox(this, QStringLiteral("txtpaidamount"), 10);
    txtpaidamount->setGeometry(kv::pxRect(5800, 2950, 1700, 315));
    keepOnly(txtpaidamount, digits() + QLatin1Char('.'));
    // Never shown, and this window only ever puts 0 in it. It still goes into the entry, where
    // checkReceipt adds it to the paid amount before comparing with the limit.
    txtlessamount
        = kv::ui::lineBox(this, QStringLiteral("txtlessamount"), QRect(LB, 3350, 1000, 315));
    txtlessamount->setText(QStringLiteral("0"));
    txtlessamount->hide();

    btnadd = kv::ui::button(
        this, QStringLiteral("btnadd"), QStringLiteral("&Receive"), QRect(1800, 4700, 1350, 420));
    btnsave = kv::ui::button(
        this, QStringLiteral("btnsave"), QStringLiteral("&Save"), QRect(3250, 4700, 1350, 420));
    btnrevert = kv::ui::button(
        this, QStringLiteral("btnrevert"), QStringLiteral("&Revert"), QRect(4700, 4700, 1350, 420));
    btnexit = kv::ui::button(
        this, QStringLiteral("btnexit"), QStringLiteral("&Cancel"), QRect(6150, 4700, 1350, 420));
    // Nothing can be saved or reverted until Receive has been pressed.
    btnsave->setEnabled(false);
    btnrevert->setEnabled(false);
    greyBox(txtbank_name, true);
    greyBox(txtreference_no, true);

    kv::ui::onKey(txtcustomer_code, [this](QKeyEvent *e) {
        if (isEnter(e))
            openCustomerList();
        return isEnter(e);
    });
    // The types are filled in when the box gets the focus, not here, because they are offered only
    // once a customer is chosen.
    onFocusIn(cmbtype, [this] { refillTypes(); });
    // The activated signal comes only from the user's own choice, so the clear() and
    // setCurrentIndex(-1) in refillTypes() do not run cmbtype_Click.
    kv::ui::on(cmbtype, qOverload<int>(&QComboBox::activated), this, &frmmoney_receive::cmbtype_Click);
    kv::ui::onKey(cmbtype, [this](QKeyEvent *e) {
        if (!isEnter(e) || cmbtype->currentText().isEmpty())
            return false;
        // Money handed over at the counter names no bank: the reference is next.
        if (kv::core::takesReceivedAmount(kv::core::paymentKindOf(QStringView(cmbtype->currentText()))))
            txtreference_no->setFocus();
        else
            txtbank_name->setFocus();
        return true;
    });
    kv::ui::onKey(txtbank_name, [this](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        // Enter on an empty bank name stays in the box; a filled one is put in proper case before
        // the reference is next.
        if (!txtbank_name->text().isEmpty()) {
            txtbank_name->setText(kv::ui::EntryFilter::properCase(txtbank_name->text()));
            txtreference_no->setFocus();
        }
        return true;
    });
    kv::ui::onKey(txtreference_no, [this](QKeyEvent *e) {
        if (isEnter(e))
            txtpaidamount->setFocus();
        return isEnter(e);
    });
    // The check hangs on leaving the box, not on Enter, so it also runs when the clerk leaves by
    // Tab or mouse.
    onLeave(txtreference_no, [this] { txtreference_no_LostFocus(); });
    kv::ui::onKey(txtpaidamount, [this](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        if (!txtpaidamount->text().trimmed().isEmpty())
            btnsave->setFocus();
        return true;
    });
    onLeave(txtpaidamount, [this] { txtpaidamount_LostFocus(); });
    kv::ui::onClicked(btnadd, this, &frmmoney_receive::btnadd_Click);
    kv::ui::onClicked(btnsave, this, &frmmoney_receive::btnsave_Click);
    kv::ui::setFailureText(btnsave,
                           kv::ui::FailureText {{}, {}, {},
                                                kv::ui::unknownWhetherStored(
                                                    QStringLiteral("receipt"),
                                                    QStringLiteral("Save"))});
    kv::ui::onClicked(btnrevert, this, &frmmoney_receive::btnrevert_Click);
    kv::ui::onClicked(btnexit, this, &frmmoney_receive::btnexit_Click);
    // The description is passed as a function, so it is built from the boxes as they stand when it
    // is asked for.
    kv::ui::holdWhileOpen(
        this, m_saveOnce, {QStringLiteral("receipt"), btnsave, {btnrevert}, {btnexit}, [this] {
                               return receiptShown();
                           }});
}

void frmmoney_receive::Form_Load()
{
    // A receipt is dated the business day its money comes in: its cash counts on that day.
    dtpreceivedate->setDate(kv::core::businessDay(kv::clock::now()));
    // The same link later mirrors each saved receipt, and the lamp is repainted after that.
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

void frmmoney_receive::greyBox(QLineEdit *box, bool grey)
{
    // A grey box refuses typing but keeps its text, which btnsave_Click still reads.
    box->setReadOnly(grey);
    kv::ui::setBackground(box, grey ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
}

void frmmoney_receive::forgetReceipt()
{
    // All three belong to one reference. A partial payment agreed to for one condition must not
    // count for the next, nor may an old invoice's debt limit a new receipt.
    m_conditionDue = kv::Money();
    m_invoiceDue.reset();
    m_partialConfirmed = false;
}

void frmmoney_receive::openCustomerList()
{
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmcustomer_list"),
                                      kv::wholesale::callerArgument(this));
}

void frmmoney_receive::accountPicked(const std::optional<kv::wholesale::AccountPick> &pick)
{
    // An empty answer leaves the customer shown before in place.
    if (!pick)
        return;
    // The code must be in its box before the focus moves: focusing cmbtype runs refillTypes(),
    // which offers no types while the code is empty.
    txtcustomer_code->setText(pick->code);
    txtcustomer_name->setText(pick->name);
    txtaddress->setPlainText(pick->detail);
    if (cmbtype->isEnabled())
        cmbtype->setFocus();
    else
        txtpaidamount->setFocus();
}

void frmmoney_receive::accountCancelled()
{
    txtcustomer_code->clear();
    txtcustomer_name->clear();
    // From here Enter opens the list again.
    txtcustomer_code->setFocus();
}

void frmmoney_receive::refillTypes()
{
    // Each time the box gets the focus the choice starts anew, so an earlier type is dropped.
    cmbtype->clear();
    if (txtcustomer_code->text().isEmpty())
        return;
    cmbtype->addItems(paymentTypes());
    // Adding items to an empty combo box selects the first one; -1 undoes that, so the clerk has
    // to choose a type.
    cmbtype->setCurrentIndex(-1);
    cmbtype->showPopup();
}

void frmmoney_receive::cmbtype_Click(int index)
{
    const QString type = cmbtype->itemText(index);
    // Only a type that names a bank opens the bank box; the reference is open for every type.
    const bool bank = namesBank(type);
    greyBox(txtbank_name, !bank);
    greyBox(txtreference_no, false);
    lbldd_tt_no->setText(isCondition(type) ? QStringLiteral("Condition No.")
                                           : QStringLiteral("Invoice No."));
    txtbank_name->clear();
    // This is what the customer owes in all. What the single invoice or condition owes comes
    // later, from the reference.
    txtdue_amount->setText(customerDue(gShopConnection, txtcustomer_code->text()));
    if (bank)
        txtbank_name->setFocus();
    else
        txtreference_no->setFocus();
}

void frmmoney_receive::txtreference_no_LostFocus()
{
    // Dropped before the check, so that a refused or cleared reference leaves no limit behind. It
    // also takes back an agreed partial payment whenever the box is left again.
    forgetReceipt();
    const ReferenceCheck check = checkReference(gShopConnection,
                                                txtcustomer_code->text(),
                                                cmbtype->currentText(),
                                                txtreference_no->text(),
                                                shopNo());
    if (check.refusal) {
        kv::ui::tell(this, *check.refusal);
        return;
    }
    // A condition number that is not numeric is emptied and asked for again; with other types such
    // a reference is accepted.
    if (check.clearReference) {
        txtreference_no->clear();
        txtreference_no->setFocus();
        return;
    }
    if (check.invoiceDate)
        txtreference_no->setText(txtreference_no->text().toUpper());
    // The invoice's own date is not shown: it only tells that the invoice was found. The box gets
    // the current business day.
    if (check.invoiceDate || check.today)
        dtpreceivedate->setDate(kv::core::businessDay(kv::clock::now()));
    // A condition sets both amounts to the same figure. An invoice sets only the second, so the
    // question about a partial amount concerns conditions alone.
    m_conditionDue = check.conditionDue;
    m_invoiceDue = check.invoiceDue;
}

void frmmoney_receive::txtpaidamount_LostFocus()
{
    // The lower of the two debts counts: with 5000 due in all and 1200 on the invoice the limit is
    // 1200. Without a named invoice it is the 5000.
    const QString limit = receiptLimit(txtdue_amount->text(), m_invoiceDue);
    if (const auto refusal = checkPaidAmount(txtpaidamount->text(), limit)) {
        // Emptied before the message appears: an empty amount passes the check, so leaving the box
        // again does not repeat the refusal.
        txtpaidamount->clear();
        kv::ui::tell(this, *refusal);
    }
}

void frmmoney_receive::btnadd_Click()
{
    // Undoes the read-only state that Revert leaves on the box.
    txtpaidamount->setReadOnly(false);
    btnadd->setEnabled(false);
    btnsave->setEnabled(true);
    btnrevert->setEnabled(true);
    openCustomerList();
}

void frmmoney_receive::btnsave_Click()
{
    // The boxes are copied once, so that the check and the store work on the same values even
    // after the boxes are cleared.
    ReceiptEntry entry;
    entry.customerCode = txtcustomer_code->text();
    entry.type = cmbtype->currentText();
    entry.bankName = txtbank_name->text();
    entry.reference = txtreference_no->text();
    entry.paid = txtpaidamount->text();
    entry.less = txtlessamount->text();
    entry.due = txtdue_amount->text();
    entry.conditionDue = m_conditionDue;
    entry.invoiceDue = m_invoiceDue;
    entry.partialConfirmed = m_partialConfirmed;
    const ReceiptCheck check = checkReceipt(entry);
    if (check.refusal) {
        kv::ui::tell(this, *check.refusal);
        return;
    }
    // Asked when a condition owes more than is paid: 400 on a condition of 1000 asks, 1000 does
    // not. A yes stores nothing yet; it is remembered and the focus goes to Save, whose next press
    // goes through.
    if (check.askPartial) {
        if (kv::ui::ask(partialQuestion())) {
            m_partialConfirmed = true;
            btnsave->setFocus();
        }
        return;
    }
    // Taken before the store begins, so that receiptShown() can name the time of this press if the
    // outcome stays open.
    m_saveTime = kv::clock::time();
    const SavedReceipt saved = m_saveOnce.run(gShopConnection, [&] {
        return saveReceipt(gShopConnection,
                           entry,
                           {shopNo(),
                            kv::core::shopProfileText(QStringLiteral("Sname")),
                            gCurrentUser,
                            kv::clock::now()});
    });
    // Can still refuse what the check above let pass, since the store reads the debts anew on
    // locked rows. The entry stays on the screen to be corrected.
    if (saved.refusal) {
        kv::ui::tell(this, *saved.refusal);
        return;
    }
    // Reached only once the receipt is stored; the calls were collected while storing it.
    m_link.mirrorSave(saved.calls);
    kv::core::paintIndicator(HOServer, m_link);
    // The buttons are left as they are, so the next receipt can follow without pressing Receive
    // again.
    for (QLineEdit *b : {txtcustomer_code, txtcustomer_name, txtreference_no, txtdue_amount})
        b->clear();
    txtaddress->clear();
    txtpaidamount->clear();
    cmbtype->setEditText(QString());
    txtlessamount->setText(QStringLiteral("0"));
    // Tested on the copied entry, because the type box has already been emptied above.
    if (namesBank(entry.type)) {
        txtbank_name->clear();
        greyBox(txtbank_name, true);
        greyBox(txtreference_no, true);
        lbldd_tt_no->setText(QStringLiteral("...."));
    }
    forgetReceipt();
    txtcustomer_code->setFocus();
}

QString frmmoney_receive::receiptShown() const
{
    // Reads the boxes directly, so it describes the receipt only as long as they have not been
    // cleared.
    return kv::ui::workAsShown(QStringLiteral("Receipt from %1 (%2)")
                                   .arg(txtcustomer_name->text(), txtcustomer_code->text()),
                               QDateTime(dtpreceivedate->date(), m_saveTime),
                               {cmbtype->currentText(),
                                QStringLiteral("reference ") + txtreference_no->text(),
                                txtpaidamount->text()});
}

void frmmoney_receive::btnrevert_Click()
{
    // A receipt whose outcome is open leaves the screen only once it is known not to be
    // stored; found stored, Save goes on with it.
    if (!kv::ui::clearLooksFirst(gShopConnection, m_saveOnce, btnsave))
        return;
    for (QLineEdit *b : {txtcustomer_code, txtcustomer_name, txtbank_name, txtdue_amount})
        b->clear();
    txtaddress->clear();
    txtpaidamount->clear();
    txtlessamount->setText(QStringLiteral("0"));
    // Removes the types as well as the text; refillTypes() brings them back once a customer is
    // chosen.
    cmbtype->clear();
    forgetReceipt();
    cmbtype->setEnabled(true);
    // The amount stays closed until Receive opens it again.
    txtpaidamount->setReadOnly(true);
    dtpreceivedate->setEnabled(false);
    btnadd->setEnabled(true);
    btnsave->setEnabled(false);
    btnrevert->setEnabled(false);
    // Comes after btnadd is enabled, as a disabled button cannot take the focus.
    btnadd->setFocus();
}

void frmmoney_receive::btnexit_Click()
{
    kv::ui::closeWhole(this);
}

void frmmoney_receive::closeEvent(QCloseEvent *event)
{
    // A receipt whose outcome is open is looked for first (and stored if it was not); the
    // window stays while that cannot be known.
    if (!kv::ui::closeLooksFirst(m_saveOnce, btnsave)) {
        event->ignore();
        return;
    }
    event->accept();
}

void showMoneyReceive()
{
    // Form_Load is handed over to run for a new window, and only a new one gets the focus on
    // Receive: a receipt being entered in an open window keeps its place.
    const auto opened
        = kv::ui::openOne<frmmoney_receive>(placement(), &frmmoney_receive::Form_Load);
    if (opened.fresh && opened.form)
        opened.form->btnadd->setFocus();
}
