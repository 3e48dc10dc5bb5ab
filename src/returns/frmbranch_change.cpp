/*
 * Runs the window in which pieces are scanned for another branch and then sent under one
 * reference. The constructor only builds and connects the controls; Form_Load fills them from the
 * database and must run before the window is used. Scans go through scanPiece into a pending list
 * held in the database and shared between tills, so the window keeps no list of its own and reads
 * the total again after each scan. Finish hands the chosen shop and the dates to finishTransfer,
 * then passes the stored rows on to the head office link. The caption of Command2 doubles as
 * state: it tells whether pieces are pending.
 */
#include "frmbranch_change.h"

#include "frmbranch_change_rules.h"

#include "core/businessday.h"
#include "core/session.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/fonts.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

using namespace kv::returns;

namespace {

// Command2_Click compares the button's caption with this text to decide whether a shop must be
// chosen, so the two captions are part of the logic and not mere wording.
const QString kCancel = QStringLiteral("&Cancel");
const QString kFinish = QStringLiteral("&Finish");

// Makes one of the sunken boxes that show the scanned goods. The background is taken from the
// parent's palette, so it follows the colours of the desktop.
QLabel *goodsLabel(QWidget *parent, const char *name, int left, int top, int width)
{
    QLabel *l = kv::ui::sunkenLabel(parent, QLatin1String(name), QRect(left, top, width, 285));
    kv::ui::setBackground(l, parent->palette().color(QPalette::HighlightedText));
    return l;
}

// This shop's own number. It keeps the shop out of the list of receivers, forms part of the
// reference and goes into the transfer as the sender.
QString shopNo()
{
    return kv::core::shopProfileText(QStringLiteral("Slicensesno"));
}

} // namespace

