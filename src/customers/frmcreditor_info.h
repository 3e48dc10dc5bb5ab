#pragma once

// "Sundry Debtors Information": a sundry debtor's details.

#include "frmcreditor_info_rules.h"

#include "platform/money.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

// The sundry debtors: register a debtor with the opening balance, or recall one by id and
// update it.
class frmcreditor_info : public QWidget
{
    Q_OBJECT

public:
    explicit frmcreditor_info(QWidget *parent = nullptr);
    void Form_Load();

    QDateEdit *dtppanaltydate = nullptr;
    QLineEdit *txtseid = nullptr;
    QCheckBox *chkdeb_active = nullptr;
    QLineEdit *txtemp_name = nullptr;
    kv::ui::PickBox *salarymonth = nullptr;
    QComboBox *designation = nullptr;
    QLineEdit *txtgross_salary = nullptr;
    QComboBox *txtwork_at = nullptr;
    QLineEdit *txtactual_balance = nullptr;
    QLineEdit *txtarea_name = nullptr;
    QLineEdit *lblpenalty = nullptr;
    QPushButton *btnsave_panalty = nullptr;
    QPushButton *btnclear_all = nullptr;
    QPushButton *btncancel = nullptr;

public slots:
    void btnsave_panalty_Click();
    void btnclear_all_Click();
    void btncancel_Click();
    // The id box left: upper case, and an id taken already is said so.
    void txtseid_LostFocus();

private:
    void recall();
    void clearAll();
    bool recalled() const;
    kv::customers::DebtorEntry typedEntry() const;

    kv::Money m_recalledBalance;
};

// Opens the sundry debtors, or brings the open window to the front.
void showSundryDebtors();
