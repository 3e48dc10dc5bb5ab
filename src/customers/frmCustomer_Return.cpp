/*
 * Runs the window in which a wholesale customer's returned pieces are scanned and then finished or
 * reset. The customer list answers through customerPicked or customerCancelled, and the change of
 * the name box then reads the customer's pending total. Scans go through scanReturn and refresh
 * that total; Finish hands the work to finishReturns inside m_finishOnce, so that an unclear
 * outcome is looked up before anything is stored again. Two controls also carry state: the caption
 * of btncrcancel tells Cancel from Finish, and the text of lblquantity is the count that Reset and
 * Finish test.
 */
#include "frmCustomer_Return.h"

#include "frmCustomer_Return_rules.h"

#include "core/businessday.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv::customers;
using kv::ui::isEnter;

namespace {

// These captions are compared as well as shown: btncrcancel_Click tests the button's text against
// kCancel, so the caption must be set from these constants only.
const QString kCancel = QStringLiteral("&Cancel");
const QString kFinish = QStringLiteral("&Finish");

// The boxes the customer list fills: a light orange back.
const QColor kListColour(0xFF, 0xE0, 0xC0);

// Left at the main window's width / 4.5, top at its width / 8.
kv::ui::Placement placement()
{
    // Both results drop their fraction: a width of 1000 gives left 222 and top 125.
    const int width = kv::ui::frameWidth();
    return kv::ui::Placement::at(int(width / 4.5), width / 8);
}

// The shop's VAT rate; 0 when the shop takes no VAT.
kv::Money vatRate()
{
    // The profile's percent only decides whether VAT applies; the rate handed on is gVatRate. A
    // percent of 0 or below gives 0.
    const kv::Money percent
        = kv::Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate")));
    return percent > kv::Money() ? gVatRate : kv::Money();
}

QLabel *goodsField(QWidget *parent, const char *name, int left, int top, int width)
{
    return kv::ui::sunkenLabel(parent, QLatin1String(name), QRect(left, top, width, 285));
}

void underline(QWidget *w)
{
    QFont f = w->font();
    f.setUnderline(true);
    w->setFont(f);
}

void bold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

} // namespace

