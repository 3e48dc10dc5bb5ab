#pragma once

// "Central Return Goods": pieces of one style taken out of the stock as returned to the head
// office, rejected, lost or given away.

#include "core/headofficelink.h"

#include <QDate>
#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

class frmfactoryreturn : public QWidget
{
    Q_OBJECT

public:
    explicit frmfactoryreturn(QWidget *parent = nullptr);
    void Form_Load();

    // Opens the screen for administrators, or brings the open one to the front.
    static frmfactoryreturn *open();
    static frmfactoryreturn *instance();

    QLabel *Label5 = nullptr;
    kv::ui::PickBox *cmbreturn_type = nullptr;
    QLabel *lblfrbarcode_no = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QLineEdit *sprodiscription = nullptr;
    QLineEdit *spsize = nullptr;
    QLineEdit *sproname = nullptr;
    QLineEdit *txtquantity = nullptr;
    QPushButton *buttonbarok = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *buttoncancel = nullptr;
    QLabel *lblshowbrinfo = nullptr;
    QLabel *lblbnumber = nullptr;
    QLabel *HOServer = nullptr;

    // The button: looks the style up while none is shown, commits the return when one is.
    void buttonbarok_Click();
    void cmbreturn_type_Click();

    QDate returnDate() const { return m_returnDate; }
    qint64 counter(const QString &type) const { return m_counters.value(type); }

private:
    void lookUp();
    void commit();
    void frmfactoryreturn_reset_entry();
    void txtbarcode_Change();
    void txtquantity_Change();
    void openBarcodeEntry();

    QDate m_returnDate;
    QHash<QString, qint64> m_counters;
    kv::core::HeadOfficeLink m_link;
    bool m_clearing = false;
};
