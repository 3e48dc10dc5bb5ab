/*
 * Looks up one style's goods, counts its pieces of a chosen status and prints them as a stock
 * barcode list. The key is a style number or, together with a goods name, a design number that is
 * first turned into a style; either way the style is kept in m_style. The Show handler checks the
 * entries, finds the style, clears the grid and fills its single row. A print then joins that kept
 * style with the status option as it stands at that moment. The context menu belongs to the main
 * window, and checkBarcodePrint is the way back in to the open form.
 */
#include "frmcheck_barcode.h"

#include "designs.h"
#include "windows.h"

#include "core/session.h"
#include "core/shell/havrel.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/listgrid.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace kv::stock;

namespace {

const QColor EvenRow(223, 255, 255);
const QColor OddRow(240, 240, 255);

// Qt radio buttons exclude each other among siblings, so the parent frame makes the group: the
// search kind in Frame1 and the status in Frame2 are chosen independently.
QRadioButton *option(QWidget *parent, const char *name, const char *caption, const QRect &twips)
{
    auto *o = new QRadioButton(QLatin1String(caption), parent);
    o->setObjectName(QLatin1String(name));
    o->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return o;
}

} // namespace

frmcheck_barcode::frmcheck_barcode(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmcheck_barcode"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check Goods Information"));
    setFixedSize(kv::pxSize(8300, 4200));
    auto *title = kv::ui::label(this, QString(), QStringLiteral("Check Goods Information"), QRect(2400, 60, 3600, 400));
    kv::ui::useFont(title, QStringLiteral("Times New Roman"), 15.75);
    QFont f = title->font();
    f.setUnderline(true);
    title->setFont(f);
    auto *keys = kv::ui::frame(this, QStringLiteral("Frame1"), QRect(120, 500, 5000, 1200));
    Opt_styleno = option(keys, "Opt_styleno", "Style", QRect(100, 100, 1000, 280));
    Opt_styleno->setChecked(true);
    optgdesign = option(keys, "optgdesign", "Design", QRect(1200, 100, 1000, 280));
    proname = new kv::ui::PickBox(keys);
    proname->setObjectName(QStringLiteral("proname"));
    proname->setGeometry(kv::pxRect(2300, 80, 2600, 300));
    proname->setEnabled(false);
    txtsearch_key = kv::ui::lineBox(keys, QStringLiteral("txtsearch_key"), QRect(100, 600, 2600, 360));
    txtsearch_key->setMaxLength(12);
    txtsearch_key->setToolTip(QStringLiteral("Insert a Goods Style Number"));
    QFont bold = txtsearch_key->font();
    bold.setBold(true);
    txtsearch_key->setFont(bold);
    auto *statuses = kv::ui::frame(this, QStringLiteral("Frame2"), QRect(120, 1750, 5000, 420));
    Option1 = option(statuses, "Option1", "All", QRect(100, 60, 800, 280));
    Option1->setChecked(true);
    optstock = option(statuses, "optstock", "Stock", QRect(1000, 60, 900, 280));
    kv::ui::setForeground(optstock, QColor(0, 128, 0));
    optsale = option(statuses, "optsale", "Sale", QRect(2000, 60, 900, 280));
    kv::ui::setForeground(optsale, QColor(255, 128, 0));
    optreturn = option(statuses, "optreturn", "Return", QRect(3000, 60, 1000, 280));
    kv::ui::setForeground(optreturn, QColor(0, 0, 192));
    optreject = option(statuses, "optreject", "Reject", QRect(4000, 60, 950, 280));
    kv::ui::setForeground(optreject, QColor(192, 0, 0));
    fabricpattan = kv::ui::listGrid(this, QStringLiteral("fabricpattan"),
                             {QStringLiteral("Goods Name           "), QStringLiteral(" Model No        "),
                              QStringLiteral("Size"), QStringLiteral("  Colour    "),
                              QStringLiteral("Unit Price"), QStringLiteral("Quantity")},
                             QRect(120, 2300, 8000, 1100), 1, kv::ui::GridColumns::FitContents);
    fabricpattan->setContextMenuPolicy(Qt::CustomContextMenu);
    fabricpattan->setToolTip(QStringLiteral(" Selected Goods List"));
    boutton_search = kv::ui::button(this, QStringLiteral("boutton_search"), QStringLiteral("&Show"), QRect(5400, 600, 1300, 400));
    boutton_search->setDefault(true);
    boutton_search->setEnabled(false);
    btnbclear_all = kv::ui::button(this, QStringLiteral("btnbclear_all"), QStringLiteral("Clear &All"), QRect(5400, 1100, 1300, 400));
    btnbnkcancel = kv::ui::button(this, QStringLiteral("btnbnkcancel"), QStringLiteral("&Cancel"), QRect(5400, 1600, 1300, 400));
    kv::ui::paintRows(fabricpattan, EvenRow, OddRow);

    // Only the first two characters of a style are checked as they are typed: with one character
    // in the box the second is tested, and with two the third passes untested. Backspace,
    // unprintable keys and design searches return false before the database is asked.
    kv::ui::onKey(txtsearch_key, [this](QKeyEvent *e) {
        const QString t = e->text();
        if (t.size() != 1 || e->key() == Qt::Key_Backspace || searchBy() != SearchBy::Style
            || txtsearch_key->text().size() >= 2 || !t.at(0).isPrint())
            return false;
        return !groupInitialBegins(gShopConnection, txtsearch_key->text(), t.at(0));
    });
    kv::ui::on(txtsearch_key, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText fires textChanged again, so this handler runs nested; the nesting ends as soon
        // as upperStart leaves the text unchanged.
        if (text.size() <= 2 && upperStart(text) != text) {
            txtsearch_key->setText(upperStart(text));
            txtsearch_key->setCursorPosition(int(text.size()));
        }
        boutton_search->setEnabled(searchEnabled(searchBy(), text));
    });
    // The names are read again at each click, so the list follows the stock. Index -1 leaves none
    // chosen, because checkSearch must be able to refuse a design search without a goods name.
    kv::ui::onClicked(optgdesign, this, [this] {
        proname->setEnabled(true);
        proname->clear();
        proname->addItems(checkGoodsNames(gShopConnection));
        proname->setCurrentIndex(-1);
    });
    kv::ui::onClicked(Opt_styleno, this, [this] {
        proname->clear();
        proname->setEnabled(false);
        txtsearch_key->setFocus();
    });
    kv::ui::onClicked(boutton_search, this, &frmcheck_barcode::boutton_search_Click);
    kv::ui::onClicked(btnbclear_all, this, [this] {
        txtsearch_key->clear();
        clearResult();
    });
    kv::ui::onClicked(btnbnkcancel, this, [this] { kv::ui::closeWhole(this); });
    kv::ui::on(fabricpattan, &QWidget::customContextMenuRequested, this, [this] {
        havrel *main = havrel_instance(false);
        if (!main)
            return;
        // The item is shared with the main window and keeps its last state, so it is set afresh
        // before each pop-up. print_stock_barcode tests the same rule again, since the options may
        // change in between.
        if (QAction *item = main->menuItem(QStringLiteral("mPrintThischeckbarcod")))
            item->setEnabled(mayPrintStockBarcode(gUserStatus, status(), kv::ui::selectedRowShown(fabricpattan)));
        if (QMenu *menu = main->contextMenu(QStringLiteral("mcheckbarcod")))
            menu->popup(QCursor::pos());
    });

    // Searching starts by style: the keys are in the style box as the window opens, so a style
    // typed or scanned at once is not lost on the Style option.
    txtsearch_key->setFocus();
}