frmCustomer_Return::frmCustomer_Return(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCustomer_Return"));
    setWindowTitle(customerReturnCaption());
    setFixedSize(kv::pxSize(7620, 4890) - QSize(0, 25));

    dtinfor = kv::ui::label(this, QStringLiteral("dtinfor"), QStringLiteral("Customer Return Goods"),
                            QRect(1500, 60, 4500, 450));
    kv::ui::useFont(dtinfor, QStringLiteral("Times New Roman"), 15.75, true);
    underline(dtinfor);
    dtinfor->setAlignment(Qt::AlignCenter);
    kv::ui::setForeground(dtinfor, QColor(0x00, 0x40, 0x40));
    HOServer = kv::ui::headOfficeLamp(this, 7050, 120);

    kv::ui::frame(this, QStringLiteral("Frame1"), QRect(120, 600, 7260, 1560));
    kv::ui::label(this, QStringLiteral("Frame1Caption"), QStringLiteral("Customer Infromation"),
                  QRect(240, 520, 1900, 240));
    kv::ui::namedCaption(this, "Label7", " Code", 240, 840, 1100);
    txtcus_code = kv::ui::lineBox(this, QStringLiteral("txtcus_code"), QRect(1200, 810, 1800, 315));
    // Filled by the customer list only: "c" opens it, every other key is dropped.
    txtcus_code->setReadOnly(true);
    kv::ui::setBackground(txtcus_code, kListColour);
    bold(txtcus_code);
    txtterri_code
        = kv::ui::lineBox(this, QStringLiteral("txtterri_code"), QRect(3100, 810, 900, 315));
    kv::ui::setBackground(txtterri_code, kListColour);
    txtteri = kv::ui::lineBox(this, QStringLiteral("txtteri"), QRect(4100, 810, 3100, 315));
    txtteri->setReadOnly(true);
    txtteri->setAlignment(Qt::AlignCenter);
    kv::ui::setBackground(txtteri, kListColour);
    kv::ui::namedCaption(this, "Label8", "Name", 240, 1200, 1100);
    txtcus_name = kv::ui::lineBox(this, QStringLiteral("txtcus_name"), QRect(1200, 1170, 6000, 315));
    txtcus_name->setReadOnly(true);
    bold(txtcus_name);
    underline(kv::ui::namedCaption(this, "Label9", "Address", 240, 1560, 1100));
    txtcus_address = new QPlainTextEdit(this);
    txtcus_address->setObjectName(QStringLiteral("txtcus_address"));
    txtcus_address->setGeometry(kv::pxRect(1200, 1530, 6000, 500));
    txtcus_address->setReadOnly(true);
    // Tab moves on to the next control instead of being taken by this multi-line box.
    txtcus_address->setTabChangesFocus(true);
    bold(txtcus_address);

    kv::ui::frame(this, QStringLiteral("ame2"), QRect(120, 2300, 7260, 1740));
    kv::ui::label(this, QStringLiteral("ame2Caption"), QStringLiteral("Goods Information"),
                  QRect(240, 2220, 1800, 240));
    kv::ui::namedCaption(this, "Label17", "Barcode No.", 240, 2540, 1100);
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(1500, 2510, 2100, 315));
    // Typed, scanned or pasted text is cut after 12 characters.
    txtbarcode->setMaxLength(12);
    bold(txtbarcode);
    kv::ui::namedCaption(this, "Label13", "Goods Name", 240, 2940, 1100);
    lblproductname = goodsField(this, "lblproductname", 1500, 2910, 2100);
    kv::ui::namedCaption(this, "Label3", "Description", 240, 3310, 1100);
    lbldiscription = goodsField(this, "lbldiscription", 1500, 3280, 2100);
    kv::ui::namedCaption(this, "Label2", "Model No.", 240, 3680, 1100);
    lblmodelno = goodsField(this, "lblmodelno", 1500, 3650, 2100);
    kv::ui::namedCaption(this, "Label5", "Invoice", 3800, 2940, 900);
    lbldesign = goodsField(this, "lbldesign", 4800, 2910, 2400);
    lbldesign->setAlignment(Qt::AlignCenter);
    kv::ui::namedCaption(this, "Label1", " Price", 3800, 3310, 900);
    lblprice = goodsField(this, "lblprice", 4800, 3280, 2400);
    lblprice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kv::ui::namedCaption(this, "Label4", "Total Quantity = ", 3800, 3680, 1600);
    // The count lives in this text: Reset, Finish and the description of an open return turn it
    // back into a number.
    lblquantity = kv::ui::label(this, QStringLiteral("lblquantity"), QStringLiteral("0"),
                                QRect(5400, 3680, 1800, 285));
    lblquantity->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(lblquantity, QStringLiteral("MS Sans Serif"), 9.75, true);

    Command1 = kv::ui::button(this, QStringLiteral("Command1"), QStringLiteral("Scan"),
                              QRect(1800, 4140, 1500, 380));
    Command3 = kv::ui::button(this, QStringLiteral("Command3"), QStringLiteral("&Reset"),
                              QRect(3600, 4140, 1500, 380));
    btncrcancel = kv::ui::button(this, QStringLiteral("btncrcancel"), kCancel,
                                 QRect(5400, 4140, 1500, 380));

    kv::ui::onKey(txtcus_code, [this](QKeyEvent *e) { return txtcus_code_KeyPress(e); });
    // Scan is the window's default button.
    kv::ui::onKey(txtbarcode, [this](QKeyEvent *e) {
        // Enter is taken as a press of Scan and goes no further, so a barcode reader that ends its
        // code with Enter needs no click.
        if (!isEnter(e))
            return false;
        Command1_Click();
        return true;
    });
    // Clearing the name counts as a change too. The slot looks up the code box, so the code must
    // be set or cleared before the name.
    kv::ui::on(txtcus_name, &QLineEdit::textChanged, this,
            &frmCustomer_Return::frmCustomer_Return_show_scanned_quantity);
    kv::ui::onClicked(Command1, this, &frmCustomer_Return::Command1_Click);
    kv::ui::onClicked(Command3, this, &frmCustomer_Return::Command3_Click);
    kv::ui::onClicked(btncrcancel, this, &frmCustomer_Return::btncrcancel_Click);
    kv::ui::setFailureText(btncrcancel,
                           kv::ui::finishFailed(QStringLiteral("The return could not be finished"),
                                                QStringLiteral("return")));
    kv::ui::holdWhileOpen(
        this, m_finishOnce, {QStringLiteral("return"), btncrcancel, {}, {}, [this] {
                                 // Put together when it is asked for, from the boxes as they stand
                                 // then and from the day and time that the last Finish left in the
                                 // members.
                                 return kv::ui::workAsShown(
                                     QStringLiteral("Return from %1 (%2)")
                                         .arg(txtcus_name->text(), txtcus_code->text()),
                                     QDateTime(m_finishDay, m_finishTime),
                                     {kv::ui::countOf(int(lblquantity->text().toLongLong()),
                                                      QStringLiteral("piece"),
                                                      QStringLiteral("pieces"))});
                             }});
}

