#pragma once

// "Employee Advance Information" and "Employee Penalty Information": an amount booked to an
// employee and a month, the month's total so far, and the save.

#include "moneyentry_rules.h"

#include "core/headofficelink.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class AmountBox;
class PickBox;
} // namespace kv::ui

class frmemp_moneyentry : public QWidget
{
    Q_OBJECT

public:
    QLineEdit *txtseid = nullptr;
    QLabel *lblemployename = nullptr;
    QLabel *lbldesgnation = nullptr;
    QLabel *lblworkon = nullptr;
    QDateEdit *dtppanaltydate = nullptr;
    kv::ui::PickBox *salarymonth = nullptr;
    QLabel *lblpenalty = nullptr;
    kv::ui::AmountBox *txtpenalty = nullptr;
    QLineEdit *txtpanalty_reason = nullptr;
    QPushButton *btncancel = nullptr;
    QPushButton *btnclear_all = nullptr;
    QPushButton *btnsave_panalty = nullptr;
    QLabel *HOServer = nullptr;

    void Form_Load();
    void lookUp();
    void fillMonths();
    void showMonthTotal();
    void btnsave_panalty_Click();
    void clearAll();

    const kv::core::HeadOfficeLink &link() const { return m_link; }

protected:
    frmemp_moneyentry(kv::payroll::EntryKind kind, QWidget *parent);

private:
    void checkMonth();

    kv::payroll::EntryKind m_kind;
    kv::core::HeadOfficeLink m_link;
};

class frmemp_advance : public frmemp_moneyentry
{
    Q_OBJECT

public:
    explicit frmemp_advance(QWidget *parent = nullptr);
    static frmemp_advance *open();
};

class frmemp_panalty : public frmemp_moneyentry
{
    Q_OBJECT

public:
    explicit frmemp_panalty(QWidget *parent = nullptr);
    // Administrators only; an ordinary user is told so.
    static frmemp_panalty *open();
};
