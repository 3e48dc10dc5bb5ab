#pragma once

// "Application Initialization": the shop's own details (number, name, phone, …) as the
// administrator changes them.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

// Application Initialization: the shop profile, the duplicate-memo and exchange-day settings
// and the opening balance, changed by rights.
class frmconfigure : public QWidget
{
    Q_OBJECT

public:
    explicit frmconfigure(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtlincencenumber = nullptr;
    QLineEdit *txtshopinitial = nullptr;
    QLineEdit *txtshopname = nullptr;
    QLineEdit *txtphone = nullptr;
    kv::ui::PickBox *cmbmark = nullptr;
    QPlainTextEdit *txtaddress = nullptr;
    QLineEdit *txtemail = nullptr;
    QLineEdit *txtvatpercentage = nullptr;
    QLineEdit *txtvatregno = nullptr;
    QLineEdit *txtcom_amount = nullptr;
    QDateEdit *dtpstartdate = nullptr;
    kv::ui::PickBox *cmbdis_type = nullptr;
    QLineEdit *txtopening_amount = nullptr;
    QCheckBox *chkduplicate = nullptr;
    QLineEdit *txtchangedate = nullptr;
    QPushButton *btncancel = nullptr;
    QPushButton *btnallclear = nullptr;
    QPushButton *btnshopsave = nullptr;

public slots:
    void btnshopsave_Click();
    void btncancel_Click();
    void btnallclear_Click();
    void txtvatpercentage_Change();
    void txtvatpercentage_LostFocus();
    void txtvatregno_LostFocus();
    void txtchangedate_LostFocus();
};

void showShopSettings();
