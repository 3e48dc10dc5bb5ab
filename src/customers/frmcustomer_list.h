#pragma once

#include "lookupwindow.h"
#include "lookups_rules.h"

class QLineEdit;

// The customer list of the condition booking and of the money receipt: customers narrowed by
// a code typed while the grid has the focus. The caller stays disabled while the list is open.
class frmcustomer_list : public kv::customers::LookupWindow
{
    Q_OBJECT

public:
    explicit frmcustomer_list(QWidget *parent = nullptr);
    // Lists the customers for the caller and disables it.
    void Form_Load(const kv::customers::Caller &caller);

    QLineEdit *txtfind = nullptr;

public slots:
    void cmdok_Click() override;
    void cmdcancel_Click() override;

protected:
    void onGridKey(const QString &typed, bool backspace) override;

private:
    kv::customers::CustomerListFor serving() const;
    void refill();
};

// Opens the customer list for the window the argument names (Caller::argument):
// "frmconditionsale" gets the customers with conditions to book, any other the customers.
void showCustomerList(const QVariant &caller);
