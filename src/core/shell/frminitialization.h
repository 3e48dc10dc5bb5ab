#pragma once

// " ApplicationInitialization": the first-run set-up of a new shop.

#include "frminitialization_rules.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The first-run set-up: asks for the shop's profile, writes it and goes on to the splash.
class frminitialization : public QWidget
{
    Q_OBJECT

public:
    explicit frminitialization(QWidget *parent = nullptr);
    void Form_Load();

    QLabel *picBox = nullptr;
    QLabel *Label7 = nullptr;
    QFrame *Frame2 = nullptr;
    QLineEdit *txtlincencenumber = nullptr;
    QLineEdit *txtshopinitial = nullptr;
    QLineEdit *txtshopname = nullptr;
    QLineEdit *txtopening_amount = nullptr;
    QLineEdit *txtphone = nullptr;
    QLineEdit *txtchangedate = nullptr;
    QComboBox *cmbmark = nullptr;
    QLineEdit *txtemail = nullptr;
    QLineEdit *txtsystempassword = nullptr;
    QLineEdit *txtsystemconfirm = nullptr;
    QLabel *lblinitialhint = nullptr;
    QPlainTextEdit *txtaddress = nullptr;
    QDateEdit *dtpstartdate = nullptr;
    QCheckBox *chkduplicate = nullptr;
    QPushButton *btncancel = nullptr;
    QPushButton *btnallclear = nullptr;
    QPushButton *btnshopsave = nullptr;

    // The entries as they stand, as the save reads them.
    kv::core::SetupEntries entries() const;

public slots:
    void Label7_Click();
    void btnshopsave_Click();
    void btnallclear_Click();
    void btncancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *fieldWidget(kv::core::SetupRefusal::Field field) const;
    bool m_saved = false;
};

// Loads and shows the first-run set-up.
void showInitializationWindow();
