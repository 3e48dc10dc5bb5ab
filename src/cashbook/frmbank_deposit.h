#pragma once

// "Account Deposit ": money taken from the till to a bank account. The template of a cash book
// window.

#include "cashentry.h"
#include "frmsupplier_list.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class AmountBox;
}

// The account deposit: cash (or the VAT collected) taken to one of the shop's banks.
class frmbank_deposit : public QWidget
{
    Q_OBJECT

public:
    explicit frmbank_deposit(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtbankid = nullptr;
    QDateEdit *txtdpacdate = nullptr;
    QLabel *lblacc_title = nullptr;
    QLabel *lblbankname = nullptr;
    QLineEdit *txtslipnumber = nullptr;
    QLabel *lblaccuntnumber = nullptr;
    kv::ui::AmountBox *txtdipamount = nullptr;
    QLabel *depam = nullptr;
    QLabel *lbltotaldepamount = nullptr;
    QLabel *HOServer = nullptr;
    QPushButton *btnsvebnk = nullptr;
    QPushButton *btndpcccancel = nullptr;

    // The bank list's answer: a bank fills the bank fields as one; nothing keeps them.
    void bankChosen(const std::optional<kv::cashbook::BankChoice> &bank);

public slots:
    void btnsvebnk_Click();
    void btndpcccancel_Click();

private:
    void frmbank_deposit_show_total();
    void frmbank_deposit_clear_entry();
    void openBankList();
    void clearBank();

    kv::core::HeadOfficeLink m_link;
    QString m_bankType;
    QPointer<frmsupplier_list> m_bankList;
};

// Opens the account deposit, or brings the open one to the front.
void showBankDeposit();
