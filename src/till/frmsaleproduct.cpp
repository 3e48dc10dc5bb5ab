/*
 * Runs the till's sale screen: a typed or scanned code is looked up, the piece found waits in
 * m_waiting, becomes a line of m_bill, and Finish stores that bill and loads the screen afresh.
 * The amounts live in m_bill; after it changes, fillGrid and showAmounts bring the grid and the
 * labels into step. Two button captions carry state: that of sbuttoadd tells whether a piece is
 * waiting, that of sbuttonfinish whether there is a bill to finish. The controls must be built
 * before Form_Load, which fills them and starts the timers.
 */
#include "frmsaleproduct.h"

#include "saleclock.h"
#include "salefinish.h"
#include "tillscreen.h"

#include "cashmemo/cashmemo.h"
#include "core/shell/havrel.h"
#include "core/headofficeindicator.h"
#include "core/businessday.h"
#include "core/cardaccount.h"
#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/zunik.h"
#include "core/zunik_paintgridrow.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <utility>

using namespace kv::till;
using kv::Money;
using kv::pxRect;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

// These captions are compared as well as shown: sbuttoadd_Click tests for kAddPiece, and
// sbuttonfinish_Click and closeEvent test for kFinish. text() returns the ampersand too, so set a
// caption from these constants, not from a literal that merely looks the same.
const QString kAdd = QStringLiteral("Add");
const QString kAddPiece = QStringLiteral("A&dd");
const QString kCancel = QStringLiteral("&Cancel");
const QString kFinish = QStringLiteral("Fi&nish");

// The scan log is written and cleared under this one name, so logScan and clearScans must both go
// on taking it from here. It can differ from the computerName sent with Finish, which prefers
// gComputerName.
QString terminalName()
{
    return kv::clock::computerName();
}

// The printable character a key types, or a null one.
QChar typedChar(const QKeyEvent *key)
{
    // Enter and Backspace carry control characters and the arrow keys carry no text, so they come
    // back as null. The key handlers rely on that to let editing keys past their character checks.
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() ? text.at(0) : QChar();
}

} // namespace

frmsaleproduct::frmsaleproduct(QWidget *parent)
    : QWidget(parent)
    , m_bill(TillSettings::fromProfile())
{
    setObjectName(QStringLiteral("frmsaleproduct"));
    setWindowTitle(QStringLiteral("Sale Goods"));
    // Form_Load writes to the controls and starts the timers that wire() creates, so it can only
    // come second. It also replaces the m_bill made above with one read afresh from the profile.
    buildControls();
    Form_Load();
}

frmsaleproduct::~frmsaleproduct() = default;

frmsaleproduct *frmsaleproduct::instance()
{
    // open() takes a null result to mean that no sale screen is up.
    return kv::ui::openedOne<frmsaleproduct>();
}

frmsaleproduct *frmsaleproduct::open()
{
    // The sale and the exchange screens are never open together.
    if (!instance())
        kv::core::runAction(QStringLiteral("frmchangeproduct.close"));
    frmsaleproduct *s = kv::ui::openOne<frmsaleproduct>(kv::ui::Placement::maximised()).form;
    // The keyboard starts in the code field whether the screen is new or was already open, so the
    // next scan lands there.
    s->txtbarcode->setFocus();
    return s;
}

// ---- Layout (twips), one frame at a time in the keyboard's order

void frmsaleproduct::buildControls()
{
    // With 15 twips to a pixel, as at 96 dpi, 15360 by 10500 comes to 1024 by 700.
    resize(kv::px(15360), kv::px(10500));
    // The order matters in two places: buildPayment puts its frame inside Frame2, which
    // buildTotals makes, and wire() connects controls through pointers that the steps before it
    // have set.
    buildHeading();
    buildGoodsEntry();
    buildTotals();
    buildPayment();
    buildButtons();
    buildVatAndWords();
    buildReceived();
    buildListSide();
    wire();
}

void frmsaleproduct::buildHeading()
{
    auto *lblheader = kv::ui::label(
        this, "lblheader", QStringLiteral("Sale Goods"), QRect(4200, 60, 3000, 450));
    lblheader->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));

    kv::ui::label(this, "Label1", QStringLiteral("Sale Date :"), QRect(240, 600, 1200, 300));
    saledate = kv::ui::dateBox(this, QStringLiteral("saledate"), QRect(1500, 560, 1800, 340),
                               kv::ui::Calendar::PopUp, kv::ui::DateForm::ComputerShort);
    kv::ui::label(this, "Label2", QStringLiteral("Bill No :"), QRect(3600, 600, 1000, 300));
    salebillno = kv::ui::label(this, "salebillno", QString(), QRect(4600, 600, 1800, 300));
}

void frmsaleproduct::buildGoodsEntry()
{
    auto *Frame1 = kv::ui::frame(this, QStringLiteral("Frame1"), QRect(240, 1000, 7200, 2700));
    lblbarcode_number = kv::ui::label(
        Frame1, "lblbarcode_number", QStringLiteral("Barcode No."), QRect(120, 150, 1500, 300));
    txtbarcode = new QLineEdit(Frame1);
    txtbarcode->setObjectName(QStringLiteral("txtbarcode"));
    txtbarcode->setMaxLength(15);
    txtbarcode->setGeometry(pxRect(1700, 120, 2800, 340));
    // Lies exactly over txtbarcode, so one of the two has to be hidden. frmsaleproduct_find_goods
    // swaps in this label while a piece waits, and frmsaleproduct_reset_goods_entry swaps the edit
    // back.
    lblbarcodenum = kv::ui::label(Frame1, "lblbarcodenum", QString(), QRect(1700, 120, 2800, 340));
    lblbarcodenum->hide();
    // The helper gets the addresses of the six label members and sets them; finding a piece later
    // writes to those labels and the reset clears them.
    kv::till::goodsDetails(Frame1,
                           {.top = 560,
                            .rowStep = 380,
                            .columns = 2,
                            .columnStep = 3600,
                            .captionWidth = 1300,
                            .value = QRect(1400, 0, 2000, 300)},
                           "caption",
                           {&lblproductname, &lbldiscription, &lblmodelno, &lbldesign, &lblsize,
                            &lblprice});
    kv::ui::label(Frame1, "Label9", QStringLiteral("Discount"), QRect(120, 1760, 1300, 300));
    txtdiscount = new QLineEdit(Frame1);
    txtdiscount->setObjectName(QStringLiteral("txtdiscount"));
    txtdiscount->setMaxLength(6);
    // Stays locked until a piece waits and the discount mode is 0; only then does
    // frmsaleproduct_find_goods open it.
    txtdiscount->setReadOnly(true);
    txtdiscount->setGeometry(pxRect(1520, 1720, 1200, 340));
}

