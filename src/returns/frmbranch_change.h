#pragma once

// "Inter Branch Change Goods Information": pieces gathered for another branch of the chain,
// then sent under a transfer reference.

#include "core/headofficelink.h"
#include "platform/db/storeonce.h"

#include <QDate>
#include <QDialog>
#include <QTime>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class PickBox;
}

class frmbranch_change : public QDialog
{
    Q_OBJECT

public:
    explicit frmbranch_change(QWidget *parent = nullptr);
    void Form_Load();

    // Opens the window modally, afresh, centred on the screen.
    static frmbranch_change *openModal();

    QLabel *lblheader = nullptr;
    kv::ui::PickBox *cmb_shop_name = nullptr;
    QLabel *lblbox_no = nullptr;
    QLabel *eraddress = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QLabel *lblproductname = nullptr;
    QLabel *lbldiscription = nullptr;
    QLabel *lblmodelno = nullptr;
    QLabel *lbldesign = nullptr;
    QLabel *lblprice = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QLabel *lblquantity = nullptr;
    QLabel *HOServer = nullptr;

    QString receiver_shop_no;
    QDate transferDate() const { return m_transferDate; }

    void cmb_shop_name_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    // The reference the window shows: the day's next one (the commit takes it again).
    void frmbranch_change_make_reference_no();

protected:
    void reject() override;

private:
    void frmbranch_change_clear_labels();
    void frmbranch_change_show_scanned_quantity();

    QDate m_transferDate;
    kv::core::HeadOfficeLink m_link;
    // A Finish whose outcome stayed open (the server could not be asked whether the transfer
    // was stored): the next Finish looks first.
    kv::db::StoreOnce m_finishOnce;
    QTime m_finishTime; // of the last Finish pressed
};
