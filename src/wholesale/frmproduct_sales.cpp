/*
 * Runs the wholesale invoice screen, with m_sheet holding the lines and totals, the boxes holding
 * the entry being typed, and showSheet drawing the sheet after a change. Enter in the customer
 * code starts a new invoice; the look-ups answer through customerPicked and goodsPicked, and the
 * quantity and discount keys lead to cmdadd_pro_Click, which adds a line. Choosing an invoice
 * number recalls a stored invoice instead, and m_sheet.recalled then decides how saving, numbering
 * and line removal behave. Saving hands invoiceEntry to InvoiceBook together with m_saveOnce,
 * which revert, recall and close consult before they let the invoice go.
 */
#include "frmproduct_sales.h"

#include "accounts.h"
#include "invoicebook.h"

#include "core/businessday.h"
#include "core/cardaccount.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/headofficeindicator.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <algorithm>

using namespace kv::wholesale;
using kv::ui::isEnter;

namespace {

const QString kTitle = QStringLiteral("Invoice Creation");

// A tenth of the frame's width from its left, a fiftieth of its height from its top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(10, 50);

// The grid's heading: the blanks around each heading give its column's width.
const QStringList kHeads = {QStringLiteral("SL"),
                            QStringLiteral(" Product Code    "),
                            QStringLiteral(" Product Name              "),
                            QStringLiteral(" Model No.                 "),
                            QStringLiteral("   Size "),
                            QStringLiteral("      Style No.      "),
                            QStringLiteral("Odr. Qty"),
                            QStringLiteral("Inv. Qty"),
                            QStringLiteral("T.P Price "),
                            QStringLiteral(" Dis Val"),
                            QStringLiteral("Sub Total "),
                            QString()};

// A locked box is read-only, not disabled, so its text can still be selected and copied, and code
// can fill it as usual. The height is the same for each box built here.
QLineEdit *box(QWidget *parent, const char *name, int left, int top, int width, bool locked = false)
{
    QLineEdit *b = kv::ui::lineBox(parent, QLatin1String(name), QRect(left, top, width, 315));
    b->setReadOnly(locked);
    // A locked box is out of the Tab chain: the keys go from entry to entry.
    if (locked)
        b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

QGroupBox *group(QWidget *parent, const char *caption, const QRect &twips)
{
    return kv::ui::titledFrame(parent, QString(), QLatin1String(caption), twips);
}

// Digits only, typed or pasted; a quantity takes no leading zero.
void digitsOnly(QLineEdit *b, bool noLeadingZero)
{
    // With no leading zero, 10 can be typed but 0 cannot be the first key; without that rule 0 and
    // 007 pass. An empty box stays possible in both cases, and text set from code is not held back
    // by the validator. The box owns the validator, so both go together.
    b->setValidator(new QRegularExpressionValidator(
        QRegularExpression(noLeadingZero ? QStringLiteral("[1-9][0-9]*")
                                         : QStringLiteral("[0-9]*")),
        b));
}

void setAllEnabled(const QList<QWidget *> &controls, bool enabled)
{
    for (QWidget *w : controls)
        w->setEnabled(enabled);
}

QString plain(const kv::Money &m)
{
    return m.toPlainString();
}

} // namespace

frmproduct_sales::frmproduct_sales(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmproduct_sales"));
    setWindowTitle(kTitle);
    setFixedSize(kv::pxSize(12000, 9100));
    Label21 = kv::ui::label(this, QStringLiteral("Label21"), kTitle, QRect(4200, 60, 3600, 450));
    kv::ui::useFont(Label21, QStringLiteral("Times New Roman"), 18, true);
    Label21->setAlignment(Qt::AlignCenter);
    HOServer = kv::ui::headOfficeLamp(this, 11500, 120);

    buildCustomerFrame();
    buildProductFrame();

    // The grid shows the headings without their blanks, while kHeads keeps them for the measuring
    // below. The last heading is empty: its column gets no width and only carries the mark of an
    // added line.
    QStringList heads;
    for (const QString &h : kHeads)
        heads << h.trimmed();
    frggrd = kv::ui::listGrid(this, QStringLiteral("frggrd"), heads, QRect(120, 4250, 11760, 2500));
    // The columns share the grid's width as the heading's blanks share it out.
    QHeaderView *header = frggrd->horizontalHeader();
    QList<int> widths;
    int sum = 0;
    for (const QString &h : kHeads) {
        widths << (h.isEmpty() ? 0 : header->fontMetrics().horizontalAdvance(h) + 8);
        sum += widths.back();
    }
    // The columns are shrunk to fit but never stretched, as the share stops at 1. With a grid 824
    // pixels wide and headings adding up to 1000, the share is 800 / 1000 = 0.8: a column of 100
    // becomes 80, and one of 20 becomes 24, the least a column with a heading gets.
    const double share = std::min(1.0, (frggrd->width() - 24.0) / std::max(sum, 1));
    for (int &w : widths)
        w = std::max(w ? 24 : 0, int(w * share));
    // A whole style number shows; the model number gives up the room it needs.
    const int styleWidth
        = header->fontMetrics().horizontalAdvance(QStringLiteral("AB1200000001")) + 16;
    // The numbers 5 and 3 are places in kHeads, the style and model columns, so reordering the
    // headings means changing them here. This comes after the shrinking, which would otherwise cut
    // the style column again. If it has 90 pixels and needs 110, the model column loses 20 and the
    // sum stays the same.
    if (widths[5] < styleWidth) {
        widths[3] -= styleWidth - widths[5];
        widths[5] = styleWidth;
    }
    for (int c = 0; c < widths.size(); ++c)
        header->resizeSection(c, widths.at(c));
    // Tab leaves the grid for the next control instead of walking through its cells.
    frggrd->setTabKeyNavigation(false);

    // The total boxes must exist before wireKeys connects them and before showSheet writes the
    // first, empty totals into them.
    buildTotalFrame();
    wireKeys();
    showSheet();
}

void frmproduct_sales::buildCustomerFrame()
{
    // Qt takes the Tab order from the order in which the controls are created, so moving a line in
    // these build methods also moves its box in the keyboard path.
    QGroupBox *g = group(this, "Customer Information", QRect(120, 550, 11760, 2050));
    kv::ui::caption(g, "Area Code", 120, 300);
    txtterri_code = box(g, "txtterri_code", 1650, 270, 1150);
    kv::ui::caption(g, "Area Name", 3000, 300);
    txtteri = box(g, "txtteri", 4300, 270, 2500, true);
    kv::ui::caption(g, "Invoice Date", 7000, 300);
    txtinvoice_date = kv::ui::dateBox(g, QStringLiteral("txtinvoice_date"), QRect(8300, 270, 1500, 315));
    kv::ui::caption(g, "Invoice No", 120, 700);
    cmborder_no = new QComboBox(g);
    cmborder_no->setObjectName(QStringLiteral("cmborder_no"));
    // A number can be typed as well as chosen, so an invoice of another day can be recalled too.
    // NoInsert keeps typed numbers out of the list, which holds only what reloadInvoiceNumbers put
    // there.
    cmborder_no->setEditable(true);
    cmborder_no->setInsertPolicy(QComboBox::NoInsert);
    cmborder_no->setGeometry(kv::pxRect(1650, 670, 1650, 315));
    kv::ui::caption(g, "Customer Code", 3380, 700, 1450);
    txtcus_code = box(g, "txtcus_code", 4850, 670, 1450);
    cmdadd_cus = kv::ui::button(
        g, QStringLiteral("cmdadd_cus"), QStringLiteral("Add"), QRect(6350, 650, 600, 350));
    kv::ui::caption(g, "Delivary Date", 7000, 700);
    txtdeli_date = kv::ui::dateBox(g, QStringLiteral("txtdeli_date"), QRect(8300, 670, 1500, 315));
    kv::ui::caption(g, "Customer Name", 120, 1100, 1500);
    txtcus_name = box(g, "txtcus_name", 1650, 1070, 5150, true);
    kv::ui::caption(g, "Reference", 7000, 1100);
    txtreference = box(g, "txtreference", 8300, 1070, 3300);
    txtreference->setText(QStringLiteral("None"));
    kv::ui::caption(g, "Address", 120, 1500);
    txtcus_address = box(g, "txtcus_address", 1650, 1470, 5150, true);
    kv::ui::caption(g, "Amount Due", 7000, 1500);
    txtamount_due = box(g, "txtamount_due", 8300, 1470, 1800, true);
    txtamount_due->setAlignment(Qt::AlignRight);
    txtamount_due->setText(QStringLiteral("0"));
}

void frmproduct_sales::buildProductFrame()
{
    QGroupBox *g = group(this, "Product Inforamtion", QRect(120, 2650, 11760, 1500));
    kv::ui::caption(g, "Product Code", 120, 300);
    txtpro_code = box(g, "txtpro_code", 1500, 270, 1500);
    btnscanbarcode = kv::ui::button(
        g, QStringLiteral("btnscanbarcode"), QString(), QRect(3050, 270, 350, 315));
    btnscanbarcode->setToolTip(QStringLiteral("Scean Barcode"));
    btnscanbarcode->setText(QStringLiteral("…"));
    kv::ui::caption(g, "Product Name", 3500, 300, 1350);
    txtpro_name = box(g, "txtpro_name", 4950, 270, 2800, true);
    kv::ui::caption(g, "Sale Price", 7850, 300, 950);
    txtrate = box(g, "txtrate", 8800, 270, 900, true);
    txtrate->setMaxLength(7);
    kv::ui::caption(g, "Stock Qnty", 9800, 300, 1100);
    txtstock_qnty = box(g, "txtstock_qnty", 10900, 270, 750, true);
    txtstock_qnty->setMaxLength(6);
    kv::ui::caption(g, "Order Quentity", 120, 800);
    txtorder_qnty = box(g, "txtorder_qnty", 1600, 770, 900);
    txtorder_qnty->setMaxLength(6);
    // An order quantity cannot start with 0 and so cannot be zero, while the invoice quantity
    // below may be.
    digitsOnly(txtorder_qnty, true);
    kv::ui::caption(g, "Invoice Qnty", 2700, 800, 1200);
    txtinvoice_qnty = box(g, "txtinvoice_qnty", 3900, 770, 1000);
    txtinvoice_qnty->setMaxLength(6);
    digitsOnly(txtinvoice_qnty, false);
    kv::ui::caption(g, "Discount ", 5100, 800, 1000);
    txtdis_per = box(g, "txtdis_per", 6100, 770, 1000);
    txtdis_per->setMaxLength(5);
    cmdadd_pro = kv::ui::button(g,
                                QStringLiteral("cmdadd_pro"),
                                QStringLiteral("ADD &Product "),
                                QRect(7400, 730, 1700, 400));
    chkcashmemo = new QCheckBox(QStringLiteral("Print Invoice"), g);
    chkcashmemo->setObjectName(QStringLiteral("chkcashmemo"));
    chkcashmemo->setGeometry(kv::pxRect(9400, 780, 1800, 300));
}

void frmproduct_sales::buildTotalFrame()
{
    QGroupBox *g = group(this, "Total Value", QRect(120, 6800, 11760, 2200));
    kv::ui::caption(g, "TP Value", 120, 300, 1100);
    txttp_val = box(g, "txttp_val", 1350, 270, 1300, true);
    kv::ui::caption(g, "T. Discount", 2800, 300, 1100);
    lbldiscount
        = kv::ui::sunkenLabel(g, QStringLiteral("lbldiscount"), QRect(3950, 270, 1400, 315));
    kv::ui::caption(g, "Net Value", 5500, 300, 1000);
    txtnet_val = box(g, "txtnet_val", 6550, 270, 1400, true);
    kv::ui::caption(g, "T.Quantity", 120, 700, 1100);
    txttotal_quqntity = box(g, "txttotal_quqntity", 1350, 670, 1300, true);
    kv::ui::caption(g, "Total VAT", 2800, 700, 1100);
    txttotal_vat = box(g, "txttotal_vat", 3950, 670, 1400, true);
    kv::ui::caption(g, "Net Payable", 5420, 700, 1120);
    txt_net_payable = box(g, "txt_net_payable", 6550, 670, 1400, true);
    // The list mixes line edits with a label, and their common base QWidget has no setAlignment;
    // setting the property by name reaches both kinds.
    for (QWidget *w : QList<QWidget *> {
             txttp_val, lbldiscount, txtnet_val, txttotal_quqntity, txttotal_vat, txt_net_payable})
        w->setProperty("alignment", int(Qt::AlignRight | Qt::AlignVCenter));

    kv::ui::caption(g, "Paid By :", 8150, 300, 1000);
    pamenttype = new kv::ui::PickBox(g);
    pamenttype->setObjectName(QStringLiteral("pamenttype"));
    pamenttype->setGeometry(kv::pxRect(9200, 270, 2400, 315));
    pamenttype->addItems(
        kv::core::paymentTexts(kv::core::invoicePaymentKinds()));
    // No payment type is chosen at the start. Setting the index from code does not send activated,
    // so pamenttype_Click does not run here.
    pamenttype->setCurrentIndex(-1);
    // The payment type's click takes the focus on to the paid amount itself.
    pamenttype->setMoveOn([] {});
    lblpayment_type = kv::ui::caption(g, "Name :", 8150, 700, 1000);
    lblpayment_type->setObjectName(QStringLiteral("lblpayment_type"));
    cmbptname = new kv::ui::PickBox(g);
    cmbptname->setObjectName(QStringLiteral("cmbptname"));
    cmbptname->setGeometry(kv::pxRect(9200, 670, 2400, 315));
    kv::ui::caption(g, "Paid Amount", 120, 1200, 1220);
    txtpaidamount = box(g, "txtpaidamount", 1350, 1170, 1300);
    txtpaidamount->setMaxLength(8);
    txtpaidamount->setText(QStringLiteral("0"));
    digitsOnly(txtpaidamount, false);
    kv::ui::caption(g, "Less", 2800, 1200, 1100);
    txtless = box(g, "txtless", 3950, 1170, 1400);
    txtless->setMaxLength(8);
    txtless->setText(QStringLiteral("0"));
    digitsOnly(txtless, false);
    // The paid and less amounts stay shut until frmproduct_sales_new_invoice opens them through
    // enableEntry(true).
    txtpaidamount->setEnabled(false);
    txtless->setEnabled(false);
    cmdsave_next_cus = kv::ui::button(g,
                                      QStringLiteral("cmdsave_next_cus"),
                                      QStringLiteral("&Save ->>"),
                                      QRect(6550, 1650, 1500, 420));
    cmdsave_next_cus->setEnabled(false);
    cmdrevert = kv::ui::button(
        g, QStringLiteral("cmdrevert"), QStringLiteral("&Revert"), QRect(8200, 1650, 1500, 420));
    cmdexit = kv::ui::button(
        g, QStringLiteral("cmdexit"), QStringLiteral("E&xit"), QRect(9850, 1650, 1500, 420));
}

void frmproduct_sales::wireKeys()
{
    // A key handler returns true when it has dealt with the key itself and false when the box
    // should treat it as ordinary typing.
    kv::ui::onKey(txtcus_code, [this](QKeyEvent *k) { return txtcus_code_KeyPress(k); });
    kv::ui::onKey(txtpro_code, [this](QKeyEvent *k) { return txtpro_code_KeyPress(k); });
    kv::ui::onKey(txtorder_qnty, [this](QKeyEvent *k) { return txtorder_qnty_KeyPress(k); });
    kv::ui::onKey(txtinvoice_qnty, [this](QKeyEvent *k) { return txtinvoice_qnty_KeyPress(k); });
    kv::ui::onKey(txtdis_per, [this](QKeyEvent *k) { return txtdis_per_KeyPress(k); });
    kv::ui::onKey(txtterri_code, [this](QKeyEvent *k) {
        if (!isEnter(k))
            return false;
        gCurrentScreen = QStringLiteral("product_sales");
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmmarket_list"), callerArgument(this));
        return true;
    });
    kv::ui::onKey(txtrate, [this](QKeyEvent *k) {
        if (!isEnter(k))
            return false;
        if (!txtrate->text().isEmpty())
            txtorder_qnty->setFocus();
        return true;
    });
    kv::ui::onKey(cmborder_no, [this](QKeyEvent *k) {
        if (!isEnter(k))
            return false;
        // Enter on a number does the same as choosing it from the list; on a blank box it does
        // nothing.
        if (!cmborder_no->currentText().trimmed().isEmpty()) {
            cmborder_no_Click();
            txtpro_code->setFocus();
        }
        return true;
    });
    // A box whose value is 0 is emptied when it gets the focus, and an empty one becomes 0
    // when it loses it.
    for (QLineEdit *b : {txtpaidamount, txtless}) {
        kv::ui::onFocusIn(b, [b] {
            if (kv::Money::fromVariant(b->text()).isZero())
                b->clear();
        });
        kv::ui::onFocusOut(b, [this, b] {
            if (b->text().isEmpty())
                b->setText(QStringLiteral("0"));
            // The 0 is put back first, so txtless_LostFocus never reads an empty text.
            if (b == txtless)
                txtless_LostFocus();
        });
    }
    // textChanged also fires when code sets the text, which is why txtdis_per_Change needs its
    // m_settlingDiscount flag.
    kv::ui::on(txtdis_per, &QLineEdit::textChanged, this, &frmproduct_sales::txtdis_per_Change);
    kv::ui::on(
        txtinvoice_date, &QDateEdit::dateChanged, this, &frmproduct_sales::txtinvoice_date_Change);
    // activated comes only from the user's choice. With currentIndexChanged, each refill in
    // reloadInvoiceNumbers could set off a recall.
    kv::ui::on(cmborder_no,
            qOverload<int>(&QComboBox::activated),
            this,
            &frmproduct_sales::cmborder_no_Click);
    kv::ui::on(pamenttype,
            qOverload<int>(&QComboBox::activated),
            this,
            &frmproduct_sales::pamenttype_Click);
    kv::ui::onClicked(cmdadd_pro, this, &frmproduct_sales::cmdadd_pro_Click);
    kv::ui::onClicked(cmdsave_next_cus, this, &frmproduct_sales::cmdsave_next_cus_Click);
    kv::ui::setFailureText(
        cmdsave_next_cus,
        kv::ui::FailureText {QStringLiteral("The invoice could not be saved"),
                             QStringLiteral("Nothing of this invoice was stored. The invoice is "
                                            "still on the screen and can be saved again."),
                             {},
                             kv::ui::unknownWhetherStored(QStringLiteral("invoice"),
                                                          QStringLiteral("Save"))});
    kv::ui::onClicked(cmdrevert, this, &frmproduct_sales::cmdrevert_Click);
    kv::ui::onClicked(cmdexit, this, &frmproduct_sales::cmdexit_Click);
    kv::ui::holdWhileOpen(
        this,
        m_saveOnce,
        {QStringLiteral("invoice"), cmdsave_next_cus, {cmdrevert}, {cmdexit}, [this] {
             return invoiceShown();
         }});
    kv::ui::onClicked(btnscanbarcode, this, &frmproduct_sales::btnscanbarcode_Click);
    kv::ui::onClicked(cmdadd_cus, this, &frmproduct_sales::cmdadd_cus_Click);
    kv::ui::on(frggrd, &QTableWidget::cellDoubleClicked, this, &frmproduct_sales::frggrd_DblClick);
}

// ---- Opening

void frmproduct_sales::Form_Load()
{
    // The VAT counts while the shop's profile gives a VAT percent.
    const InvoiceShop shop = InvoiceShop::fromSession();
    // A shop without VAT gets a rate of zero, which makes vatSet() false; the proposals for the
    // paid amount depend on that answer.
    m_sheet.setVatRate(shop.hasVat() ? shop.vatRate : kv::Money());
    // The link state is taken once at load and kept in m_link. Saving and returning a line get the
    // same object and repaint the lamp afterwards, and headOfficeDown can turn it off in between.
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
    m_maxUnitDiscount = kv::Money();
    Form_Activate();
}

void frmproduct_sales::Form_Activate()
{
    // This runs at load and again each time the window comes to the front, so dates chosen by hand
    // give way to the business day then. The sheet and the boxes of the entry stay as they are.
    setDates(kv::core::businessDay(kv::clock::now()));
}

void frmproduct_sales::setDates(const QDate &day)
{
    // The screen's own setting of the dates reloads the invoice list and keeps the screen.
    m_settingDates = true;
    // Without the flag a changed day would run txtinvoice_date_Change, which clears the whole
    // invoice; merely switching back to this window after the business day has moved on would then
    // lose the lines.
    txtinvoice_date->setDate(day);
    txtdeli_date->setDate(day);
    m_settingDates = false;
    // The list is reloaded by a direct call because the date handler steps aside while the flag is
    // set, and because setDate sends no signal when the day stays the same.
    reloadInvoiceNumbers();
}

bool frmproduct_sales::vatSet() const
{
    return m_sheet.vatRate() > kv::Money();
}

// ---- What the look-ups write

void frmproduct_sales::customerPicked(const CustomerPick &pick)
{
    txtcus_code->setText(pick.code);
    txtcus_name->setText(pick.name);
    txtcus_address->setText(pick.address);
    txtterri_code->setText(pick.marketCode);
    txtteri->setText(pick.marketName);
    showOutstanding(korv_CustomerOutstanding(pick.code));
    // txtcus_code_KeyPress disabled the screen while the look-up was open. It must be enabled
    // before the focus is set, since a disabled widget does not take the focus.
    setEnabled(true);
    txtpro_code->setFocus();
}

void frmproduct_sales::customerCancelled()
{
    // Only the customer is emptied; the area and the rest of the freshly started invoice remain,
    // and the keys return to the customer code for another try.
    txtcus_code->clear();
    txtcus_name->clear();
    txtcus_address->clear();
    setEnabled(true);
    txtcus_code->setFocus();
}

void frmproduct_sales::goodsPicked(const GoodsPick &pick)
{
    txtpro_code->setText(pick.pid);
    txtpro_name->setText(pick.name);
    txtstock_qnty->setText(pick.stockQty);
    // The style number has no box of its own in the entry row. It waits in this shared variable
    // until cmdadd_pro_Click reads it, so whatever fills the product boxes must set it as well.
    gSelectedStyleNo = pick.styleNo;
    txtrate->setText(plain(pick.price));
    setEnabled(true);
    txtorder_qnty->setFocus();
}

ScanInvoice frmproduct_sales::scanInvoice()
{
    return {m_sheet.recalled, invoiceNo()};
}

void frmproduct_sales::takeScanned()
{
    // A recall switches Save off until there is something new to store, and scanned goods are such
    // a change. For a new invoice the button is left as it is.
    if (m_sheet.recalled)
        cmdsave_next_cus->setEnabled(true);
    // The scanned goods go from m_scan into the sheet, and the grid and totals follow only with
    // the showSheet call after it.
    moveScanned(gShopConnection, m_scan, m_sheet);
    showSheet();
}

void frmproduct_sales::areaPicked(const QString &code, const QString &name)
{
    txtterri_code->setText(code);
    txtteri->setText(name);
    txtcus_code->setFocus();
    // A code of more than three characters is to be picked again.
    if (code.size() > 3)
        kv::ui::tell(this,
                     {QStringLiteral("Please reselect the area name."),
                      QString(),
                      kv::ui::Icon::Exclamation,
                      QString()});
}

void frmproduct_sales::customerEntryClosed()
{
    // cmdadd_cus_Click hid this window when it opened the customer screen; this brings it back to
    // its usual place.
    kv::ui::place(this, kPlace);
    // The keys come back to the customer code, where the new customer is picked.
    txtcus_code->setFocus();
}

void frmproduct_sales::headOfficeDown()
{
    // Besides the lamp this changes what the next save or return is told about the link, as both
    // receive m_link.
    m_link.green = false;
    kv::core::paintIndicator(HOServer, m_link);
}

// ---- Keys

bool frmproduct_sales::txtcus_code_KeyPress(QKeyEvent *key)
{
    if (isEnter(key)) {
        // Enter here always begins a new invoice: lines, totals, payment amounts and the recalled
        // state are gone before the look-up opens, even if the user then cancels it.
        frmproduct_sales_new_invoice();
        // This must follow the call above, which sets gCurrentScreen to another value.
        gCurrentScreen = kTitle;
        // While the look-up is open the whole screen is disabled, until customerPicked or
        // customerCancelled enables it again. If the look-up did not open, neither would come, so
        // the screen is enabled here.
        if (kv::core::openScreenOrSayNotReady(QStringLiteral("frmcus_sales"), callerArgument(this)))
            setEnabled(false);
        else
            setEnabled(true);
        return true;
    }
    // Backspace and Tab reach the box, and so do keys without a text, such as the arrows. Other
    // keys are swallowed, so a code is picked in the look-up and not typed.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab)
        return false;
    return !key->text().isEmpty();
}

bool frmproduct_sales::txtpro_code_KeyPress(QKeyEvent *key)
{
    // Backspace does not erase here; it steps back to the customer code.
    if (key->key() == Qt::Key_Backspace) {
        txtcus_code->setFocus();
        return true;
    }
    if (isEnter(key)) {
        // Goods can be looked up only once a customer code is there. The screen is disabled only
        // if the list really opened, and goodsPicked enables it again.
        if (!txtcus_code->text().trimmed().isEmpty()
            && kv::core::openScreenOrSayNotReady(QStringLiteral("frmproduct_list"),
                                                 callerArgument(this)))
            setEnabled(false);
        return true;
    }
    return !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
}

bool frmproduct_sales::txtorder_qnty_KeyPress(QKeyEvent *key)
{
    // Backspace erases digits as long as there are some, and steps back to the product code once
    // the box is empty.
    if (key->key() == Qt::Key_Backspace && txtorder_qnty->text().isEmpty()) {
        txtpro_code->setFocus();
        return true;
    }
    if (!isEnter(key))
        return false;
    // The order and stock quantities together give a proposed invoice quantity. When there is no
    // proposal, Enter is still used up and the focus stays here.
    if (const auto proposed
        = proposedInvoiceQuantity(txtorder_qnty->text(), txtstock_qnty->text())) {
        txtinvoice_qnty->setText(*proposed);
        // The proposal is selected, so the first digit typed replaces it and a second Enter
        // accepts it.
        txtinvoice_qnty->selectAll();
        txtinvoice_qnty->setFocus();
    }
    return true;
}

bool frmproduct_sales::txtinvoice_qnty_KeyPress(QKeyEvent *key)
{
    if (!isEnter(key))
        return false;
    if (!txtorder_qnty->text().trimmed().isEmpty()) {
        // The discount limit belongs to the price of the current goods, so it is worked out on the
        // way to the discount box. txtdis_per_Change uses the stored value for each change made
        // there.
        m_maxUnitDiscount = kv::wholesale::maxUnitDiscount(kv::Money::fromVariant(txtrate->text()));
        txtdis_per->setFocus();
    }
    return true;
}

bool frmproduct_sales::txtdis_per_KeyPress(QKeyEvent *key)
{
    if (isEnter(key)) {
        cmdadd_pro_Click();
        return true;
    }
    // The handler sees the key before the box does, so the check is made on the text without the
    // percent sign. If there is no objection, the sign goes into the box and txtdis_per_Change
    // settles the text that contains it.
    if (key->text() == QLatin1String("%")) {
        if (const auto refusal = percentKeyRefusal(txtdis_per->text())) {
            tellRefusal(*refusal);
            return true;
        }
    }
    return false;
}

void frmproduct_sales::txtdis_per_Change()
{
    if (m_settlingDiscount)
        return;
    // The text, the unit price and the limit decide what the box may show. If the settled text
    // equals the typed one, nothing is written and the cursor stays where the user has it.
    const SettledDiscount settled = settleDiscount(
        txtdis_per->text(), kv::Money::fromVariant(txtrate->text()), m_maxUnitDiscount);
    if (settled.text == txtdis_per->text())
        return;
    // Writing the settled text fires textChanged again; the flag stops the handler from settling
    // its own result.
    m_settlingDiscount = true;
    txtdis_per->setText(settled.text);
    m_settlingDiscount = false;
    txtdis_per->setCursorPosition(int(settled.text.size()));
    // Once a percentage has been applied the entry is complete, so the focus moves to the add
    // button. In the other case typing goes on in the box.
    if (settled.percentApplied)
        cmdadd_pro->setFocus();
    else
        txtdis_per->setFocus();
}

void frmproduct_sales::txtless_LostFocus()
{
    // Passing through an untouched 0 leaves a paid amount typed by hand alone. The text must be
    // exactly 0: with 00 the paid amount is worked out anew.
    if (kv::Money::fromVariant(txtless->text()).isZero() && txtless->text() == QLatin1String("0"))
        return;
    // The new figure replaces whatever stood in the paid amount.
    txtpaidamount->setText(paidAfterLess(m_sheet.totals(), txtless->text(), vatSet()));
}

void frmproduct_sales::txtinvoice_date_Change()
{
    // A date changed by the user starts over: the sheet is emptied, a recalled invoice is let go,
    // and the list shows the invoices of the new day.
    if (m_settingDates)
        return;
    frmproduct_sales_clear_all();
    reloadInvoiceNumbers();
}

void frmproduct_sales::reloadInvoiceNumbers()
{
    cmborder_no->clear();
    // The blank first entry means that no invoice is chosen after a reload.
    cmborder_no->addItem(QString());
    cmborder_no->addItems(invoiceNumbersOf(gShopConnection, txtinvoice_date->date()));
    cmborder_no->setCurrentIndex(0);
    // A recalled invoice stays chosen while the screen comes back to the front.
    if (m_sheet.recalled)
        cmborder_no->setEditText(m_recalledNo);
}

// ---- A line

void frmproduct_sales::cmdadd_pro_Click()
{
    // The texts are passed on as typed; addLine judges them and either takes the line or returns a
    // refusal.
    const LineEntry entry {txtpro_code->text(),
                           gSelectedStyleNo,
                           txtorder_qnty->text(),
                           txtinvoice_qnty->text(),
                           txtstock_qnty->text(),
                           txtrate->text(),
                           txtdis_per->text()};
    const auto refusal = m_sheet.addLine(gShopConnection, entry);
    if (refusal) {
        // A refusal names the boxes to empty by their object names, so renaming a box in the build
        // methods breaks this link without an error from the compiler. The other boxes keep their
        // text for correction.
        for (const QString &name : refusal->emptied)
            if (auto *b = findChild<QLineEdit *>(name))
                b->clear();
        tellRefusal(refusal->notice);
        return;
    }
    // Once a recalled invoice has a new line, its dates and customer are locked. A change of the
    // invoice date in particular would clear the sheet. Save, off since the recall, now has
    // something to store.
    if (m_sheet.recalled) {
        txtinvoice_date->setEnabled(false);
        txtdeli_date->setEnabled(false);
        txtcus_code->setEnabled(false);
        cmdsave_next_cus->setEnabled(true);
    }
    showSheet();
    emptyEntryBoxes(true);
    txtpro_code->setFocus();
}

void frmproduct_sales::tellRefusal(const kv::ui::Notice &notice)
{
    // A notice without a text only moves the focus to the box it names, and no message appears.
    if (notice.text.isEmpty()) {
        if (auto *b = findChild<QWidget *>(notice.focus))
            b->setFocus();
        return;
    }
    kv::ui::tell(this, notice);
}

void frmproduct_sales::showSheet()
{
    // The grid and the total boxes are written only here, from the sheet, so each change of
    // m_sheet has to be followed by this call. Row r of the grid is line r of the sheet, which
    // frggrd_DblClick relies on.
    const auto &lines = m_sheet.lines();
    QList<QStringList> rows;
    for (int r = 0; r < int(lines.size()); ++r) {
        const SheetLine &l = lines.at(std::size_t(r));
        // The order of the cells must match kHeads. The last cell marks a line added on this
        // screen and lies in the column without width.
        rows << QStringList {QString::number(r + 1),
                             l.pid,
                             l.name,
                             l.model,
                             l.size,
                             l.styleNo,
                             QString::number(l.orderQty),
                             QString::number(l.invoiceQty),
                             plain(l.price),
                             plain(l.discount),
                             plain(l.subTotal),
                             l.added ? QStringLiteral("1") : QString()};
    }
    // One empty row below the lines.
    kv::ui::showRows(frggrd, rows, true);
    const InvoiceTotals &t = m_sheet.totals();
    txttp_val->setText(plain(t.tpValue));
    lbldiscount->setText(plain(t.discount));
    txtnet_val->setText(plain(t.netValue));
    txttotal_quqntity->setText(QString::number(t.quantity));
    txttotal_vat->setText(plain(t.vat));
    txt_net_payable->setText(plain(t.netPayable));
}

// ---- Payment

void frmproduct_sales::pamenttype_Click()
{
    // For a text that is no payment kind of the invoice, the names are emptied but the caption and
    // the paid amount keep what they showed.
    const kv::core::PaymentKind type = invoicePaymentKindOf(pamenttype->currentText());
    cmbptname->clear();
    if (type == kv::core::PaymentKind::None) // none the invoice offers
        return;
    // The reading of the card names is passed as a function, which leaves it to paymentNamePick
    // whether the database is asked at all.
    const kv::core::PaymentNamePick pick
        = kv::core::paymentNamePick(type, [] { return kv::core::cardNames(gShopConnection); });
    cmbptname->addItems(pick.names);
    cmbptname->setCurrentIndex(pick.picked);
    if (!pick.caption.isEmpty())
        lblpayment_type->setText(pick.caption);
    // The proposal comes from the totals at the moment of the click; lines added later do not
    // change the paid amount by themselves.
    txtpaidamount->setText(proposedPaid(type, m_sheet.totals(), txtless->text(), vatSet()));
    // On a recalled invoice the paid amount is disabled and could not take the focus.
    if (txtpaidamount->isEnabled())
        txtpaidamount->setFocus();
}

// ---- Resets

void frmproduct_sales::emptyCustomer()
{
    txtcus_code->clear();
    txtcus_name->clear();
    txtcus_address->clear();
    txtamount_due->clear();
}

void frmproduct_sales::emptyEntryBoxes(bool withStock)
{
    txtpro_code->clear();
    txtpro_name->clear();
    txtrate->clear();
    txtorder_qnty->clear();
    txtinvoice_qnty->clear();
    txtdis_per->clear();
    if (withStock)
        txtstock_qnty->clear();
}

void frmproduct_sales::frmproduct_sales_clear_for_recall()
{
    emptyCustomer();
    txtteri->clear();
    emptyEntryBoxes(false);
    txtdeli_date->setDate(txtinvoice_date->date());
    // The VAT and the net payable keep what they showed; the quantity starts again.
    InvoiceTotals kept;
    // Both figures are copied out before the sheet is cleared and put back with setTotals; read
    // after the clearing they would be lost.
    kept.vat = m_sheet.totals().vat;
    kept.netPayable = m_sheet.totals().netPayable;
    m_sheet.clear();
    m_sheet.setTotals(kept);
    txtpaidamount->setText(QStringLiteral("0"));
    showSheet();
    // A recalled invoice has nothing to save yet. cmdadd_pro_Click or takeScanned switches the
    // button on when goods are added.
    cmdsave_next_cus->setEnabled(false);
    cmdrevert->setEnabled(true);
    cmdadd_pro->setEnabled(true);
    // The entry boxes open so that lines can be added, but false leaves the payment boxes out of
    // it.
    enableEntry(false);
}

void frmproduct_sales::frmproduct_sales_clear_all()
{
    emptyCustomer();
    emptyEntryBoxes(true);
    txtinvoice_date->setEnabled(true);
    txtdeli_date->setEnabled(true);
    txtless->setText(QStringLiteral("0"));
    txtpaidamount->setText(QStringLiteral("0"));
    m_maxUnitDiscount = kv::Money();
    m_sheet.clear();
    // From here on the sheet counts as a new invoice: invoiceNo() reads the number box again, Save
    // books instead of saving again, and a double click drops a line without a return.
    m_sheet.recalled = false;
    showSheet();
}

void frmproduct_sales::frmproduct_sales_reset_form()
{
    // The clearing comes before setDates because that reloads the number list, and with
    // m_sheet.recalled still set the old invoice number would be written back into the box.
    frmproduct_sales_clear_all();
    txtreference->setText(QStringLiteral("None"));
    // The calendar date; the next activation puts the business day back.
    setDates(kv::clock::today());
}

void frmproduct_sales::enableEntry(bool withPayment)
{
    // Enabled and read-only are separate: the price box takes the focus and Enter again, yet its
    // text still cannot be typed over.
    setAllEnabled({txtterri_code,
                   txtcus_code,
                   txtpro_code,
                   txtrate,
                   txtorder_qnty,
                   txtinvoice_qnty,
                   txtdis_per},
                  true);
    if (withPayment)
        setAllEnabled({txtless, txtpaidamount, pamenttype, cmbptname}, true);
}

void frmproduct_sales::frmproduct_sales_new_invoice()
{
    cmborder_no->clear();
    cmdsave_next_cus->setEnabled(true);
    cmdrevert->setEnabled(true);
    cmdadd_pro->setEnabled(true);
    frmproduct_sales_reset_form();
    enableEntry(true);
    gCurrentScreen = QStringLiteral("product_sales");
}

void frmproduct_sales::cmdrevert_Click()
{
    // An invoice whose outcome is open leaves the screen only once it is known not to be
    // stored; found stored, Save goes on with it.
    if (!kv::ui::clearLooksFirst(gShopConnection, m_saveOnce, cmdsave_next_cus))
        return;
    // After a revert the product, quantity and amount boxes are shut, and so are the buttons for
    // adding, saving and reverting. The way on is Enter in the customer code, where
    // frmproduct_sales_new_invoice opens them again, or the recall of an invoice.
    setAllEnabled({cmdsave_next_cus,
                   cmdrevert,
                   cmdadd_pro,
                   txtterri_code,
                   txtpro_code,
                   txtrate,
                   txtorder_qnty,
                   txtinvoice_qnty,
                   txtdis_per,
                   txtless,
                   txtpaidamount},
                  false);
    txtinvoice_date->setEnabled(true);
    txtdeli_date->setEnabled(true);
    txtterri_code->clear();
    txtteri->clear();
    m_maxUnitDiscount = kv::Money();
    txtreference->setText(QStringLiteral("None"));
    frmproduct_sales_reset_form();
    // Adding a line to a recalled invoice locks this box, so it is opened explicitly before it
    // gets the focus.
    txtcus_code->setEnabled(true);
    txtcus_code->setFocus();
}

void frmproduct_sales::cmdexit_Click()
{
    kv::ui::closeWhole(this);
}

void frmproduct_sales::closeEvent(QCloseEvent *event)
{
    // An invoice whose outcome is open is looked for first (and stored if it was not); the
    // window stays while that cannot be known.
    if (!kv::ui::closeLooksFirst(m_saveOnce, cmdsave_next_cus)) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Look-ups

void frmproduct_sales::btnscanbarcode_Click()
{
    // The name box is read-only and filled by a pick or a recall, so a name in it shows that the
    // invoice has a customer to scan for.
    if (txtcus_name->text().isEmpty())
        return;
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmScanBarcode"), callerArgument(this));
}

void frmproduct_sales::cmdadd_cus_Click()
{
    // The window is hidden while the customer screen is open, and customerEntryClosed brings it
    // back. If that screen does not open, nothing would close later, so the window is put back at
    // once below.
    kv::ui::hideWhole(this);
    gCurrentScreen = QStringLiteral("Product Sale");
    if (!kv::core::openScreenOrSayNotReady(QStringLiteral("frmcustomer_info"),
                                           callerArgument(this)))
        kv::ui::place(this, kPlace);
}

// ---- Save, recall and return

InvoiceEntry frmproduct_sales::invoiceEntry() const
{
    InvoiceEntry e;
    e.customerCode = txtcus_code->text();
    e.areaCode = txtterri_code->text();
    e.invoiceDate = txtinvoice_date->date();
    e.deliveryDate = txtdeli_date->date();
    e.reference = txtreference->text();
    // The last value tells whether the line is new to the stored invoice. A new invoice with four
    // lines sends true four times; a recalled one with three stored lines and one added sends
    // false three times and then true.
    for (const SheetLine &l : m_sheet.lines())
        e.lines.push_back({l.pid,
                           l.styleNo,
                           l.orderQty,
                           l.invoiceQty,
                           l.price,
                           l.discount,
                           !m_sheet.recalled || l.added});
    const InvoiceTotals &t = m_sheet.totals();
    e.tpValue = t.tpValue;
    e.totalDiscount = t.discount;
    e.netValue = t.netValue;
    e.totalVat = t.vat;
    e.totalVatText = txttotal_vat->text();
    e.netPayable = t.netPayable;
    e.paymentType = pamenttype->currentText();
    e.paymentName = cmbptname->currentText();
    e.paid = kv::Money::fromVariant(txtpaidamount->text());
    e.less = kv::Money::fromVariant(txtless->text());
    e.printInvoice = chkcashmemo->isChecked();
    return e;
}

QString frmproduct_sales::invoiceNo() const
{
    // The number box can be edited after a recall, so the recalled number is taken from
    // m_recalledNo. Otherwise a save or return could go to whatever number was typed there since.
    return m_sheet.recalled ? m_recalledNo : cmborder_no->currentText().trimmed();
}

void frmproduct_sales::showOutstanding(const kv::Money &outstanding)
{
    // The same plain figure as the totals beside it, however it got here.
    txtamount_due->setText(outstanding.toPlainString());
}

QString frmproduct_sales::invoiceShown() const
{
    // If a save has left a kept result, its invoice number is shown, as the number box of a new
    // invoice does not hold it.
    const SavedInvoice *kept = m_saveOnce.kept<SavedInvoice>();
    const QString number = kept ? kept->invoiceNo : invoiceNo();
    return kv::ui::workAsShown(QStringLiteral("Invoice %1 to %2 (%3)")
                                   .arg(number, txtcus_name->text(), txtcus_code->text()),
                               QDateTime(txtinvoice_date->date(), m_saveTime),
                               {kv::ui::countOf(int(m_sheet.lines().size()),
                                                QStringLiteral("line"),
                                                QStringLiteral("lines")),
                                txt_net_payable->text()});
}

void frmproduct_sales::cmdsave_next_cus_Click()
{
    // The time is taken before the attempt, so invoiceShown can describe an invoice whose outcome
    // is still open by the moment Save was pressed.
    m_saveTime = kv::clock::time();
    // The reset further down sets m_sheet.recalled to false, so the state is remembered here for
    // the last test of this method.
    const bool recalled = m_sheet.recalled;
    InvoiceBook book(gShopConnection, InvoiceShop::fromSession());
    // Both ways pass the same m_saveOnce, the record that revert, recall and close look at before
    // the invoice may leave the screen.
    const auto result = recalled ? book.resave(invoiceNo(), invoiceEntry(), m_link, &m_saveOnce)
                                 : book.save(invoiceEntry(), m_link, &m_saveOnce);
    // The lamp is repainted before the result is looked at, so a refused save also shows the
    // current state of the link.
    kv::core::paintIndicator(HOServer, m_link);
    // A refusal ends here with the lines and boxes untouched, so the user can correct the invoice
    // and press Save again.
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&result)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    // The messages are shown while the invoice is still on the screen; the reset comes after them.
    for (const kv::ui::Notice &news : std::get<SavedInvoice>(result).notices)
        kv::ui::tell(this, news);
    frmproduct_sales_reset_form();
    cmborder_no->setEnabled(true);
    if (!recalled)
        txtcus_code->setFocus();
}

void frmproduct_sales::cmborder_no_Click()
{
    const QString number = cmborder_no->currentText().trimmed();
    if (number.isEmpty())
        return;
    // Another invoice takes the screen only once the one whose outcome is open is known not
    // to be stored.
    if (!kv::ui::clearLooksFirst(gShopConnection, m_saveOnce, cmdsave_next_cus))
        return;
    frmproduct_sales_clear_for_recall();
    // The flag and the number are set together, since invoiceNo() answers with m_recalledNo as
    // soon as the flag is true.
    m_sheet.recalled = true;
    m_recalledNo = number;
    const std::optional<RecalledInvoice> invoice
        = InvoiceBook(gShopConnection, InvoiceShop::fromSession()).recall(number);
    if (!invoice)
        return;
    txtdeli_date->setDate(invoice->deliveryDate);
    txtteri->setText(invoice->areaName);
    txtterri_code->setText(invoice->areaCode);
    txtcus_code->setText(invoice->customerCode);
    txtcus_name->setText(invoice->customerName);
    txtcus_address->setText(invoice->customerAddress);
    showOutstanding(invoice->outstanding);
    txtreference->setText(invoice->reference);
    // The stored payment shows in the two lists, neither chosen.
    for (const auto &[list, text] :
         {std::pair {pamenttype, invoice->paymentType}, std::pair {cmbptname, invoice->cardName}}) {
        // A stored payment type or card name that the list does not offer is added to it, so it
        // can be seen when the list is opened.
        if (list->findText(text) < 0)
            list->addItem(text);
        list->setCurrentIndex(-1);
    }
    // The payment of a stored invoice cannot be changed here; frmproduct_sales_new_invoice opens
    // these boxes again.
    txtpaidamount->setEnabled(false);
    pamenttype->setEnabled(false);
    cmbptname->setEnabled(false);
    for (const RecalledLine &r : invoice->lines) {
        SheetLine line;
        line.pid = r.line.productCode;
        line.name = r.productName;
        line.model = r.modelNo;
        line.size = r.size;
        line.styleNo = r.line.styleNo;
        line.orderQty = r.line.orderQuantity;
        line.invoiceQty = r.line.invoiceQuantity;
        line.price = r.line.unitPrice;
        line.discount = r.line.unitDiscount;
        m_sheet.appendLine(line, false);
    }
    showSheet();
}

void frmproduct_sales::frggrd_DblClick()
{
    const int row = frggrd->currentRow();
    // With three lines the valid rows are 0 to 2, and row 3 is the empty one. Without a current
    // row the grid answers -1.
    if (row < 0 || row >= int(m_sheet.lines().size()))
        return; // the empty row below the lines
    const SheetLine line = m_sheet.lines().at(std::size_t(row));
    if (line.styleNo.isEmpty())
        return;
    // A line added on this screen is not stored yet and simply leaves the sheet. A line that came
    // with the recall must first be returned in the database.
    if (m_sheet.recalled && !line.added) {
        // A saved line goes back at once, whole.
        const auto result = InvoiceBook(gShopConnection, InvoiceShop::fromSession())
                                .returnLine(invoiceNo(),
                                            txtterri_code->text(),
                                            txtcus_code->text(),
                                            {line.pid,
                                             line.styleNo,
                                             line.orderQty,
                                             line.invoiceQty,
                                             line.price,
                                             line.discount,
                                             false},
                                            m_link);
        kv::core::paintIndicator(HOServer, m_link);
        if (const auto *refusal = std::get_if<kv::ui::Notice>(&result)) {
            kv::ui::tell(this, *refusal);
            return;
        }
        showOutstanding(std::get<ReturnedLine>(result).outstanding);
    }
    // The line leaves the sheet only after a stored one has been returned; a refusal has already
    // ended the method, so the screen still shows what is stored.
    m_sheet.removeLine(row);
    showSheet();
    txtpro_code->setFocus();
}

void showProductSales()
{
    const auto opened = kv::ui::openOne<frmproduct_sales>(kPlace, &frmproduct_sales::Form_Load);
    if (!opened.form)
        return;
    // The hook on the frame is set only for a newly made screen. Setting it on each call would run
    // Form_Activate several times for one activation.
    if (opened.fresh) {
        if (QMdiArea *area = kv::ui::frameArea()) {
            QPointer<frmproduct_sales> form(opened.form);
            kv::ui::on(
                area, &QMdiArea::subWindowActivated, opened.form, [form](QMdiSubWindow *sub) {
                    // The signal comes for each window of the frame, and with a null pointer when
                    // none is active, so only this screen's own window counts. The QPointer turns
                    // null once the form is destroyed.
                    if (form && sub && sub == kv::ui::childOf(form))
                        form->Form_Activate();
                });
        }
        opened.form->txtcus_code->setFocus();
    } else {
        // A screen that was already open keeps its invoice and only gets its dates and number list
        // refreshed.
        opened.form->Form_Activate();
    }
}
