#pragma once

// "Condition Sale Information": goods a customer takes on condition.

#include "lookupcallers.h"

#include "core/headofficelink.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Booking a condition sale for dispatch: the transport, where it is booked and delivered
// from, the booking reference and who booked it, and the two dates.
class frmconditionsale : public QWidget, public kv::wholesale::AccountListCaller
{
    Q_OBJECT

public:
    explicit frmconditionsale(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtinvoiceno = nullptr;
    QDateEdit *tdpbooking = nullptr;
    QDateEdit *txtdpacdate = nullptr;
    QLineEdit *txtcustomer_code = nullptr;
    QLineEdit *txtcustomer_name = nullptr;
    QLineEdit *txttranspoter = nullptr;
    QLineEdit *txtbooking = nullptr;
    QLineEdit *txtreference = nullptr;
    QLineEdit *txtdelivery = nullptr;
    QLineEdit *txtbookingby = nullptr;
    QPushButton *btnsave = nullptr;
    QPushButton *btnrevert = nullptr;
    QPushButton *btnexit = nullptr;
    QLabel *HOServer = nullptr;

public slots:
    void btnsave_Click();
    void btnrevert_Click();
    void btnexit_Click();

public:
    // The customer list's answer: the customer's first waiting invoice, then the transport.
    QWidget *callerWindow() override { return this; }
    bool booksConditions() const override { return true; }
    void accountPicked(const std::optional<kv::wholesale::AccountPick> &pick) override;
    void accountCancelled() override;

private:
    kv::core::HeadOfficeLink m_link;
};

// Opens the condition booking, or brings the open one to the front.
void showConditionSale();
