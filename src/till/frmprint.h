#pragma once

// The print dialog: reprints a receive challan, a duplicate of a cash memo, the daily
// expense voucher of a date or a customer invoice. It sets the hand-over values the design
// reads, previews the design and closes. Designs that find nothing reopen it on their tab.

#include "frmprint_rules.h"

#include <QWidget>

class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabBar;

class frmprint : public QWidget
{
    Q_OBJECT

public:
    explicit frmprint(QWidget *parent = nullptr);
    ~frmprint() override;

    // The open dialog, or nullptr.
    static frmprint *instance();
    // Opens the dialog as a child of the main window (or brings the open one to the front).
    // A tab (0 to 3) is selected as a click on it would; a null argument keeps the tab.
    static frmprint *open(const QVariant &tab = QVariant());

    QTabBar *SSTab1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *txtbillnum = nullptr;
    QDateEdit *dtpexpdate = nullptr;
    QPushButton *buttonbill = nullptr;
    QPushButton *btnpcancel = nullptr;

    void selectTab(int tab);
    void buttonbill_Click();
    void btnpcancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void SSTab1_Click();
    kv::till::PrintTab currentTab() const;
    bool openDesign(const kv::till::PrintOrder &order);
    bool nextTab(const QKeyEvent *key);
    void unload();
    void forget();
};
