#pragma once

// "Scean Barcode": pieces scanned in a row onto the wholesale invoice.

#include "lookupcallers.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The wholesale scan dialog: scans count styles into the invoice's scan list; Process (or
// Cancel) moves what was counted into the invoice and empties the list.
class frmScanBarcode : public QWidget
{
    Q_OBJECT

public:
    explicit frmScanBarcode(QObject *caller, QWidget *parent = nullptr);
    void Form_Load();

    QLineEdit *txtbarcode = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *btnreset = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblquantity = nullptr;

public slots:
    void Command1_Click();
    void Command2_Click();
    void btnreset_Click();

private:
    void frmScanBarcode_show_total();
    kv::wholesale::ScanCaller *caller() const;

    QPointer<QObject> m_caller;
};

// Opens the scan dialog over its caller (a ScanCaller), modal.
void showScanBarcode(const QVariant &caller);
