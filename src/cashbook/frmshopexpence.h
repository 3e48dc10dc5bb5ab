#pragma once

// "Daily Expense": the day's expenses by ledger head.

#include "cashentry.h"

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

// The daily expense entry: one expense under a ledger head, taken out of the day's cash.
class frmshopexpence : public QWidget
{
    Q_OBJECT

public:
    explicit frmshopexpence(QWidget *parent = nullptr);
    void Form_Load();

    QComboBox *cmbaccount_head = nullptr;
    QPlainTextEdit *txtpurpose = nullptr;
    QDateEdit *txtsexdate = nullptr;
    kv::ui::AmountBox *txtexamount = nullptr;
    QLabel *HOServer = nullptr;
    QPushButton *btnsexp = nullptr;
    QPushButton *btnsexpcall = nullptr;
    QPushButton *btnsexccancel = nullptr;

public slots:
    void btnsexp_Click();
    void btnsexpcall_Click();
    void btnsexccancel_Click();

private:
    bool txtpurpose_KeyPress(QKeyEvent *key);

    kv::core::HeadOfficeLink m_link;
};

// Opens the daily expense, or brings the open one to the front.
void showShopExpense();
