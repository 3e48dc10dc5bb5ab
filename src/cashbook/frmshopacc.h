#pragma once

// "Operation  Summary": the day's cash book, shown and stored as the day's row.

#include "cashentry.h"
#include "frmshopacc_rules.h"

#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;

// The operation summary of a day: Show computes the day's figures, closing the window
// stores the day in the day book and sends it to the head office.
class frmshopacc : public QWidget
{
    Q_OBJECT

public:
    explicit frmshopacc(QWidget *parent = nullptr);
    ~frmshopacc() override;

    QLabel *lblsatotalsale = nullptr;
    QLabel *lblsacashamount = nullptr;
    QLabel *lblsacardamount = nullptr;
    QLabel *lblsacondamount = nullptr;
    QLabel *lblsatotaldiscount = nullptr;
    QLabel *lblsacastreturn = nullptr;
    QLabel *lblsalequantity = nullptr;
    QLabel *lbltotal_invoice = nullptr;
    QLabel *lblsadepoamount = nullptr;
    QLabel *lblsashopexp = nullptr;
    QLabel *lblbefoamount = nullptr;
    QLabel *lblsacardreturn = nullptr;
    QLabel *lblempadvance = nullptr;
    QLabel *lblsarestamount = nullptr;
    QLabel *lblrestamount = nullptr;
    QLabel *HOServer = nullptr;
    QLabel *banner = nullptr;
    QDateEdit *txtsasaledate = nullptr;
    QPushButton *btnpsaccount = nullptr;
    QPushButton *btnsend_sms = nullptr;
    QPushButton *btnsacccancel = nullptr;
    QPushButton *btnsashow = nullptr;

    // The figures as the labels hold them.
    kv::cashbook::DaySummaryTexts figures() const;
    kv::Money addvat() const { return m_addvat; }

    void Form_Load();

public slots:
    void btnsashow_Click();
    void lblrestamount_Click();
    void txtsasaledate_Change();
    void btnpsaccount_Click();
    void btnsend_sms_Click();
    void btnsacccancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setFigures(const kv::cashbook::DaySummaryTexts &f);
    void showRestTooltip();
    void Form_Unload();

    kv::Money m_addvat;
    kv::core::HeadOfficeLink m_link;
    // made when the window loads: the Show's statements prepared then
    std::optional<kv::cashbook::DayShow> m_show;
    bool m_unloaded = false;
};

// Opens (or brings to the front) the operation summary.
void showShopAccount();
