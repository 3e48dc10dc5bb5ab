#pragma once

// Check Goods: one style's goods and the number of its pieces of a chosen status.

#include "goodslookup.h"

#include "platform/ui/notice.h"

#include <QString>

#include <optional>

namespace kv::stock {

enum class PieceStatus { All, Stock, Sale, Return, Reject };

// The Barcode.Status counted; empty for All.
QString statusCode(PieceStatus status);
// The status word handed to the stock barcode list: "1", "0", "3", "2" or "0123".
QString statusWord(PieceStatus status);

struct CheckEntries
{
    SearchBy by = SearchBy::Style;
    QString key; // as typed
    QString goodsItem; // the chosen "name..description" (design search)
};

std::optional<kv::ui::Notice> checkSearch(const CheckEntries &e);

// The goods name list: "name..description" of goods with a stock line not marked "0".
QStringList checkGoodsNames(kv::db::Database &db);
// The style of the first challan line of the goods name, description and design number;
// empty when there is none.
QString styleOfDesign(kv::db::Database &db, const QString &goodsItem, const QString &designNo);

struct CheckedGoods
{
    QString goodsName;
    QString modelNo;
    QString size;
    QString colour; // empty for none (or the text "Null")
    QString unitPrice;
    qint64 quantity = 0;
};

// The style's first stock line and the count of its pieces of the status; nothing when the
// style has no stock line.
std::optional<CheckedGoods>
checkStyle(kv::db::Database &db, const QString &styleNo, PieceStatus status);

// "Print This" is offered for a shown row to administrators, and to ordinary users for the
// pieces in stock only.
bool mayPrintStockBarcode(int userStatus, PieceStatus status, bool rowShown);

} // namespace kv::stock
