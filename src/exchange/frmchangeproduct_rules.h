#pragma once

// The exchange screen's rules without a window: the old bill on the grid, the pieces taken
// back, the new goods sold against them, the totals, the VAT on the difference, the balance
// between refund and payable, and the settlement. The screen only maps these onto its
// controls and asks its questions through the dialog seam; Finish reads bill().

#include "exchange/exchangebill.h"

#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"
#include "till/discounttarget.h"
#include "till/frmsaleproduct_rules.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::exchange {

// What the screen says: text, title, icon and the control that takes the focus.
using kv::ui::Notice;

// What the exchange screen reads of the shop profile and the session.
struct ExchangeSettings
{
    QString initial; // shop initial, the bill prefix (profile column 6)
    kv::Money vatPercent; // profile column 9; 0: the shop charges no VAT
    kv::Money commissionPercent; // profile column 10
    int discountMode = 0; // profile column 12: 0 unit discount, 1 reference, 2 card
    QString company; // gShopNameParts[0] as split, not trimmed
    QString mark; // profile column 3, written right after the company
    int userStatus = 0; // 0 ordinary user, 1 administrator, 2 master user
    bool serverDatabase = false; // gServerName not empty: the bill number is taken at Finish

    bool hasVat() const { return !vatPercent.isZero(); }
    kv::Money vatRate() const { return vatPercent / 100; } // gVatRate
    bool hasCommission() const { return commissionPercent > kv::Money(); }
    static ExchangeSettings fromSession();
};

// A bill replaced by an exchange meanwhile, or one that no bill has.
Notice billDamagedMessage();
// Asked when the screen closes on an exchange that Finish did not store: Yes leaves it and
// puts the pieces taken back on the old bill again.
Notice leaveUnfinishedQuestion();

// ---- Opening

// Only administrators and master users may date an exchange.
bool changeDateEditable(int userStatus);
// The date an exchange is stored with: the chosen date for a user who may change it, the
// business day for an ordinary user whatever was chosen.
QDate exchangeDate(int userStatus, const QDate &chosen, const QDateTime &now);

// Highest refund of an exchange: the old bill's gross x 0.7 for status 1 and 2, x 0.3 else.
kv::Money refundLimitFor(const kv::Money &oldGross, int userStatus);

// The salesperson's photo under the program folder, Image/<code>.jpg; empty for a code that
// is not made of letters, digits, "_" and "-" only (no path can be built from it).
QString photoPath(const QString &employeeCode);

// Grid row colours: even rows light cyan, odd rows pale lavender (rows from 1).
QColor gridRowColour(int row);

// Colours of the balance and the VAT box, by state.
enum class VatShade {
    Unchanged, // no VAT line added yet, or no VAT
    Addition, // the new goods outweigh the goods taken back: purple on window background
    Reduction // the goods taken back outweigh the new goods: dark red on button face
};

// ---- Key rules of the exchange screen's boxes
// The amount cap of the unit discount box and the received amount's digits are the till's
// rules (kv::till::trimUnitDiscountText, kv::till::receivedKeyRefusal).

// The unit discount box: in discount mode 0 digits, Backspace, "%" and "n" pass, "%" not as
// the fourth character; every key is swallowed in the other modes.
bool discountKeyAccepted(QChar key, const QString &currentText, int discountMode);
// The code box's letters c/C (to the payment type or Finish) and n/N (the barcode entry).
enum class CodeKey { Pass, ToPaymentOrFinish, OpenBarcodeEntry };
CodeKey codeKey(QChar key);
// The received amount's "c"/"C": swallowed, the change is worked out again.
bool isRecalculateKey(QChar key);

// The exchange screen's state: one per open screen. A database failure throws
// kv::db::DbError; the state is then as it was before the call.
class ExchangeState
{
public:
    static constexpr int GridRows = 25; // rows 1 to 25 take lines
    // A bill holds at most the till's 23 lines: new goods may fill the grid up to them, so
    // that a bill of 22 or 23 lines can be exchanged piece for piece.
    static constexpr int NewGoodsCap = kv::till::SaleBill::MaxLines + 1; // serialnum refused

