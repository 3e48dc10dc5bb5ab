#pragma once

// The screens the wholesale look-ups serve. A look-up is opened by its name with its caller
// as the argument (a QObject that implements the caller's interface); it writes its answer
// through the interface and enables the caller again whenever it closes.

#include "frmScanBarcode_rules.h"
#include "frmcus_sales_rules.h"
#include "frmproduct_list_rules.h"

#include <QObject>
#include <QVariant>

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

// The area list's caller: the wholesale invoice (the area list comes with the customers).
class AreaListCaller
{
public:
    virtual ~AreaListCaller() = default;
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
