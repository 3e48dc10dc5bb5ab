#pragma once

// "Customer List" of the wholesale invoice: the customer to sell to.

#include "lookupcallers.h"
#include "platform/ui/lookuplist.h"

// The customer list: the registered customers, narrowed by the beginning of a code typed on
// the grid; a pick writes the customer into the screen that opened the list.
class frmcus_sales : public kv::ui::LookupList
{
    Q_OBJECT

public:
    explicit frmcus_sales(QObject *caller, QWidget *parent = nullptr);
    void Form_Load();

    void pick();
    void cmdok_Click() override { pick(); }
    void cmdcancel_Click() override;

protected:
    void txtfind_Change() override;
    QWidget *callerWindow() const override;
    void enterOnGrid() override;

private:
    void fill(const QList<kv::wholesale::CustomerRow> &rows);
    kv::wholesale::CustomerListCaller *customerCaller() const;

    QList<kv::wholesale::CustomerRow> m_rows;
};

// Opens the customer list for the caller (a CustomerListCaller), or brings it to the front.
void showCustomerList(const QVariant &caller);