    explicit ExchangeState(kv::db::Database &db,
                           ExchangeSettings settings = ExchangeSettings::fromSession());

    const ExchangeSettings &settings() const { return m_settings; }

    // ---- Opening and the old bill

    // Loads the old bill (its 7 digits), dates the exchange (setChangeDate), takes the new bill's
    // number on the file database ("TBA" on a server database), recalls the salesperson and the
    // discount card or reference, and fixes the refund limit. gExchangeNewTotal starts at 0.
    void open(const QString &oldBillDigits, const QDate &changeDate);

    QString oldBill() const { return m_oldBill; } // lblprebillno
    QString oldBillDigits() const { return m_oldBill.right(7); }
    QString newBill() const { return m_newBill; } // lblcrbiino
    QString tooltip() const; // "Previous Bill :" and the old bill
    QDate changeDate() const { return m_changeDate; }
    // The exchange's date: the date chosen by an administrator or master user; an ordinary
    // user's exchange is always dated the business day, whatever was chosen.
    void setChangeDate(const QDate &chosen, const QDateTime &now = kv::clock::now());

    // The salesperson list: shown only with a commission; the staff present on the day and,
    // when the old bill's salesperson was absent, that code at the end.
    bool salespersonShown() const { return m_settings.hasCommission(); }
    const QStringList &salespeople() const { return m_salespeople; }
    QString salesperson() const { return m_salesperson; }
    void setSalesperson(const QString &code) { m_salesperson = code; }
    bool salespersonEnabled() const { return m_salespersonEnabled; }

    // The old bill's payment type and name into the payment boxes (at activation, and when a
    // removal turns the balance into a refund). A message when the bill has no SaleAccount
    // row: the screen closes after it.
    std::optional<Notice> loadPaymentType();

    // ---- The grid

    int serialnum() const { return m_serialnum; }
    int prevRows() const { return m_prevRows; }
    // Rows 1 to serialnum - 1, from index 0.
    const std::vector<ExchangeLine> &lines() const { return m_lines; }
    // Column 8 of a grid row (1 to 25): the old bill's unit discount loaded at that row.
    QString oldDiscountAt(int row) const;
    // A grid row (1 to 25) is filled when it holds a line.
    bool rowFilled(int row) const { return row >= 1 && row < m_serialnum; }
    bool isOldRow(int row) const { return rowFilled(row) && row <= m_prevRows; }
    // The right-click menu for a row: "Delete" on a new line, "Shop Return" on an old one.
    struct RowMenu
    {
        bool deleteEnabled = false;
        bool shopReturnEnabled = false;
    };
    RowMenu rowMenu(int row) const;

    // ---- Totals and balance

    kv::Money totalAmount() const { return m_totalAmount; } // lbltotalamount
    kv::Money totalDiscount() const { return m_totalDiscount; } // lbltotaldis
    kv::Money grossAmount() const { return m_totalAmount - m_totalDiscount; }
    kv::Money changeAmount() const { return m_changeAmount; } // lblchangeamount
    kv::Money returnAmount() const { return m_returnAmount; } // lblreturnamount
    bool payable() const { return m_payable; } // green "Amount Payable", else red refund
    QString balanceCaption() const; // "Amount Payable" or "Return Amount"
    kv::Money totalVat() const { return m_totalVat; } // txttotal_vat
    kv::Money amountPayable() const { return m_amountPayable; } // lblamount_payble
    VatShade vatShade() const { return m_vatShade; }
    QString amountInWords() const { return m_display; } // display

    kv::Money prevTotal() const { return m_prevTotal; }
    kv::Money prevDiscount() const { return m_prevDiscount; }
    kv::Money returnNet() const { return m_returnNet; }
    std::int64_t unitdiscount() const { return m_unitdiscount; }
    kv::Money lineVat() const { return m_lineVat; }
    kv::Money exchangeVat() const { return m_exchangeVat; }
    kv::Money refundLimit() const { return m_refundLimit; }

    // A piece was taken back: the closing button reads "Fi&nish".
    bool started() const { return m_started; }
    bool exchangePending() const { return m_exchangePending; }
    void setExchangePending(bool pending) { m_exchangePending = pending; }

    // ---- New goods

