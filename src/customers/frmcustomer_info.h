#pragma once

// "Customer Information": a wholesale customer's details.

#include "wholesale/lookupcallers.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

// Registering wholesale customers one after another in one area. Opened by the wholesale
// invoice (a CustomerEntryCaller), which it shows again at Exit. The area comes from the area
// list, which the entry opens as its caller.
class frmcustomer_info : public QWidget, public kv::wholesale::AreaListCaller
{
    Q_OBJECT

public:
    explicit frmcustomer_info(QWidget *parent = nullptr);

    QLineEdit *txtmarket_code = nullptr;
    QLabel *lblmarket_name = nullptr;
    QLineEdit *txtcustomer_code = nullptr;
    QLineEdit *txtcustomer_name = nullptr;
    kv::ui::PickBox *cmbcus_grade = nullptr;
    QLineEdit *txtcontract_person = nullptr;
    QLineEdit *txtcustomer_address = nullptr;
    QLineEdit *txtcontractnumber = nullptr;
    QPushButton *btnadd = nullptr;
    QPushButton *btnsave = nullptr;
    QPushButton *btnrevert = nullptr;
    QPushButton *btnexit = nullptr;

    // The invoice that opened the entry (the openScreen argument).
    void setInvoice(const QVariant &invoice) { m_invoice = invoice.value<QObject *>(); }

    // The area list's answer: every area is offered; a pick fills the area and the focus
    // goes to the customer code.
    bool offersEveryArea() const override { return true; }
    void areaPicked(const QString &code, const QString &name) override;

public slots:
    void btnadd_Click();
    void btnsave_Click();
    void btnrevert_Click();
    void btnexit_Click();

private:
    void openAreaList();
    void checkCode();
    void lockEntry(bool locked);
    void mirror(const QVariantList &arguments);

    kv::wholesale::CustomerEntryCaller *invoice() const;

    QPointer<QObject> m_invoice;
};

// Opens the customer entry for the invoice the argument holds (kv::wholesale::callerArgument).
void showCustomerEntry(const QVariant &invoice);
