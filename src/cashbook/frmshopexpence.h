#pragma once

#include "cashentry.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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
    QLineEdit *txtexamount = nullptr;
    QLabel *HOServer = nullptr;
    QPushButton *btnsexp = nullptr;
    QPushButton *btnsexpcall = nullptr;
    QPushButton *btnsexccancel = nullptr;

public slots:
    void btnsexp_Click();
    void btnsexpcall_Click();
    void btnsexccancel_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    kv::core::HeadOfficeLink m_link;
};

void showShopExpense();
