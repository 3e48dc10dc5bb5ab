#pragma once

// The branch transfer's rules: the pending list BranchScanData (one list per shop database,
// shared by every till on it), the scan of one piece, the transfer reference and the Finish
// that turns the list into a transfer to another shop.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace kv::returns {

// The window's caption, also the title of its scan refusals.
QString branchChangeCaption();

// The most styles one transfer takes.
constexpr int kMaxTransferStyles = 14;

// ---- The reference

// Year, the last two characters of the shop number, month and day: "16071204".
QString referencePrefix(const QDate &today, const QString &shopNo);
// The prefix and the day's next sequence: "01" to "09", then "10", ... "99", "100", ...,
// after the highest sequence stored under the prefix (taken as a number).
QString nextReference(kv::db::Database &db, const QString &prefix);

// ---- The receiving shop

// The names of the chain's active shops other than this one, in the order they are stored.
QStringList receivingShops(kv::db::Database &db, const QString &shopNo);
struct ReceivingShop
{
    QString shopNo;
    QString address;
};
std::optional<ReceivingShop> findReceivingShop(kv::db::Database &db, const QString &name);

// ---- Scanning

struct ScannedGoods
{
    QString goodsName;
    QString description;
    QString modelNo;
    QString designNo;
    QString price;
};

struct ScanResult
{
    std::optional<kv::ui::Notice> refusal;
    std::optional<ScannedGoods> goods; // shown in the goods labels when set
    bool clearGoods = false; // the goods labels and the address are emptied
    bool clearBox = true; // the style box is emptied
};

// One piece of a style scanned into the pending list, in one transaction: a style of exactly
// 12 characters with an open stock line; a new style while fewer than 14 are pending; a
// further piece while the style's pending quantity is below its open stock.
ScanResult scanPiece(kv::db::Database &db, const QString &typed);

// The pieces pending; nothing when the list is empty.
std::optional<qint64> pendingTotal(kv::db::Database &db);
// Throws the pending list away.
void resetPending(kv::db::Database &db);

// ---- Finish

struct TransferInput
{
    QString shopNo; // this shop
    QString receiverShopNo;
    QDate sendDate; // the business day
    QDate today; // the computer's date: the reference's
};

struct StoredTransfer
{
    QString reference; // empty when nothing was pending any more
    std::vector<kv::core::HeadOfficeCall> mirror; // in order, for after the commit
};

// The pending list becomes a transfer, all or nothing: the pieces given status "3" and the
// day's next reference, the stock lines of their prices lowered oldest first, one
// BranchChange row per style and price of the pieces taken under that reference (a style
// whose pieces carry two prices gives two rows and two head-office lines), and the list
// emptied. Refused, with nothing written, when a style's
// pieces in stock or its open stock do not cover its pending quantity. A reference another
// till stored meanwhile is passed over for the next one.
std::variant<kv::ui::Notice, StoredTransfer> finishTransfer(kv::db::Database &db,
                                                            const TransferInput &input);

} // namespace kv::returns
