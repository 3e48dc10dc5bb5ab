#pragma once

// The printed designs of the stock and goods enquiry, one per file, each made with what it
// prints. register.cpp registers them by name with the hand-over values of the session.

#include "designs/design.h"
#include "designs/listkit.h"

#include <QDate>
#include <QString>

#include <memory>

namespace kv::stock {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// The shop stock list: every in-stock line from one goods id to another, or the lines of one
// goods name. Without bounds (and without a name) it lists every in-stock line.
struct StockListRequest
{
    bool all = true;
    QString keyFrom; // first goods id, or the goods name
    QString keyTo;
};
DesignPtr makeShopStockList(const StockListRequest &request);

// The sold goods of a day with the quantity and amount the Sale tab showed.
DesignPtr makeSoldGoodsList(const QDate &day, const QString &quantity, const QString &amount);

// The pieces of one style with a status word ("0", "1", "2", "3"; any other: every piece).
DesignPtr makeStockBarcodeList(const QString &styleNo, const QString &statusWord);

// The receive challans: mode "All" (a date range), "SyncData" (the pulled challans waiting in
// temReceiveProduct) or one challan by its number.
struct ChallanRequest
{
    QString mode;
    QString challanNo;
    QDate start;
    QDate end;
};
DesignPtr makeChallanPrint(const ChallanRequest &request);

DesignPtr makeChallanSummary(const QDate &start, const QDate &end);
DesignPtr makeGoodsMoving(const QDate &start, const QDate &end);

struct StockGoodsRequest
{
    QString keyFrom; // goods ids, compared as text
    QString keyTo;
    QDate start;
    QDate end;
    QDate today; // a start on this day lists every active line, whatever its date
};
DesignPtr makeStockGoods(const StockGoodsRequest &request);

// The audit sheet, by model number or by style number.
DesignPtr makeAuditStock(bool byModelNo);

DesignPtr makeStyleGoodsDetail(const QString &styleFrom, const QString &styleTo);

// The style top sheet of one style across the chain's shops, from the head office's stock and
// sales tables; `received` is shown as it is given.
DesignPtr makeStyleTopSheet(const QString &styleNo, const QString &received, const QString &user);

// ---- What the designs share

// The narrow stock lists' page header down to the rule over the column heads.
kv::report::Section &addStockHeading(kv::report::Report &report, const kv::designs::ListPage &page);

} // namespace kv::stock
