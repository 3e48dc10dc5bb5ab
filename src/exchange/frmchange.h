#pragma once

// "Change Goods": the bill check that starts every exchange. The salesperson types the
// number of the customer's earlier bill; a bill that passes is handed to the exchange screen
// and the main window's two entries to the exchange are switched off.

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmchange : public QWidget
{
    Q_OBJECT

public:
    explicit frmchange(QWidget *parent = nullptr);

    // Opens the dialog in the main window at its place, or brings the open one to the front.
    static frmchange *open();

    QLabel *Label1 = nullptr;
    QLineEdit *txtshopbill = nullptr;
    QPushButton *cbttopen = nullptr;
    QPushButton *cbttcancel = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *Label2 = nullptr;

    // How old a bill may be, read when the dialog loads.
    int allowed_days = 0;

    void Form_Load();
    void cbttopen_Click();
    void cbttcancel_Click();

protected:

private:
    void unload();
};
