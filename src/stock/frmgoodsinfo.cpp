/*
 * Shows two lists in one window: the shop's stock, for all goods or one goods name, and the goods
 * sold on a chosen day. The tab decides which panels are visible and which listing the Show button
 * runs; each listing reads the shared shop connection and fills its own grid and totals. Form_Load
 * has to follow construction, since it hides the sale grid, sets both dates and paints the rows.
 * The stock print works out its range anew from the options, while the sale print hands over the
 * totals standing on the labels.
 */
#include "frmgoodsinfo.h"

#include "designs.h"
#include "frmgoodsinfo_rules.h"
#include "windows.h"

#include "designs/printedforms.h"

#include "core/businessday.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/shell/havrel.h"

#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>

using namespace kv::stock;

namespace {

const QColor EvenRow(223, 255, 255);
const QColor OddStockRow(240, 240, 255);
const QColor OddSaleRow(236, 233, 216);

const QStringList StockHeads {QStringLiteral("Description          "), QStringLiteral("Stock Quantity"),
                              QStringLiteral("Sold Quantity"), QStringLiteral("Unit Price"),
                              QStringLiteral(" Sub Total   ")};
const QStringList SaleHeads {QStringLiteral("Bill Number    "), QStringLiteral(" Product Name             "),
                             QStringLiteral(" Product Description"), QStringLiteral("Unit Price    ")};

} // namespace