SearchBy frmcheck_barcode::searchBy() const
{
    return optgdesign->isChecked() ? SearchBy::Design : SearchBy::Style;
}

// Option1 is not read: when none of the other four is checked, the answer is All.
PieceStatus frmcheck_barcode::status() const
{
    if (optstock->isChecked())
        return PieceStatus::Stock;
    if (optsale->isChecked())
        return PieceStatus::Sale;
    if (optreturn->isChecked())
        return PieceStatus::Return;
    if (optreject->isChecked())
        return PieceStatus::Reject;
    return PieceStatus::All;
}

// Keeps one empty row rather than none. The row is painted again after clearContents, which
// removes the cell items along with whatever they carried.
void frmcheck_barcode::clearResult()
{
    fabricpattan->setRowCount(1);
    fabricpattan->clearContents();
    kv::ui::paintRows(fabricpattan, EvenRow, OddRow);
}

void frmcheck_barcode::boutton_search_Click()
{
    const CheckEntries entries {searchBy(), txtsearch_key->text(), proname->currentText()};
    if (const auto refusal = checkSearch(entries)) {
        // A refusal that names this box means its key is blank, so trimming empties it: three
        // spaces become no text, and the textChanged handler then sets the Show button anew.
        if (refusal->focus == QLatin1String("txtsearch_key"))
            txtsearch_key->setText(txtsearch_key->text().trimmed());
        kv::ui::tell(this, *refusal);
        return;
    }
    // A style is taken exactly as typed, while a design goes through the receipts and gives an
    // empty style when nothing matches.
    m_style = entries.by == SearchBy::Style
        ? entries.key
        : styleOfDesign(gShopConnection, entries.goodsItem, entries.key);
    // Clearing comes before the early returns, so a search that finds nothing leaves an empty row
    // and not the goods of the search before.
    clearResult();
    if (m_style.isEmpty())
        return;
    const auto goods = checkStyle(gShopConnection, m_style, status());
    if (!goods)
        return;
    kv::ui::showRows(fabricpattan, {{goods->goodsName, goods->modelNo, goods->size, goods->colour,
                             goods->unitPrice, QString::number(goods->quantity)}});
    kv::ui::paintRows(fabricpattan, EvenRow, OddRow);
}

void frmcheck_barcode::print_stock_barcode()
{
    // An ordinary user prints the pieces in stock only, whatever the menu offered.
    if (!mayPrintStockBarcode(gUserStatus, status(), kv::ui::selectedRowShown(fabricpattan)))
        return;
    // For the choice All this becomes "0123"; a user with status 0 gets past the test above only
    // with Stock, so for them it is "1".
    gNextBillNo = statusWord(status());
    gItemBarcode = m_style;
    // The list is built from these copies, so the closure depends neither on the window nor on the
    // globals keeping their values.
    const QString style = m_style, word = gNextBillNo;
    kv::designs::printReportNow(QStringLiteral("rshopstockbarcode"),
                                 [=] { return makeStockBarcodeList(style, word); });
}

namespace kv::stock {

void showCheckBarcode()
{
    kv::ui::openOne<frmcheck_barcode>(kv::ui::Placement::frameShare(3, 5));
}

// Does nothing when the window is not open; it does not open one, as there would be no searched
// style to print.
void checkBarcodePrint()
{
    if (auto *f = kv::ui::openedOne<frmcheck_barcode>())
        f->print_stock_barcode();
}

} // namespace kv::stock
