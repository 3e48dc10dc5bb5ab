#pragma once

// "Recive Card Amount": card money the bank has paid into the shop's account.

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

// Card money a card-holder bank paid the shop, optionally deposited into a deposit bank.
class frmcardrecive : public QWidget
{
    Q_OBJECT

public:
    explicit frmcardrecive(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtrccbid = nullptr;
    QLineEdit *txtdeposit_id = nullptr;
    QDateEdit *txtrccdate = nullptr;
    QLabel *lblrccbankname = nullptr;
    QLabel *lblcardnmae = nullptr;
    QLineEdit *txtrefenceno = nullptr;
    kv::ui::AmountBox *txtrcamount = nullptr;
    QLabel *HOServer = nullptr;
    QPushButton *btnrccrecive = nullptr;
    QPushButton *btnbclear_all = nullptr;
    QPushButton *btnrccancel = nullptr;

    // The bank list's answers.
    void cardBankChosen(const std::optional<kv::cashbook::BankChoice> &bank);
    void depositBankChosen(const std::optional<kv::cashbook::BankChoice> &bank);

public slots:
    void btnrccrecive_Click();
    void btnbclear_all_Click();
    void btnrccancel_Click();
    void txtrcamount_DblClick();

private:
    void openList(const QString &mode);
    void paintDepositBox();

    kv::core::HeadOfficeLink m_link;
    QPointer<frmsupplier_list> m_bankList;
};

// Opens the card receipt, or brings the open one to the front.
void showCardReceive();
