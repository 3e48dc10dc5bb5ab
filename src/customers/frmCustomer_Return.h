#pragma once

// The customer return: pieces a wholesale customer brings back.

#include "core/headofficelink.h"
#include "platform/db/storeonce.h"

#include "wholesale/lookupcallers.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Customer Return Goods Information": the pieces a wholesale customer brings back, scanned
// against the customer's invoices, then taken back off them on Finish.
class frmCustomer_Return : public QWidget, public kv::wholesale::CustomerListCaller
{
    Q_OBJECT

public:
    explicit frmCustomer_Return(QWidget *parent = nullptr);
    void Form_Load();

    QLabel *dtinfor = nullptr;
    QLabel *HOServer = nullptr;
    QLineEdit *txtcus_code = nullptr;
    QLineEdit *txtcus_name = nullptr;
    QPlainTextEdit *txtcus_address = nullptr;
    QLineEdit *txtteri = nullptr;
    QLineEdit *txtterri_code = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QLabel *lblproductname = nullptr;
    QLabel *lbldiscription = nullptr;
    QLabel *lblmodelno = nullptr;
    QLabel *lbldesign = nullptr;
    QLabel *lblprice = nullptr;
    QLabel *lblquantity = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *btncrcancel = nullptr;

    const kv::core::HeadOfficeLink &link() const { return m_link; }

    // The customer list's answers.
    QWidget *callerWindow() override { return this; }
    void customerPicked(const kv::wholesale::CustomerPick &pick) override;
    void customerCancelled() override;

public slots:
    void Command1_Click();
    void Command3_Click();
    void btncrcancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool txtcus_code_KeyPress(QKeyEvent *key);
    void frmCustomer_Return_reset_entry();
    void frmCustomer_Return_show_scanned_quantity();
    void showTotal(bool finishWhenPending);

    kv::core::HeadOfficeLink m_link;
    // A Finish whose outcome stayed open (the server could not be asked whether the returns
    // were stored): the next Finish looks first.
    kv::db::StoreOnce m_finishOnce;
    QDate m_finishDay; // the business day of the last Finish pressed, and its time
    QTime m_finishTime;
};

// Opens the customer return, or brings the open one to the front.
void showCustomerReturn();