void frmsaleproduct::buildTotals()
{
    Frame2 = kv::ui::frame(this, QStringLiteral("Frame2"), QRect(240, 3800, 7200, 2500));
    kv::till::figureRows(
        Frame2,
        {.top = 120, .rowStep = 380, .captionWidth = 1800, .value = QRect(1880, 0, 1500, 300),
         .valueText = QStringLiteral("0")},
        {{"Label3", "Total Discount", "lbltotaldis", &lbltotaldis},
         {"Label4", "Total Amount", "lbltotalamount", &lbltotalamount},
         {"Label5", "Gross Amount", "lblgrossamount", &lblgrossamount}});
}

// The payment's picks, in a frame inside the totals' frame.
void frmsaleproduct::buildPayment()
{
    auto *Frame3 = kv::ui::frame(Frame2, QStringLiteral("Frame3"), QRect(3700, 100, 3300, 2200));
    const kv::till::PaymentPicks picks = kv::till::paymentPicks(
        Frame3, {.typeCaptionName = QStringLiteral("Label6"), .typeTop = 150, .nameTop = 650,
                 .boxRaise = 30});
    pamenttype = picks.type;
    lblpayment_type = picks.nameCaption;
    cmbptname = picks.name;
}

void frmsaleproduct::buildButtons()
{
    const kv::till::BillButtons buttons = kv::till::billButtons(
        this,
        {.memo = QRect(240, 6400, 2200, 340), .first = QRect(2500, 6400, 1500, 400), .step = 1600});
    chkcashmemo = buttons.printMemo;
    btnsclearall = buttons.clearAll;
    sbuttoadd = buttons.add;
    // The helper's close button serves both ends here: it reads Cancel while the bill is empty and
    // Finish once a piece is on it.
    sbuttonfinish = buttons.close;
}

// The VAT and the amount to pay, and in the same place (shown without VAT) the amount in words.
void frmsaleproduct::buildVatAndWords()
{
    framevat = kv::ui::frame(this, QStringLiteral("framevat"), QRect(240, 6900, 7200, 1000));
    kv::ui::label(framevat, "Label7", QStringLiteral("Total Vat"), QRect(120, 120, 1500, 300));
    txttotal_vat = new QLineEdit(QStringLiteral("0"), framevat);
    txttotal_vat->setObjectName(QStringLiteral("txttotal_vat"));
    txttotal_vat->setReadOnly(true);
    txttotal_vat->setGeometry(pxRect(1700, 100, 1500, 340));
    kv::ui::label(framevat, "Label8", QStringLiteral("Total Amount"), QRect(3500, 120, 1500, 300));
    lblamount_payble = kv::ui::label(
        framevat, "lblamount_payble", QStringLiteral("0"), QRect(5100, 120, 1800, 300));
    Frame5 = kv::ui::frame(this, QStringLiteral("Frame5"), QRect(240, 6900, 7200, 1000));
    display = kv::ui::label(Frame5, "display", QString(), QRect(120, 100, 6900, 800));
    display->setWordWrap(true);
}

// The cash received and the money to give back.
void frmsaleproduct::buildReceived()
{
    framecalculateprice
        = kv::ui::frame(this, QStringLiteral("framecalculateprice"), QRect(240, 8000, 7200, 900));
    lblreceived = kv::ui::label(framecalculateprice,
                                "Label10",
                                QStringLiteral("Received Amount"),
                                QRect(120, 120, 1800, 300));
    txtgsreceiveamount = new QLineEdit(framecalculateprice);
    txtgsreceiveamount->setObjectName(QStringLiteral("txtgsreceiveamount"));
    txtgsreceiveamount->setMaxLength(7);
    txtgsreceiveamount->setGeometry(pxRect(2000, 100, 1500, 340));
    lblreturn = kv::ui::label(framecalculateprice,
                              "Label12",
                              QStringLiteral("Return Amount"),
                              QRect(3700, 120, 1700, 300));
    txtgsgetback = kv::ui::label(
        framecalculateprice, "txtgsgetback", QString(), QRect(5400, 100, 1500, 340));
}

// Right half: clock, photo, salespeople, the link indicator and the grid; under them the
// message line.
void frmsaleproduct::buildListSide()
{
    Frame4 = kv::ui::frame(this, QStringLiteral("Frame4"), QRect(10200, 100, 4800, 700));
    // frmsaleproduct_draw_clock counts on nine cells: eight for the characters of the time and the
    // ninth for the half of the day. The last begins at 60 + 8 * 520 = 4220 and ends at 4720,
    // inside the frame's 4800.
    for (int i = 0; i < 9; ++i) {
        clockPictures[size_t(i)] = new QLabel(Frame4);
        clockPictures[size_t(i)]->setGeometry(pxRect(60 + i * 520, 60, 500, 580));
    }
    emp_image = kv::ui::label(this, "emp_image", QString(), QRect(8000, 100, 1800, 1900));
    emp_image->setScaledContents(true);
    const kv::till::SalespersonBox salesperson = kv::till::salespersonBox(this, 10200);
    cmbemp_code = salesperson.salesperson;
    HOServer = salesperson.headOffice;
    kv::ui::label(this, "Label11", QStringLiteral("Selected Goods"), QRect(8000, 2100, 3000, 300));
    selectedproduct = kv::ui::listGrid(this,
                                       QStringLiteral("selectedproduct"),
                                       {QStringLiteral("SN"),
                                        QStringLiteral("Goods   Name"),
                                        QStringLiteral("Description"),
                                        QStringLiteral("Size"),
                                        QStringLiteral("Unit Price"),
                                        QStringLiteral("Unit Discount"),
                                        QStringLiteral("Sub Total"),
                                        QStringLiteral("bbb")},
                                       QRect(8000, 2450, 7100, 6500),
                                       24);
    // The columns a clerk reads (all but the piece key) stand side by side inside the grid,
    // sharing its width in these proportions; the piece key lies beyond them.
    kv::ui::fitColumnsInView(selectedproduct, 7, {30, 95, 90, 40, 65, 75, 70});
    // Without mouse tracking, cellEntered comes only while a mouse button is held, and the tooltip
    // set in wire() would not follow a plain hover.
    selectedproduct->setMouseTracking(true);
    // Needed for customContextMenuRequested to be emitted; wire() answers it with the main
    // window's menu.
    selectedproduct->setContextMenuPolicy(Qt::CustomContextMenu);

    // This edit and the next are hidden stores, not inputs: the discount dialogs read and write
    // them through the accessors below, and Finish copies them into the stored sale's input.
    txtdiscount_card = new QLineEdit(this);
    txtdiscount_card->setObjectName(QStringLiteral("txtdiscount_card"));
    txtdiscount_card->hide();
    txtdiscount_reference = new QLineEdit(this);
    txtdiscount_reference->setObjectName(QStringLiteral("txtdiscount_reference"));
    txtdiscount_reference->hide();

    lblshow = kv::ui::label(this, "lblshow", QString(), QRect(0, 9800, 15300, 400));
}

