#pragma once

// "Money Receive Information": money a customer pays, on an invoice, a condition or on account.

#include "wholesale/lookupcallers.h"

#include "core/headofficelink.h"
#include "platform/db/storeonce.h"
#include "platform/money.h"

#include <QTime>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::ui {
class AmountBox;
}

// Money received from a wholesale customer: against an invoice, a condition sale or on
// account, by cash, condition, cheque, T.T or D.D.
class frmmoney_receive : public QWidget, public kv::wholesale::AccountListCaller
{
    Q_OBJECT

public:
    explicit frmmoney_receive(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtcustomer_code = nullptr;
    QLineEdit *txtcustomer_name = nullptr;
    QPlainTextEdit *txtaddress = nullptr;
    QComboBox *cmbtype = nullptr;
    QLineEdit *txtbank_name = nullptr;
    QLabel *lbldd_tt_no = nullptr;
    QLineEdit *txtreference_no = nullptr;
    QDateEdit *dtpreceivedate = nullptr;
    QLineEdit *txtdue_amount = nullptr;
    kv::ui::AmountBox *txtpaidamount = nullptr;
    QLineEdit *txtlessamount = nullptr;
    QLabel *HOServer = nullptr;
    QPushButton *btnadd = nullptr;
    QPushButton *btnsave = nullptr;
    QPushButton *btnrevert = nullptr;
    QPushButton *btnexit = nullptr;

public slots:
    void btnadd_Click();
    void btnsave_Click();
    void btnrevert_Click();
    void btnexit_Click();
    // A payment type chosen from the list.
    void cmbtype_Click(int index);
    // The reference box left.
    void txtreference_no_LostFocus();
    // The paid amount left.
    void txtpaidamount_LostFocus();

public:
    // The customer list's answer: the customer with the address, then the payment type.
    QWidget *callerWindow() override { return this; }
    void accountPicked(const std::optional<kv::wholesale::AccountPick> &pick) override;
    void accountCancelled() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void openCustomerList();
    void refillTypes();
    void greyBox(QLineEdit *box, bool grey);
    void forgetReceipt();

    kv::core::HeadOfficeLink m_link;
    // A Save whose outcome stayed open (the server could not be asked whether the receipt was
    // stored): the next Save looks first.
    kv::db::StoreOnce m_saveOnce;
    QTime m_saveTime; // of the last Save pressed
    // The receipt as the clerk sees it, as an open outcome keeps it.
    QString receiptShown() const;
    kv::Money m_conditionDue;
    std::optional<kv::Money> m_invoiceDue; // what the invoice the reference names owes
    bool m_partialConfirmed = false;
};

// Opens the money receipt, or brings the open one to the front.
void showMoneyReceive();