frmbranch_change::frmbranch_change(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmbranch_change"));
    setWindowTitle(branchChangeCaption());
    // Qt deletes the window when it closes, so a pointer got from openModal must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // As wide as the shop has it, and tall enough for the row of buttons with a margin below.
    setFixedSize(kv::pxSize(7275, 5040));

    lblheader = kv::ui::label(this, QStringLiteral("lblheader"),
                              QStringLiteral("Inter Branch Change Goods"), QRect(1200, 60, 4900, 480));
    kv::ui::useFont(lblheader, QStringLiteral("Impact"), 18);
    QFont underlined = lblheader->font();
    underlined.setUnderline(true);
    lblheader->setFont(underlined);
    lblheader->setAlignment(Qt::AlignCenter);
    kv::ui::setForeground(lblheader, QColor(0x40, 0x00, 0x00));
    HOServer = kv::ui::headOfficeLamp(this, 6800, 120);

    QFrame *shop = kv::ui::frame(this, QStringLiteral("Frame1"), QRect(120, 600, 7000, 1300));
    shop->setToolTip(QString());
    kv::ui::label(this, QStringLiteral("Frame1Caption"), QStringLiteral("Branch Detail"),
                  QRect(240, 520, 1400, 240));
    kv::ui::label(this, QStringLiteral("addname"), QStringLiteral("Shop Name"),
                  QRect(240, 840, 1100, 285));
    cmb_shop_name = new kv::ui::PickBox(this);
    cmb_shop_name->setObjectName(QStringLiteral("cmb_shop_name"));
    cmb_shop_name->setGeometry(kv::pxRect(1460, 810, 2640, 315));
    kv::ui::label(this, QStringLiteral("Label4"), QStringLiteral("Reference"),
                  QRect(4300, 840, 1000, 285));
    lblbox_no = kv::ui::sunkenLabel(this, QStringLiteral("lblbox_no"), QRect(5300, 810, 1700, 315));
    lblbox_no->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(lblbox_no, QStringLiteral("System"), 9.75, true);
    kv::ui::setBackground(lblbox_no, QColor(0x40, 0x00, 0x00));
    kv::ui::setForeground(lblbox_no, palette().color(QPalette::HighlightedText));
    QLabel *addressCaption = kv::ui::label(this, QStringLiteral("lblexaddress"),
                                           QStringLiteral("      Address      "),
                                           QRect(240, 1260, 1100, 285));
    QFont captionFont = addressCaption->font();
    captionFont.setUnderline(true);
    addressCaption->setFont(captionFont);
    eraddress = kv::ui::sunkenLabel(this, QStringLiteral("eraddress"), QRect(1460, 1230, 5540, 555));
    eraddress->setWordWrap(true);

    kv::ui::frame(this, QStringLiteral("ame2"), QRect(120, 2040, 7000, 2280));
    kv::ui::label(this, QStringLiteral("ame2Caption"), QStringLiteral("Goods Information"),
                  QRect(240, 1960, 1800, 240));
    kv::ui::label(this, QStringLiteral("Label17"), QStringLiteral("Barcode No."),
                  QRect(240, 2280, 1200, 285));
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(1460, 2250, 2640, 315));
    // scanPiece accepts a code of exactly 12 characters. The limit here stops longer input, while
    // shorter input still reaches scanPiece and is refused there.
    txtbarcode->setMaxLength(12);
    kv::ui::useFont(txtbarcode, QStringLiteral("MS Sans Serif"), 8.25, true);
    // The style goes into statements as a bound value all the same; the apostrophe is kept
    // out as the screen always did.
    kv::ui::EntryFilter::install(txtbarcode, kv::ui::EntryFilter::NoApostrophe);
    kv::ui::label(this, QStringLiteral("Label13"), QStringLiteral("Goods Name"),
                  QRect(240, 2680, 1200, 285));
    lblproductname = goodsLabel(this, "lblproductname", 1460, 2650, 2640);
    kv::ui::label(this, QStringLiteral("Label3"), QStringLiteral("Description"),
                  QRect(240, 3080, 1200, 285));
    lbldiscription = goodsLabel(this, "lbldiscription", 1460, 3050, 2640);
    kv::ui::label(this, QStringLiteral("Label2"), QStringLiteral("Model No."),
                  QRect(240, 3480, 1200, 285));
    lblmodelno = goodsLabel(this, "lblmodelno", 1460, 3450, 2640);
    kv::ui::label(this, QStringLiteral("Label5"), QStringLiteral("Design"),
                  QRect(4300, 2680, 900, 285));
    lbldesign = goodsLabel(this, "lbldesign", 5300, 2650, 1700);
    lbldesign->setAlignment(Qt::AlignCenter);
    kv::ui::label(this, QStringLiteral("Label9"), QStringLiteral(" Price"),
                  QRect(4300, 3080, 900, 285));
    lblprice = goodsLabel(this, "lblprice", 5300, 3050, 1700);
    lblprice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kv::ui::label(this, QStringLiteral("Label1"), QStringLiteral("Total Quantity = "),
                  QRect(4300, 3880, 1600, 285));
    lblquantity = kv::ui::label(this, QStringLiteral("lblquantity"), QStringLiteral("0"),
                                QRect(5900, 3880, 1100, 285));
    lblquantity->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(lblquantity, QStringLiteral("MS Sans Serif"), 9.75, true);

    Command1 = kv::ui::button(this, QStringLiteral("Command1"), QStringLiteral("Scean"),
                              QRect(1800, 4500, 1500, 420));
    // Enter in the code box presses this button, so a scanner that ends its code with Enter takes
    // the piece without a click.
    Command1->setDefault(true);
    Command3 = kv::ui::button(this, QStringLiteral("Command3"), QStringLiteral("&Reset"),
                              QRect(3600, 4500, 1500, 420));
    Command2 = kv::ui::button(this, QStringLiteral("Command2"), kCancel,
                              QRect(5400, 4500, 1500, 420));
    // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
    // then take Enter. Switched off, Enter stays with Command1 and cannot finish or reset the list
    // by accident.
    for (QPushButton *b : {Command2, Command3})
        b->setAutoDefault(false);

    // activated fires on a choice by the user and not on changes made by code, so filling the list
    // in Form_Load does not run the handler.
    kv::ui::on(cmb_shop_name, &QComboBox::activated, this, &frmbranch_change::cmb_shop_name_Click);
    cmb_shop_name->setMoveOn([this] { txtbarcode->setFocus(); });
    kv::ui::onClicked(Command1, this, &frmbranch_change::Command1_Click);
    kv::ui::onClicked(Command2, this, &frmbranch_change::Command2_Click);
    kv::ui::setFailureText(
        Command2,
        kv::ui::finishFailed(QStringLiteral("The transfer could not be finished"),
                             QStringLiteral("transfer")));
    kv::ui::onClicked(Command3, this, &frmbranch_change::Command3_Click);
    // The description of an open transfer is put together when it is asked for, from the labels
    // and from m_finishTime. These must therefore still show the transfer that was being finished.
    kv::ui::holdWhileOpen(
        this, m_finishOnce, {QStringLiteral("transfer"), Command2, {}, {}, [this] {
                                 return kv::ui::workAsShown(
                                     QStringLiteral("Transfer %1 to %2")
                                         .arg(lblbox_no->text(), cmb_shop_name->currentText()),
                                     QDateTime(m_transferDate, m_finishTime),
                                     {kv::ui::countOf(int(lblquantity->text().toLongLong()),
                                                      QStringLiteral("piece"),
                                                      QStringLiteral("pieces"))});
                             }});
}