// The handlers, clicks and keys of every control, and the two timers.
void frmsaleproduct::wire()
{
    kv::ui::onDoubleClick(lblbarcode_number,
                          [] { kv::core::openScreen(QStringLiteral("frmbarcodeentry")); });
    // The letters work as commands here: c in either case moves to the payment and a small n opens
    // the barcode entry screen, so neither becomes part of a code. Returning true marks the key as
    // dealt with; false leaves it to the edit.
    kv::ui::onKey(txtbarcode, [this](QKeyEvent *key) {
        const QChar c = typedChar(key);
        if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
            pamenttype->setFocus();
            return true;
        }
        if (c == QLatin1Char('n')) {
            kv::core::openScreen(QStringLiteral("frmbarcodeentry"));
            return true;
        }
        if (kv::ui::isEnter(key)) {
            sbuttoadd_Click();
            return true;
        }
        return false;
    });
    // Enter is looked at first, as it adds the waiting piece. A printable character is then tested
    // against the text so far and the discount mode, and a refused one is swallowed; keys without
    // a printable character skip the test, so Backspace and the arrows go on working.
    kv::ui::onKey(txtdiscount, [this](QKeyEvent *key) {
        if (kv::ui::isEnter(key)) {
            sbuttoadd_Click();
            return true;
        }
        const QChar c = typedChar(key);
        if (!c.isNull()
            && !unitDiscountKeyAccepted(c, txtdiscount->text(), m_bill.settings().discountMode)) {
            txtdiscount->setFocus();
            return true;
        }
        return false;
    });
    // textEdited reports typing only, not setText, so txtdiscount_Change can rewrite the field
    // without calling itself again.
    kv::ui::on(txtdiscount, &QLineEdit::textEdited, this, &frmsaleproduct::txtdiscount_Change);

    kv::ui::onDoubleClick(Frame2, [this] { lbltotaldis_DblClick(); });
    kv::ui::onDoubleClick(lbltotaldis, [this] { lbltotaldis_DblClick(); });

    // Paid By, Name, then the cash received (when it is a cash sale) or Finish.
    kv::till::paymentMovesOn(pamenttype, cmbptname, txtgsreceiveamount, sbuttonfinish);
    // activated comes from the clerk's choice, even of the entry already shown, and not from
    // setCurrentIndex. Code that sets the index therefore has to call pamenttype_Click itself, as
    // Form_Load and btnsclearall_Click do.
    kv::ui::on(
        pamenttype, qOverload<int>(&QComboBox::activated), this, [this] { pamenttype_Click(); });
    // Fires for changes made by code as well, so emptying the list also empties the name on the
    // bill.
    kv::ui::on(cmbptname, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        m_bill.paymentName = name;
    });

    kv::ui::onClicked(btnsclearall, this, &frmsaleproduct::btnsclearall_Click);
    kv::ui::onClicked(sbuttoadd, this, &frmsaleproduct::sbuttoadd_Click);
    kv::ui::onClicked(sbuttonfinish, this, &frmsaleproduct::sbuttonfinish_Click);
    kv::ui::setFailureText(sbuttonfinish,
                           kv::ui::finishFailed(QStringLiteral("The sale could not be finished"),
                                                QStringLiteral("bill")));
    // While it is not known whether Finish stored the bill, the bill on the screen is what it
    // may have stored: nothing on it changes, and its number is shown, so that the clerk has one
    // to tell. Clear All looks first, as Finish and closing the screen do.
    kv::ui::holdWhileOpen(
        this, m_finishOnce, {QStringLiteral("bill"), sbuttonfinish, {btnsclearall}, {}, [this] {
                                 return billShown();
                             }});
    // m_billLabel may still read TBA, so while the outcome is open the label of the kept sale is
    // shown instead. m_billLabel itself is left alone and comes back as soon as nothing is open.
    m_finishOnce.whenOpenChanges([this](kv::db::StoreOnce::Change, const QString &) {
        const StoredSale *kept = m_finishOnce.open() ? m_finishOnce.kept<StoredSale>() : nullptr;
        salebillno->setText(kept ? kept->billLabel : m_billLabel);
    });

    // A typed c works out the change again rather than entering the field. Other printable
    // characters go through receivedKeyRefusal, whose message is shown in place of the character;
    // keys without a printable one pass untouched.
    kv::ui::onKey(txtgsreceiveamount, [this](QKeyEvent *key) {
        if (kv::ui::isEnter(key)) {
            sbuttonfinish->setFocus();
            return true;
        }
        const QChar c = typedChar(key);
        if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
            txtgsreceiveamount_Change();
            return true;
        }
        if (!c.isNull()) {
            if (const auto refusal = receivedKeyRefusal(c)) {
                kv::ui::tell(this, *refusal);
                return true;
            }
        }
        return false;
    });
    // textChanged, unlike textEdited, also reports clear(), so emptying the field from code
    // empties m_bill.received too.
    kv::ui::on(txtgsreceiveamount,
            &QLineEdit::textChanged,
            this,
            &frmsaleproduct::txtgsreceiveamount_Change);

    kv::ui::on(cmbemp_code, &QComboBox::currentTextChanged, this, &frmsaleproduct::cmbemp_code_Click);
    // The menus belong to the main window, so nothing pops up when there is none.
    kv::ui::on(selectedproduct, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        havrel *main = havrel_instance(false);
        if (!main)
            return;
        // The grid can show blank rows below the last line, and a current row alone does not mean
        // there is a piece to delete. With three lines, rows 0 to 2 enable the action and row 3
        // disables it.
        const int row = selectedproduct->currentRow();
        if (QAction *del = main->menuItem(QStringLiteral("mDeleteProduct")))
            del->setEnabled(row >= 0 && row < int(m_bill.lines().size()));
        if (QMenu *menu = main->contextMenu(QStringLiteral("mSelected")))
            menu->popup(selectedproduct->viewport()->mapToGlobal(at));
    });
    // The piece key's column lies out of view, so the tooltip is where a clerk can read it. A row
    // below the last line gets an empty tooltip, which also removes the one left by the row
    // before.
    kv::ui::on(selectedproduct, &QTableWidget::cellEntered, this, [this](int row, int) {
        selectedproduct->setToolTip(
            row < int(m_bill.lines().size()) ? m_bill.lines()[size_t(row)].piece.key() : QString());
    });

    // Both timers are only prepared here. Form_Load starts them and an accepted closeEvent stops
    // them. The clock ticks once a second; the message line moves a step every 120 ms, about eight
    // a second.
    showwatch = new QTimer(this);
    showwatch->setInterval(1000);
    kv::ui::on(showwatch, &QTimer::timeout, this, &frmsaleproduct::frmsaleproduct_tick_clock);
    Timer1 = new QTimer(this);
    Timer1->setInterval(120);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmsaleproduct::Timer1_Timer);
}