frmgoodsinfo::frmgoodsinfo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmgoodsinfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Goods Information"));
    setFixedSize(kv::pxSize(7095, 4635));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Stock"));
    TabStrip1->addTab(QStringLiteral("Sale"));
    TabStrip1->setGeometry(kv::pxRect(60, 60, 4800, 360));

    // Despite its name, salefrm holds the choices of the Stock tab, and stockfrm below holds the
    // date of the Sale tab. Both fill the same rectangle, so only one may be visible at a time.
    salefrm = kv::ui::frame(this, QStringLiteral("salefrm"), QRect(60, 420, 4800, 1100));
    optsall_goods = new QRadioButton(QStringLiteral("All"), salefrm);
    optsall_goods->setObjectName(QStringLiteral("optsall_goods"));
    optsall_goods->setGeometry(kv::pxRect(100, 80, 620, 280));
    optsall_goods->setChecked(true);
    optselctive = new QRadioButton(QStringLiteral("Selected"), salefrm);
    optselctive->setObjectName(QStringLiteral("optselctive"));
    optselctive->setGeometry(kv::pxRect(760, 80, 1200, 280));
    kv::ui::label(salefrm, QString(), QStringLiteral("Stock Date"), QRect(1980, 100, 1270, 240));
    lblstockdate = kv::ui::dateBox(salefrm, QStringLiteral("lblstockdate"), QRect(3250, 60, 1500, 300));
    kv::ui::label(salefrm, QString(), QStringLiteral("Goods Type"), QRect(100, 420, 1280, 240));
    cmbpro_type = new kv::ui::PickBox(salefrm);
    cmbpro_type->setObjectName(QStringLiteral("cmbpro_type"));
    cmbpro_type->setGeometry(kv::pxRect(1400, 400, 3300, 300));
    cmbpro_type->addItems(goodsTypes());
    // No type is chosen at the start, so the goods names stay empty until the user picks one.
    cmbpro_type->setCurrentIndex(-1);
    kv::ui::label(salefrm, QString(), QStringLiteral("Goods Name"), QRect(100, 760, 1280, 240));
    cmbpro_name = new kv::ui::PickBox(salefrm);
    cmbpro_name->setObjectName(QStringLiteral("cmbpro_name"));
    cmbpro_name->setGeometry(kv::pxRect(1400, 740, 3300, 300));

    stockfrm = kv::ui::frame(this, QStringLiteral("stockfrm"), QRect(60, 420, 4800, 1100));
    kv::ui::label(stockfrm, QString(), QStringLiteral("Sale Date"), QRect(300, 420, 1000, 240));
    txtgoodsdate = kv::ui::dateBox(stockfrm, QStringLiteral("txtgoodsdate"), QRect(1400, 400, 1500, 300));
    txtgoodsdate->setToolTip(QStringLiteral("Date Fotmat is DD/MM/YY"));
    stockfrm->hide();

    bouttonshow = kv::ui::button(this, QStringLiteral("bouttonshow"), QStringLiteral("S&how"),
                                 QRect(4950, 200, 1050, 380));
    bouttonshow->setDefault(true);
    btnsclearall = kv::ui::button(this, QStringLiteral("btnsclearall"), QStringLiteral("Clear &All"),
                                  QRect(4950, 640, 1050, 380));
    bouttoncan = kv::ui::button(this, QStringLiteral("bouttoncan"), QStringLiteral("&Cancel"),
                                QRect(4950, 1080, 1050, 380));

    frmshopstock = new QWidget(this);
    frmshopstock->setObjectName(QStringLiteral("frmshopstock"));
    frmshopstock->setGeometry(kv::pxRect(60, 1560, 5900, 3000));
    shopstock = kv::ui::listGrid(frmshopstock, QStringLiteral("shopstock"), StockHeads, QRect(0, 0, 5900, 2500), 6,
                                 kv::ui::GridColumns::FitContents);
    shopstock->setContextMenuPolicy(Qt::CustomContextMenu);
    shopstock->setToolTip(QStringLiteral("Stock Goods Details Information"));
    kv::ui::label(frmshopstock, QString(), QStringLiteral("Total Quantity ="), QRect(100, 2600, 1500, 240));
    lblstocktotal = kv::ui::label(frmshopstock, QStringLiteral("lblstocktotal"), QStringLiteral("0"),
                                  QRect(1600, 2600, 900, 240));
    kv::ui::setForeground(lblstocktotal, QColor(0, 128, 0));
    kv::ui::label(frmshopstock, QString(), QStringLiteral("Total Amount =  "), QRect(2800, 2600, 1500, 240));
    lblstockamount = kv::ui::label(frmshopstock, QStringLiteral("lblstockamount"), QStringLiteral("0"),
                                   QRect(4300, 2600, 1500, 240));
    lblstockamount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // This panel has the same place and size as frmshopstock and is created later, so it covers
    // the stock grid whenever both are visible.
    shopsale = new QWidget(this);
    shopsale->setObjectName(QStringLiteral("shopsale"));
    shopsale->setGeometry(kv::pxRect(60, 1560, 5900, 3000));
    gridsaleproduct = kv::ui::listGrid(shopsale, QStringLiteral("gridsaleproduct"), SaleHeads, QRect(0, 0, 5900, 2500),
                                       6, kv::ui::GridColumns::FitContents);
    gridsaleproduct->setContextMenuPolicy(Qt::CustomContextMenu);
    gridsaleproduct->setToolTip(QStringLiteral("Daily Sales Goods Information"));
    kv::ui::label(shopsale, QString(), QStringLiteral("Total Sold Quantity ="), QRect(100, 2600, 1800, 240));
    lbltsquantity = kv::ui::label(shopsale, QStringLiteral("lbltsquantity"), QStringLiteral("0"),
                                  QRect(1900, 2600, 800, 240));
    kv::ui::label(shopsale, QString(), QStringLiteral("Total Amount  ="), QRect(2800, 2600, 1500, 240));
    lblsaleamount = kv::ui::label(shopsale, QStringLiteral("lblsaleamount"), QStringLiteral("0"),
                                  QRect(4300, 2600, 1500, 240));
    lblsaleamount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(kv::pxRect(6030, 0, 1065, 4695));
    banner->setScaledContents(true);
    const QString bannerFile = kv::programFolder() + QStringLiteral("/Image/banner.JPG");
    // The picture is optional: without the file the label stays empty and the window works as
    // before.
    if (QFile::exists(bannerFile))
        banner->setPixmap(QPixmap(bannerFile));

    kv::ui::on(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    kv::ui::onClicked(optsall_goods, this, [this] { chooseAll(true); });
    kv::ui::onClicked(optselctive, this, [this] { chooseAll(false); });
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so resetting
    // the box in code does not start a query.
    kv::ui::on(cmbpro_type, &QComboBox::activated, this, [this] { cmbpro_type_Click(); });
    kv::ui::onClicked(bouttonshow, this, &frmgoodsinfo::bouttonshow_Click);
    kv::ui::onClicked(btnsclearall, this, &frmgoodsinfo::btnsclearall_Click);
    kv::ui::onClicked(bouttoncan, this, [this] { kv::ui::closeWhole(this); });
    kv::ui::on(shopstock, &QWidget::customContextMenuRequested, this,
            [this] { popUp(shopstock, "mShopStock", "mPrintStock"); });
    kv::ui::on(gridsaleproduct, &QWidget::customContextMenuRequested, this,
            [this] { popUp(gridsaleproduct, "mPrintSale", "mPrintThis"); });
    // setChecked does not emit clicked, so the state that goes with All, both goods boxes disabled
    // and greyed, has to be applied by hand here.
    chooseAll(true);
}

