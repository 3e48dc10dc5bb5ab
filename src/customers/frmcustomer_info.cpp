/*
 * Builds the customer entry and leads the user through it by keyboard. Add unlocks the boxes and
 * opens the area list, whose pick comes back through areaPicked; Enter then passes the focus from
 * box to box until Save & Next. A save goes to the shop's database first and only then to the head
 * office through mirror, and the entry stays open for the next customer of the same area. Revert
 * returns to the locked state the window starts in, and Exit shows the invoice again before
 * closing.
 */
#include "frmcustomer_info.h"

#include "frmcustomer_info_rules.h"

#include "wholesale/accounts.h"

#include "core/headofficelink.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::customers;
using kv::ui::onLeave;
using kv::ui::keepOnly;
using kv::ui::digits;
using kv::ui::isEnter;
using kv::ui::EntryFilter;

namespace {

kv::ui::Placement placement()
{
    // Both offsets come from the frame's width: a width of 1800 gives 400 and 225. Fractions are
    // cut off.
    return kv::ui::Placement::at(int(kv::ui::frameWidth() / 4.5), kv::ui::frameWidth() / 8);
}

void properCase(QLineEdit *box)
{
    box->setText(EntryFilter::properCase(box->text()));
}

} // namespace

frmcustomer_info::frmcustomer_info(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmcustomer_info"));
    setWindowTitle(QStringLiteral("Customer Information"));
    setFixedSize(kv::pxSize(7200, 5200));
    QLabel *heading = kv::ui::label(this,
                                    QStringLiteral("lblheader"),
                                    QStringLiteral("Customer Information"),
                                    QRect(120, 60, 6900, 400));
    heading->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(heading, QStringLiteral("Times New Roman"), 14, true, false);

    // Top of the current row. The helpers below capture it by reference, which holds only while
    // the constructor runs; a handler that outlives it must not use them.
    int top = 600;
    auto caption = [this, &top](const char *text) {
        kv::ui::label(this, QString(), QLatin1String(text), QRect(240, top + 30, 1900, 300));
    };
    // Moves on to the next row after placing the box, so the caption has to be made first: with
    // top at 1020 the caption lands at 1050 and the box at 1020, and the next row starts at 1440.
    auto box = [this, &top](const char *name, int width) {
        QLineEdit *b = kv::ui::lineBox(this, QLatin1String(name), QRect(2200, top, width, 315));
        kv::ui::freeTextBox(b);
        top += 420;
        return b;
    };
    caption("Area Code");
    // Made without the box helper, because the area's name shares this row; top is therefore
    // advanced by hand below.
    txtmarket_code
        = kv::ui::lineBox(this, QStringLiteral("txtmarket_code"), QRect(2200, top, 1200, 315));
    txtmarket_code->setReadOnly(true);
    txtmarket_code->setAlignment(Qt::AlignCenter);
    kv::ui::label(this, QString(), QStringLiteral("Area Name"), QRect(3550, top + 30, 1100, 300));
    lblmarket_name
        = kv::ui::sunkenLabel(this, QStringLiteral("lblmarket_name"), QRect(4700, top, 2300, 315));
    top += 420;
    caption("Customer  Code");
    txtcustomer_code = box("txtcustomer_code", 2000);
    txtcustomer_code->setMaxLength(11);
    caption("Customer Name");
    txtcustomer_name = box("txtcustomer_name", 4800);
    caption("Customer Grade");
    cmbcus_grade = new kv::ui::PickBox(this);
    cmbcus_grade->setObjectName(QStringLiteral("cmbcus_grade"));
    cmbcus_grade->setGeometry(kv::pxRect(2200, top, 1200, 315));
    cmbcus_grade->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // No grade is chosen beforehand, so the user has to pick one: checkCustomer refuses an empty
    // grade.
    cmbcus_grade->setCurrentIndex(-1);
    top += 420;
    caption("Contact Person");
    txtcontract_person = box("txtcontract_person", 4800);
    caption("Customer  Address");
    txtcustomer_address = box("txtcustomer_address", 4800);
    txtcustomer_address->setMaxLength(100);
    caption("Contact Number");
    txtcontractnumber = box("txtcontractnumber", 2000);

    top += 200;
    btnadd = kv::ui::button(
        this, QStringLiteral("btnadd"), QStringLiteral("&Add"), QRect(240, top, 1500, 420));
    btnsave = kv::ui::button(this,
                             QStringLiteral("btnsave"),
                             QStringLiteral("&Save && Next >>"),
                             QRect(1840, top, 1900, 420));
    btnrevert = kv::ui::button(
        this, QStringLiteral("btnrevert"), QStringLiteral("&Revert"), QRect(3840, top, 1500, 420));
    btnexit = kv::ui::button(
        this, QStringLiteral("btnexit"), QStringLiteral("E&xit"), QRect(5440, top, 1500, 420));
    // The starting state, which btnrevert_Click restores.
    btnsave->setEnabled(false);
    btnrevert->setEnabled(false);
    lockEntry(true);

    // The area comes from the area list only.
    kv::ui::onKey(txtmarket_code, [this](QKeyEvent *e) {
        if (isEnter(e))
            openAreaList();
        return isEnter(e);
    });
    // The code: digits only, never starting with a 0 typed into the empty box.
    keepOnly(txtcustomer_code, digits());
    kv::ui::onKey(txtcustomer_code, [this](QKeyEvent *e) {
        if (isEnter(e)) {
            checkCode();
            return true;
        }
        // Later zeros belong to the code and pass. contactNumberFor puts a 0 in front by itself,
        // so the code 1712345678 gives the number 01712345678.
        if (e->text() == QLatin1String("0") && txtcustomer_code->text().isEmpty()) {
            txtcustomer_code->clear();
            txtcustomer_code->setCursorPosition(0);
            return true;
        }
        return false;
    });
    onLeave(txtcustomer_code, [this] { checkCode(); });
    // Runs on a change made by the program too, not only on typing. A contact number edited by
    // hand is replaced when the code changes afterwards, and clearing a filled code leaves "0" in
    // the number box.
    kv::ui::on(txtcustomer_code, &QLineEdit::textChanged, this, [this](const QString &code) {
        txtcontractnumber->setText(contactNumberFor(code));
    });
    // Shared by Enter and by leaving the box, and copied into both handlers since they outlive the
    // constructor. A blank name is left alone and does not move the focus.
    auto nameDone = [this] {
        if (txtcustomer_name->text().trimmed().isEmpty())
            return;
        properCase(txtcustomer_name);
        cmbcus_grade->setFocus(Qt::TabFocusReason);
    };
    kv::ui::onKey(txtcustomer_name, [nameDone](QKeyEvent *e) {
        if (isEnter(e))
            nameDone();
        return isEnter(e);
    });
    onLeave(txtcustomer_name, nameDone);
    cmbcus_grade->setMoveOn([this] { txtcontract_person->setFocus(); });
    kv::ui::onKey(txtcontract_person, [this](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        properCase(txtcontract_person);
        txtcustomer_address->setFocus();
        return true;
    });
    auto addressDone = [this] {
        if (txtcustomer_address->text().trimmed().isEmpty())
            return;
        properCase(txtcustomer_address);
        txtcontractnumber->setFocus();
    };
    kv::ui::onKey(txtcustomer_address, [this, addressDone](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        // On to Save & Next, which a non-empty address hands to the contact number.
        if (txtcustomer_address->text().trimmed().isEmpty())
            btnsave->setFocus();
        else
            addressDone();
        return true;
    });
    onLeave(txtcustomer_address, addressDone);
    keepOnly(txtcontractnumber, digits() + QLatin1Char('/'));
    kv::ui::onKey(txtcontractnumber, [this](QKeyEvent *e) {
        if (!isEnter(e))
            return false;
        // With an empty number the focus stays here.
        if (!txtcontractnumber->text().trimmed().isEmpty())
            btnsave->setFocus();
        return true;
    });

    kv::ui::onClicked(btnadd, this, &frmcustomer_info::btnadd_Click);
    kv::ui::onClicked(btnsave, this, &frmcustomer_info::btnsave_Click);
    kv::ui::onClicked(btnrevert, this, &frmcustomer_info::btnrevert_Click);
    kv::ui::onClicked(btnexit, this, &frmcustomer_info::btnexit_Click);
}