// ---- Opening

void frmsaleproduct::Form_Load()
{
    // Every bill starts from the designed amounts.
    for (QLabel *amount : {lbltotaldis, lbltotalamount, lblgrossamount, lblamount_payble})
        amount->setText(QStringLiteral("0"));
    // Draws the clock at once; the timer's first tick would come only a second later.
    frmsaleproduct_tick_clock();
    // The settings are read again for every bill, so a changed profile takes effect with the next
    // one.
    m_bill = SaleBill(TillSettings::fromProfile());
    saledate->setDate(kv::core::businessDay(kv::clock::now()));
    // Only a user whose gUserStatus is not 0 may move the sale away from the business day.
    saledate->setEnabled(gUserStatus != 0);
    // With a server the bill has no number yet: the label stays TBA until storeSale returns the
    // real one. Without a server the number is fetched now and shown behind the shop's initial.
    if (!gServerName.isEmpty()) {
        showBillLabel(QStringLiteral("TBA"));
    } else {
        // zunik_NextBillNumber takes no arguments and returns nothing used here. It works through
        // the globals, with gBillTable set before the call and gNextBillNo read after it, so these
        // three lines must keep their order.
        gBillTable = QStringLiteral("SaleAccount");
        zunik_NextBillNumber();
        showBillLabel(m_bill.settings().initial + gNextBillNo);
    }
    serialnum = 1;
    sgrossamount = Money();
    lblshow->setText(gDisplayMessage);
    fillGrid();
    frmsaleproduct_color_grid_rows();
    // framevat and Frame5 occupy the same rectangle, so exactly one of them may be visible.
    framevat->setVisible(m_bill.settings().hasVat());
    Frame5->setVisible(!m_bill.settings().hasVat());

    pamenttype->clear();
    pamenttype->addItems(kv::core::paymentTexts(kv::core::salePaymentKinds()));
    pamenttype->setCurrentIndex(kv::core::paymentIndexOf(kv::core::salePaymentKinds(), PaymentKind::Cash));
    // Called by hand because setCurrentIndex does not emit activated. It fills the names for cash
    // and opens the received amount.
    pamenttype_Click();
    cmbptname->setCurrentIndex(0);

    cmbemp_code->clear();
    cmbemp_code->setVisible(m_bill.settings().commissionPercent > Money());
    // During construction the screen is not shown yet, so isVisible() is false for the box even
    // after setVisible(true). The test of the percent makes sure that the names are loaded then as
    // well.
    if (cmbemp_code->isVisible() || m_bill.settings().commissionPercent > Money()) {
        cmbemp_code->addItems(salespeople(gShopConnection, saledate->date()));
        // addItems makes the first name current in an empty box. Index -1 takes that back, so that
        // no sale is credited to a salesperson whom nobody picked.
        cmbemp_code->setCurrentIndex(-1);
    }
    // From here Finish may store again. sal_com returns to 0 as well, so the commission question
    // can be asked anew for this bill.
    m_saleStored = false;
    sal_com = 0;
    goods_found = 0;

    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
    frmsaleproduct_reset_goods_entry();
    // The bill is empty, so the button only closes the screen until a piece has been added.
    sbuttonfinish->setText(kCancel);
    showAmounts();
    // On a reload the timers are already running; start() then restarts the same timer and does
    // not add a second one.
    showwatch->start();
    Timer1->start();
}

void frmsaleproduct::reload()
{
    // Clears what Form_Load leaves alone, so that nothing typed for the last customer reaches the
    // next bill.
    txtdiscount_card->clear();
    txtdiscount_reference->clear();
    txtgsreceiveamount->clear();
    // Cleared separately, because txtgsreceiveamount_Change returns on an empty amount before it
    // touches this label.
    txtgsgetback->clear();
    Form_Load();
}

// ---- Goods entry

void frmsaleproduct::sbuttoadd_Click()
{
    // One button, two steps. While the caption is not kAddPiece, a press checks the code and looks
    // it up; once a piece waits, the next press adds it with its discount.
    if (sbuttoadd->text() != kAddPiece) {
        const QString code = txtbarcode->text();
        if (const auto refusal = checkCode(code)) {
            if (code.size() > 0)
                txtbarcode->clear();
            kv::ui::tell(this, *refusal);
            return;
        }
        frmsaleproduct_find_goods();
        return;
    }
    // A discount beyond the price keeps the piece waiting for a corrected one.
    const UnitDiscount discount = unitDiscountFrom(txtdiscount->text(), lblprice->text());
    if (discount.refusal) {
        kv::ui::tell(this, *discount.refusal);
        return;
    }
    // Added in the action that found the piece: its stock test was read with it, a moment ago.
    const std::optional<bool> readWithPiece = std::exchange(m_stockReadWithPiece, std::nullopt);
    // The entry is made ready for the next piece whatever became of this one.
    kv::ui::guardedAt(sbuttoadd, this, [&] {
        // An empty optional means that the clerk had time to type a discount, so the stock is read
        // again now. The exchange above emptied the member, so an earlier answer serves for one
        // press only.
        if (!(readWithPiece ? *readWithPiece : kv::core::styleInStock(gShopConnection, m_waiting)))
            kv::ui::msgBox(QStringLiteral("This barcode holder's goods style number not found into "
                                          "shop stock."),
                           Icon::Critical);
        else
            frmsaleproduct_add_selected_goods();
    });
    frmsaleproduct_reset_goods_entry();
}

