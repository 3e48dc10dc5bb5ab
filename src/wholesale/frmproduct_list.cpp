#include "frmproduct_list.h"

#include "core/session.h"

#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

using namespace kv::wholesale;

frmproduct_list::frmproduct_list(QObject *caller, QWidget *parent)
    : LookupList(caller,
                 {QStringLiteral("frmproduct_list"), QStringLiteral("Goods List"),
                  QSize(7400, 6300), QStringLiteral("Find"), 850,
                  {QStringLiteral("Product Style No."), QStringLiteral("Name"),
                   QStringLiteral("Description"), QStringLiteral("Design")},
                  {1900, 1800, 2000}},
                 parent)
{
    // Enter in the find box is Ok.
    kv::ui::onKey(txtfind, [this](QKeyEvent *key) {
        if (!isEnter(key))
            return false;
        pick();
        return true;
    });
}

GoodsListCaller *frmproduct_list::goodsCaller() const
{
    return dynamic_cast<GoodsListCaller *>(caller());
}

QWidget *frmproduct_list::callerWindow() const
{
    return goodsCaller() ? goodsCaller()->callerWindow() : nullptr;
}

void frmproduct_list::Form_Load()
{
    txtfind->clear();
    fill(listStyles(gShopConnection, QString()));
}

void frmproduct_list::fill(const QList<StyleRow> &rows)
{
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
    if (row >= 0 && goodsCaller()) {
        if (const auto goods = pickStyle(gShopConnection, m_rows.at(row))) {
            goodsCaller()->callerWindow()->setEnabled(true);
            goodsCaller()->goodsPicked(*goods);
        }
    }
    kv::ui::closeWhole(this);
}

void showProductList(const QVariant &caller)
{
    QObject *by = caller.value<QObject *>();
    const auto where = kv::ui::Placement::at(int(kv::ui::frameWidth() / 3.5),
                                             kv::ui::frameWidth() / 8);
    const auto opened = kv::ui::openOne(
        kv::ui::theOne<frmproduct_list>(), where, [by] { return new frmproduct_list(by); },
        std::function<void(frmproduct_list *)>(&frmproduct_list::Form_Load));
    if (opened.form)
        opened.form->fgd_list->setFocus();
}
