#pragma once

// What the Goods Information window lists: the in-stock lines of all goods or of one goods
// name, and the goods sold on one sale date (retail bills, each exchange counted once, and
// wholesale lines), each with its totals.

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv::stock {

// ---- Stock tab

struct StockLine
{
    QString modelNo;
    QString onHand;
    QString sold;
    QString salePrice;
    QString subTotal; // on hand × price, "1500.00"
};

struct StockListing
{
    std::vector<StockLine> lines;
    std::int64_t quantity = 0;
    kv::Money amount;
};

// The goods types of the type list.
QStringList goodsTypes();
// Goods names of a type: names with a stock line not marked "0" whose goods id begins with
// the type's prefix. A type without a ProductGroup row offers none.
QStringList goodsNamesOfType(kv::db::Database &db, const QString &goodsType);
// The goods ids listed: every goods id in stock (goodsName empty) or those of one name.
QStringList stockGoodsIds(kv::db::Database &db, const QString &goodsName = QString());
// Each goods id's in-stock lines by ascending sale price, goods id by goods id.
StockListing listStock(kv::db::Database &db, const QStringList &goodsIds);
// "Selected" needs a goods type and a goods name.
std::optional<kv::ui::Notice> checkSelection(const QString &goodsType, const QString &goodsName);

// ---- Sale tab

struct SoldRow
{
    QString billNo; // the shop initial and seven digits, or the invoice number as stored
    QString goodsName;
    QString description;
    QString unitPrice;
};

struct SoldGoods
{
    std::vector<SoldRow> rows;
    std::int64_t quantity = 0;
    kv::Money amount;
    std::optional<kv::ui::Notice> refusal; // no bill and no wholesale line on the day
};

SoldGoods soldGoods(kv::db::Database &db, const QDate &day, const QString &shopInitial);

// A money value as the grids show it: whole amounts as "1500.00".
QString amountText(const kv::Money &amount);

} // namespace kv::stock