void frmsaleproduct::frmsaleproduct_find_goods()
{
    const Lookup l
        = findGoods(gShopConnection, txtbarcode->text(), m_bill.keys(), saledate->date());
    // NotSufficient and CloseScreen use the message without testing it, so findGoods has to supply
    // one with them. Refused may come without, and then the code is cleared silently.
    switch (l.outcome) {
    case Lookup::Outcome::NotSufficient:
        goods_found = -1;
        frmsaleproduct_reset_goods_entry();
        kv::ui::tell(this, *l.message);
        return;
    case Lookup::Outcome::Refused:
        goods_found = 0;
        // Only the code is cleared, since no piece has been shown yet, and the clerk can scan
        // again at once.
        txtbarcode->clear();
        lblbarcodenum->clear();
        if (l.message)
            kv::ui::tell(this, *l.message);
        txtbarcode->setFocus();
        return;
    case Lookup::Outcome::CloseScreen:
        kv::ui::tell(this, *l.message);
        kv::ui::closeWhole(this);
        return;
    case Lookup::Outcome::Found:
        break;
    }
    goods_found = 0;
    // From here until the entry is reset, m_waiting is the piece that the next press of Add puts
    // on the bill.
    m_waiting = l.piece;
    gItemBillNo = l.piece.billNo;
    gItemBarcode = l.piece.barcodeNum;
    txtbarcode->hide();
    txtbarcode->clear();
    lblbarcodenum->setText(l.piece.barcodeNum);
    lblbarcodenum->show();
    lblproductname->setText(l.piece.goodsName);
    lbldiscription->setText(l.piece.description);
    lblsize->setText(l.piece.size);
    lblmodelno->setText(l.piece.styleNo);
    lbldesign->setText(l.piece.designNo);
    lblprice->setText(l.piece.unitPrice);
    sgetpid = l.piece.pid;
    // Must be set before the sbuttoadd_Click call below. With the old caption that call would take
    // the lookup branch and check a code field that has just been emptied.
    sbuttoadd->setText(kAddPiece);
    // In mode 0 the clerk types a discount for the piece, so the entry stops here and waits. In
    // the other modes the piece goes straight on the bill, and one scan is enough.
    if (m_bill.settings().discountMode != 0) {
        m_stockReadWithPiece = l.styleInStock;
        sbuttoadd_Click();
        // sbuttoadd_Click returns before taking the stock answer when the discount is refused.
        // Dropping it here keeps a later press from relying on an old reading.
        m_stockReadWithPiece.reset();
    } else {
        txtdiscount->setReadOnly(false);
        txtdiscount->setFocus();
    }
}

void frmsaleproduct::frmsaleproduct_add_selected_goods()
{
    const UnitDiscount discount = unitDiscountFrom(txtdiscount->text(), lblprice->text());
    // The line is on the bill with its scan-log row, or neither is.
    kv::till::SaleBill before = m_bill;
    // The line goes on the bill before the log is written, so a refused piece leaves no scan row
    // behind. The copy taken above covers the opposite case, a line accepted but not logged.
    if (const auto refusal = m_bill.addLine(m_waiting, discount.amount)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    const bool logged = kv::ui::guarded(
        this,
        kv::ui::FailureText {QStringLiteral("The piece could not be added to the bill"),
                             QStringLiteral("The piece is not on the bill: scan it again once "
                                            "this is put right."),
                             {}},
        [&] {
            logScan(gShopConnection,
                    m_billLabel,
                    m_waiting,
                    gCurrentUser,
                    terminalName(),
                    saledate->date(),
                    kv::clock::time());
        });
    if (!logged) {
        // Putting the whole copy back undoes whatever addLine changed, not just the line. The grid
        // and amounts have not been redrawn yet, so they still match.
        m_bill = std::move(before);
        return;
    }
    txtdiscount->setText(QString::number(discount.amount));
    serialnum = std::int16_t(m_bill.serialnum());
    fillGrid();
    showAmounts();
    txtdiscount->setReadOnly(true);
    // Once this caption is set, the button stores the bill rather than closing the screen, and
    // closeEvent asks before the pieces are given up.
    sbuttonfinish->setText(kFinish);
}

// Resets the entry alone and leaves the bill untouched, which is why it can follow a piece added,
// a piece turned down or a whole bill cleared.
void frmsaleproduct::frmsaleproduct_reset_goods_entry()
{
    sbuttoadd->setText(kAdd);
    txtbarcode->show();
    txtbarcode->clear();
    for (QLabel *l :
         {lblbarcodenum, lblproductname, lbldiscription, lblmodelno, lbldesign, lblsize, lblprice})
        l->clear();
    lblbarcodenum->hide();
    txtdiscount->clear();
    txtdiscount->setReadOnly(true);
    // The old piece goes together with the labels that described it, so what is shown and what
    // would be added stay the same.
    m_waiting = Piece();
    txtbarcode->setFocus();
}

void frmsaleproduct::fillGrid()
{
    // clearContents removes the items but keeps the rows and headings, so after a deletion the row
    // that held the last line is left blank.
    selectedproduct->clearContents();
    const auto &lines = m_bill.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const SaleLine &l = lines[i];
        // The cells follow the order of the headings in buildListSide, with the piece key eighth.
        // A column added or moved there has to be changed here too, along with the 8 in the loop
        // below.
        const QStringList cells = {lineNumberText(int(i) + 1),
                                   l.piece.goodsName,
                                   l.piece.description,
                                   l.piece.size,
                                   l.piece.unitPrice,
                                   QString::number(l.unitDiscount),
                                   l.subTotal(),
                                   l.piece.key()};
        for (int c = 0; c < 8; ++c)
            selectedproduct->setItem(int(i), c, new QTableWidgetItem(cells[c]));
    }
    // Comes after the loop because clearContents deleted the old items together with their
    // colours.
    frmsaleproduct_color_grid_rows();
}

void frmsaleproduct::frmsaleproduct_color_grid_rows()
{
    // Rows alternate by their position counted from 1: row 0 is the first, odd, and gets 0xF0F0FF;
    // row 1 is the second, even, and gets 0xDFFFFF. Blank rows are coloured as well.
    const int row = selectedproduct->currentRow();
    for (int r = 0; r < selectedproduct->rowCount(); ++r)
        zunik_PaintGridRow(selectedproduct,
                           r,
                           (r + 1) % 2 == 0 ? QColor(0xDF, 0xFF, 0xFF) : QColor(0xF0, 0xF0, 0xFF));
    // With no current row the first is chosen, so a row can be current even on an empty bill. Code
    // that acts on the current row must still compare it with the number of lines.
    selectedproduct->setCurrentCell(row < 0 ? 0 : row, 0);
}

