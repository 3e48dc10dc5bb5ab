#pragma once

// Finish of a sale: the checks of the payment, then every row of the bill in one
// transaction (the bill, its lines, the pieces, the stock, the day book, the commission,
// the card or credit posting, the discount record and the scan log), then the head-office
// mirror of what was stored.

#include "frmsaleproduct_rules.h"

#include "core/finishcheck.h"
#include "core/headofficelink.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kv::till {

using kv::core::FinishCheck;

// The payment checks, in order; nothing when the payment may be stored.
std::optional<kv::ui::Notice> paymentRefusal(const SaleBill &bill);

// True when a commission is paid but no salesperson is chosen and nobody confirmed a sale
// without commission yet.
bool needsCommissionQuestion(const SaleBill &bill,
                             const QString &salesperson,
                             bool noCommissionConfirmed);
kv::ui::Notice commissionQuestion();

// The checks of Finish, in order: the payment (Refused), then the commission question
// (AskCommission); Commit when the bill may be stored.
FinishCheck checkFinish(const SaleBill &bill,
                        const QString &salesperson,
                        bool noCommissionConfirmed);

struct FinishInput
{
    QDate saleDate;
    QTime saleTime;
    QString billLabel; // the bill shown: initial + number, or "TBA" on a server database
    bool serverDatabase = false;
    QString user;
    QString computerName; // stored with the bill on a server database
    QString terminal; // this till's scan-log rows
    QString salesperson; // empty for none
    QString discountCard;
    QString discountReference; // name@contact@approver
};

using HeadOfficeCall = kv::core::HeadOfficeCall;

struct StoredSale
{
    std::int64_t billNumber = 0;
    QString billLabel; // the prefixed bill
    QDate saleDate; // the day the bill is stored on: the business day the clerk saw on the screen
    std::vector<kv::ui::Notice> warnings; // shown after the bill is stored
    std::vector<HeadOfficeCall> mirror;
    // The piece stored for each line, in line order: the line's own, or the next piece of its
    // style at its price when another till sold the line's piece meanwhile.
    std::vector<Piece> pieces;
};

// A bill that cannot be stored: nothing of it was written.
class FinishRefused : public std::runtime_error
{
public:
    explicit FinishRefused(kv::ui::Notice refusal)
        : std::runtime_error(refusal.text.toStdString())
        , m_refusal(std::move(refusal))
    {
    }
    const kv::ui::Notice &refusal() const { return m_refusal; }

private:
    kv::ui::Notice m_refusal;
};

// Stores the bill in one transaction. A line is a piece of a style at a price: when another
// till sold the line's piece meanwhile, the next piece of the style at that price in the
// look-up's order that is not on this bill is sold in its place. Throws FinishRefused (a bill
// whose lines, discounts or amounts no sale can have; no piece of a line's style left at its
// price) or kv::db::DbError; either way nothing is written.
StoredSale storeSale(kv::db::Database &db, const SaleBill &bill, const FinishInput &in);

// ---- Pieces of Finish that the exchange's Finish shares

// The figures of a bill as Finish checks them; nothing where a text is no amount.
struct BillFigures
{
    // Each line's price and unit discount.
    std::vector<std::pair<std::optional<kv::Money>, std::optional<kv::Money>>> lines;
    kv::Money total, discount, gross;
    std::vector<std::optional<kv::Money>> amounts; // every other figure of the bill
    // A typed or shown amount: empty is 0.
    static std::optional<kv::Money> amount(const QString &text)
    {
        return text.trimmed().isEmpty() ? std::optional(kv::Money()) : kv::Money::parse(text);
    }
};
// What Finish holds true of any bill it stores, whatever the screen let through: every line
// at or above 0 with a unit discount of at most its price, a total discount of at most the
// bill's total, and every figure an amount of at most twelve digits before the point. The
// first breach ("Process Error"), or nothing.
std::optional<Notice> unsoundBill(const BillFigures &bill);

// The number the screen showed at opening (file database), or 0: take the highest plus one.
std::int64_t shownBillNumber(const QString &label, const QString &initial, bool serverDatabase);

// Appends a SaleAccount row under the bill number `candidate` (the one the screen showed), or
// when that is 0 or another till stored it meanwhile, under the next bill number: the highest
// stored plus one, a number another till's Finish still holds passed by without waiting for it
// (kv::db::insertUnderNextNumber). valuesAfterNumber are the row's other twelve columns in
// stored order. Returns the number stored.
std::int64_t insertSaleAccountRow(kv::db::Database &db,
                                  std::int64_t candidate,
                                  const QVariantList &valuesAfterNumber);

// "(Billno, Barcodenum) is one of the keys" for a statement, whatever their number, and the
// values to bind for it.
QString pieceKeyIsOneOf(const kv::db::Database &db);
QVariantList pieceKeyList(const kv::db::Database &db,
                          const std::vector<std::pair<QString, QString>> &keys);

// "(Billno = ? AND Barcodenum = ?) OR ..." for n pieces' keys, in parentheses.
QString pieceKeysWhere(int n);

// A statement over many rows is run for at most this many at a time, well inside every
// engine's limit of bound values.
constexpr size_t kRowsPerStatement = 100;
// Calls fn(from, count) for consecutive slices of [0, total), each at most kRowsPerStatement.
void forEachChunk(size_t total, const std::function<void(size_t, size_t)> &fn);

} // namespace kv::till