void frmgoodsinfo::Form_Load()
{
    // The sale grid lies over the stock grid: the Stock tab opens with it hidden.
    shopsale->hide();
    // The day is worked out once and used for both boxes, so they cannot open on different days.
    const QDate day = kv::core::businessDay(kv::clock::now());
    txtgoodsdate->setDate(day);
    lblstockdate->setDate(day);
    kv::ui::paintRows(shopstock, EvenRow, OddStockRow);
    kv::ui::paintRows(gridsaleproduct, EvenRow, OddSaleRow);
}

void frmgoodsinfo::TabStrip1_Click()
{
    // Index 0 is Stock because that tab is added first in the constructor; bouttonshow_Click
    // relies on the same order when it tests for 1, so a new or moved tab means changing both.
    const bool stock = TabStrip1->currentIndex() == 0;
    salefrm->setVisible(stock);
    stockfrm->setVisible(!stock);
    frmshopstock->setVisible(stock);
    shopsale->setVisible(!stock);
}

// Choosing All empties the names but keeps the type. After a return to Selected, the type has to
// be picked again to refill the names; activated is emitted even when the same entry is picked.
void frmgoodsinfo::chooseAll(bool all)
{
    if (all)
        cmbpro_name->clear();
    for (kv::ui::PickBox *box : {cmbpro_type, cmbpro_name}) {
        box->setEnabled(!all);
        kv::ui::setBackground(box, palette().color(all ? QPalette::Button : QPalette::Base));
    }
}

// The old names are cleared first, as addItems appends, and index -1 makes the user choose a name
// of the new type before checkSelection is asked.
void frmgoodsinfo::cmbpro_type_Click()
{
    cmbpro_name->clear();
    cmbpro_name->addItems(goodsNamesOfType(gShopConnection, cmbpro_type->currentText()));
    cmbpro_name->setCurrentIndex(-1);
}

void frmgoodsinfo::bouttonshow_Click()
{
    if (TabStrip1->currentIndex() == 1) {
        frmgoodsinfo_show_sold_goods();
        return;
    }
    // The totals go to zero before the selection is checked, so a refused Show does not leave the
    // figures of an earlier listing.
    lblstocktotal->setText(QStringLiteral("0"));
    lblstockamount->setText(QStringLiteral("0"));
    // An empty name stands for all goods; it is filled only for a selection that has passed its
    // check.
    QString name;
    if (optselctive->isChecked()) {
        if (const auto refusal = checkSelection(cmbpro_type->currentText(), cmbpro_name->currentText())) {
            kv::ui::tell(this, *refusal);
            return;
        }
        name = cmbpro_name->currentText();
    }
    const QStringList ids = stockGoodsIds(gShopConnection, name);
    // print_shop_stock sets this key again in both of its branches, so the value left here does
    // not decide what the stock print covers.
    if (!ids.isEmpty())
        gReportKeyFrom = ids.last();
    // The lines and both totals come from one listing, so the figures under the grid belong to the
    // rows read with them.
    const StockListing listing = listStock(gShopConnection, ids);
    QList<QStringList> rows;
    for (const StockLine &l : listing.lines)
        rows << QStringList {l.modelNo, l.onHand, l.sold, l.salePrice, l.subTotal};
    if (!rows.isEmpty())
        kv::ui::showRows(shopstock, rows);
    lblstocktotal->setText(QString::number(listing.quantity));
    lblstockamount->setText(listing.amount.toPlainString());
    kv::ui::paintRows(shopstock, EvenRow, OddStockRow);
}

