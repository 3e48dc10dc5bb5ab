#pragma once

// The exchange screen "Change Goods": an earlier bill's lines in the grid, pieces of it taken
// back, new pieces sold against them, the difference settled and the exchange finished. Its
// rules live in frmchangeproduct_rules.h (ExchangeState) and exchangefinish.h; this window
// maps them onto its controls and the dialog seam.

#include "frmchangeproduct_rules.h"

#include "till/discounttarget.h"
#include "till/saleclock.h"

#include "platform/db/storeonce.h"
#include "platform/ui/pickbox.h"

#include <QTime>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class frmchangeproduct : public QWidget, public kv::till::DiscountTarget
{
    Q_OBJECT

public:
    explicit frmchangeproduct(QWidget *parent = nullptr);
    ~frmchangeproduct() override;

    // The open exchange screen, or nullptr.
    static frmchangeproduct *instance();
    // Opens the screen (the old bill's 7 digits in gNextBillNo) filling the main window's
    // frame, or brings the open one to the front.
    static frmchangeproduct *open();

    // ---- public procedures other windows call
    void sbuttoadd_Click();
    void Change_Product_delete();
    void Shop_Return();
    void sbuttonfinish_Click();
    void enabale_calculateprice();
    void disable_calculateprice();
    void frmchangeproduct_tick_clock();
    void Timer1_Timer();
    void Form_Activate();
    void lbltotaldis_Click();
    void pamenttype_Click();
    // The grid's right button at a viewport point: enables the pop-up items by the selected
    // row and shows havrel's mChange there.
    void selectedproduct_RightClick(const QPoint &at);

    // ---- controls
    QLabel *Label6 = nullptr;
    QDateEdit *changedate = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *lblcrbiino = nullptr;
    QLabel *lblprebillno = nullptr;
    QFrame *Shape3 = nullptr;
    QLabel *lblheader = nullptr;
    QFrame *Frame4 = nullptr;
    std::array<QLabel *, 9> clockPictures {}; // p2 p1 dot1 p3 p4 dot2 p5 p6 p7
    QLabel *emp_image = nullptr;
    QLabel *HOServer = nullptr;
    QComboBox *cmbemp_code = nullptr;

    QFrame *Frame1 = nullptr;
    QLabel *lblchange_barcode_no = nullptr;
    QLineEdit *txtbarcode = nullptr;
    QLabel *lblbarcodenum = nullptr;
    QLabel *lblproductname = nullptr;
    QLabel *lbldiscription = nullptr;
    QLabel *lblmodelno = nullptr;
    QLabel *lbldesign = nullptr;
    QLabel *lblsize = nullptr;
    QLabel *lblprice = nullptr;
    QLabel *lbldiscout = nullptr;
    QLineEdit *txtdiscount = nullptr;

    QFrame *Frame2 = nullptr;
    QLabel *lbltotaldis = nullptr;
    QLabel *lbltotalamount = nullptr;
    QLabel *lblgrossamount = nullptr;
    QLabel *lblchangeamount = nullptr;
    QLabel *lblpamount = nullptr;
    QLabel *lblreturnamount = nullptr;

    QFrame *Frame3 = nullptr;
    kv::ui::PickBox *pamenttype = nullptr;
    QLabel *lblpayment_type = nullptr;
    kv::ui::PickBox *cmbptname = nullptr;

    QFrame *framecalculateprice = nullptr;
    QLabel *lblgsreceivedamount = nullptr;
    QLineEdit *txtgsreceiveamount = nullptr;
    QLabel *lblgsgetback = nullptr;
    QLabel *txtgsgetback = nullptr;

    QFrame *framevat = nullptr;
    QLineEdit *txttotal_vat = nullptr;
    QLabel *lblamount_payble = nullptr;
    QFrame *Frame5 = nullptr;
    QLabel *display = nullptr;

    QCheckBox *chkcashmemo = nullptr;
    QPushButton *btnsclearall = nullptr;
    QPushButton *sbuttoadd = nullptr;
    QPushButton *sbuttonfinish = nullptr;

    QTableWidget *selectedproduct = nullptr;
    QLabel *lblshow = nullptr;
    QLineEdit *txtdiscount_card = nullptr;
    QLineEdit *txtdiscount_reference = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *showwatch = nullptr;

    const kv::exchange::ExchangeState &state() const { return *m_state; }
    QString clockText() const { return m_clockText; }
    // True once Finish has stored the exchange.
    bool finished() const { return m_finished; }

    // ---- what the discount dialogs rewrite (discounttarget.h)
    int lineCount() const override;
    kv::Money unitPrice(int line) const override;
    void setUnitDiscount(int line, std::int64_t amount) override;
    int firstDiscountLine() const override { return m_state->firstDiscountLine(); }
    kv::Money discountableTotal() const override { return m_state->newGoodsTotal(); }
    kv::Money discountableDiscount() const override { return m_state->newGoodsDiscount(); }
    kv::Money totalAmount() const override;
    kv::Money totalDiscount() const override;
    void discountsApplied() override;
    QString discountCard() const override;
    void setDiscountCard(const QString &number) override;
    QString discountReference() const override;
    void setDiscountReference(const QString &text) override;
    void setScreenVisible(bool visible) override;
    bool isExchange() const override { return true; }
    kv::Money changeAmount() const override;
    bool balancePayable() const override;
    kv::Money returnAmount() const override;
    void showBalance(const kv::till::ExchangeBalance &balance) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void buildHeading();
    void buildGoodsEntry();
    void buildTotals();
    void buildPayment();
    void buildWordsAndVat();
    void buildButtons();
    void buildListSide();
    void wire();
    void Form_Load();
    bool Form_QueryUnload();
    void frmchangeproduct_load_payment_type();
    void frmchangeproduct_find_goods();
    void frmchangeproduct_add_selected_goods();
    void frmchangeproduct_reset_goods_entry();
    void frmchangeproduct_color_grid_rows();
    void frmchangeproduct_draw_clock(const kv::till::ClockFace &face);
    void cmbemp_code_Click();
    void txtgsreceiveamount_Change();
    void txtdiscount_Change();
    // Keys of the code box, the unit discount and the received amount; true when taken.
    bool txtbarcode_KeyPress(QKeyEvent *key);
    bool txtdiscount_KeyPress(QKeyEvent *key);
    bool txtgsreceiveamount_KeyPress(QKeyEvent *key);
    void selectedproduct_MouseUp();
    void selectedproduct_MouseMove();
    void fillGrid();
    void showAmounts();
    void showPayment();
    void finishExchange();
    void focusControl(const QString &name);

    std::unique_ptr<kv::exchange::ExchangeState> m_state;
    bool m_loaded = false;
    bool m_finished = false;
    // A Finish whose outcome stayed open (the server could not be asked whether the exchange
    // was stored): the next Finish looks first.
    kv::db::StoreOnce m_finishOnce;
    QTime m_finishTime; // of the last Finish pressed
    // The exchange as the clerk sees it, as an open outcome keeps it.
    QString exchangeShown() const;
    bool m_closing = false;
    kv::core::HeadOfficeLink m_link; // HOServer
    QString m_clockText;
};