void frmcustomer_info::lockEntry(bool locked)
{
    // The area box is not in the list: it is read-only from the start and filled by areaPicked.
    for (QLineEdit *b :
         {txtcustomer_name, txtcontract_person, txtcontractnumber, txtcustomer_address})
        b->setReadOnly(locked);
    cmbcus_grade->setEnabled(!locked);
}

void frmcustomer_info::openAreaList()
{
    // The window itself goes along as the argument, so that the list knows whose areaPicked to
    // call.
    kv::core::openScreen(QStringLiteral("frmmarket_list"), kv::wholesale::callerArgument(this));
}

void frmcustomer_info::areaPicked(const QString &code, const QString &name)
{
    txtmarket_code->setText(code);
    lblmarket_name->setText(name);
    txtcustomer_code->setFocus();
}

kv::wholesale::CustomerEntryCaller *frmcustomer_info::invoice() const
{
    // Null when no invoice was set, when its window has been destroyed meanwhile (the QPointer
    // clears itself) or when the object is not a CustomerEntryCaller, so the result has to be
    // tested before use.
    return dynamic_cast<kv::wholesale::CustomerEntryCaller *>(m_invoice.data());
}

void frmcustomer_info::checkCode()
{
    // A code of another length gets neither a lookup nor a message here. This is an early hint
    // only; checkCustomer looks for the code again at save.
    if (txtcustomer_code->text().size() != 10)
        return;
    if (korv_CustomerExists(txtcustomer_code->text())) {
        kv::ui::tell(this,
                     {QStringLiteral("Your inserted customer already exist."),
                      QString(),
                      kv::ui::Icon::Information,
                      QStringLiteral("txtcustomer_code")});
        return;
    }
    txtcustomer_name->setFocus();
}