void frmsaleproduct::Select_Product_delete()
{
    // Checked here as well as in the context menu, since the current row may be a blank one below
    // the last line.
    const int row = selectedproduct->currentRow();
    if (row < 0 || row >= int(m_bill.lines().size()))
        return;
    m_bill.removeLine(row);
    serialnum = std::int16_t(m_bill.serialnum());
    fillGrid();
    showAmounts();
    // With the last piece gone there is nothing to store, so the button goes back to closing the
    // screen and closeEvent asks no question.
    if (m_bill.isEmpty())
        sbuttonfinish->setText(kCancel);
    txtbarcode->setFocus();
}

void frmsaleproduct::btnsclearall_Click()
{
    // A bill whose outcome is open leaves the screen only once it is known not to be stored;
    // found stored, Finish goes on with it (its memo, the screen ready for the next bill).
    if (!kv::ui::clearLooksFirst(gShopConnection, m_finishOnce, sbuttonfinish))
        return;
    // The bill's logged pieces first: should that fail, the bill is still on the screen.
    clearScans(gShopConnection, m_billLabel, terminalName());
    // m_billLabel stays as it is: the pieces scanned next are logged under the same label.
    m_bill.clear();
    serialnum = 1;
    fillGrid();
    txtdiscount_card->clear();
    txtgsreceiveamount->clear();
    txtgsgetback->clear();
    showAmounts();
    frmsaleproduct_reset_goods_entry();
    // Has to follow showAmounts, which closes the cash field and empties the payment name when the
    // gross falls to zero. Choosing cash again puts both back.
    pamenttype->setCurrentIndex(kv::core::paymentIndexOf(kv::core::salePaymentKinds(), PaymentKind::Cash));
    pamenttype_Click();
    cmbptname->setCurrentIndex(0);
    sbuttonfinish->setText(kCancel);
}

// ---- Amounts and payment

void frmsaleproduct::showAmounts()
{
    // Read before the label is overwritten; it is the only record of what the gross was before
    // this change.
    const QString grossBefore = lblgrossamount->text();
    lbltotaldis->setText(m_bill.totalDiscount().toPlainString());
    lbltotalamount->setText(m_bill.totalAmount().toPlainString());
    lblgrossamount->setText(m_bill.gross().toPlainString());
    txttotal_vat->setText(m_bill.vat().toPlainString());
    lblamount_payble->setText(m_bill.settings().hasVat() ? m_bill.payable().toPlainString()
                                                         : QStringLiteral("0"));
    // The words are made from the gross, not the payable amount. They are visible only without
    // VAT, in the frame that takes the place of framevat.
    display->setText(zunik_AmountInWords(lblgrossamount->text()) + QStringLiteral("Only"));
    // Acts only at the moment the gross becomes zero, as when the last piece is deleted. A later
    // call with zero already on the label finds the text unchanged and leaves the payment picks
    // alone.
    if (m_bill.gross().isZero() && grossBefore != lblgrossamount->text()) {
        frmsaleproduct_disable_calculateprice();
        cmbptname->clear();
    }
    // The cash to give back follows every change of the amount due.
    if (!txtgsreceiveamount->text().isEmpty())
        txtgsgetback->setText(m_bill.change());
}

// ---- The discount dialogs' view of the bill

int frmsaleproduct::lineCount() const
{
    return int(m_bill.lines().size());
}

// Lines count from 0, so the last valid one is lineCount() - 1; the grid's SN column counts the
// same lines from 1.
Money frmsaleproduct::unitPrice(int line) const
{
    return m_bill.lines().at(size_t(line)).price();
}

// Changes the bill only. The grid and the amounts show it after discountsApplied(), so a dialog
// can set many lines and redraw once.
void frmsaleproduct::setUnitDiscount(int line, std::int64_t amount)
{
    m_bill.setUnitDiscount(line, amount);
}

Money frmsaleproduct::totalAmount() const
{
    return m_bill.totalAmount();
}

Money frmsaleproduct::totalDiscount() const
{
    return m_bill.totalDiscount();
}

void frmsaleproduct::discountsApplied()
{
    // The new gross brings the VAT and the payable with it.
    fillGrid();
    showAmounts();
}

// Kept as text in a hidden field, which Clear All and reload() empty, so a card number does not
// pass to the next bill.
QString frmsaleproduct::discountCard() const
{
    return txtdiscount_card->text();
}

void frmsaleproduct::setDiscountCard(const QString &number)
{
    txtdiscount_card->setText(number);
}

QString frmsaleproduct::discountReference() const
{
    return txtdiscount_reference->text();
}

void frmsaleproduct::setDiscountReference(const QString &text)
{
    txtdiscount_reference->setText(text);
}

void frmsaleproduct::setScreenVisible(bool visible)
{
    // Coming back goes through place() rather than a plain show, so the screen returns maximised
    // as open() first placed it.
    if (visible)
        kv::ui::place(this, kv::ui::Placement::maximised());
    else
        kv::ui::hideWhole(this);
}

void frmsaleproduct::lbltotaldis_DblClick()
{
    // A bill without an amount has nothing to take a discount from, so the double click does
    // nothing.
    if (m_bill.totalAmount() <= Money())
        return;
    // Mode 1 opens the reference dialog and mode 2 the card dialog; those work on the bill through
    // the accessors above. In the other modes the total discount is asked for right here.
    const int mode = m_bill.settings().discountMode;
    if (mode == 1 || mode == 2) {
        // The dialog is handed the reference already entered through this global, so it has to be
        // set before the screen opens.
        if (mode == 1)
            gDiscountReference = txtdiscount_reference->text();
        const QString dialog = mode == 1 ? QStringLiteral("frmdiscount_reference")
                                         : QStringLiteral("frmdiscount_card");
        if (!kv::core::openScreen(dialog))
            kv::ui::msgBox(gNotReadyMessage, Icon::Information);
        return;
    }
    // Asks until the answer can be used or leaves the discount unchanged. The answer is read
    // against the bill's total and comes back as a percent, which is then applied to the bill.
    for (;;) {
        const auto answer = kv::ui::inputBox(QStringLiteral("Please insert your total discount"),
                                             QStringLiteral("Total Discount"));
        const TotalDiscountAnswer read = readTotalDiscount(answer, m_bill.totalAmount());
        if (read.kind == TotalDiscountAnswer::Kind::Unchanged)
            return;
        if (read.kind == TotalDiscountAnswer::Kind::AskAgain) {
            if (read.refusal)
                kv::ui::tell(this, *read.refusal);
            continue;
        }
        m_bill.applyTotalPercent(read.percent);
        fillGrid();
        showAmounts();
        return;
    }
}

