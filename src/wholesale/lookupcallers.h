#pragma once

// The screens the look-ups serve, the wholesale ones and the customer accounts' ones. A
// look-up is opened by its name with its caller as the argument (a QObject that implements
// the caller's interface); it writes its answer through the interface and enables the caller
// again whenever it closes. A look-up never reaches into its caller's boxes.

#include "frmScanBarcode_rules.h"
#include "frmcus_sales_rules.h"
#include "frmproduct_list_rules.h"

#include <QObject>
#include <QVariant>

#include <optional>

class QWidget;

namespace kv::wholesale {

// The customer list's caller: the wholesale invoice, the customer return.
class CustomerListCaller
{
public:
    virtual ~CustomerListCaller() = default;
    // The window the list keeps disabled while it is open.
    virtual QWidget *callerWindow() = 0;
    // A pick: the caller writes the code before the name.
    virtual void customerPicked(const CustomerPick &pick) = 0;
    // Cancel: the caller empties its code, name and address and takes the focus to its code.
    virtual void customerCancelled() = 0;
};

// The goods list's caller: the wholesale invoice.
class GoodsListCaller
{
public:
    virtual ~GoodsListCaller() = default;
    virtual QWidget *callerWindow() = 0;
    virtual void goodsPicked(const GoodsPick &pick) = 0;
};

// The scan dialog's caller: the wholesale invoice, which holds the scan list.
class ScanCaller
{
public:
    virtual ~ScanCaller() = default;
    virtual ScanList &scanList() = 0;
    virtual ScanInvoice scanInvoice() = 0;
    // Process: the counted styles become lines of the invoice.
    virtual void takeScanned() = 0;
};

// The area list's caller: the wholesale invoice, the customer entry.
class AreaListCaller
{
public:
    virtual ~AreaListCaller() = default;
    // Every area (the customer entry) or only the areas that have customers (the invoice).
    virtual bool offersEveryArea() const { return false; }
    // OK on an area: the caller writes it and takes the focus on.
    virtual void areaPicked(const QString &code, const QString &name) = 0;
};

// The customer entry's caller: the wholesale invoice hides itself while the entry is open.
class CustomerEntryCaller
{
public:
    virtual ~CustomerEntryCaller() = default;
    // The entry's Exit: the caller is shown again.
    virtual void customerEntryClosed() = 0;
    // The entry's save found the head office down: the caller's indicator turns red.
    virtual void headOfficeDown() = 0;
};

// What the customer list of the condition booking and the money receipt hands its caller:
// the customer and, for the booking, the customer's first waiting invoice, for the receipt
// the customer's address.
struct AccountPick
{
    QString code;
    QString name;
    QString detail;
};

// The customer list's caller: the condition booking, the money receipt. The list keeps the
// caller's window disabled while it is open.
class AccountListCaller
{
public:
    virtual ~AccountListCaller() = default;
    virtual QWidget *callerWindow() = 0;
    // The booking lists the customers with a condition sale waiting; the receipt every one.
    virtual bool booksConditions() const { return false; }
    // OK: the pick, or nothing when the row holds no customer (or the booking's customer has
    // no invoice waiting any more).
    virtual void accountPicked(const std::optional<AccountPick> &pick) = 0;
    // Cancel: the caller empties its code and name.
    virtual void accountCancelled() = 0;
};

// The argument a caller opens a look-up with.
inline QVariant callerArgument(QObject *caller)
{
    return QVariant::fromValue(caller);
}
template<class Interface> Interface *callerOf(const QVariant &argument)
{
    return dynamic_cast<Interface *>(argument.value<QObject *>());
}

} // namespace kv::wholesale