    // The goods entry: idle (caption "Add") or a piece looked up (caption "A&dd").
    bool lookedUp() const { return m_lookedUp.has_value(); }
    const kv::till::Piece *lookedUpPiece() const { return m_lookedUp ? &*m_lookedUp : nullptr; }
    QString addCaption() const;

    struct AddResult
    {
        enum class Outcome {
            Refused, // the message; the entry as the other fields say
            LookedUp, // a piece waits for its discount and the second press
            Appended, // a new line stands at the end of the grid; the entry is reset
            AskNoDiscount, // ask "Are you sure no discount ..."; Yes: press again confirmed
            Kept // stays looked up after a message (no stock row, too many lines)
        };
        Outcome outcome = Outcome::Refused;
        std::optional<Notice> message;
        std::optional<QString> code; // the code box's new text, when it changes
        std::optional<QString> discount; // the discount box's new text, when it changes
        bool entryReset = false; // the goods entry was reset (discount card dropped)
        bool balanceTurnedPayable = false; // the payment boxes were enabled and loaded
    };
    // The Add button. Idle: the code's checks, then the look-up (in discount mode other than
    // 0 the piece is appended at once). Looked up: the stock check and the line, with the
    // discount box's text; noDiscountConfirmed is the Yes to the discount question.
    AddResult pressAdd(const QString &code,
                       const QString &discountText = QString(),
                       bool noDiscountConfirmed = false);
    // Empties the goods entry back to idle; a discount card entered earlier is dropped.
    void resetGoodsEntry();
    // goods_found: -1 when the last look-up found no further piece of the style, else 0.
    int goodsFound() const { return m_goodsFound ? 0 : -1; }

    // ---- Taking back and removing

    struct RemoveResult
    {
        bool done = false;
        std::optional<Notice> message; // refusal (done false) or warning (done true)
        bool balanceTurnedRefund = false; // the old bill's payment type was loaded again
    };
    // Shop Return on a grid row of the old bill (after the user said Yes): the old line is
    // marked changed, the piece goes to "9" and its style's stock takes it back, in one
    // transaction; then the line leaves the grid.
    RemoveResult shopReturn(int row);
    // Delete on a new line: the line leaves the grid, the totals and the balance move back.
    RemoveResult removeNewLine(int row);
    // Leaving the screen without storing the exchange: every piece this screen took back is
    // sold on the old bill again (its line unmarked, the piece back from "9" to "0", the stock
    // line its take-back counted it into counts it out again, also when the take-back was an
    // earlier screen's that never finished), in one transaction. Nothing of the exchange
    // stays: the old bill is as it was before the screen opened. A bill replaced meanwhile
    // keeps what its exchange did. Afterwards nothing is pending.
    void abandon();

    // ---- Settlement

    // The payment's kind (core/paymentkind.h): the screen's list offers salePaymentKinds().
    kv::core::PaymentKind paymentType() const { return m_paymentType; }
    const QStringList &paymentNames() const { return m_paymentNames; }
    QString paymentNameCaption() const { return m_paymentNameCaption; } // lblpayment_type
    QString paymentName() const { return m_paymentName; }
    bool paymentEnabled() const { return m_paymentEnabled; }
    // Choosing a payment type: fills the names, switches the calculator. For Credit on a
    // payable exchange the window asks the debtor's code and hands it to setDebtor.
    void choosePaymentType(kv::core::PaymentKind type);
    void setPaymentName(const QString &name) { m_paymentName = name; }
    bool asksDebtor() const; // Credit chosen on a payable exchange
    // The code typed into the "Employee ID" box for Credit: a known debtor (six characters,
    // in CreditorsInfo) becomes the only name, upper-cased, and is chosen; false otherwise.
    bool setDebtor(const QString &code);
    bool debtorKnown(const QString &code) const; // the till's rule

    bool calculatorOn() const { return m_calculatorOn; }
    void enableCalculator(); // enabale_calculateprice
    void disableCalculator(); // disable_calculateprice: received and change emptied
    QString received() const { return m_received; }
    QString change() const { return m_change; }
    // The received amount as typed; the change is worked out. True when the amount covers
    // what is due (the focus may move to the closing button).
    bool setReceived(const QString &text);
    bool recalculateChange();
    kv::Money amountDue() const;