void frmsaleproduct::pamenttype_Click()
{
    const PaymentKind type = kv::core::paymentKindAt(kv::core::salePaymentKinds(), pamenttype->currentIndex());
    m_bill.paymentType = type;
    // The names of the previous payment type must go before the new ones are added, or both would
    // stand in the list.
    cmbptname->clear();
    if (type != PaymentKind::None) { // else nothing picked
        // Cash chosen again after a card or a credit shows its first currency, as at the
        // sale's start, and can finish.
        const kv::core::PaymentNamePick pick = kv::core::paymentNamePick(
            type,
            [this] {
                QStringList names;
                // A failed read is told to the clerk and leaves names empty; the rest of the
                // selection still goes on, so the screen stays usable.
                kv::ui::guarded(
                    this,
                    kv::ui::FailureText {QStringLiteral("The card names could not be read")},
                    [&] { names = kv::core::cardNames(gShopConnection); });
                return names;
            },
            [this] {
                return askDebtor(
                    this, [](const QString &typed) { return debtorKnown(gShopConnection, typed); });
            });
        cmbptname->addItems(pick.names);
        cmbptname->setCurrentIndex(pick.picked);
        // An empty caption means no new wording, and the one already shown stays.
        if (!pick.caption.isEmpty())
            lblpayment_type->setText(pick.caption);
        // The types that take no cash also get the received amount cleared, so a sum typed for
        // cash does not go to the store with a card sale.
        if (kv::core::takesReceivedAmount(type))
            frmsaleproduct_enable_calculateprice();
        else
            frmsaleproduct_disable_calculateprice();
    }
    // currentTextChanged is silent when the text ends as it began, and m_bill may have been
    // replaced since the last signal. Copying the name here keeps the bill right in both cases.
    m_bill.paymentName = cmbptname->currentText();
}

void frmsaleproduct::frmsaleproduct_enable_calculateprice()
{
    txtgsreceiveamount->setEnabled(true);
    lblreceived->setEnabled(true);
    lblreturn->setEnabled(true);
}

void frmsaleproduct::frmsaleproduct_disable_calculateprice()
{
    // Clearing runs txtgsreceiveamount_Change through textChanged, so the amount leaves the bill
    // as well as the field.
    txtgsreceiveamount->clear();
    txtgsreceiveamount->setEnabled(false);
    lblreceived->setEnabled(false);
    lblreturn->setEnabled(false);
}

void frmsaleproduct::txtgsreceiveamount_Change()
{
    // Copied before the test for empty, so that clearing the field also clears the amount on the
    // bill.
    m_bill.received = txtgsreceiveamount->text();
    if (m_bill.received.isEmpty())
        return;
    txtgsgetback->setText(m_bill.change());
    // A change to give back moves the clerk on to Finish; while change() returns nothing the focus
    // stays in the field. The window test keeps an update made behind another window from moving
    // it.
    if (!txtgsgetback->text().isEmpty() && isActiveWindow())
        sbuttonfinish->setFocus();
}

void frmsaleproduct::txtdiscount_Change()
{
    // The field is rewritten only when trimming changed something, so ordinary typing in the
    // middle of the text keeps its cursor.
    const QString trimmed = trimUnitDiscountText(txtdiscount->text(), lblprice->text());
    if (trimmed != txtdiscount->text()) {
        txtdiscount->setText(trimmed);
        txtdiscount->setCursorPosition(int(trimmed.size()));
        txtdiscount->setFocus();
    }
}

void frmsaleproduct::cmbemp_code_Click()
{
    // The photo is found by the entry's full text: an entry reading A12 looks for Image/A12.jpg in
    // the program folder. With nobody picked, or no such file, the photo is cleared so that the
    // last one does not stay.
    const QString path = kv::programPath(QStringLiteral("Image/") + cmbemp_code->currentText()
                                         + QStringLiteral(".jpg"));
    if (!cmbemp_code->currentText().isEmpty() && QFileInfo::exists(path))
        emp_image->setPixmap(QPixmap(path));
    else
        emp_image->clear();
}

// ---- Finish

void frmsaleproduct::sbuttonfinish_Click()
{
    // m_saleStored is still true if the bill was stored but the next one could not be made ready.
    // A press then closes the screen and does not store the same bill twice.
    if (sbuttonfinish->text() != kFinish || m_saleStored) {
        kv::ui::closeWhole(this); // Cancel: the screen goes with its frame
        return;
    }
    // The payment is read from the controls once more, so that the check and the store work on
    // what the clerk sees now.
    m_bill.paymentType = kv::core::paymentKindAt(kv::core::salePaymentKinds(), pamenttype->currentIndex());
    m_bill.paymentName = cmbptname->currentText();
    m_bill.received = txtgsreceiveamount->text();
    const FinishCheck check = checkFinish(m_bill, cmbemp_code->currentText(), sal_com != 0);
    switch (check.outcome) {
    case FinishCheck::Outcome::Refused:
        kv::ui::tell(this, *check.message);
        return;
    case FinishCheck::Outcome::AskCommission:
        if (!kv::ui::ask(*check.message)) {
            cmbemp_code->setFocus();
            return;
        }
        // Remembers that the clerk agreed. If storing fails and Finish is pressed again,
        // checkFinish is told so and the question need not be repeated for this bill.
        sal_com = -1;
        break;
    case FinishCheck::Outcome::Commit:
        break;
    case FinishCheck::Outcome::Close:
    case FinishCheck::Outcome::NeedGoods: // not among the till's checks
        return;
    }

    FinishInput in;
    in.saleDate = saledate->date();
    in.saleTime = kv::clock::time();
    // Kept beyond this call because billShown() uses it to describe a bill whose outcome is still
    // open.
    m_finishTime = in.saleTime;
    // With a server this is still TBA; the final label comes back in the StoredSale.
    in.billLabel = m_billLabel;
    in.serverDatabase = !gServerName.isEmpty();
    in.user = gCurrentUser;
    in.computerName = gComputerName.isEmpty() ? kv::clock::computerName() : gComputerName;
    in.terminal = terminalName();
    in.salesperson = cmbemp_code->currentText();
    in.discountCard = txtdiscount_card->text();
    in.discountReference = txtdiscount_reference->text();

    // One ping per Finish; the calls follow once the bill is stored.
    if (m_link.shown)
        gHeadOfficeOnline = korv_PingHost(gHeadOfficeServer);

    // A failure of the store itself is told by the net in the Finish's words.
    StoredSale sale;
    // Only a refusal is handled here, and it leaves the bill on the screen unstored. Other
    // failures leave the function, so the lines below run only for a stored bill.
    try {
        sale = m_finishOnce.run(gShopConnection,
                                [&] { return storeSale(gShopConnection, m_bill, in); });
    } catch (const FinishRefused &e) {
        kv::ui::tell(this, e.refusal());
        return;
    }
    // Set directly after the store, before the steps that may still fail, so that none of them can
    // lead to a second store.
    m_saleStored = true;
    // A count rather than a flag, because reload() sets m_saleStored back to false before
    // closeEvent can look at it.
    ++m_billsStored;
    // Pieces are matched to lines by position, so sale.pieces has to be in the order of the bill's
    // lines.
    for (size_t i = 0; i < sale.pieces.size(); ++i)
        m_bill.replacePiece(int(i), sale.pieces[i]);
    showBillLabel(sale.billLabel);
    // From here until reload() this global holds the number of the bill just stored, not of the
    // next one; printMemo depends on that.
    gNextBillNo = padBillNumber(sale.billNumber);
    for (const Notice &w : sale.warnings)
        kv::ui::tell(this, w);

    if (m_link.shown) {
        // Once green is false the && stops before mirrorSale, so the head office is not called.
        // The bill is already stored, and a false result from mirrorSale costs it nothing but the
        // green light.
        m_link.green = m_link.green && gHeadOfficeOnline
            && mirrorSale(sale, &kv::core::callHeadOfficeProcedure);
        kv::core::paintIndicator(HOServer, m_link);
    }
    if (chkcashmemo->isChecked())
        printMemo();
    // The bill is stored: a failure from here on is not the Finish's.
    kv::ui::guarded(
        this,
        kv::ui::FailureText {QStringLiteral("The bill was stored, but the next bill could "
                                            "not be made ready"),
                             QStringLiteral("Close the sale screen and open it again.")},
        [&] { reload(); });
}