void frmCustomer_Return::closeEvent(QCloseEvent *event)
{
    // A return whose outcome is open is looked for first (and stored if it was not); the
    // window stays while that cannot be known.
    if (!kv::ui::closeLooksFirst(m_finishOnce, btncrcancel)) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmCustomer_Return::Form_Load()
{
    // The link is read once when the window loads; the lamp is painted from it here and again
    // after a Finish.
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

bool frmCustomer_Return::txtcus_code_KeyPress(QKeyEvent *key)
{
    const QString typed = key->text();
    // Both "c" and "C" open the list.
    if (typed.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
        // Set before the list opens, so it already names this screen while the list is loading.
        gCurrentScreen = QStringLiteral("Customer Return");
        // The argument names this window as the one to answer; the choice comes back later through
        // customerPicked or customerCancelled, not from this call.
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmcus_sales"),
                                          kv::wholesale::callerArgument(this));
        return true;
    }
    // The box is read-only: every other key types nothing.
    return false;
}

void frmCustomer_Return::customerPicked(const kv::wholesale::CustomerPick &pick)
{
    // The code goes in before the name: setting the name fires the total look-up, which reads the
    // code box and would otherwise count the previous customer's pieces.
    txtcus_code->setText(pick.code);
    txtcus_name->setText(pick.name);
    txtcus_address->setPlainText(pick.address);
    txtterri_code->setText(pick.marketCode);
    txtteri->setText(pick.marketName);
    // Enabled first, because setFocus has no effect inside a disabled window.
    setEnabled(true);
    txtbarcode->setFocus();
}

void frmCustomer_Return::customerCancelled()
{
    // The code is cleared first here as well, so the look-up fired by clearing the name runs with
    // an empty code.
    txtcus_code->clear();
    txtcus_name->clear();
    txtcus_address->clear();
    setEnabled(true);
    txtcus_code->setFocus();
}

void frmCustomer_Return::frmCustomer_Return_reset_entry()
{
    // The code stands before the name in this list for the same reason. The quantity is not
    // cleared here; it follows from the look-up that clearing the name sets off.
    for (QLineEdit *box : {txtcus_code, txtcus_name})
        box->clear();
    txtcus_address->clear();
    for (QLineEdit *box : {txtteri, txtterri_code})
        box->clear();
    for (QLabel *field : {lblproductname, lbldiscription, lblmodelno, lbldesign, lblprice})
        field->clear();
}

// The customer's total as the list holds it, other tills' pieces with it.
void frmCustomer_Return::showTotal(bool finishWhenPending)
{
    // No total shows as 0 and leaves the caption alone. The test below asks whether there is a
    // total, not how large it is. Nothing in this method turns the caption back to Cancel; only
    // Command3_Click does.
    const auto total = pendingReturns(gShopConnection, txtcus_code->text());
    lblquantity->setText(QString::number(total.value_or(0)));
    if (total && finishWhenPending)
        btncrcancel->setText(kFinish);
}

void frmCustomer_Return::frmCustomer_Return_show_scanned_quantity()
{
    // Pieces still pending for the customer from an earlier visit turn the button to Finish as
    // soon as the name is filled, before any new scan.
    showTotal(true);
}

void frmCustomer_Return::Command1_Click()
{
    // The answer has three parts that are handled independently: the goods of an accepted piece,
    // whether to empty the barcode box, and a refusal to show.
    const ReturnScan scan
        = scanReturn(gShopConnection, txtcus_code->text(), txtbarcode->text(), vatRate());
    // Without goods the fields keep the last accepted piece and the caption stays as it was.
    if (scan.goods) {
        lblproductname->setText(scan.goods->goodsName);
        lbldiscription->setText(scan.goods->description);
        lblmodelno->setText(scan.goods->modelNo);
        lbldesign->setText(scan.goods->invoiceNo);
        lblprice->setText(scan.goods->price);
        btncrcancel->setText(kFinish);
    }
    if (scan.clearBox)
        txtbarcode->clear();
    // Passed as false because the caption was settled above: a scan without goods must not turn
    // Cancel into Finish.
    showTotal(false);
    // Told after the box and the total are up to date, so the window behind the message already
    // shows the result.
    if (scan.refusal)
        kv::ui::tell(this, *scan.refusal);
    // Back to the barcode box after a refusal too, ready for the next piece.
    txtbarcode->setFocus();
}

void frmCustomer_Return::Command3_Click()
{
    // With a shown total of 0 there is nothing to reset, so no question is asked.
    if (lblquantity->text().toLongLong() <= 0)
        return;
    if (kv::ui::msgBox(QStringLiteral("Are you sure about reset customer return"),
                       kv::ui::Icon::Question, kv::ui::Buttons::YesNo)
        != kv::ui::Answer::Yes)
        return;
    // This has to come before the boxes are cleared: clearing the name reads the total again, and
    // a total still found then would set the caption back to Finish.
    resetReturns(gShopConnection);
    btncrcancel->setText(kCancel);
    frmCustomer_Return_reset_entry();
    txtcus_code->setFocus();
}

void frmCustomer_Return::btncrcancel_Click()
{
    // Only a Finish needs a customer. While the button still says Cancel, an empty name does not
    // stop the window from closing.
    if (btncrcancel->text() != kCancel && txtcus_name->text().isEmpty()) {
        kv::ui::tell(this, {QStringLiteral("Please insert a customer name."),
                            QStringLiteral("customer Name"), kv::ui::Icon::Information,
                            QStringLiteral("txtcus_code")});
        return;
    }
    // With a count of 0 nothing is stored and the click just closes the window.
    if (lblquantity->text().toLongLong() > 0) {
        // Kept in members, and set before the run, because the description given to holdWhileOpen
        // reads them after this click has ended, when the outcome stayed open.
        m_finishDay = kv::core::businessDay(kv::clock::now());
        m_finishTime = kv::clock::time();
        // If this throws, nothing below is reached: no mirroring, no notice and no closing, so the
        // entry stays on the screen for another Finish.
        const FinishedReturns finished = m_finishOnce.run(gShopConnection, [&] {
            return finishReturns(gShopConnection,
                                 {kv::core::shopProfileText(QStringLiteral("Slicensesno")),
                                  gCurrentUser,
                                  kv::clock::today(),
                                  vatRate(),
                                  kv::core::businessDay(kv::clock::now())});
        });
        // Done only once the returns have an outcome. The lamp is painted after it, so that it
        // shows the link as this save left it.
        m_link.mirrorSave(finished.mirror);
        kv::core::paintIndicator(HOServer, m_link);
        // A notice exists only when there is something held to report; it is shown while this
        // window is still open to be its parent.
        if (const auto held = heldNotice(finished.held))
            kv::ui::tell(this, *held);
    }
    kv::ui::closeWhole(this);
}

void showCustomerReturn()
{
    const auto opened
        = kv::ui::openOne<frmCustomer_Return>(placement(), &frmCustomer_Return::Form_Load);
    // Only a newly made window gets the focus put in the code box; one that was already open keeps
    // the cursor where the user left it.
    if (opened.fresh && opened.form)
        opened.form->txtcus_code->setFocus();
}
