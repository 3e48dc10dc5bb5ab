#pragma once

// "Goods List" of the wholesale invoice: the style to add.

#include "lookupcallers.h"
#include "platform/ui/lookuplist.h"

// The goods list: the styles in stock, narrowed by any part of the style number; a pick
// hands the style to the wholesale invoice's next line.
class frmproduct_list : public kv::ui::LookupList
{
    Q_OBJECT

public:
    explicit frmproduct_list(QObject *caller, QWidget *parent = nullptr);
    void Form_Load();

    void pick();
    void cmdok_Click() override { pick(); }

protected:
    void txtfind_Change() override;
    QWidget *callerWindow() const override;

private:
    void fill(const QList<kv::wholesale::StyleRow> &rows);
    kv::wholesale::GoodsListCaller *goodsCaller() const;

    QList<kv::wholesale::StyleRow> m_rows;
};

// Opens the goods list for the caller (a GoodsListCaller), or brings it to the front.
void showProductList(const QVariant &caller);