QString frmsaleproduct::billShown() const
{
    // Prefers the kept sale, whose label and date are those of the store attempt; without one it
    // falls back on the screen's own. The time is that of the last Finish in either case.
    const StoredSale *kept = m_finishOnce.kept<StoredSale>();
    return kv::ui::workAsShown(QStringLiteral("Bill ") + (kept ? kept->billLabel : m_billLabel),
                               QDateTime(kept ? kept->saleDate : saledate->date(), m_finishTime),
                               {kv::ui::countOf(int(m_bill.lines().size()),
                                                QStringLiteral("piece"),
                                                QStringLiteral("pieces")),
                                lblgrossamount->text()});
}

void frmsaleproduct::showBillLabel(const QString &label)
{
    // The member and the label change together here. Only the whenOpenChanges handler writes the
    // label alone, which is how the screen's own number survives there.
    m_billLabel = label;
    salebillno->setText(label);
}

void frmsaleproduct::printMemo()
{
    // Prints the bill named by gNextBillNo, so it must run after Finish has put the stored number
    // there and before reload() can fetch a new one.
    kv::cashmemo::printCashMemoNow(gNextBillNo, false);
}

void frmsaleproduct::closeEvent(QCloseEvent *event)
{
    // While it is not known whether the bill was stored, closing looks first as Finish does,
    // and the screen stays until it is known: a stored bill gets its memo, one not stored is
    // stored now, and the screen closes.
    const bool wasOpen = m_finishOnce.open();
    if (!kv::ui::closeLooksFirst(m_finishOnce, sbuttonfinish)) {
        event->ignore();
        return;
    }
    // A bill that was open has just been dealt with by the look above, so it is not offered for
    // sale a second time. Answering No lets the screen close without storing the pieces.
    if (!wasOpen && sbuttonfinish->text() == kFinish && !m_saleStored
        && kv::ui::msgBox(QStringLiteral("Do you want to sale the selected product."),
                          Icon::Question,
                          kv::ui::Buttons::YesNo)
            == kv::ui::Answer::Yes) {
        // Told in the Finish's words here too; a failed Finish keeps the screen.
        const int before = m_billsStored;
        kv::ui::guardedAt(sbuttonfinish, this, [&] { sbuttonfinish_Click(); });
        // An unchanged count means that the sale was refused, failed or was called off at the
        // commission question, so the screen stays with its bill.
        if (m_billsStored == before) {
            event->ignore();
            return;
        }
    }
    // Only an accepted close stops the timers, so a screen that stays keeps its clock. It must
    // also come after the Finish above, whose reload() starts them again.
    showwatch->stop();
    Timer1->stop();
    event->accept();
}

// ---- Clock and marquee

void frmsaleproduct::frmsaleproduct_tick_clock()
{
    // One reading of the time serves both the clock face and the check for new challans, so the
    // two cannot disagree within a tick.
    const QTime now = kv::clock::time();
    const ClockFace face = clockFace(now);
    // The check reads the head office through its connection: not before one is open.
    if (challanCheckDue(now, gSyncInterval, gChallanCheckDone) && gHeadOfficeConnection.isOpen())
        korv_CheckNewChallans();
    frmsaleproduct_draw_clock(face);
}

void frmsaleproduct::frmsaleproduct_draw_clock(const ClockFace &face)
{
    m_clockText = face.text();
    const QStringList pictures = face.pictures();
    const QString shown = m_clockText;
    // Pictures that are missing show their character instead.
    const QString fallback = shown.left(8).remove(QLatin1Char(' ')) + face.halfDay;
    // Cells 0 to 7 need eight characters in fallback: 10:25:07 fills them exactly, and where a
    // space was removed the half-day text on the end makes up the length. The ninth cell shows the
    // half of the day whole.
    for (int i = 0; i < 9; ++i) {
        QLabel *box = clockPictures[size_t(i)];
        // A file that is missing or unreadable gives a null pixmap. The choice is made for each
        // cell, so pictures and characters can stand side by side.
        const QPixmap picture(kv::programPath(pictures[i]));
        if (!picture.isNull())
            box->setPixmap(picture);
        else
            box->setText(i < 8 ? QString(fallback.at(i)) : face.halfDay);
    }
}

void frmsaleproduct::Timer1_Timer()
{
    // The label's own text is the marquee's only state: each step turns what is shown now.
    // Form_Load starts it over from gDisplayMessage.
    lblshow->setText(rotateMarquee(lblshow->text()));
}
