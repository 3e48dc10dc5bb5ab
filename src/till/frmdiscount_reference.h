#pragma once

// "Discount Information": a bill's total discount granted by reference. It names the
// beneficiary, the contact number and the approver, spreads the discount over the lines of the
// screen that opened it and leaves the reference text in that screen's hidden box; the
// screen's Finish stores it.

#include "frmdiscount_reference_rules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmdiscount_reference : public QDialog
{
    Q_OBJECT

public:
    // callerCaption: the caption of the window that was active when the dialog opened.
    explicit frmdiscount_reference(const QString &callerCaption, QWidget *parent = nullptr);

    // Opens the dialog (modal) over the active screen.
    static frmdiscount_reference *showOverActiveScreen();

    QLineEdit *txtdiscount_name = nullptr;
    QLineEdit *txtdiscount_contact = nullptr;
    QLineEdit *txtapproved_by = nullptr;
    QLineEdit *txtref_discount = nullptr;
    QPushButton *btnsave_data = nullptr;
    QPushButton *btncancel = nullptr;

    void btnsave_data_Click();
    void btncancel_Click();

private:
    void Form_Load();
    void txtref_discount_Change();
    kv::till::DiscountTarget *target() const;
    kv::Money callerTotal() const;
};
