#include "frmchangeproduct.h"

#include "changeentries.h"
#include "exchangefinish.h"

#include "cashmemo/cashmemo.h"
#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "core/zunik.h"
#include "core/zunik_paintgridrow.h"
#include "till/frmsaleproduct_rules.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/mdichild.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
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
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using kv::Money;
using kv::pxRect;
using kv::ui::Icon;

namespace {

QPointer<frmchangeproduct> g_screen;

const QString kAdd = QStringLiteral("Add");
const QString kAddPiece = QStringLiteral("A&dd");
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
constexpr int kGridRows = 25; // rows 1 to 25 under the header row
constexpr int kGridColumns = 9;

QFrame *frame(QWidget *parent, const char *name, const QRect &twips, bool border = true)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    f->setGeometry(pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return f;
}

QLabel *bordered(QWidget *parent, const char *name, const QString &caption, const QRect &twips)
{
    QLabel *l = kv::ui::label(parent, QLatin1String(name), caption, twips);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

void setForeground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

void setBackground(QWidget *w, QPalette::ColorRole systemColour)
{
    QPalette p = w->palette();
    const QColor c = QApplication::palette().color(systemColour);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setFont(QWidget *w, const QString &family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    w->setFont(f);
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

frmchangeproduct::frmchangeproduct(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmchangeproduct"));
    setWindowTitle(QStringLiteral("Change Goods"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    g_screen = this;
    Form_Load();
}

frmchangeproduct::~frmchangeproduct() = default;

frmchangeproduct *frmchangeproduct::instance()
{
    return g_screen;
}

frmchangeproduct *frmchangeproduct::open()
{
    if (!g_screen) {
        new frmchangeproduct;
        // A bill whose payment type cannot be found closes the screen while it loads.
        if (!g_screen || g_screen->m_closing)
            return nullptr;
    }
    if (QMdiSubWindow *sub = kv::ui::showChild(g_screen))
        sub->showMaximized();
    g_screen->Form_Activate();
    if (g_screen)
        g_screen->txtbarcode->setFocus();
    return g_screen;
}

// ---- Layout (twips)

void frmchangeproduct::buildControls()
{
    resize(kv::px(13635), kv::px(9870));

    // Top: date, bill numbers, heading, clock, photo, salesperson, head-office indicator.
    Label6 = kv::ui::label(this, "Label6", QStringLiteral("Change Date"), QRect(120, 180, 1300, 300));
    changedate = new QDateEdit(this);
    changedate->setObjectName(QStringLiteral("changedate"));
    changedate->setCalendarPopup(true);
    changedate->setGeometry(pxRect(1440, 140, 1700, 340));
    Label14 = kv::ui::label(this, "Label14", QStringLiteral("Bill Number "), QRect(120, 600, 1300, 300));
    Label14->setMouseTracking(true);
    Label14->installEventFilter(this);
    lblcrbiino = kv::ui::label(this, "lblcrbiino", QString(), QRect(1440, 560, 1700, 360));
    lblcrbiino->setAlignment(Qt::AlignCenter);
    lblcrbiino->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(kOrange.name()));
    setFont(lblcrbiino, QStringLiteral("Impact"), 11.25);
    lblcrbiino->setMouseTracking(true);
    lblcrbiino->installEventFilter(this);
    lblprebillno = kv::ui::label(this, "lblprebillno", QString(), QRect(1440, 980, 1700, 300));
    setForeground(lblprebillno, kDarkRed);
    lblprebillno->hide();

    Shape3 = frame(this, "Shape3", QRect(3300, 120, 3400, 820), false);
    Shape3->setStyleSheet(QStringLiteral("#Shape3 { border: 2px solid %1; border-radius: 12px; }")
                              .arg(kOrange.name()));
    lblheader = kv::ui::label(Shape3, "lblheader", QStringLiteral("Change Goods"), QRect(60, 60, 3280, 700));
    lblheader->setAlignment(Qt::AlignCenter);
    setFont(lblheader, QStringLiteral("Impact"), 26.25, true);
    setForeground(lblheader, kOrange);

    emp_image = kv::ui::label(this, "emp_image", QString(), QRect(6840, 100, 1440, 1575));
    emp_image->setScaledContents(true);

    Frame4 = frame(this, "Frame4", QRect(8460, 100, 5000, 760), false);
    Frame4->setStyleSheet(QStringLiteral("#Frame4 { background: black; border-radius: 10px; }"));
    const char *clockNames[] = {"p2", "p1", "dot1", "p3", "p4", "dot2", "p5", "p6", "p7"};
    int left = 120;
    for (int i = 0; i < 9; ++i) {
        const bool colon = i == 2 || i == 5;
        const int width = colon ? 300 : 560;
        QLabel *box = kv::ui::label(Frame4, QLatin1String(clockNames[i]), QString(), QRect(left, 90, width, 580));
        box->setAlignment(Qt::AlignCenter);
        box->setScaledContents(true);
        setForeground(box, Qt::white);
        clockPictures[size_t(i)] = box;
        left += width + 20;
    }

    cmbemp_code = new QComboBox(this);
    cmbemp_code->setObjectName(QStringLiteral("cmbemp_code"));
    cmbemp_code->setGeometry(pxRect(8460, 1000, 2200, 340));
    cmbemp_code->hide();
    connect(cmbemp_code, &QComboBox::currentTextChanged, this, &frmchangeproduct::cmbemp_code_Click);
    HOServer = kv::ui::label(this, "HOServer", QString(), QRect(10860, 1050, 240, 240));
    HOServer->hide();

    // Goods entry.
    Frame1 = frame(this, "Frame1", QRect(120, 1950, 6600, 2650));
    lblchange_barcode_no = kv::ui::label(Frame1, "lblchange_barcode_no", QStringLiteral("Barcode No."), QRect(120, 180, 1300, 300));
    lblchange_barcode_no->installEventFilter(this);
    txtbarcode = kv::ui::lineBox(Frame1, QStringLiteral("txtbarcode"), QRect(1500, 140, 2800, 340));
    txtbarcode->setMaxLength(15);
    txtbarcode->installEventFilter(this);
    lblbarcodenum = bordered(Frame1, "lblbarcodenum", QString(), QRect(1500, 140, 2800, 340));
    lblbarcodenum->hide();
    const char *captions[] = {"Goods Name", "Description", "Style No.", "Design", "Size", " Price"};
    const char *names[] = {"lblproductname", "lbldiscription", "lblmodelno", "lbldesign", "lblsize", "lblprice"};
    std::array<QLabel **, 6> targets = {&lblproductname, &lbldiscription, &lblmodelno, &lbldesign, &lblsize, &lblprice};
    for (int i = 0; i < 6; ++i) {
        const int top = 620 + (i / 2) * 420, x = (i % 2) * 3300 + 120;
        kv::ui::label(Frame1, QString(), QLatin1String(captions[i]), QRect(x, top, 1250, 300));
        *targets[size_t(i)] = bordered(Frame1, names[i], QString(), QRect(x + 1300, top - 20, 1800, 340));
    }
    lbldiscout = kv::ui::label(Frame1, "lbldiscout", QStringLiteral("Discount"), QRect(120, 1940, 1250, 300));
    txtdiscount = kv::ui::lineBox(Frame1, QStringLiteral("txtdiscount"), QRect(1420, 1900, 1200, 340));
    txtdiscount->setMaxLength(6);
    txtdiscount->setReadOnly(true);
    setForeground(txtdiscount, kBlue);
    txtdiscount->installEventFilter(this);
    connect(txtdiscount, &QLineEdit::textEdited, this, &frmchangeproduct::txtdiscount_Change);

    // Totals.
    Frame2 = frame(this, "Frame2", QRect(120, 4700, 3300, 2350));
    const char *totalCaptions[] = {"Total Discount", "Total Amount", "Gross Amount", "Change Amount"};
    const char *totalCaptionNames[] = {"Label22", "Label23", "Label24", "Label1"};
    const char *totalNames[] = {"lbltotaldis", "lbltotalamount", "lblgrossamount", "lblchangeamount"};
    std::array<QLabel **, 4> totals = {&lbltotaldis, &lbltotalamount, &lblgrossamount, &lblchangeamount};
    for (int i = 0; i < 4; ++i) {
        const int top = 150 + i * 430;
        kv::ui::label(Frame2, QLatin1String(totalCaptionNames[i]), QLatin1String(totalCaptions[i]), QRect(120, top, 1500, 300));
        *totals[size_t(i)] = bordered(Frame2, totalNames[i], QStringLiteral("0"), QRect(1700, top - 20, 1450, 340));
    }
    lbltotaldis->installEventFilter(this);
    lblpamount = kv::ui::label(Frame2, "lblpamount", QStringLiteral("Return Amount"), QRect(120, 1870, 1550, 300));
    lblreturnamount = bordered(Frame2, "lblreturnamount", QStringLiteral("0"), QRect(1700, 1850, 1450, 340));
    setForeground(lblreturnamount, kDarkRed);

    // Payment and settlement.
    Frame3 = frame(this, "Frame3", QRect(3500, 4700, 3220, 1150));
    kv::ui::label(Frame3, "Label26", QStringLiteral("Paid By :"), QRect(100, 180, 1100, 300));
    pamenttype = new QComboBox(Frame3);
    pamenttype->setObjectName(QStringLiteral("pamenttype"));
    pamenttype->setGeometry(pxRect(1200, 140, 1900, 340));
    pamenttype->setEnabled(false);
    pamenttype->installEventFilter(this);
    connect(pamenttype, qOverload<int>(&QComboBox::activated), this, [this] { pamenttype_Click(); });
    lblpayment_type = kv::ui::label(Frame3, "lblpayment_type", QStringLiteral("Name :"), QRect(100, 640, 1100, 300));
    cmbptname = new QComboBox(Frame3);
    cmbptname->setObjectName(QStringLiteral("cmbptname"));
    cmbptname->setGeometry(pxRect(1200, 600, 1900, 340));
    cmbptname->setEnabled(false);
    cmbptname->installEventFilter(this);

    framecalculateprice = frame(this, "framecalculateprice", QRect(3500, 5900, 3220, 1150));
    lblgsreceivedamount = kv::ui::label(framecalculateprice, "lblgsreceivedamount", QStringLiteral("Received Amount"), QRect(100, 180, 1600, 300));
    txtgsreceiveamount = kv::ui::lineBox(framecalculateprice, QStringLiteral("txtgsreceiveamount"), QRect(1750, 140, 1350, 340));
    txtgsreceiveamount->setMaxLength(7);
    txtgsreceiveamount->setAlignment(Qt::AlignCenter);
    txtgsreceiveamount->installEventFilter(this);
    connect(txtgsreceiveamount, &QLineEdit::textChanged, this, &frmchangeproduct::txtgsreceiveamount_Change);
    lblgsgetback = kv::ui::label(framecalculateprice, "lblgsgetback", QStringLiteral("Return Amount"), QRect(100, 640, 1600, 300));
    txtgsgetback = bordered(framecalculateprice, "txtgsgetback", QString(), QRect(1750, 600, 1350, 340));
    setForeground(txtgsgetback, kRed);

    // The amount in words, and the VAT frame over it.
    Frame5 = frame(this, "Frame5", QRect(120, 7150, 6600, 950));
    display = kv::ui::label(Frame5, "display", QString(), QRect(100, 60, 6400, 830));
    display->setWordWrap(true);
    setFont(display, QStringLiteral("System"), 19.5, true);
    setForeground(display, kRed);
    framevat = frame(this, "framevat", QRect(120, 7150, 6600, 950));
    kv::ui::label(framevat, "Label4", QStringLiteral("Total Vat"), QRect(120, 320, 1100, 300));
    txttotal_vat = kv::ui::lineBox(framevat, QStringLiteral("txttotal_vat"), QRect(1250, 280, 1500, 340));
    txttotal_vat->setText(QStringLiteral("0"));
    txttotal_vat->setMaxLength(7);
    txttotal_vat->setReadOnly(true);
    kv::ui::label(framevat, "Label2", QStringLiteral("Total Amount"), QRect(3000, 320, 1400, 300));
    lblamount_payble = bordered(framevat, "lblamount_payble", QStringLiteral("0"), QRect(4450, 280, 1900, 340));
    framevat->hide();

    // Buttons.
    chkcashmemo = new QCheckBox(QStringLiteral("Print Sales Memo"), this);
    chkcashmemo->setObjectName(QStringLiteral("chkcashmemo"));
    chkcashmemo->setChecked(true);
    chkcashmemo->setGeometry(pxRect(120, 8260, 1900, 340));
    btnsclearall = kv::ui::button(this, QStringLiteral("btnsclearall"), QStringLiteral("Clear &All"), QRect(2100, 8220, 1500, 420));
    btnsclearall->setEnabled(false);
    sbuttoadd = kv::ui::button(this, QStringLiteral("sbuttoadd"), kAdd, QRect(3660, 8220, 1500, 420));
    sbuttoadd->setDefault(true);
    sbuttoadd->setAutoDefault(true);
    sbuttonfinish = kv::ui::button(this, QStringLiteral("sbuttonfinish"), kCancel, QRect(5220, 8220, 1500, 420));
    connect(sbuttoadd, &QPushButton::clicked, this, &frmchangeproduct::sbuttoadd_Click);
    connect(sbuttonfinish, &QPushButton::clicked, this, &frmchangeproduct::sbuttonfinish_Click);

    buildGrid();

    txtdiscount_card = kv::ui::lineBox(this, QStringLiteral("txtdiscount_card"), QRect(0, 0, 100, 100));
    txtdiscount_card->hide();
    txtdiscount_reference = kv::ui::lineBox(this, QStringLiteral("txtdiscount_reference"), QRect(0, 0, 100, 100));
    txtdiscount_reference->hide();

    lblshow = kv::ui::label(this, "lblshow", QString(), QRect(0, 9200, 13635, 500));
    setFont(lblshow, QStringLiteral("Arial"), 21.75);
    setForeground(lblshow, kOrange);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(120);
    connect(Timer1, &QTimer::timeout, this, &frmchangeproduct::Timer1_Timer);
    showwatch = new QTimer(this);
    showwatch->setObjectName(QStringLiteral("showwatch"));
    showwatch->setInterval(1000);
    connect(showwatch, &QTimer::timeout, this, &frmchangeproduct::frmchangeproduct_tick_clock);
}

void frmchangeproduct::buildGrid()
{
    // Orange and brown blocks frame the grid, its heading on them.
    QLabel *Label10 = kv::ui::label(this, "Label10", QString(), QRect(6840, 1800, 6700, 7300));
    Label10->setStyleSheet(QStringLiteral("background: %1;").arg(kOrange.name()));
    QLabel *Label8 = kv::ui::label(this, "Label8", QString(), QRect(6900, 1860, 6580, 580));
    Label8->setStyleSheet(QStringLiteral("background: %1;").arg(kBrown.name()));
    QLabel *Label7 = kv::ui::label(this, "Label7", QStringLiteral(" Sold Goods"), QRect(6960, 1870, 6460, 560));
    QLabel *Label11 = kv::ui::label(this, "Label11", QStringLiteral(" Sold Goods"), QRect(6930, 1850, 6460, 560));
    for (QLabel *heading : {Label7, Label11}) {
        setFont(heading, QStringLiteral("Arial"), 26.25, true);
        setForeground(heading, kLightGrey);
    }
    Label7->hide(); // the brown block carries one heading; the second stays for the orange one

    selectedproduct = new QTableWidget(kGridRows, kGridColumns, this);
    selectedproduct->setObjectName(QStringLiteral("selectedproduct"));
    selectedproduct->setGeometry(pxRect(6900, 2500, 6580, 6540));
    selectedproduct->setToolTip(QStringLiteral("Sold Goods List"));
    const QStringList headers = kGridFormat.split(QLatin1Char('|'));
    selectedproduct->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kGridColumns; ++c)
        selectedproduct->setColumnWidth(c, 7 * int(headers[c].size()) + 8);
    selectedproduct->verticalHeader()->hide();
    selectedproduct->setSelectionBehavior(QAbstractItemView::SelectItems);
    selectedproduct->setSelectionMode(QAbstractItemView::ContiguousSelection);
    selectedproduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    selectedproduct->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: %1; }")
                                       .arg(kOrange.name()));
    selectedproduct->setMouseTracking(true);
    selectedproduct->viewport()->setMouseTracking(true);
    selectedproduct->viewport()->installEventFilter(this);
    selectedproduct->installEventFilter(this);
    selectedproduct->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(selectedproduct, &QWidget::customContextMenuRequested, this, &frmchangeproduct::selectedproduct_RightClick);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            selectedproduct->setItem(r, c, new QTableWidgetItem);
}