// Escape, the window's close button and close() in Command2_Click all come through here, since
// QDialog's close event calls reject() while the window is visible.
void frmbranch_change::reject()
{
    // A transfer whose outcome is open is looked for first (and stored if it was not); the
    // window stays while that cannot be known. Finish closes it itself once stored.
    if (!kv::ui::closeLooksFirst(m_finishOnce, Command2))
        return;
    // The look above may have carried Finish through to its own close, and then the window is
    // already hidden and there is nothing left to reject.
    if (isVisible())
        QDialog::reject();
}

void frmbranch_change::Form_Load()
{
    // The business day is fixed when the window loads and becomes the send date, even if the
    // window stays open longer. The reference takes the calendar day from the clock instead, each
    // time it is made.
    m_transferDate = kv::core::businessDay(kv::clock::now());
    frmbranch_change_make_reference_no();
    frmbranch_change_show_scanned_quantity();
    cmb_shop_name->clear();
    cmb_shop_name->addItems(receivingShops(gShopConnection, shopNo()));
    // Adding entries to an empty combo box selects the first one. Clearing the selection leaves
    // the shop name empty, which is what Command2_Click tests to make the user choose a receiver.
    cmb_shop_name->setCurrentIndex(-1);
    frmbranch_change_clear_labels();
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

frmbranch_change *frmbranch_change::openModal()
{
    // A window whose load failed is not left half-loaded; the net above tells the failure.
    const auto opened = kv::ui::openOne<frmbranch_change>(kv::ui::Placement::onScreen(),
                                                          &frmbranch_change::Form_Load);
    // The focus is set only in a newly opened window, and only if there is one, since the form can
    // be null here.
    if (opened.fresh && opened.form)
        opened.form->txtbarcode->setFocus();
    return opened.form;
}

void frmbranch_change::frmbranch_change_make_reference_no()
{
    lblbox_no->setText(nextReference(gShopConnection,
                                     referencePrefix(kv::clock::today(), shopNo())));
}

// An empty list gives no total at all, not a total of zero. Pieces left pending from an earlier
// session or scanned at another till count too, so the button can already read Finish when the
// window opens.
void frmbranch_change::frmbranch_change_show_scanned_quantity()
{
    if (const auto total = pendingTotal(gShopConnection)) {
        lblquantity->setText(QString::number(*total));
        Command2->setText(kFinish);
    } else {
        lblquantity->setText(QStringLiteral("0"));
    }
}

void frmbranch_change::frmbranch_change_clear_labels()
{
    for (QLabel *l : {eraddress, lblproductname, lbldiscription, lblmodelno, lbldesign, lblprice})
        l->clear();
    // The address box is grey while it is empty; cmb_shop_name_Click gives it the normal field
    // colour once a shop is found.
    kv::ui::setBackground(eraddress, palette().color(QPalette::Button));
}

void frmbranch_change::cmb_shop_name_Click()
{
    const auto shop = findReceivingShop(gShopConnection, cmb_shop_name->currentText());
    if (!shop)
        return;
    kv::ui::setBackground(eraddress, palette().color(QPalette::Base));
    // The transfer is addressed by this number, not by the name in the box, so a choice takes
    // effect only through this handler.
    receiver_shop_no = shop->shopNo;
    eraddress->setText(shop->address);
    txtbarcode->setFocus();
}

void frmbranch_change::Command1_Click()
{
    // The code box has the keys again for the next scan, whatever became of this one.
    kv::ui::guardedAt(Command1, this, [&] {
        // The parts of the result are independent of each other. A piece that is known but short
        // of stock comes back with both goods and a refusal, so its details are shown and the
        // message follows.
        const ScanResult scan = scanPiece(gShopConnection, txtbarcode->text());
        if (scan.clearGoods)
            frmbranch_change_clear_labels();
        if (scan.goods) {
            lblproductname->setText(scan.goods->goodsName);
            lbldiscription->setText(scan.goods->description);
            lblmodelno->setText(scan.goods->modelNo);
            lbldesign->setText(scan.goods->designNo);
            lblprice->setText(scan.goods->price);
        }
        if (scan.clearBox)
            txtbarcode->clear();
        // Told after the labels and the code box are up to date, so the user sees the goods the
        // message speaks of.
        if (scan.refusal)
            kv::ui::tell(this, *scan.refusal);
        // Read again after a refusal as well, because other tills change the same list.
        frmbranch_change_show_scanned_quantity();
    });
    txtbarcode->setFocus();
}

// With nothing pending the button merely closes the window; with pieces pending it stores the
// transfer first and closes only if that was not refused.
void frmbranch_change::Command2_Click()
{
    if (Command2->text() != kCancel && cmb_shop_name->currentText().isEmpty()) {
        kv::ui::tell(this, {QStringLiteral("Please select a shop name."), QStringLiteral("Shop Name"),
                            kv::ui::Icon::Information, QStringLiteral("cmb_shop_name")});
        return;
    }
    // The shown total only decides whether a transfer is tried. What is sent comes from the
    // pending rows that finishTransfer reads and locks itself.
    if (lblquantity->text().toLongLong() > 0) {
        const TransferInput input {shopNo(), receiver_shop_no, m_transferDate, kv::clock::today()};
        // Set before the run, because the description of a transfer whose outcome stays open needs
        // the time of this press.
        m_finishTime = kv::clock::time();
        const auto result = m_finishOnce.run(
            gShopConnection, [&] { return finishTransfer(gShopConnection, input); });
        // A refusal leaves the window open and the pending list as it was, so the user can correct
        // it and press Finish again.
        if (const auto *refusal = std::get_if<kv::ui::Notice>(&result)) {
            kv::ui::tell(this, *refusal);
            return;
        }
        const StoredTransfer &stored = std::get<StoredTransfer>(result);
        // The stored reference can differ from the one shown, as another till may have used that
        // number meanwhile. It is empty when the list was found empty and nothing was stored, and
        // then the label stays.
        if (!stored.reference.isEmpty())
            lblbox_no->setText(stored.reference);
        // The head office rows are passed on only after the local transfer is stored, so a refused
        // or failed one sends nothing.
        m_link.mirrorSave(stored.mirror);
    }
    close();
}

void frmbranch_change::Command3_Click()
{
    if (lblquantity->text().toLongLong() <= 0)
        return;
    // The question matters beyond this window: the reset deletes the whole pending list, including
    // what other tills scanned.
    if (kv::ui::msgBox(QStringLiteral("Are you sure about reset stock"), kv::ui::Icon::Question,
                       kv::ui::Buttons::YesNo)
        != kv::ui::Answer::Yes)
        return;
    kv::ui::guardedAt(Command3, this, [&] {
        // The caption is put back by hand, since frmbranch_change_show_scanned_quantity sets it to
        // Finish but does not return it to Cancel.
        Command2->setText(kCancel);
        resetPending(gShopConnection);
        frmbranch_change_clear_labels();
        frmbranch_change_make_reference_no();
        frmbranch_change_show_scanned_quantity();
    });
    txtbarcode->setFocus();
}
