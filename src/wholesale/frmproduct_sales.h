#pragma once

// "Invoice Creation": the wholesale invoice.

#include "frmproduct_sales_rules.h"
#include "invoicebook.h"
#include "lookupcallers.h"

#include "core/headofficelink.h"

#include <QTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::ui {
class PickBox;
}

// The wholesale invoice: a customer, lines by the goods list or the scan, the payment and
// Save; or a saved invoice of the date recalled to add lines or take lines back.
class frmproduct_sales : public QWidget,
                         public kv::wholesale::CustomerListCaller,
                         public kv::wholesale::GoodsListCaller,
                         public kv::wholesale::ScanCaller,
                         public kv::wholesale::AreaListCaller,
                         public kv::wholesale::CustomerEntryCaller
{
    Q_OBJECT

public:
    explicit frmproduct_sales(QWidget *parent = nullptr);
    void Form_Load();
    // Every time the screen comes to the front: both dates on the business day.
    void Form_Activate();

    QLabel *Label21 = nullptr;
    QLabel *HOServer = nullptr;
    QLineEdit *txtterri_code = nullptr;
    QLineEdit *txtteri = nullptr;
    QDateEdit *txtinvoice_date = nullptr;
    QDateEdit *txtdeli_date = nullptr;
    QComboBox *cmborder_no = nullptr;
    QLineEdit *txtcus_code = nullptr;
    QPushButton *cmdadd_cus = nullptr;
    QLineEdit *txtreference = nullptr;
    QLineEdit *txtcus_name = nullptr;
    QLineEdit *txtcus_address = nullptr;
    QLineEdit *txtamount_due = nullptr;
    QLineEdit *txtpro_code = nullptr;
    QPushButton *btnscanbarcode = nullptr;
    QLineEdit *txtpro_name = nullptr;
    QLineEdit *txtrate = nullptr;
    QLineEdit *txtstock_qnty = nullptr;
    QLineEdit *txtorder_qnty = nullptr;
    QLineEdit *txtinvoice_qnty = nullptr;
    QLineEdit *txtdis_per = nullptr;
    QPushButton *cmdadd_pro = nullptr;
    QCheckBox *chkcashmemo = nullptr;
    QTableWidget *frggrd = nullptr;
    QLineEdit *txttp_val = nullptr;
    QLabel *lbldiscount = nullptr;
    QLineEdit *txtnet_val = nullptr;
    QLineEdit *txttotal_quqntity = nullptr;
    QLineEdit *txttotal_vat = nullptr;
    QLineEdit *txt_net_payable = nullptr;
    kv::ui::PickBox *pamenttype = nullptr;
    QLabel *lblpayment_type = nullptr;
    kv::ui::PickBox *cmbptname = nullptr;
    QLineEdit *txtpaidamount = nullptr;
    QLineEdit *txtless = nullptr;
    QPushButton *cmdsave_next_cus = nullptr;
    QPushButton *cmdrevert = nullptr;
    QPushButton *cmdexit = nullptr;

    const kv::wholesale::InvoiceSheet &sheet() const { return m_sheet; }
    bool editInvoice() const { return m_sheet.recalled; }
    const kv::Money &maxUnitDiscount() const { return m_maxUnitDiscount; }
    const kv::core::HeadOfficeLink &link() const { return m_link; }

    // The look-ups' answers.
    QWidget *callerWindow() override { return this; }
    void customerPicked(const kv::wholesale::CustomerPick &pick) override;
    void customerCancelled() override;
    void goodsPicked(const kv::wholesale::GoodsPick &pick) override;
    kv::wholesale::ScanList &scanList() override { return m_scan; }
    kv::wholesale::ScanInvoice scanInvoice() override;
    void takeScanned() override;
    void areaPicked(const QString &code, const QString &name) override;
    void customerEntryClosed() override;
    void headOfficeDown() override;

    void frmproduct_sales_reset_form();
    void frmproduct_sales_clear_for_recall();
    void frmproduct_sales_clear_all();
    void frmproduct_sales_new_invoice();

public slots:
    void cmdadd_pro_Click();
    void cmdsave_next_cus_Click();
    void cmdrevert_Click();
    void cmdexit_Click();
    void cmborder_no_Click();
    void frggrd_DblClick();
    void pamenttype_Click();
    void btnscanbarcode_Click();
    void cmdadd_cus_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    kv::wholesale::InvoiceEntry invoiceEntry() const;
    QString invoiceNo() const;
    void showOutstanding(const kv::Money &outstanding);
    void buildCustomerFrame();
    void buildProductFrame();
    void buildTotalFrame();
    void wireKeys();

    bool txtcus_code_KeyPress(QKeyEvent *key);
    bool txtpro_code_KeyPress(QKeyEvent *key);
    bool txtorder_qnty_KeyPress(QKeyEvent *key);
    bool txtinvoice_qnty_KeyPress(QKeyEvent *key);
    bool txtdis_per_KeyPress(QKeyEvent *key);
    void txtdis_per_Change();
    void txtinvoice_date_Change();
    void txtless_LostFocus();
    void setDates(const QDate &day);
    void reloadInvoiceNumbers();

    // The grid and the total boxes as the sheet stands.
    void showSheet();
    void emptyEntryBoxes(bool withStock);
    void emptyCustomer();
    void enableEntry(bool withPayment);
    void tellRefusal(const kv::ui::Notice &notice);
    bool vatSet() const;

    kv::wholesale::InvoiceSheet m_sheet;
    kv::wholesale::ScanList m_scan;
    kv::Money m_maxUnitDiscount;
    kv::core::HeadOfficeLink m_link;
    // A Save whose outcome stayed open (the server could not be asked whether the invoice was
    // stored): the next Save looks first.
    kv::db::StoreOnce m_saveOnce;
    QTime m_saveTime; // of the last Save pressed
    // The invoice as the clerk sees it, as an open outcome keeps it.
    QString invoiceShown() const;
    bool m_settingDates = false;
    bool m_settlingDiscount = false;
    QString m_recalledNo; // the number of the invoice recalled
};

// Opens the wholesale invoice, or brings the open one to the front.
void showProductSales();
