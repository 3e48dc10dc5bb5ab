/*
 * Shows an old bill's goods and lets the clerk take pieces back, add others and settle the
 * difference. The data and rules sit in m_state: handlers pass it what was entered, then fillGrid,
 * showAmounts and showPayment copy its answers into the controls. open() runs Form_Load first, and
 * Form_Activate does nothing until that has set m_loaded. sbuttonfinish_Click checks the bill and
 * finishExchange stores it; closing a started exchange takes the same path. m_finished, m_closing
 * and the pending flag in m_state decide together whether the window may go.
 */
#include "frmchangeproduct.h"

#include "changeentries.h"
#include "exchangefinish.h"

#include "cashmemo/cashmemo.h"
#include "core/businessday.h"
#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "core/headofficeindicator.h"
#include "core/zunik.h"
#include "core/zunik_paintgridrow.h"
#include "till/frmsaleproduct_rules.h"
#include "till/tillscreen.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

using kv::Money;
using kv::pxRect;
using kv::ui::Icon;

namespace {

const QString kAdd = QStringLiteral("Add");
const QString kAddPiece = QStringLiteral("A&dd");
// More than wording: Form_QueryUnload compares the closing button's text with this caption and
// tries no Finish while they are equal.
const QString kCancel = QStringLiteral("&Cancel");
const QString kFinish = QStringLiteral("Fi&nish");

// The screen's colours (red, green, blue).
const QColor kOrange(249, 88, 28);
const QColor kBrown(192, 64, 0);
const QColor kDarkRed(192, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);
const QColor kLightGrey(224, 224, 224);
const QColor kEvenRow(223, 255, 255);
const QColor kOddRow(240, 240, 255);

// The grid's header, its blanks giving the widths.
const QString kGridFormat = QStringLiteral("SN  |   Goods   Name   | Description  | Size |  Unit "
                                           "Price| Unit Discount |   Sub Total |bbb           "
                                           "     |predis");
// Screen rows count from 1, table rows from 0, hence the row - 1 and currentRow() + 1 in this
// class. The number has to keep up with ExchangeGridLines, the limit by which checkBill refuses
// longer bills, or fillGrid would leave lines out.
constexpr int kGridRows = 25; // rows 1 to 25 under the header row
constexpr int kGridColumns = 9;
constexpr int kShownGridColumns = 7; // SN to Sub Total

// The amount in words.
const QString kDisplayFamily = QStringLiteral("System");
constexpr double kDisplayPoints = 19.5;

using kv::ui::setForeground;

using kv::ui::useFont;

QLabel *bordered(QWidget *parent, const char *name, const QString &caption, const QRect &twips)
{
    QLabel *l = kv::ui::sunkenLabel(parent, QLatin1String(name), twips);
    l->setText(caption);
    return l;
}

// A box in one of the desktop's colours (window background or button face).
void setBackground(QWidget *w, QPalette::ColorRole systemColour)
{
    kv::ui::setBackground(w, QApplication::palette().color(systemColour));
}

// The goods grid: the screen's handler runs once the grid has handled a mouse button's or a
// key's release itself, while that release is handled (the next key typed finds the focus
// and the selection where the release left them).
class ReleasingGrid : public QTableWidget
{
public:
    ReleasingGrid(int rows, int columns, QWidget *parent, std::function<void()> released)
        : QTableWidget(rows, columns, parent)
        , m_released(std::move(released))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTableWidget::mouseReleaseEvent(event);
        // Runs after the base class, because selectedproduct_MouseUp reads the selection that the
        // base class has just completed.
        kv::ui::guardedAt(this, m_released);
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        QTableWidget::keyReleaseEvent(event);
        // The key's release also brings back the painting that a press of Shift with an arrow
        // switched off.
        kv::ui::guardedAt(this, m_released);
    }

private:
    std::function<void()> m_released;
};

