#pragma once

// The printed designs of the central returns and the branch transfers, one per file, each
// made with what it prints. register.cpp registers them by name with the report centre's
// hand-over values.

#include "designs/design.h"

#include <QDate>
#include <QString>

#include <memory>

namespace kv::returns {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// The pieces that left the stock with one return type in a date range: mode "Return",
// "Reject", "Gift", any other word the lost pieces ("Loos").
struct ReturnGoodsRequest
{
    QString mode;
    QDate start;
    QDate end;
};
DesignPtr makeReturnGoods(const ReturnGoodsRequest &request);

// The goods sent to other branches in a date range, each receiving shop on pages of its own.
DesignPtr makeBranchChange(const QDate &start, const QDate &end);

// A price as printed: two decimals ("500.00", "12.50").
QString printedPrice(const kv::Money &price);

} // namespace kv::returns
