#pragma once

#include "caller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

// Registering wholesale customers one after another in one area. Opened by the wholesale
// invoice, which it shows again at Exit.
class frmcustomer_info : public QWidget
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

    // The invoice that opened the entry.
    void setInvoice(const kv::customers::Caller &invoice) { m_invoice = invoice; }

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

    kv::customers::Caller m_invoice;
};

// Opens the customer entry for the invoice the argument names (Caller::argument).
void showCustomerEntry(const QVariant &invoice);
