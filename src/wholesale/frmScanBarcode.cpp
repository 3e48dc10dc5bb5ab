/*
 * Builds the modal scan dialog, passes each scanned number to scanStyle and shows the running
 * total. The counts live in the caller's scan list, not in the dialog, so the label is written
 * afresh from that list after each scan or reset. Command2 hands the counted pieces to the caller
 * through takeScanned, empties the list and closes.
 */
#include "frmScanBarcode.h"

#include "designs/design.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::wholesale;

frmScanBarcode::frmScanBarcode(QObject *caller, QWidget *parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_caller(caller)
{
    setObjectName(QStringLiteral("frmScanBarcode"));
    setWindowTitle(QStringLiteral("Scean Barcode"));
    // showScanBarcode creates the dialog without a parent, so this attribute is what frees it:
    // once closed, the object is deleted and no pointer to it may be kept.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kv::pxSize(5200, 2500));
    kv::ui::label(
        this, QStringLiteral("Label2"), QStringLiteral("Barcode "), QRect(120, 300, 1000, 300));
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(1150, 270, 2400, 345));
    // The same length scanStyle insists on; a shorter entry still gets through to it and is
    // refused there.
    txtbarcode->setMaxLength(12);
    Command1 = kv::ui::button(
        this, QStringLiteral("Command1"), QStringLiteral("Scean"), QRect(3700, 250, 1300, 400));
    Label1 = kv::ui::label(this,
                           QStringLiteral("Label1"),
                           QStringLiteral("Total Quantity = "),
                           QRect(120, 900, 1800, 300));
    lblquantity = kv::ui::label(
        this, QStringLiteral("lblquantity"), QStringLiteral("0"), QRect(1950, 900, 1200, 300));
    btnreset = kv::ui::button(
        this, QStringLiteral("btnreset"), QStringLiteral("&Reset"), QRect(2300, 1650, 1300, 420));
    Command2 = kv::ui::button(
        this, QStringLiteral("Command2"), QStringLiteral("&Cancel"), QRect(3700, 1650, 1300, 420));

    // Scean is the default button: Enter in the scan box scans.
    kv::ui::onKey(txtbarcode, [this](QKeyEvent *key) {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        Command1_Click();
        return true;
    });
    kv::ui::onClicked(Command1, this, &frmScanBarcode::Command1_Click);
    kv::ui::onClicked(Command2, this, &frmScanBarcode::Command2_Click);
    kv::ui::onClicked(btnreset, this, &frmScanBarcode::btnreset_Click);
    const auto stockList = [] { kv::designs::previewDesign(QStringLiteral("rshopstock")); };
    kv::ui::onClick(Label1, stockList);
    kv::ui::onClick(lblquantity, stockList);
}

// Null when the caller has been destroyed (the QPointer clears itself) or is not a ScanCaller, so
// each use has to test the result.
ScanCaller *frmScanBarcode::caller() const
{
    return dynamic_cast<ScanCaller *>(m_caller.data());
}

// The caller's list may already hold counts, so the total is read at loading instead of leaving
// the label's initial 0.
void frmScanBarcode::Form_Load()
{
    frmScanBarcode_show_total();
}

void frmScanBarcode::frmScanBarcode_show_total()
{
    lblquantity->setText(QString::number(caller() ? caller()->scanList().total() : 0));
}

void frmScanBarcode::Command1_Click()
{
    ScanCaller *c = caller();
    if (!c)
        return;
    const ScanOutcome outcome
        = scanStyle(gShopConnection, c->scanList(), txtbarcode->text(), c->scanInvoice());
    txtbarcode->clear();
    // Also true when a scan is refused for too little stock, because the style is then already
    // counted. Only the caption changes: Command2_Click goes by the total.
    if (outcome.inStock)
        Command2->setText(QStringLiteral("&Process"));
    frmScanBarcode_show_total();
    if (outcome.notice)
        kv::ui::tell(this, *outcome.notice);
    txtbarcode->setFocus();
}

void frmScanBarcode::btnreset_Click()
{
    ScanCaller *c = caller();
    // With nothing counted there is nothing to lose, so no question is asked.
    if (!c || c->scanList().total() <= 0)
        return;
    if (kv::ui::msgBox(QStringLiteral("Are you sure about reset stock"),
                       kv::ui::Icon::Question,
                       kv::ui::Buttons::YesNo)
        != kv::ui::Answer::Yes)
        return;
    Command2->setText(QStringLiteral("&Cancel"));
    c->scanList().clear();
    frmScanBarcode_show_total();
}

void frmScanBarcode::Command2_Click()
{
    if (ScanCaller *c = caller()) {
        // The hand-over has to come before the clear, which empties the same list. A total of 0
        // skips it and the dialog just closes.
        if (c->scanList().total() > 0)
            c->takeScanned();
        c->scanList().clear();
    }
    close();
}

void showScanBarcode(const QVariant &caller)
{
    // Modal: no second one can be asked for while one is open.
    QObject *by = caller.value<QObject *>();
    // A variant that holds no QObject pointer gives null here; the dialog's scan and reset then do
    // nothing and Command2 only closes it.
    const auto opened = kv::ui::openOne(kv::ui::theOne<frmScanBarcode>(), kv::ui::Placement::onScreen(),
                                        [by] { return new frmScanBarcode(by); },
                                        std::function<void(frmScanBarcode *)>(&frmScanBarcode::Form_Load));
    if (opened.form)
        opened.form->txtbarcode->setFocus();
}