// A cell without an item reads as empty text.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Builds and wires the controls only. m_state is made in Form_Load, and the handlers wired here
// rely on it, so a new screen has to be loaded before it takes input.
frmchangeproduct::frmchangeproduct(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmchangeproduct"));
    setWindowTitle(QStringLiteral("Change Goods"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
}

frmchangeproduct::~frmchangeproduct() = default;

frmchangeproduct *frmchangeproduct::instance()
{
    return kv::ui::openedOne<frmchangeproduct>();
}

frmchangeproduct *frmchangeproduct::open()
{
    const auto load = [](frmchangeproduct *screen) {
        screen->Form_Load();
        // An old bill that cannot be read leaves no screen behind.
        if (!screen->m_loaded)
            delete screen;
    };
    const auto opened = kv::ui::openOne<frmchangeproduct>(kv::ui::Placement::maximised(), load);
    frmchangeproduct *screen = opened.form;
    if (!screen)
        return nullptr;
    QMdiSubWindow *sub = kv::ui::childOf(screen);
    // Connected for a fresh screen only; connecting again on a later open() would run
    // Form_Activate twice for one activation. The screen is the connection's context, so the
    // connection ends with it.
    if (opened.fresh && sub && sub->mdiArea()) {
        // Coming back to the screen from another child window is an activation too.
        kv::ui::on(
            sub->mdiArea(), &QMdiArea::subWindowActivated, screen, [screen](QMdiSubWindow *active) {
                // The area also reports a null window when none of its children is active.
                if (active && active->widget() == screen)
                    screen->Form_Activate();
            });
    }
    // Runs for a screen that was already open as well as for a fresh one. It may close the screen,
    // and closeEvent then clears the single instance; the test below therefore compares the
    // pointer without following it.
    screen->Form_Activate();
    // A bill whose payment type cannot be found closes the screen at once.
    if (instance() != screen)
        return nullptr;
    screen->txtbarcode->setFocus();
    return screen;
}

// ---- Layout (twips), one frame at a time in the keyboard's order

void frmchangeproduct::buildControls()
{
    resize(kv::px(13635), kv::px(9870));
    buildHeading();
    buildGoodsEntry();
    buildTotals();
    buildPayment();
    buildWordsAndVat();
    buildButtons();
    buildListSide();
    // Comes last, as it connects controls that the steps above create.
    wire();
}

// Top: date, bill numbers, heading, clock, photo, salesperson, head-office indicator.
void frmchangeproduct::buildHeading()
{
    Label6
        = kv::ui::label(this, "Label6", QStringLiteral("Change Date"), QRect(120, 180, 1300, 300));
    changedate = kv::ui::dateBox(this, QStringLiteral("changedate"), QRect(1440, 140, 1700, 340),
                                 kv::ui::Calendar::PopUp, kv::ui::DateForm::ComputerShort);
    Label14 = kv::ui::label(
        this, "Label14", QStringLiteral("Bill Number "), QRect(120, 600, 1300, 300));
    lblcrbiino = kv::ui::label(this, "lblcrbiino", QString(), QRect(1440, 560, 1700, 360));
    lblcrbiino->setAlignment(Qt::AlignCenter);
    lblcrbiino->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(kOrange.name()));
    useFont(lblcrbiino, QStringLiteral("Impact"), 11.25);
    lblprebillno = kv::ui::label(this, "lblprebillno", QString(), QRect(1440, 980, 1700, 300));
    setForeground(lblprebillno, kDarkRed);
    lblprebillno->hide();

    Shape3 = kv::ui::bareFrame(this, "Shape3", QRect(3300, 120, 3400, 820));
    // The rule names the object, so the border does not pass on to the heading label inside the
    // frame.
    Shape3->setStyleSheet(QStringLiteral("#Shape3 { border: 2px solid %1; border-radius: 12px; }")
                              .arg(kOrange.name()));
    lblheader = kv::ui::label(
        Shape3, "lblheader", QStringLiteral("Change Goods"), QRect(60, 60, 3280, 700));
    lblheader->setAlignment(Qt::AlignCenter);
    useFont(lblheader, QStringLiteral("Impact"), 26.25, true);
    kv::ui::fitCaption(lblheader);
    setForeground(lblheader, kOrange);

    emp_image = kv::ui::label(this, "emp_image", QString(), QRect(6840, 100, 1440, 1575));
    emp_image->setScaledContents(true);

    Frame4 = kv::ui::bareFrame(this, "Frame4", QRect(8460, 100, 5000, 760));
    Frame4->setStyleSheet(QStringLiteral("#Frame4 { background: black; border-radius: 10px; }"));
    // The order on the screen matters, not the names: box i takes picture i of the clock face in
    // frmchangeproduct_draw_clock. Places 2 and 5 are the narrow colons.
    const char *clockNames[] = {"p2", "p1", "dot1", "p3", "p4", "dot2", "p5", "p6", "p7"};
    int left = 120;
    for (int i = 0; i < 9; ++i) {
        const bool colon = i == 2 || i == 5;
        const int width = colon ? 300 : 560;
        QLabel *box = kv::ui::label(
            Frame4, QLatin1String(clockNames[i]), QString(), QRect(left, 90, width, 580));
        box->setAlignment(Qt::AlignCenter);
        box->setScaledContents(true);
        setForeground(box, Qt::white);
        clockPictures[size_t(i)] = box;
        // Seven digits of 560 and two colons of 300, each with a gap of 20, bring left from 120 to
        // 4820, so the last box ends at 4800 inside the 5000 wide frame.
        left += width + 20;
    }

    const kv::till::SalespersonBox salesperson = kv::till::salespersonBox(this, 8460);
    cmbemp_code = salesperson.salesperson;
    HOServer = salesperson.headOffice;
}

void frmchangeproduct::buildGoodsEntry()
{
    Frame1 = kv::ui::frame(this, "Frame1", QRect(120, 1950, 6600, 2650));
    lblchange_barcode_no = kv::ui::label(
        Frame1, "lblchange_barcode_no", QStringLiteral("Barcode No."), QRect(120, 180, 1300, 300));
    txtbarcode = kv::ui::lineBox(Frame1, QStringLiteral("txtbarcode"), QRect(1500, 140, 2800, 340));
    txtbarcode->setMaxLength(15);
    // Lies exactly over txtbarcode. One of the two shows at a time: the box while a code is
    // awaited, this label while a piece is looked up.
    lblbarcodenum = bordered(Frame1, "lblbarcodenum", QString(), QRect(1500, 140, 2800, 340));
    lblbarcodenum->hide();
    kv::till::goodsDetails(Frame1,
                           {.top = 620,
                            .rowStep = 420,
                            .columns = 2,
                            .columnStep = 3300,
                            .captionWidth = 1250,
                            .value = QRect(1300, -20, 1800, 340),
                            .sunken = true},
                           "",
                           {&lblproductname, &lbldiscription, &lblmodelno, &lbldesign, &lblsize,
                            &lblprice});
    lbldiscout = kv::ui::label(
        Frame1, "lbldiscout", QStringLiteral("Discount"), QRect(120, 1940, 1250, 300));
    txtdiscount
        = kv::ui::lineBox(Frame1, QStringLiteral("txtdiscount"), QRect(1420, 1900, 1200, 340));
    txtdiscount->setMaxLength(6);
    // Stays closed until a piece is looked up; sbuttoadd_Click then opens it if the discount mode
    // is 0.
    txtdiscount->setReadOnly(true);
    setForeground(txtdiscount, kBlue);
}

void frmchangeproduct::buildTotals()
{
    Frame2 = kv::ui::frame(this, "Frame2", QRect(120, 4700, 3300, 2350));
    kv::till::figureRows(
        Frame2,
        {.top = 150, .rowStep = 430, .captionWidth = 1500, .value = QRect(1580, -20, 1450, 340),
         .sunken = true, .valueText = QStringLiteral("0")},
        {{"Label22", "Total Discount", "lbltotaldis", &lbltotaldis},
         {"Label23", "Total Amount", "lbltotalamount", &lbltotalamount},
         {"Label24", "Gross Amount", "lblgrossamount", &lblgrossamount},
         {"Label1", "Change Amount", "lblchangeamount", &lblchangeamount}});
    lblpamount = kv::ui::label(
        Frame2, "lblpamount", QStringLiteral("Return Amount"), QRect(120, 1870, 1550, 300));
    lblreturnamount
        = bordered(Frame2, "lblreturnamount", QStringLiteral("0"), QRect(1700, 1850, 1450, 340));
    setForeground(lblreturnamount, kDarkRed);
}

// The payment's picks, the cash received and the money to give back.
void frmchangeproduct::buildPayment()
{
    Frame3 = kv::ui::frame(this, "Frame3", QRect(3500, 4700, 3220, 1150));
    const kv::till::PaymentPicks picks = kv::till::paymentPicks(
        Frame3, {.typeCaptionName = QStringLiteral("Label26"), .typeTop = 180, .nameTop = 640,
                 .boxRaise = 40});
    pamenttype = picks.type;
    // Both picks start disabled; showPayment enables them when m_state allows a payment.
    pamenttype->setEnabled(false);
    lblpayment_type = picks.nameCaption;
    cmbptname = picks.name;
    cmbptname->setEnabled(false);

    framecalculateprice = kv::ui::frame(this, "framecalculateprice", QRect(3500, 5900, 3220, 1150));
    lblgsreceivedamount = kv::ui::label(framecalculateprice,
                                        "lblgsreceivedamount",
                                        QStringLiteral("Received Amount"),
                                        QRect(100, 180, 1600, 300));
    txtgsreceiveamount = kv::ui::lineBox(
        framecalculateprice, QStringLiteral("txtgsreceiveamount"), QRect(1750, 140, 1350, 340));
    txtgsreceiveamount->setMaxLength(7);
    txtgsreceiveamount->setAlignment(Qt::AlignCenter);
    lblgsgetback = kv::ui::label(framecalculateprice,
                                 "lblgsgetback",
                                 QStringLiteral("Return Amount"),
                                 QRect(100, 640, 1600, 300));
    txtgsgetback
        = bordered(framecalculateprice, "txtgsgetback", QString(), QRect(1750, 600, 1350, 340));
    setForeground(txtgsgetback, kRed);
}

// The amount in words, and the VAT frame over it.
void frmchangeproduct::buildWordsAndVat()
{
    Frame5 = kv::ui::frame(this, "Frame5", QRect(120, 7150, 6600, 950));
    display = kv::ui::label(Frame5, "display", QString(), QRect(100, 60, 6400, 830));
    display->setWordWrap(true);
    useFont(display, kDisplayFamily, kDisplayPoints, true);
    setForeground(display, kRed);
    framevat = kv::ui::frame(this, "framevat", QRect(120, 7150, 6600, 950));
    kv::ui::label(framevat, "Label4", QStringLiteral("Total Vat"), QRect(120, 320, 1100, 300));
    txttotal_vat
        = kv::ui::lineBox(framevat, QStringLiteral("txttotal_vat"), QRect(1250, 280, 1500, 340));
    txttotal_vat->setText(QStringLiteral("0"));
    txttotal_vat->setMaxLength(7);
    txttotal_vat->setReadOnly(true);
    kv::ui::label(framevat, "Label2", QStringLiteral("Total Amount"), QRect(3000, 320, 1400, 300));
    lblamount_payble
        = bordered(framevat, "lblamount_payble", QStringLiteral("0"), QRect(4450, 280, 1900, 340));
    // Shares its rectangle with Frame5. Form_Load shows this frame when the shop has VAT and
    // Frame5 when it has none.
    framevat->hide();
}

void frmchangeproduct::buildButtons()
{
    const kv::till::BillButtons buttons = kv::till::billButtons(
        this,
        {.memo = QRect(120, 8260, 1900, 340), .first = QRect(2100, 8220, 1500, 420), .step = 1560});
    chkcashmemo = buttons.printMemo;
    btnsclearall = buttons.clearAll;
    btnsclearall->setEnabled(false);
    sbuttoadd = buttons.add;
    sbuttonfinish = buttons.close;
}

// The handlers, clicks, hovers and keys of every control, and the two timers.
void frmchangeproduct::wire()
{
    // The new bill's tooltip.
    kv::ui::onHover(Label14, [this] { Label14->setToolTip(m_state->tooltip()); });
    // The text is fetched at each hover, so it follows the state of the exchange.
    kv::ui::onHover(lblcrbiino, [this] { lblcrbiino->setToolTip(m_state->tooltip()); });
    // This signal also comes when code changes the box, which is why Form_Load blocks it while
    // filling the list.
    kv::ui::on(
        cmbemp_code, &QComboBox::currentTextChanged, this, &frmchangeproduct::cmbemp_code_Click);

    kv::ui::onDoubleClick(lblchange_barcode_no, [] {
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmbarcodeentry"));
    });
    kv::ui::onKey(txtbarcode, [this](QKeyEvent *key) { return txtbarcode_KeyPress(key); });
    kv::ui::onKey(txtdiscount, [this](QKeyEvent *key) { return txtdiscount_KeyPress(key); });
    // textEdited comes from the clerk's typing and not from setText, so the correction made in
    // txtdiscount_Change does not call the handler again.
    kv::ui::on(txtdiscount, &QLineEdit::textEdited, this, &frmchangeproduct::txtdiscount_Change);

    kv::ui::onClick(lbltotaldis, [this] { lbltotaldis_Click(); });

    // Cash goes on to the received amount, any other payment to the closing button.
    kv::till::paymentMovesOn(pamenttype, cmbptname, txtgsreceiveamount, sbuttonfinish);
    // activated comes from a choice by the user, also when the same entry is chosen again. The
    // index that showPayment sets does not come back here as a choice.
    kv::ui::on(
        pamenttype, qOverload<int>(&QComboBox::activated), this, [this] { pamenttype_Click(); });
    kv::ui::on(cmbptname, qOverload<int>(&QComboBox::activated), this, [this] {
        m_state->setPaymentName(cmbptname->currentText());
    });
    kv::ui::onKey(txtgsreceiveamount,
                  [this](QKeyEvent *key) { return txtgsreceiveamount_KeyPress(key); });
    // textChanged reports changes made by code too, so showPayment has to block it when it writes
    // this box.
    kv::ui::on(txtgsreceiveamount,
            &QLineEdit::textChanged,
            this,
            &frmchangeproduct::txtgsreceiveamount_Change);

    kv::ui::onClicked(sbuttoadd, this, &frmchangeproduct::sbuttoadd_Click);
    kv::ui::onClicked(sbuttonfinish, this, &frmchangeproduct::sbuttonfinish_Click);
    kv::ui::setFailureText(
        sbuttonfinish,
        kv::ui::finishFailed(QStringLiteral("The exchange could not be finished"),
                             QStringLiteral("exchange")));
    // While the outcome of a Finish is open, the work is named to the clerk by exchangeShown,
    // which reads m_state at that moment.
    kv::ui::holdWhileOpen(
        this, m_finishOnce, {QStringLiteral("exchange"), sbuttonfinish, {}, {}, [this] {
                                 return exchangeShown();
                             }});

    // The right button's press opens the pop-up, taken before the grid moves its current
    // row; no context menu of its own. The piece key's tooltip follows the mouse; whole-line
    // selection after a click or a key comes with the release itself (ReleasingGrid).
    kv::ui::onRightPress(selectedproduct->viewport(),
                         [this](const QPoint &at) { selectedproduct_RightClick(at); });
    kv::ui::onHover(selectedproduct->viewport(), [this] { selectedproduct_MouseMove(); });
    // Shift with an arrow extends the selection unpainted; the release paints it whole.
    kv::ui::onKey(selectedproduct, [this](QKeyEvent *key) {
        const bool shiftArrow = (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            && key->modifiers() == Qt::ShiftModifier;
        // Another key's press switches painting on again, so a missed release cannot leave the
        // grid frozen. The key is not consumed: the grid still has to move the selection.
        selectedproduct->viewport()->setUpdatesEnabled(!shiftArrow);
        return false;
    });

    // The timers are only set up here. Form_Load starts them as its last step, when the labels
    // they change are filled, and closeEvent stops them.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(120);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmchangeproduct::Timer1_Timer);
    showwatch = new QTimer(this);
    showwatch->setObjectName(QStringLiteral("showwatch"));
    showwatch->setInterval(1000);
    kv::ui::on(showwatch, &QTimer::timeout, this, &frmchangeproduct::frmchangeproduct_tick_clock);
}

// Right half: the sold goods' grid in its coloured blocks; under the left half the discount
// card's hidden boxes and the message line.
void frmchangeproduct::buildListSide()
{
    // Orange and brown blocks frame the grid, its heading on them.
    QLabel *Label10 = kv::ui::label(this, "Label10", QString(), QRect(6840, 1800, 6700, 7360));
    // Later siblings lie on top, so the blocks are made from back to front: orange, brown,
    // headings, then the grid. The brown block runs from 6900 to 13480 inside the orange one from
    // 6840 to 13540, which leaves a 60 twip border on both sides.
    Label10->setStyleSheet(QStringLiteral("background: %1;").arg(kOrange.name()));
    QLabel *Label8 = kv::ui::label(this, "Label8", QString(), QRect(6900, 1860, 6580, 580));
    Label8->setStyleSheet(QStringLiteral("background: %1;").arg(kBrown.name()));
    QLabel *Label7 = kv::ui::label(
        this, "Label7", QStringLiteral(" Sold Goods"), QRect(6960, 1870, 6460, 560));
    QLabel *Label11 = kv::ui::label(
        this, "Label11", QStringLiteral(" Sold Goods"), QRect(6930, 1850, 6460, 560));
    for (QLabel *heading : {Label7, Label11}) {
        useFont(heading, QStringLiteral("Arial"), 26.25, true);
        kv::ui::fitCaption(heading);
        setForeground(heading, kLightGrey);
    }
    Label7->hide(); // the brown block carries one heading; the second stays for the orange one

    selectedproduct
        = new ReleasingGrid(kGridRows, kGridColumns, this, [this] { selectedproduct_MouseUp(); });
    selectedproduct->setObjectName(QStringLiteral("selectedproduct"));
    selectedproduct->setGeometry(pxRect(6900, 2500, 6580, 6600));
    selectedproduct->setToolTip(QStringLiteral("Sold Goods List"));
    // The format splits into nine captions, one for each of kGridColumns. The blanks are kept,
    // because the column widths are taken from them.
    selectedproduct->setHorizontalHeaderLabels(kGridFormat.split(QLatin1Char('|')));
    selectedproduct->verticalHeader()->hide();
    selectedproduct->verticalHeader()->setDefaultSectionSize(kv::px(240));
    // Single cells stay selectable for the grid itself; selectedproduct_MouseUp widens the
    // selection to lines and so keeps column 8 out of it.
    selectedproduct->setSelectionBehavior(QAbstractItemView::SelectItems);
    selectedproduct->setSelectionMode(QAbstractItemView::ContiguousSelection);
    selectedproduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    selectedproduct->setStyleSheet(
        QStringLiteral("QTableWidget { selection-background-color: %1; }").arg(kOrange.name()));
    selectedproduct->setAutoScroll(false);
    // Without tracking, Qt sends mouse moves only while a button is held, and the tooltip would
    // not follow a plain hover.
    selectedproduct->setMouseTracking(true);
    selectedproduct->viewport()->setMouseTracking(true);
    selectedproduct->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each cell gets its item now, because fillGrid writes into the items without testing for
    // null.
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            selectedproduct->setItem(r, c, new QTableWidgetItem);
    // Applies the style and its font before the captions are measured for the column widths.
    selectedproduct->ensurePolished();
    // The columns as wide as their captions (the blanks in them included), those a clerk
    // reads (all but the piece key and the old discount) side by side inside the grid.
    kv::ui::fitColumnsInView(selectedproduct, kShownGridColumns);

    // This box and the next are hidden copies of values held in m_state; setDiscountCard and
    // setDiscountReference write both places.
    txtdiscount_card
        = kv::ui::lineBox(this, QStringLiteral("txtdiscount_card"), QRect(0, 0, 100, 100));
    txtdiscount_card->hide();
    txtdiscount_reference
        = kv::ui::lineBox(this, QStringLiteral("txtdiscount_reference"), QRect(0, 0, 100, 100));
    txtdiscount_reference->hide();

    lblshow = kv::ui::label(this, "lblshow", QString(), QRect(0, 9200, 13635, 500));
    useFont(lblshow, QStringLiteral("Arial"), 21.75);
    setForeground(lblshow, kOrange);
}

// ---- Opening

void frmchangeproduct::Form_Load()
{
    // Comes first, as the date, the bill and the amounts below are handed to this object or read
    // from it. A new load starts with a new state.
    m_state = std::make_unique<kv::exchange::ExchangeState>(gShopConnection);
    lblshow->setText(gDisplayMessage);
    changedate->setDate(kv::core::businessDay(kv::clock::now()));
    changedate->setEnabled(kv::exchange::changeDateEditable(gUserStatus));
    // Connected after the first setDate, so the opening date reaches m_state through open() below
    // and later changes come through here.
    kv::ui::on(changedate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        m_state->setChangeDate(kv::exchange::exchangeDate(gUserStatus, d, kv::clock::now()));
    });
    // Draws the time at once; the timer's first tick comes a second after its start, which would
    // leave the clock empty until then.
    frmchangeproduct_tick_clock();
    // gNextBillNo was set by the bill check dialog before this screen was opened. The labels and
    // the grid are filled after this call, since it reads the old bill.
    m_state->open(gNextBillNo, changedate->date());
    lblprebillno->setText(m_state->oldBill());
    lblcrbiino->setText(m_state->newBill());
    fillGrid();

    const bool vat = m_state->settings().hasVat();
    framevat->setVisible(vat);
    Frame5->setVisible(!vat);

    pamenttype->clear();
    // The entries stand in the order of salePaymentKinds(). pamenttype_Click turns an index back
    // into a kind by the same list, so both places have to use the same one.
    pamenttype->addItems(kv::core::paymentTexts(kv::core::salePaymentKinds()));
    pamenttype->setCurrentIndex(-1);

    if (m_state->salespersonShown()) {
        // Filling an empty combo box selects its first entry. Unblocked, that would reach
        // cmbemp_code_Click and put the first name in place of the bill's salesperson.
        const QSignalBlocker quiet(cmbemp_code);
        cmbemp_code->show();
        cmbemp_code->clear();
        cmbemp_code->addItems(m_state->salespeople());
        // A salesperson missing from the list gives -1, which leaves the box without a choice.
        cmbemp_code->setCurrentIndex(int(m_state->salespeople().indexOf(m_state->salesperson())));
    }
    // The old bill's salesperson stays the exchange's until the balance turns payable.
    emp_image->clear();
    cmbemp_code->setEnabled(m_state->salespersonEnabled());

    txtdiscount_card->setText(m_state->discountCard());
    txtdiscount_reference->setText(m_state->discountReference());

    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
    frmchangeproduct_reset_goods_entry();
    // showAmounts calls showPayment only when the gross amount's text changes, so the payment is
    // shown separately below.
    showAmounts();
    showPayment();
    // Set near the end, so a load that breaks off earlier counts as failed: open() then deletes
    // the screen, and Form_Activate does nothing until this point.
    m_loaded = true;
    showwatch->start();
    Timer1->start();
}

void frmchangeproduct::Form_Activate()
{
    // Once there is a change amount the payment type is not loaded afresh, so coming back from
    // another window keeps the clerk's choice. m_closing stops the work when a message box during
    // closing returns the focus here.
    if (!m_loaded || m_closing || !m_state->changeAmount().isZero())
        return;
    std::optional<kv::ui::Notice> missing;
    missing = m_state->loadPaymentType();
    if (missing) {
        kv::ui::tell(this, *missing);
        // Nothing is pending at this point of a fresh exchange, so Form_QueryUnload lets the
        // window go without a question.
        kv::ui::closeWhole(this);
        return;
    }
    showPayment();
    // The sale screen and the exchange screen are never open together.
    kv::core::runAction(QStringLiteral("frmsaleproduct.close"));
}

void frmchangeproduct::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this event for losing the activation as well as for gaining it; isActiveWindow()
    // picks the gain. The end of a message box is a gain too, so Form_Activate has to stand
    // repeated calls.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

void frmchangeproduct::cmbemp_code_Click()
{
    // The name is passed on even when there is no photo for it; a missing file only empties the
    // picture.
    m_state->setSalesperson(cmbemp_code->currentText());
    const QString path = kv::exchange::photoPath(cmbemp_code->currentText());
    if (!path.isEmpty() && QFileInfo::exists(path))
        emp_image->setPixmap(QPixmap(path));
    else
        emp_image->clear();
}

// ---- The grid

void frmchangeproduct::fillGrid()
{
    const auto &lines = m_state->lines();
    // Runs over the whole grid and not just the lines, so the rows of a shortened list are
    // blanked.
    for (int row = 1; row <= kGridRows; ++row) {
        QStringList cells;
        if (row <= int(lines.size())) {
            const kv::exchange::ExchangeLine &l = lines[size_t(row - 1)];
            cells = {l.serial,
                     l.goodsName,
                     l.description,
                     l.size,
                     l.unitPrice,
                     l.unitDiscount,
                     l.subTotal,
                     l.pieceKey};
        } else {
            // Eight blanks stand for the eight line fields; the old discount appended below makes
            // the nine cells that the inner loop reads.
            cells = QStringList(8, QString());
        }
        // Asked for by grid row, also for rows without a line, because m_state keeps the old
        // discounts by row number.
        cells << m_state->oldDiscountAt(row);
        for (int c = 0; c < kGridColumns; ++c)
            selectedproduct->item(row - 1, c)->setText(cells[c]);
    }
    frmchangeproduct_color_grid_rows();
}

void frmchangeproduct::frmchangeproduct_color_grid_rows()
{
    // Painting walks the current cell down the rows: the view stays where it was.
    const int current = selectedproduct->currentRow();
    const int scrolled = selectedproduct->verticalScrollBar()->value();
    for (int row = 1; row <= kGridRows; ++row)
        zunik_PaintGridRow(selectedproduct, row - 1, kv::exchange::gridRowColour(row));
    // Without a current row both arguments are -1, which leaves the grid without a current cell.
    selectedproduct->setCurrentCell(current, current >= 0 ? 0 : -1);
    // Restored last, since moving the current cell can scroll the view again.
    selectedproduct->verticalScrollBar()->setValue(scrolled);
}

void frmchangeproduct::selectedproduct_RightClick(const QPoint &at)
{
    // The menu is about the grid's current row, which the right press has not moved, and not about
    // the row under the pointer. Shop_Return and Change_Product_delete use the same current row.
    const int row = selectedproduct->currentRow() + 1;
    const auto menu = m_state->rowMenu(row);
    havrel *main = havrel_instance(false);
    if (!main)
        return;
    // The actions belong to the main window's menu and keep their last state, so they are set anew
    // before each pop-up.
    if (QAction *del = main->menuItem(QStringLiteral("mDeletechange")))
        del->setEnabled(menu.deleteEnabled);
    if (QAction *back = main->menuItem(QStringLiteral("mShopReturn")))
        back->setEnabled(menu.shopReturnEnabled);
    if (QMenu *popup = main->contextMenu(QStringLiteral("mChange"))) {
        popup->setWindowTitle(popup->title()); // "Change", also as its window's name
        // popup() returns at once, before an entry is chosen, so nothing that depends on the
        // choice can follow here.
        popup->popup(selectedproduct->viewport()->mapToGlobal(at));
    }
}

void frmchangeproduct::selectedproduct_MouseUp()
{
    // Whole lines: columns 0 to 7 of the selected rows (never column 8).
    const int current = selectedproduct->currentRow();
    // Without a current row there is no line to select.
    if (current < 0)
        return;
    // Starts from the current row and widens to the outermost selected rows. With row 4 current
    // and rows 2 to 4 selected, top becomes 2 and bottom 4.
    int top = current, bottom = current;
    for (const QTableWidgetSelectionRange &r : selectedproduct->selectedRanges()) {
        top = std::min(top, r.topRow());
        bottom = std::max(bottom, r.bottomRow());
    }
    // Rebuilding the selection passes through an empty one; the grid's own signals are held back
    // meanwhile.
    const QSignalBlocker quiet(selectedproduct);
    selectedproduct->clearSelection();
    selectedproduct->setRangeSelected(QTableWidgetSelectionRange(top, 0, bottom, 7), true);
    selectedproduct->setFocus();
    // Ends the pause in painting begun by Shift with an arrow, now that whole lines are selected.
    selectedproduct->viewport()->setUpdatesEnabled(true);
    selectedproduct->viewport()->update();
}

void frmchangeproduct::selectedproduct_MouseMove()
{
    const int row = selectedproduct->currentRow() + 1;
    // An empty SN cell marks a row without goods, which gets no tooltip. The piece key comes from
    // column 7, outside the columns fitted into view.
    if (row >= 1 && row < kGridRows && !cellText(selectedproduct, row - 1, 0).isEmpty())
        selectedproduct->setToolTip(cellText(selectedproduct, row - 1, 7));
    else
        selectedproduct->setToolTip(QString());
}

// ---- Goods entry

void frmchangeproduct::sbuttoadd_Click()
{
    using Outcome = kv::exchange::ExchangeState::AddResult::Outcome;
    // A failed press is told by the net; the entry then shows as the rules left it.
    const auto press = [this](bool noDiscountConfirmed) {
        // When pressAdd throws, the guard tells the failure and this default result goes back to
        // the code below, which refreshes the entry from m_state as usual.
        kv::exchange::ExchangeState::AddResult result;
        kv::ui::guardedAt(sbuttoadd, this, [&] {
            result
                = m_state->pressAdd(txtbarcode->text(), txtdiscount->text(), noDiscountConfirmed);
        });
        return result;
    };
    // The first press confirms nothing. If the rules ask about a missing discount, a yes repeats
    // the press with the confirmation; a no opens the discount box and leaves before the refresh
    // below, so the looked-up piece stays in place.
    auto result = press(false);
    if (result.outcome == Outcome::AskNoDiscount) {
        if (kv::ui::ask(*result.message)) {
            result = press(true);
        } else {
            txtdiscount->setText(result.discount.value_or(QStringLiteral("0")));
            txtdiscount->setReadOnly(false);
            txtdiscount->setFocus();
            return;
        }
    }
    // The optional values are filled when the rules changed a text; otherwise the box keeps what
    // the clerk typed.
    if (result.code)
        txtbarcode->setText(*result.code);
    if (result.discount)
        txtdiscount->setText(*result.discount);

    // The goods entry as the rules left it.
    const kv::till::Piece *piece = m_state->lookedUpPiece();
    // piece is null when no goods wait to be added. The code box then shows and the details go
    // blank; with a piece, the label takes the box's place and the details are filled from it. It
    // is fetched after the presses because they change it.
    sbuttoadd->setText(m_state->addCaption());
    txtbarcode->setVisible(!piece);
    lblbarcodenum->setVisible(piece);
    lblbarcodenum->setText(piece ? piece->barcodeNum : QString());
    lblproductname->setText(piece ? piece->goodsName : QString());
    lbldiscription->setText(piece ? piece->description : QString());
    lblmodelno->setText(piece ? piece->styleNo : QString());
    lbldesign->setText(piece ? piece->designNo : QString());
    lblsize->setText(piece ? piece->size : QString());
    lblprice->setText(piece ? piece->unitPrice : QString());
    // After an append or a reset the old discount must not pass on to the next piece. Other
    // outcomes without a piece keep the text.
    if (!piece) {
        txtbarcode->setText(result.code.value_or(txtbarcode->text()));
        if (result.outcome == Outcome::Appended || result.entryReset)
            txtdiscount->clear();
    }
    // Typing a discount needs both a looked-up piece and discount mode 0.
    txtdiscount->setReadOnly(!piece || m_state->settings().discountMode != 0);
    txtdiscount_card->setText(m_state->discountCard());

    // The other outcomes add no line, so the grid and the amounts are redrawn for an append alone.
    if (result.outcome == Outcome::Appended) {
        fillGrid();
        showAmounts();
        showPayment();
    }
    // Told after the redraw, so the clerk sees the new state behind the message.
    if (result.message)
        kv::ui::tell(this, *result.message);
    // A message that names a control has the focus put there; choosing one here as well would take
    // it away again.
    if (!result.message || result.message->focus.isEmpty()) {
        if (piece && m_state->settings().discountMode == 0)
            txtdiscount->setFocus();
        else
            txtbarcode->setFocus();
    }
}

void frmchangeproduct::frmchangeproduct_reset_goods_entry()
{
    // Comes before the controls, because the discount card shown below is read back from the reset
    // state.
    m_state->resetGoodsEntry();
    sbuttoadd->setText(kAdd);
    txtbarcode->show();
    txtbarcode->clear();
    for (QLabel *l :
         {lblbarcodenum, lblproductname, lbldiscription, lblmodelno, lbldesign, lblsize, lblprice})
        l->clear();
    lblbarcodenum->hide();
    txtdiscount->clear();
    txtdiscount->setReadOnly(true);
    txtdiscount_card->setText(m_state->discountCard());
    txtbarcode->setFocus();
}

void frmchangeproduct::txtdiscount_Change()
{
    // The typed discount is judged against the price shown for the looked-up piece.
    const QString trimmed = kv::till::trimUnitDiscountText(txtdiscount->text(), lblprice->text());
    // Written back only when it was cut, as setText would otherwise move the clerk's cursor on
    // each key.
    if (trimmed != txtdiscount->text()) {
        txtdiscount->setText(trimmed);
        txtdiscount->setCursorPosition(int(trimmed.size()));
        txtdiscount->setFocus();
    }
}

// ---- Taking back and removing

void frmchangeproduct::Shop_Return()
{
    // Asked before m_state is touched, so a no leaves the exchange as it was.
    // Change_Product_delete comes through here for old lines and so gets the same question.
    if (kv::ui::msgBox(QStringLiteral("Are you sure about to return this goods?"),
                       Icon::Question,
                       kv::ui::Buttons::YesNo,
                       QStringLiteral("Return Goods"))
        != kv::ui::Answer::Yes)
        return;
    kv::exchange::ExchangeState::RemoveResult result;
    // With no current row the number is -1 + 1 = 0, which lies before the first line; the rules
    // then decide what to answer.
    result = m_state->shopReturn(selectedproduct->currentRow() + 1);
    // A message may come with a success as well as with a refusal, so it is told before done is
    // tested.
    if (result.message)
        kv::ui::tell(this, *result.message);
    if (!result.done)
        return;
    // Leaving kCancel behind matters on closing: from now on Form_QueryUnload may try to finish
    // the exchange.
    if (m_state->started())
        sbuttonfinish->setText(kFinish);
    fillGrid();
    showAmounts();
    showPayment();
    txtbarcode->setFocus();
}

void frmchangeproduct::Change_Product_delete()
{
    const int row = selectedproduct->currentRow() + 1;
    // A line of the old bill leaves the grid only by being taken back.
    if (m_state->isOldRow(row)) {
        Shop_Return();
        return;
    }
    kv::exchange::ExchangeState::RemoveResult result;
    // A line added during this exchange goes without the question that Shop_Return asks.
    result = m_state->removeNewLine(row);
    if (result.message)
        kv::ui::tell(this, *result.message);
    if (!result.done)
        return;
    fillGrid();
    showAmounts();
    showPayment();
    txtbarcode->setFocus();
}

// ---- Amounts and settlement

void frmchangeproduct::showAmounts()
{
    // Taken before the label is overwritten; the end of the method compares the two texts to see
    // whether the gross amount moved.
    const QString grossBefore = lblgrossamount->text();
    const auto &s = *m_state;
    lbltotaldis->setText(s.totalDiscount().toPlainString());
    lbltotalamount->setText(s.totalAmount().toPlainString());
    lblgrossamount->setText(s.grossAmount().toPlainString());
    lblchangeamount->setText(s.changeAmount().toPlainString());
    lblreturnamount->setText(s.returnAmount().toPlainString());
    setForeground(lblreturnamount, s.payable() ? kGreen : kDarkRed);
    lblpamount->setText(s.balanceCaption());
    txttotal_vat->setText(s.totalVat().toPlainString());
    lblamount_payble->setText(s.amountPayable().toPlainString());
    setBackground(lblamount_payble, s.payable() ? QPalette::Base : QPalette::Button);
    switch (s.vatShade()) {
    case kv::exchange::VatShade::Addition:
        setBackground(txttotal_vat, QPalette::Base);
        setForeground(txttotal_vat, kPurple);
        break;
    case kv::exchange::VatShade::Reduction:
        setBackground(txttotal_vat, QPalette::Button);
        setForeground(txttotal_vat, kDarkRed);
        break;
    // Keeps the colours of the last addition or reduction.
    case kv::exchange::VatShade::Unchanged:
        break;
    }
    if (display->text() != s.amountInWords()) {
        // A longer amount in words may need a smaller font to stay whole in its frame.
        display->setText(s.amountInWords());
        // Back to full size before fitting; otherwise a short text would keep the small font that
        // a long one before it needed.
        useFont(display, kDisplayFamily, kDisplayPoints, true);
        kv::ui::fitCaption(display);
    }
    // A new gross amount affects the payment, so m_state is told first and the payment controls
    // are then shown from its answer. An unchanged amount leaves the payment alone.
    if (grossBefore != lblgrossamount->text()) {
        m_state->grossChanged();
        showPayment();
    }
}

void frmchangeproduct::showPayment()
{
    const auto &s = *m_state;
    {
        // The values come from m_state, so writing them must not be reported back as a change.
        const QSignalBlocker quietType(pamenttype);
        const QSignalBlocker quietName(cmbptname);
        pamenttype->setCurrentIndex(kv::core::paymentIndexOf(kv::core::salePaymentKinds(), s.paymentType()));
        cmbptname->clear();
        cmbptname->addItems(s.paymentNames());
        cmbptname->setCurrentIndex(int(s.paymentNames().indexOf(s.paymentName())));
        // The bill's payment name may be missing from the list. It is then added at the end, so
        // with three names in the list it becomes index 3 and still shows.
        if (!s.paymentName().isEmpty() && cmbptname->currentIndex() < 0) {
            cmbptname->addItem(s.paymentName());
            cmbptname->setCurrentIndex(cmbptname->count() - 1);
        }
    }
    lblpayment_type->setText(s.paymentNameCaption().isEmpty() ? QStringLiteral("Name :")
                                                              : s.paymentNameCaption());
    pamenttype->setEnabled(s.paymentEnabled());
    cmbptname->setEnabled(s.paymentEnabled());
    // Touched only for shops that show a salesperson; elsewhere the box keeps its state.
    if (m_state->salespersonShown())
        cmbemp_code->setEnabled(s.salespersonEnabled());

    // The received-amount calculator.
    const bool on = s.calculatorOn();
    {
        // Blocked so that writing the amount does not call txtgsreceiveamount_Change. An equal
        // text is not written, which keeps the cursor in place while the clerk types.
        const QSignalBlocker quiet(txtgsreceiveamount);
        if (txtgsreceiveamount->text() != s.received())
            txtgsreceiveamount->setText(s.received());
    }
    txtgsgetback->setText(s.change());
    txtgsreceiveamount->setEnabled(on);
    setBackground(txtgsreceiveamount, on ? QPalette::Base : QPalette::Button);
    setBackground(txtgsgetback, on ? QPalette::Base : QPalette::Button);
    const QColor caption
        = on ? QApplication::palette().color(QPalette::WindowText) : QColor(0xAB, 0xAB, 0xAB);
    setForeground(lblgsreceivedamount, caption);
    setForeground(lblgsgetback, caption);
}

void frmchangeproduct::pamenttype_Click()
{
    // A failure while the names are read is told and the method goes on, so showPayment below sets
    // the controls back to what m_state holds.
    kv::ui::guarded(
        this, kv::ui::FailureText {QStringLiteral("The payment names could not be read")}, [&] {
            m_state->choosePaymentType(
                kv::core::paymentKindAt(kv::core::salePaymentKinds(), pamenttype->currentIndex()));
        });
    // The entered code goes to m_state through the callback, whose answer returns to the asking
    // dialog. The payment is shown after that, so a debtor set by then is included.
    if (m_state->asksDebtor()) // the debtor of a credit exchange, as the till asks for it
        kv::till::askDebtor(this, [this](const QString &code) { return m_state->setDebtor(code); });
    showPayment();
}

void frmchangeproduct::enabale_calculateprice()
{
    m_state->enableCalculator();
    showPayment();
}

void frmchangeproduct::disable_calculateprice()
{
    m_state->disableCalculator();
    showPayment();
}

void frmchangeproduct::txtgsreceiveamount_Change()
{
    // The answer says whether the money covers the amount; the focus then moves to the closing
    // button. The window has to be active, so that a change made behind a dialog does not pull the
    // focus.
    const bool covered = m_state->setReceived(txtgsreceiveamount->text());
    txtgsgetback->setText(m_state->change());
    if (covered && isActiveWindow())
        sbuttonfinish->setFocus();
}

void frmchangeproduct::lbltotaldis_Click()
{
    using Dialog = kv::exchange::ExchangeState::DiscountDialog;
    switch (m_state->totalDiscountDialog()) {
    case Dialog::Reference:
        // The dialog takes its starting text from the session, so it has to be set before the
        // dialog opens.
        gDiscountReference = txtdiscount_reference->text();
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmdiscount_reference"));
        break;
    case Dialog::Card:
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmdiscount_card"));
        break;
    case Dialog::None:
        break;
    }
}

// ---- The discount dialogs' view of the exchange

int frmchangeproduct::lineCount() const
{
    return m_state->lineCount();
}

Money frmchangeproduct::unitPrice(int line) const
{
    return m_state->unitPrice(line);
}

void frmchangeproduct::setUnitDiscount(int line, std::int64_t amount)
{
    // Changes m_state alone. The grid and the amounts stay as they were until discountsApplied
    // redraws them, so a dialog can set several lines first.
    m_state->setUnitDiscount(line, amount);
}

Money frmchangeproduct::totalAmount() const
{
    return m_state->totalAmount();
}

Money frmchangeproduct::totalDiscount() const
{
    return m_state->totalDiscount();
}

void frmchangeproduct::discountsApplied()
{
    // m_state settles the new discounts first; the grid and the amounts below then show the
    // result.
    m_state->discountsApplied();
    fillGrid();
    // showPayment is not called here: showAmounts does it when the discounts changed the gross
    // amount.
    showAmounts();
}

QString frmchangeproduct::discountCard() const
{
    return m_state->discountCard();
}

void frmchangeproduct::setDiscountCard(const QString &number)
{
    // The state and the hidden box are written together, so they keep the same number.
    m_state->setDiscountCard(number);
    txtdiscount_card->setText(number);
}

QString frmchangeproduct::discountReference() const
{
    return m_state->discountReference();
}

void frmchangeproduct::setDiscountReference(const QString &text)
{
    // The box has to follow, because lbltotaldis_Click hands the dialog the box's text and not the
    // state's.
    m_state->setDiscountReference(text);
    txtdiscount_reference->setText(text);
}

void frmchangeproduct::setScreenVisible(bool visible)
{
    // In the main window's area the screen sits in a sub-window. That frame is hidden or shown, as
    // hiding the content alone would leave an empty frame.
    QWidget *outer = this;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        outer = sub;
    outer->setVisible(visible);
    if (visible)
        Form_Activate();
}

Money frmchangeproduct::changeAmount() const
{
    return m_state->changeAmount();
}

bool frmchangeproduct::balancePayable() const
{
    return m_state->payable();
}

Money frmchangeproduct::returnAmount() const
{
    return m_state->returnAmount();
}

void frmchangeproduct::showBalance(const kv::till::ExchangeBalance &balance)
{
    // The balance goes into m_state first, because both show methods read from there.
    m_state->showBalance(balance);
    showAmounts();
    showPayment();
}

// ---- Finish and closing

void frmchangeproduct::sbuttonfinish_Click()
{
    using Outcome = kv::exchange::FinishCheck::Outcome;
    // After a successful store the button can only close, so the exchange is not stored a second
    // time.
    if (m_finished) {
        kv::ui::closeWhole(this);
        return;
    }
    // These values are not passed on at each change, or may have been missed, so they are handed
    // over before the bill is taken from m_state below.
    m_state->setPrintMemo(chkcashmemo->isChecked());
    m_state->setHeadOffice(m_link);
    if (m_state->salespersonShown())
        m_state->setSalesperson(cmbemp_code->currentText());
    const kv::exchange::ExchangeBill bill = m_state->bill();
    const auto ctx = kv::exchange::FinishContext::fromSession();
    const kv::exchange::FinishCheck check = kv::exchange::checkFinish(bill, ctx);
    switch (check.outcome) {
    case Outcome::Close:
        // When closeEvent started this Finish, the window is already on its way out and must not
        // be closed a second time from inside.
        if (!m_closing)
            kv::ui::closeWhole(this);
        return;
    case Outcome::NeedGoods:
        if (check.message)
            kv::ui::tell(this, *check.message);
        txtbarcode->setFocus();
        return;
    case Outcome::Refused:
        // Marks the exchange as unfinished, so that closing the window goes through
        // Form_QueryUnload's attempt and question and does not simply drop it.
        m_state->setExchangePending(true);
        if (check.message)
            kv::ui::tell(this, *check.message);
        return;
    case Outcome::AskCommission: {
        const auto &q = *check.message;
        if (kv::ui::ask(q)) {
            // The answer is kept in m_state before the whole check runs again, so the new bill
            // carries it.
            m_state->setNoCommissionOk(true);
            sbuttonfinish_Click();
        } else {
            // Without a control named in the question, the clerk is sent to the salesperson box.
            focusControl(q.focus.isEmpty() ? QStringLiteral("cmbemp_code") : q.focus);
        }
        return;
    }
    case Outcome::Commit:
        break;
    }
    finishExchange();
}

QString frmchangeproduct::exchangeShown() const
{
    const kv::exchange::ExchangeBill &bill = m_state->bill();
    // Once an attempt has a stored result, its bill label is used; before that, the number shown
    // on the screen.
    const kv::exchange::StoredExchange *kept = m_finishOnce.kept<kv::exchange::StoredExchange>();
    return kv::ui::workAsShown(
        QStringLiteral("Exchange of bill %1 on bill %2")
            .arg(bill.oldBill, kept ? kept->billLabel : bill.newBill),
        QDateTime(bill.changeDate, m_finishTime),
        {kv::ui::countOf(int(bill.lines.size()), QStringLiteral("piece"), QStringLiteral("pieces")),
         bill.grossAmount.toPlainString()});
}

void frmchangeproduct::finishExchange()
{
    // A copy, so storing and completing work on the same bill whatever happens to m_state in
    // between.
    const kv::exchange::ExchangeBill bill = m_state->bill();
    // Taken before the attempt, because exchangeShown may have to name the work while the attempt
    // is still open.
    m_finishTime = kv::clock::time();
    kv::exchange::StoredExchange stored;
    // Until the store is through the exchange stays pending on the screen: a refusal or a
    // failure (told by the net in the Finish's words) writes nothing.
    m_state->setExchangePending(true);
    try {
        // A refusal by the rules is caught below and told here. Other failures pass on to the
        // caller's guard; both ways leave m_finished false and the exchange pending.
        stored = m_finishOnce.run(gShopConnection, [&] {
            return kv::exchange::storeExchange(
                gShopConnection, bill, kv::exchange::FinishContext::fromSession());
        });
    } catch (const kv::exchange::ExchangeRefused &e) {
        kv::ui::tell(this, e.refusal());
        return;
    }
    // Both flags change before the warnings are told: with them set, Form_QueryUnload lets the
    // window go without a second Finish, even if it is closed from there on.
    m_state->setExchangePending(false);
    m_finished = true;
    // Shows the number the bill was stored under in place of the one shown while the exchange was
    // open.
    lblcrbiino->setText(stored.billLabel);
    for (const kv::ui::Notice &w : stored.warnings)
        kv::ui::tell(this, w);
    // Needs the stored result, so it follows the store; its answer colours the head-office
    // indicator.
    const bool green = kv::exchange::completeExchange(stored, bill);
    if (m_link.shown) {
        m_link.green = green;
        kv::core::paintIndicator(HOServer, m_link);
    }
    if (!m_closing)
        kv::ui::closeWhole(this);
}

bool frmchangeproduct::Form_QueryUnload()
{
    // Closing a started exchange finishes it. When Finish stored nothing, the clerk may still
    // leave: the pieces taken back go on the old bill again and nothing of the exchange stays.
    if (!m_finished && sbuttonfinish->text() != kCancel && m_state->exchangePending()) {
        // closeEvent has set m_closing, so a successful Finish returns here without closing the
        // window itself.
        kv::ui::guardedAt(sbuttonfinish, this, [&] { sbuttonfinish_Click(); });
        // Whether the exchange was stored is not known yet (Finish told so): the window stays
        // until a Finish finds out; leaving now could undo an exchange the server holds.
        if (m_finishOnce.open())
            return false;
        // Tested again because the Finish above may have stored the exchange. If abandon() fails,
        // the failure is told, the exchange stays pending and the window stays open.
        if (!m_finished && m_state->exchangePending()
            && kv::ui::ask(kv::exchange::leaveUnfinishedQuestion()))
            kv::ui::guardedAt(sbuttonfinish, this, [&] { m_state->abandon(); });
    }
    // A screen on which nothing was started is not pending and closes at once. A pending one
    // closes after a store or an abandon.
    return m_finished || !m_state->exchangePending();
}

void frmchangeproduct::closeEvent(QCloseEvent *event)
{
    // Set before the question, so that Finish and Form_Activate know a close is under way. The
    // earlier value is kept for a close that is not allowed.
    const bool wasClosing = m_closing;
    m_closing = true;
    const bool allowed = Form_QueryUnload();
    if (!allowed) {
        // Without this, a later Finish would take the window for closing and leave it open.
        m_closing = wasClosing;
        event->ignore();
        return;
    }
    showwatch->stop();
    Timer1->stop();
    // The counterpart to the bill check dialog, which switched the entries off. It stands after
    // the refusal above, so they stay off while the screen remains.
    kv::exchange::setChangeGoodsEntriesEnabled(true);
    // The widget is deleted after this event, so the shared pointer must not go on naming it. The
    // test protects a newer screen that may have taken the place.
    if (instance() == this)
        kv::ui::theOne<frmchangeproduct>() = nullptr; // the next exchange opens a screen of its own
    event->accept();
}

// ---- Clock and marquee

void frmchangeproduct::frmchangeproduct_tick_clock()
{
    frmchangeproduct_draw_clock(kv::till::clockFace(kv::clock::time()));
}

void frmchangeproduct::frmchangeproduct_draw_clock(const kv::till::ClockFace &face)
{
    // Kept as text too, since the boxes hold pictures from which the time cannot be read.
    m_clockText = face.text();
    // The names have to come in the order of clockPictures, nine of them, as the loop pairs the
    // two by index.
    const QStringList pictures = face.pictures();
    for (int i = 0; i < 9; ++i) {
        QLabel *box = clockPictures[size_t(i)];
        const QPixmap picture(kv::programPath(pictures[i]));
        // A missing picture leaves its box empty.
        if (picture.isNull())
            box->clear();
        else
            box->setPixmap(picture);
    }
}

void frmchangeproduct::Timer1_Timer()
{
    // The label holds the marquee's whole state: each tick rotates the text that the last one left
    // there.
    lblshow->setText(kv::till::rotateMarquee(lblshow->text()));
}

// ---- Keys and clicks

bool frmchangeproduct::txtbarcode_KeyPress(QKeyEvent *key)
{
    // Keys such as the arrows carry no text and are passed as a null character.
    const QString text = key->text();
    switch (kv::exchange::codeKey(text.isEmpty() ? QChar() : text.at(0))) {
    case kv::exchange::CodeKey::ToPaymentOrFinish:
        // A disabled box cannot take the focus, so without a payment to choose the clerk goes
        // straight to the closing button.
        if (pamenttype->isEnabled())
            pamenttype->setFocus();
        else
            sbuttonfinish->setFocus();
        return true;
    case kv::exchange::CodeKey::OpenBarcodeEntry:
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmbarcodeentry"));
        return true;
    case kv::exchange::CodeKey::Pass:
        break;
    }
    // Reached when codeKey passes the key on. Enter then does the same as pressing Add, so a code
    // can be entered without the mouse.
    if (kv::ui::isEnter(key)) {
        sbuttoadd_Click();
        return true;
    }
    return false;
}

bool frmchangeproduct::txtdiscount_KeyPress(QKeyEvent *key)
{
    if (kv::ui::isEnter(key)) {
        sbuttoadd_Click();
        return true;
    }
    const QString text = key->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    // Backspace and other control keys are not printable and go on to the box. A printable key is
    // judged together with the text already there and swallowed if it does not fit.
    if (!c.isNull() && c.isPrint()
        && !kv::exchange::discountKeyAccepted(
            c, txtdiscount->text(), m_state->settings().discountMode)) {
        txtdiscount->setFocus();
        return true;
    }
    return false;
}

bool frmchangeproduct::txtgsreceiveamount_KeyPress(QKeyEvent *key)
{
    if (kv::ui::isEnter(key)) {
        sbuttonfinish->setFocus();
        return true;
    }
    const QString text = key->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    // Tested before the refusal below, so the recalculate key is not turned away as a wrong
    // character.
    if (kv::exchange::isRecalculateKey(c)) {
        // As with typing, the focus moves on when the money covers the amount and this window is
        // the active one.
        if (m_state->recalculateChange() && isActiveWindow())
            sbuttonfinish->setFocus();
        txtgsgetback->setText(m_state->change());
        return true;
    }
    // A refused key is told and swallowed, so it does not reach the box; non-printable keys pass
    // untested.
    if (!c.isNull() && c.isPrint()) {
        if (const auto refusal = kv::till::receivedKeyRefusal(c)) {
            kv::ui::tell(this, *refusal);
            return true;
        }
    }
    return false;
}

void frmchangeproduct::focusControl(const QString &name)
{
    if (name.isEmpty())
        return;
    // Searches by object name through the nested frames too, so the names set in the build methods
    // have to match those in the messages. An unknown or hidden control leaves the focus where it
    // is.
    if (QWidget *w = findChild<QWidget *>(name); w && w->isVisible())
        w->setFocus();
}
