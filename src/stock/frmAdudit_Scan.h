#pragma once

// The stock audit: style numbers scanned one piece at a time, counted in ScanData, printed
// by model number or by style number. The program's last window.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAdudit_Scan : public QWidget
{
    Q_OBJECT

public:
    explicit frmAdudit_Scan(QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtbarcode = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *btnreset = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblquantity = nullptr;

public slots:
    void Command1_Click();
    void btnreset_Click();

private:
    void frmAdudit_Scan_show_total();
};