void frmgoodsinfo::frmgoodsinfo_show_sold_goods()
{
    lbltsquantity->setText(QStringLiteral("0"));
    lblsaleamount->setText(QStringLiteral("0"));
    const SoldGoods sold = soldGoods(gShopConnection, txtgoodsdate->date(),
                                     kv::core::shopProfileText(QStringLiteral("Sinitial")));
    // Here the refusal comes back from soldGoods itself, whereas the stock side checks its
    // selection before any query. The zeros set above stay and the grid is emptied, so nothing of
    // an earlier day remains.
    if (sold.refusal) {
        kv::ui::tell(this, *sold.refusal);
        gridsaleproduct->clearContents();
        return;
    }
    QList<QStringList> rows;
    for (const SoldRow &r : sold.rows)
        rows << QStringList {r.billNo, r.goodsName, r.description, r.unitPrice};
    kv::ui::showRows(gridsaleproduct, rows);
    lbltsquantity->setText(QString::number(sold.quantity));
    lblsaleamount->setText(sold.amount.toPlainString());
    kv::ui::paintRows(gridsaleproduct, EvenRow, OddSaleRow);
}

// Clears both tabs, whichever is in front. clearContents keeps the row count and the headings, and
// the options and dates stay as chosen.
void frmgoodsinfo::btnsclearall_Click()
{
    shopstock->clearContents();
    gridsaleproduct->clearContents();
    for (QLabel *l : {lblstocktotal, lblstockamount, lbltsquantity, lblsaleamount})
        l->setText(QStringLiteral("0"));
}

// Serves both grids. The menus belong to the main window, so without one nothing is shown; the
// item is enabled only for a selected row, and this is decided at each pop-up because the item
// keeps its last state.
void frmgoodsinfo::popUp(QTableWidget *grid, const char *menuName, const char *itemName)
{
    havrel *main = havrel_instance(false);
    if (!main)
        return;
    if (QAction *item = main->menuItem(QLatin1String(itemName)))
        item->setEnabled(kv::ui::selectedRowShown(grid));
    if (QMenu *menu = main->contextMenu(QLatin1String(menuName)))
        menu->popup(QCursor::pos());
}

void frmgoodsinfo::print_shop_stock()
{
    // The option as it is now, not as at the last Show.
    if (optselctive->isChecked()) {
        // In this mode the mode text is empty and gReportKeyFrom carries a goods name; in the
        // other mode it carries a goods id. Readers of the key must look at the mode first.
        gStockListMode.clear();
        gReportKeyFrom = cmbpro_name->currentText();
    } else {
        gStockListMode = QStringLiteral("All");
        const QStringList ids = stockGoodsIds(gShopConnection);
        // With the ids 3, 7 and 12 the range runs from 3 to 12; with no stock both ends are empty,
        // which also avoids calling first() and last() on an empty list.
        gReportKeyFrom = ids.isEmpty() ? QString() : ids.first();
        gReportKeyTo = ids.isEmpty() ? QString() : ids.last();
    }
    // The globals are copied into the request and captured by value, so a later change to them
    // does not alter this list.
    const StockListRequest request {gStockListMode == QLatin1String("All"), gReportKeyFrom, gReportKeyTo};
    kv::designs::printReportNow(QStringLiteral("rshopstock"), [request] { return makeShopStockList(request); });
}

void frmgoodsinfo::print_sold_product()
{
    const QDate day = txtgoodsdate->date();
    // The global carries the day as text here, while the goods check puts a status word into it,
    // so its content depends on which print ran last.
    gNextBillNo = kv::designs::bodyDate(day);
    // The totals are passed as the label texts, which are "0" until a listing has filled them.
    // With the day they are copied into the closure, so it does not need the window.
    const QString quantity = lbltsquantity->text();
    const QString amount = lblsaleamount->text();
    kv::designs::printReportNow(QStringLiteral("rsalesgoods"), [=] {
        return makeSoldGoodsList(day, quantity, amount);
    });
}

namespace kv::stock {

// With a frame 10000 high and 12000 wide the window opens at left 4000 and top 2000.
void showGoodsInfo()
{
    // Left from the frame's height, top from its width.
    kv::ui::openOne<frmgoodsinfo>(
        kv::ui::Placement::at(int(kv::ui::frameHeight() / 2.5), kv::ui::frameWidth() / 6),
        [](frmgoodsinfo *f) { f->Form_Load(); });
}

// Both print entries act on a window that is already open and do nothing otherwise, since the
// options and totals to print live in it.
void goodsInfoPrintShopStock()
{
    if (auto *f = kv::ui::openedOne<frmgoodsinfo>())
        f->print_shop_stock();
}

void goodsInfoPrintSoldProduct()
{
    if (auto *f = kv::ui::openedOne<frmgoodsinfo>())
        f->print_sold_product();
}

} // namespace kv::stock
