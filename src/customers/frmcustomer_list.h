#pragma once

// "Customer List": the wholesale customers to pick from.

#include "lookups_rules.h"
#include "wholesale/lookupcallers.h"

#include "platform/ui/lookuplist.h"

class QLineEdit;

// The customer list of the condition booking and of the money receipt: customers narrowed by
// a code typed while the grid has the focus. The caller (an AccountListCaller) stays disabled
// while the list is open.
class frmcustomer_list : public kv::ui::LookupList
{
    Q_OBJECT

public:
    explicit frmcustomer_list(QObject *caller, QWidget *parent = nullptr);
    // Lists the customers for the caller and disables it.
    void Form_Load();

public slots:
    void cmdok_Click() override;
    void cmdcancel_Click() override;

protected:
    QWidget *callerWindow() const override;
    void typedOnGrid(const QString &typed, bool backspace) override;
    void txtfind_Change() override { refill(); }

private:
    kv::customers::CustomerListFor serving() const;
    void refill();
};

// Opens the customer list for the caller the argument holds (kv::wholesale::callerArgument):
// the condition booking gets the customers with conditions to book, the receipt every one.
void showConditionCustomerList(const QVariant &caller);
