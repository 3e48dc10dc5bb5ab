#pragma once

// The customer return's rules: the pending list CusReturnScan (one list per shop database,
// shared by every till on it), the scan of one returned piece against the customer's
// invoice lines, and the Finish that takes the pending pieces back off the invoices, the
// accounts and into the stock.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kv::customers {

// The window's caption, also the title of the refusals that name no title of their own.
QString customerReturnCaption();

// ---- Scanning

// An 11-character style is completed by an "I" after its first character; a style is
// counted in capitals.
QString completeReturnStyle(const QString &typed);

// The goods of the invoice line a scan found, as the goods fields show them.
struct ReturnGoods
{
    QString goodsName;
    QString description;
    QString modelNo;
    QString invoiceNo;
    QString price; // the unit price with VAT
};

struct ReturnScan
{
    std::optional<kv::ui::Notice> refusal;
    std::optional<ReturnGoods> goods; // the first open line of the customer's style
    bool clearBox = true; // the style box is emptied
};

// One returned piece of the customer's style, in one transaction: counted on the customer's
// lowest invoice whose line of the style is not full yet (lowest invoice number first). A
// line found full is closed and the next one takes the piece; with every line full the
// piece is refused. A piece counts only while the line's count is below its invoice
// quantity, so two tills never count more pieces on a line than it sold. vatRate is 0 when
// the shop has no VAT.
ReturnScan scanReturn(kv::db::Database &db,
                      const QString &customerCode,
                      const QString &typed,
                      const kv::Money &vatRate);

// The customer's pieces pending; nothing when the customer has none.
std::optional<qint64> pendingReturns(kv::db::Database &db, const QString &customerCode);
// Throws the whole pending list away, every customer's and every till's.
void resetReturns(kv::db::Database &db);

// ---- Finish

struct ReturnShop
{
    QString shopNo; // shop profile column 0
    QString user; // gCurrentUser
    QDate today; // the computer's date: the return's date when bookDay is not set
    kv::Money vatRate; // 0 when the shop has no VAT
    QDate bookDay; // the business day: the return's date, and its day book takes the VAT the
                   // return moves
};

// A pending row that could not be taken back: its invoice line, its stock line or its
// customer's account row of the invoice is missing. It stays in the list.
struct HeldReturn
{
    QString styleNo;
    QString invoiceNo;

    friend bool operator==(const HeldReturn &, const HeldReturn &) = default;
};

struct FinishedReturns
{
    std::vector<kv::core::HeadOfficeCall> mirror; // in order, for after the commit
    std::vector<HeldReturn> held;
};

// Every pending row taken back, all in one transaction, each on its own customer: the
// style's oldest stock line raised and its sales lowered by the row's quantity, as many of
// the pieces sold on the invoice's date put back in stock, the customer's account row of the
// invoice lowered by the pieces' price and discount and what is owed by what they cost, VAT
// included (its condition bookings removed when its total comes to exactly 0), the day's VAT
// lowered by theirs when the invoice's VAT is in the day book, the invoice line lowered or
// deleted, the return recorded or raised; then the row leaves the list. A row that cannot be
// taken back is held and stays.
FinishedReturns finishReturns(kv::db::Database &db, const ReturnShop &shop);

// The message naming the held rows' styles and invoices; nothing when none was held.
std::optional<kv::ui::Notice> heldNotice(const std::vector<HeldReturn> &held);

} // namespace kv::customers
