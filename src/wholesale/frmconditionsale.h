#pragma once

#include "core/headofficelink.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Booking a condition sale for dispatch: the transport, where it is booked and delivered
// from, the booking reference and who booked it, and the two dates.
class frmconditionsale : public QWidget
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

private:
    kv::core::HeadOfficeLink m_link;
};

// Opens the condition booking, or brings the open one to the front.
void showConditionSale();
