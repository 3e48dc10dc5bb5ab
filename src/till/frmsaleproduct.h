#pragma once

// The sale screen "Sale Goods": the till. Its rules live in frmsaleproduct_rules.h and
// salefinish.h; this window maps them onto its controls.

#include "discounttarget.h"
#include "frmsaleproduct_rules.h"
#include "saleclock.h"

#include "core/headofficelink.h"
#include "platform/db/storeonce.h"
#include "platform/ui/pickbox.h"

#include <QTime>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class frmsaleproduct : public QWidget, public kv::till::DiscountTarget
{
    Q_OBJECT

public:
    explicit frmsaleproduct(QWidget *parent = nullptr);
    ~frmsaleproduct() override;

    // The open sale screen, or nullptr.
    static frmsaleproduct *instance();
    // Opens the screen maximised in the main window's frame (or on its own without one), or
    // brings the open one to the front.
    static frmsaleproduct *open();

    // ---- public members other windows use
    std::int16_t serialnum = 1;
    std::int16_t goods_found = 0;
    QString sgetpid;
    kv::Money sgrossamount;
    std::int16_t sal_com = 0;

    void sbuttoadd_Click();
    void Select_Product_delete();
    void sbuttonfinish_Click();
    void btnsclearall_Click();
    void lbltotaldis_DblClick();
    void pamenttype_Click();
    void frmsaleproduct_tick_clock();
    void Timer1_Timer();

    // ---- controls
    QDateEdit *saledate = nullptr;
    QLabel *salebillno = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QLabel *lblbarcodenum = nullptr;
    QLabel *lblbarcode_number = nullptr;
    QLabel *lblproductname = nullptr;
    QLabel *lbldiscription = nullptr;
    QLabel *lblmodelno = nullptr;
    QLabel *lbldesign = nullptr;
    QLabel *lblsize = nullptr;
    QLabel *lblprice = nullptr;
    QLineEdit *txtdiscount = nullptr;
    QPushButton *sbuttoadd = nullptr;
    QPushButton *sbuttonfinish = nullptr;
    QPushButton *btnsclearall = nullptr;
    QCheckBox *chkcashmemo = nullptr;
    QTableWidget *selectedproduct = nullptr;
    QFrame *Frame2 = nullptr;
    QLabel *lbltotaldis = nullptr;
    QLabel *lbltotalamount = nullptr;
    QLabel *lblgrossamount = nullptr;
    QFrame *framevat = nullptr;
    QLineEdit *txttotal_vat = nullptr;
    QLabel *lblamount_payble = nullptr;
    QFrame *Frame5 = nullptr;
    QLabel *display = nullptr;
    QFrame *framecalculateprice = nullptr;
    QLineEdit *txtgsreceiveamount = nullptr;
    QLabel *txtgsgetback = nullptr;
    QLabel *lblreceived = nullptr;
    QLabel *lblreturn = nullptr;
    kv::ui::PickBox *pamenttype = nullptr;
    kv::ui::PickBox *cmbptname = nullptr;
    QLabel *lblpayment_type = nullptr;
    QComboBox *cmbemp_code = nullptr;
    QLabel *emp_image = nullptr;
    QLineEdit *txtdiscount_card = nullptr;
    QLineEdit *txtdiscount_reference = nullptr;
    QLabel *HOServer = nullptr;
    QLabel *lblshow = nullptr;
    QFrame *Frame4 = nullptr;
    std::array<QLabel *, 9> clockPictures {}; // p2 p1 dot1 p3 p4 dot2 p5 p6 p7
    QTimer *showwatch = nullptr;
    QTimer *Timer1 = nullptr;

    const kv::till::SaleBill &bill() const { return m_bill; }
    bool saleStored() const { return m_saleStored; }
    QString clockText() const { return m_clockText; }

    // ---- what the discount dialogs rewrite (discounttarget.h)
    int lineCount() const override;
    kv::Money unitPrice(int line) const override;
    void setUnitDiscount(int line, std::int64_t amount) override;
    kv::Money totalAmount() const override;
    kv::Money totalDiscount() const override;
    void discountsApplied() override;
    QString discountCard() const override;
    void setDiscountCard(const QString &number) override;
    QString discountReference() const override;
    void setDiscountReference(const QString &text) override;
    void setScreenVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildHeading();
    void buildGoodsEntry();
    void buildTotals();
    void buildPayment();
    void buildButtons();
    void buildVatAndWords();
    void buildReceived();
    void buildListSide();
    void wire();
    void Form_Load();
    void frmsaleproduct_find_goods();
    void frmsaleproduct_add_selected_goods();
    void frmsaleproduct_reset_goods_entry();
    void frmsaleproduct_color_grid_rows();
    void frmsaleproduct_enable_calculateprice();
    void frmsaleproduct_disable_calculateprice();
    void frmsaleproduct_draw_clock(const kv::till::ClockFace &face);
    void txtgsreceiveamount_Change();
    void txtdiscount_Change();
    void cmbemp_code_Click();
    void fillGrid();
    void showAmounts();
    void printMemo();
    void reload();
    void showBillLabel(const QString &label);
    // The bill as the clerk sees it ("Bill PD0000001 of 16/12/2026 14:05, 1 piece, 1000").
    QString billShown() const;

    kv::till::SaleBill m_bill;
    kv::till::Piece m_waiting; // the looked-up piece while "A&dd" shows
    // The stock test read with the piece, while the action that found it adds it at once.
    std::optional<bool> m_stockReadWithPiece;
    bool m_saleStored = false;
    int m_billsStored = 0; // by this screen, counted by each Finish that stored (or found) one
    QTime m_finishTime; // of the last Finish pressed
    // A Finish whose outcome stayed open (the server could not be asked whether the bill was
    // stored): the next Finish looks first.
    kv::db::StoreOnce m_finishOnce;
    // The bill's label as its pieces are logged and Finish stores it ("TBA" on a server till
    // until Finish numbers it); the box shows the number of a bill whose outcome is open.
    QString m_billLabel;
    kv::core::HeadOfficeLink m_link; // HOServer
    QString m_clockText;
};
