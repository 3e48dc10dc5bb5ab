#pragma once

// The till's rules without a window: a style number to one piece in stock, the bill's lines,
// unit and total discounts, VAT, the payment and the cash to give back, and the scan log.
// The sale screen only maps these onto its controls; Finish lives in salefinish.h.

#include "core/goodsinstock.h"
#include "core/paymentkind.h"

#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv::till {

// What the till says instead of going on is a kv::ui::Notice (text, title, icon and the box
// that takes the focus afterwards).
using kv::ui::Notice;

// What the till reads of the shop profile.
struct TillSettings
{
    QString shopNo;
    QString initial; // the bill prefix
    kv::Money vatPercent; // 0: the shop charges no VAT
    kv::Money commissionPercent;
    int discountMode = 0; // 0 regular, 1 reference, 2 member card

    bool hasVat() const { return !vatPercent.isZero(); }
    // From the session's snapshot of the shop profile.
    static TillSettings fromProfile();
};

// A piece looked up by its style number, waiting to be added.
using Piece = kv::core::StockPiece;

// One line of the bill.
struct SaleLine
{
    Piece piece;
    std::int64_t unitDiscount = 0; // a whole amount

    kv::Money price() const;
    std::int64_t wholePrice() const;
    // "1125.00": the whole price less the unit discount.
    QString subTotal() const;
};

// "01" ... "09", "10" ... "23".
QString lineNumberText(int line);

// ---- Goods entry

// The typed code before any look-up: empty, or shorter than 11 characters.
std::optional<kv::ui::Notice> checkCode(const QString &code);

struct Lookup
{
    enum class Outcome {
        Found, // piece holds the piece to add
        NotSufficient, // every in-stock piece of the style is already on the bill
        Refused, // a message; the code box is emptied
        CloseScreen // goods data missing or the date is wrong: message, then the screen closes
    };
    Outcome outcome = Outcome::Refused;
    Piece piece;
    std::optional<kv::ui::Notice> message;
    bool styleInStock = false; // Found: the piece's stock test, read with the piece
};

// Style number to the first piece of the style in stock, in text order of Barcodenum, whose
// key is not among keysOnBill; then the piece's goods, checked against the sale date.
Lookup findGoods(kv::db::Database &db,
                 const QString &code,
                 const QStringList &keysOnBill,
                 const QDate &saleDate);

// The message for a piece key that is not in stock, by the piece's status; nothing for a
// status that has no message.
std::optional<kv::ui::Notice>
pieceStatusMessage(kv::db::Database &db, const QString &billNo, const QString &barcodeNum);

// ---- Unit discount

// What the unit discount box may hold while a piece waits (digits, then at most one "%" at
// the end). keyAccepted is the key filter of the box.
bool unitDiscountKeyAccepted(QChar key, const QString &currentText, int discountMode);
// The box's text after a change: an amount at or above the price loses its last character.
QString trimUnitDiscountText(const QString &text, const QString &priceText);

// The unit discount of a line from the box's text: empty or one character gives 0, "N%" a
// percent of the whole price (a half to the even one), anything else the amount typed.
// A percent above 100 or an amount above the price is refused.
struct UnitDiscount
{
    std::int64_t amount = 0;
    std::optional<kv::ui::Notice> refusal;
};
UnitDiscount unitDiscountFrom(const QString &text, const QString &priceText);

// ---- Total discount (regular mode): the input box's answer
struct TotalDiscountAnswer
{
    enum class Kind { Unchanged, AskAgain, Percent };
    Kind kind = Kind::Unchanged;
    kv::Money percent;
    std::optional<kv::ui::Notice> refusal; // shown before asking again
};
TotalDiscountAnswer readTotalDiscount(const std::optional<QString> &answer,
                                      const kv::Money &totalAmount);

// ---- The bill

// The payment's kind (core/paymentkind.h); the screen's list offers salePaymentKinds().
using kv::core::PaymentKind;

class SaleBill
{
public:
    static constexpr int MaxLines = 23;

    explicit SaleBill(TillSettings settings = {});

    const TillSettings &settings() const { return m_settings; }
    const std::vector<SaleLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }
    // The next free grid row: 1 on an empty bill.
    int serialnum() const { return int(m_lines.size()) + 1; }
    QStringList keys() const;

    // Refused once the bill holds 23 lines.
    std::optional<kv::ui::Notice> addLine(const Piece &piece, std::int64_t unitDiscount);
    void removeLine(int index);
    void clear();

    // The total discount: every line's discount becomes its own rounded share.
    void applyTotalPercent(const kv::Money &percent);
    // The discount dialogs set one line's discount.
    void setUnitDiscount(int index, std::int64_t amount);
    // Finish stored another piece of the line's style at its price.
    void replacePiece(int index, const Piece &piece);

    kv::Money totalAmount() const;
    kv::Money totalDiscount() const;
    kv::Money gross() const;
    // VAT on the gross, raised to the next whole number; 0 without VAT.
    kv::Money vat() const;
    kv::Money payable() const;
    // What a cash customer must hand over: the payable with VAT, else the gross.
    kv::Money amountDue() const;

    // ---- payment
    PaymentKind paymentType = PaymentKind::Cash;
    QString paymentName = QStringLiteral("BDT");
    QString received; // the cash received as typed; empty for none
    // The cash to give back, worked out from the final amount due; empty while the received
    // amount is empty or does not cover it.
    QString change() const;

private:
    TillSettings m_settings;
    std::vector<SaleLine> m_lines;
};

// The received-amount box takes digits only.
std::optional<kv::ui::Notice> receivedKeyRefusal(QChar key);

// A debtor's code for a credit sale: exactly 6 characters and known in CreditorsInfo.
bool debtorKnown(kv::db::Database &db, const QString &code);

// Employees with an attendance record on the day, in code order.
QStringList salespeople(kv::db::Database &db, const QDate &day);

// ---- Scan log

// Appends the "QUE" row of a line added to the open bill (billLabel is the bill shown,
// "TBA" on a server database).
void logScan(kv::db::Database &db,
             const QString &billLabel,
             const Piece &piece,
             const QString &user,
             const QString &terminal,
             const QDate &saleDate,
             const QTime &at);
// Clear All: this till's open rows of the bill become "Clear".
void clearScans(kv::db::Database &db, const QString &billLabel, const QString &terminal);

// ---- Screen values

// "S" + "0000123"; a number of more than 7 digits is shown whole.
QString billLabel(const QString &initial, std::int64_t number);
QString padBillNumber(std::int64_t number);

} // namespace kv::till