void frmcustomer_info::btnadd_Click()
{
    lockEntry(false);
    // Stays disabled until Revert, because a save leaves the entry open for more customers.
    btnadd->setEnabled(false);
    btnsave->setEnabled(true);
    btnrevert->setEnabled(true);
    openAreaList();
}

void frmcustomer_info::mirror(const QVariantList &arguments)
{
    // The customer goes while the link answered, on the head office's sender; one that could
    // not go reaches the head office in the next exchange packet, and the invoice that asked
    // for the customer, while it is there, shows the link red.
    QPointer<QObject> invoiceWindow = m_invoice;
    // The callback carries its own QPointer and does not capture this, so it stays usable if the
    // entry is closed before the answer arrives.
    kv::core::mirrorOnLastPing(
        {QStringLiteral("CustomerInfo"), arguments}, [invoiceWindow](bool sent) {
            auto *caller = dynamic_cast<kv::wholesale::CustomerEntryCaller *>(invoiceWindow.data());
            if (!sent && caller)
                caller->headOfficeDown();
        });
}

void frmcustomer_info::btnsave_Click()
{
    // Filled by position, in the order of CustomerEntry's members. They are all QString, so a
    // swapped pair would still compile and end up in the wrong column.
    const CustomerEntry entry {txtmarket_code->text(),
                               txtcustomer_code->text(),
                               txtcustomer_name->text(),
                               txtcustomer_address->text(),
                               txtcontract_person->text(),
                               txtcontractnumber->text(),
                               cmbcus_grade->currentText()};
    SavedCustomer saved;
    saved = saveCustomer(gShopConnection, entry, kv::clock::today());
    // On a refusal the boxes keep what was typed, so the user can correct it and save again.
    if (saved.refusal) {
        kv::ui::tell(this, *saved.refusal);
        return;
    }
    // Only after the save has succeeded, so the head office is not sent a customer the shop
    // refused.
    mirror(saved.headOfficeArguments);
    // The code goes before the contact number: clearing it fires textChanged, which writes "0"
    // into the number box, and the later clear removes that. Area and grade are not cleared and
    // carry over to the next customer.
    for (QLineEdit *b : {txtcustomer_code,
                         txtcustomer_name,
                         txtcontract_person,
                         txtcontractnumber,
                         txtcustomer_address})
        b->clear();
    txtcustomer_name->setFocus();
}

void frmcustomer_info::btnrevert_Click()
{
    // The code again goes before the contact number, as after a save. Here the area is emptied
    // too, so the next Add starts with a new pick.
    for (QLineEdit *b : {txtmarket_code,
                         txtcustomer_code,
                         txtcustomer_name,
                         txtcontract_person,
                         txtcontractnumber,
                         txtcustomer_address})
        b->clear();
    lblmarket_name->clear();
    lockEntry(true);
    btnadd->setEnabled(true);
    btnsave->setEnabled(false);
    btnrevert->setEnabled(false);
    // Follows the enabling of Add, because a disabled button cannot take the focus.
    btnadd->setFocus();
}

void frmcustomer_info::btnexit_Click()
{
    // The invoice comes back before the entry goes, so that the frame hands the keys to it.
    kv::wholesale::CustomerEntryCaller *to = invoice();
    // Without an invoice the entry simply closes.
    if (to)
        to->customerEntryClosed();
    kv::ui::closeWhole(this);
}

void showCustomerEntry(const QVariant &invoice)
{
    const auto opened = kv::ui::openOne<frmcustomer_info>(placement());
    if (!opened.form)
        return;
    // An argument without an object leaves an invoice set earlier in place, which matters when the
    // window was open already.
    if (invoice.value<QObject *>())
        opened.form->setInvoice(invoice);
    // Only for a new window: in one that was open already, Add may be disabled in the middle of an
    // entry.
    if (opened.fresh)
        opened.form->btnadd->setFocus();
}
