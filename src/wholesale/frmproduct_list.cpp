/*
 * Shows the styles in stock and hands the chosen one to the caller's next step. Opening and each
 * change of the find text run the same query and refill both the grid and the rows kept beside it.
 * A pick takes the kept row at the grid's current index, has pickStyle look up its goods, and
 * closes the list whether or not goods were found.
 */
#include "frmproduct_list.h"

#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

using namespace kv::wholesale;

frmproduct_list::frmproduct_list(QObject *caller, QWidget *parent)
    : LookupList({.name = QStringLiteral("frmproduct_list"),
                  .title = QStringLiteral("Goods List"),
                  .twips = QSize(7400, 6300),
                  .heads = {QStringLiteral("Product Style No."), QStringLiteral("Name"),
                            QStringLiteral("Description"), QStringLiteral("Design")},
                  .grid = QRect(120, 540, 7100, 4900),
                  .ok = QRect(4600, 5600, 1200, 400),
                  .cancel = QRect(5950, 5600, 1200, 400),
                  .findCaption = QStringLiteral("Find"),
                  .findLabel = QRect(120, 150, 680, 300),
                  .find = QRect(850, 120, 3000, 315),
                  .bringCallerBack = true},
                 caller,
                 parent)
{
    fgd_list->setTabKeyNavigation(true);
    // The widths go to columns 0, 1 and 2 in turn; the last column, the design, is given none
    // here.
    int column = 0;
    for (const int twips : {1900, 1800, 2000})
        fgd_list->setColumnWidth(column++, kv::px(twips));
    // Enter in the find box is Ok.
    kv::ui::onKey(txtfind, [this](QKeyEvent *key) {
        if (!kv::ui::isEnter(key))
            return false;
        pick();
        return true;
    });
}

GoodsListCaller *frmproduct_list::goodsCaller() const
{
    // The cast gives null for a missing caller or one that is no GoodsListCaller, and both users
    // of this method test for it.
    return dynamic_cast<GoodsListCaller *>(caller());
}

QWidget *frmproduct_list::callerWindow() const
{
    return goodsCaller() ? goodsCaller()->callerWindow() : nullptr;
}

void frmproduct_list::Form_Load()
{
    // Should clearing the box start a search, it does no harm: a blank find text lists the same
    // styles as the fill that follows.
    txtfind->clear();
    fill(listStyles(gShopConnection, QString()));
}

void frmproduct_list::fill(const QList<StyleRow> &rows)
{
    // Kept in the order shown, because pick reads m_rows by the grid's row number. Sorting one
    // without the other would hand over the wrong style.
    m_rows = rows;
    QList<QStringList> cells;
    for (const StyleRow &r : rows)
        cells.append({r.styleNo, r.name, r.description, r.design});
    showRows(cells);
}

void frmproduct_list::txtfind_Change()
{
    fill(listStyles(gShopConnection, txtfind->text()));
}

void frmproduct_list::pick()
{
    const int row = currentIndex();
    // The list may show a style with nothing on hand, as it goes by stock status. pickStyle then
    // gives nothing and the caller is not called.
    if (row >= 0 && goodsCaller()) {
        if (const auto goods = pickStyle(gShopConnection, m_rows.at(row))) {
            // Enabled before the answer is given, because a widget in a disabled window cannot
            // take the focus in Qt.
            goodsCaller()->callerWindow()->setEnabled(true);
            goodsCaller()->goodsPicked(*goods);
        }
    }
    kv::ui::closeWhole(this);
}

void showProductList(const QVariant &caller)
{
    // Left at a 3.5th of the frame's width, top at an eighth of its width.
    const int width = kv::ui::frameWidth();
    // The division by 3.5 is cut to a whole number: a frame 1400 wide gives left 400 and top 175.
    kv::ui::openLookup<frmproduct_list>(caller,
                                               kv::ui::Placement::at(int(width / 3.5), width / 8));
}