    // The gross amount changed (after a discount): a gross of 0 switches the calculator off,
    // a positive one with a change shown works the change out again.
    void grossChanged();

    // ---- Discounts (the dialogs' side)

    enum class DiscountDialog { None, Reference, Card };
    // Which dialog a click on the total discount opens: only while the balance is payable.
    DiscountDialog totalDiscountDialog() const;

    int lineCount() const { return int(m_lines.size()); }
    kv::Money unitPrice(int line) const;
    // A percent goes on the new goods only (lines from prevRows() on, from 0); a line kept
    // from the old bill keeps the discount it was sold with, and setUnitDiscount leaves it.
    int firstDiscountLine() const { return m_prevRows; }
    kv::Money newGoodsTotal() const; // the new lines' prices
    kv::Money newGoodsDiscount() const; // the new lines' discounts
    void setUnitDiscount(int line, std::int64_t amount);
    // The total discount is the sum of column 5; gExchangeNewTotal the new lines' net prices.
    void discountsApplied();
    void showBalance(const kv::till::ExchangeBalance &balance);

    QString discountCard() const { return m_discountCard; }
    void setDiscountCard(const QString &number) { m_discountCard = number; }
    QString discountReference() const { return m_discountReference; }
    void setDiscountReference(const QString &text) { m_discountReference = text; }

    // ---- For Finish

    void setPrintMemo(bool print) { m_printMemo = print; }
    void setHeadOffice(const kv::core::HeadOfficeLink &link) { m_headOffice = link; }
    void setNoCommissionOk(bool ok) { m_noCommissionOk = ok; }
    ExchangeBill bill() const;

private:
    void loadOldBill();
    AddResult lookUp(const QString &code);
    AddResult append(const QString &discountText, bool noDiscountConfirmed);
    void removeRow(int row); // shift-up, totals, VAT and balance
    void putTakenBackPiecesBack(); // abandon's transaction
    void turnRefund();
    void recomputeVat(); // the VAT on the difference and its shade
    void renumber(); // serials and column 8 follow the rows
    void updateWords(const kv::Money &amount);

    kv::db::Database &m_db;
    ExchangeSettings m_settings;

    QString m_oldBill;
    QString m_newBill;
    QDate m_changeDate;
    QStringList m_salespeople;
    QString m_salesperson;
    bool m_salespersonEnabled = false;

    int m_serialnum = 1;
    int m_prevRows = 0;
    std::vector<ExchangeLine> m_lines;
    std::array<QString, GridRows + 1> m_oldDiscounts {}; // column 8 by row

    kv::Money m_totalAmount;
    kv::Money m_totalDiscount;
    kv::Money m_changeAmount;
    kv::Money m_returnAmount;
    bool m_payable = false;
    kv::Money m_totalVat;
    kv::Money m_amountPayable;
    VatShade m_vatShade = VatShade::Unchanged;
    QString m_display;

    kv::Money m_prevTotal;
    kv::Money m_prevDiscount;
    kv::Money m_returnNet;
    std::int64_t m_unitdiscount = 0;
    kv::Money m_lineVat;
    kv::Money m_exchangeVat;
    kv::Money m_refundLimit;
    bool m_goodsFound = true;
    bool m_started = false;
    bool m_exchangePending = false;

    // The keys of the pieces this screen took back, in order.
    std::vector<QString> m_takenBack;

    std::optional<kv::till::Piece> m_lookedUp;
    // The stock test read with the piece, while the press that found it appends it at once.
    std::optional<bool> m_stockReadWithPiece;

    kv::core::PaymentKind m_paymentType = kv::core::PaymentKind::None;
    QStringList m_paymentNames;
    QString m_paymentNameCaption;
    QString m_paymentName;
    bool m_paymentEnabled = false;
    bool m_calculatorOn = false;
    QString m_received;
    QString m_change;

    QString m_discountCard;
    QString m_discountReference;

    bool m_printMemo = true;
    kv::core::HeadOfficeLink m_headOffice;
    bool m_noCommissionOk = false;
};

} // namespace kv::exchange
