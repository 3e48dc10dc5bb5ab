#pragma once

#include "cashentry.h"
#include "frmsupplier_list_rules.h"

#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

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
    QLineEdit *txtrcamount = nullptr;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openList(const QString &mode);
    void paintDepositBox(bool focused);

    kv::core::HeadOfficeLink m_link;
};

void showCardReceive();
