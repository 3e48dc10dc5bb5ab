#include "support/shops/stocklines.h"

#include "platform/money.h"

#include <map>
#include <utility>

namespace kv::test {

QStringList stockLinesApart(kv::db::Database &db)
{
    std::map<std::pair<QString, kv::Money>, std::pair<qint64, qint64>> counts; // on hand, pieces
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT StyleNo, SalePrice, SUM(COALESCE(QuantityonHand, 0)) "
                                   "FROM ShopStock GROUP BY StyleNo, SalePrice"));
         !row.eof();
         row.moveNext()) {
        counts[{row.field(0).toString(), kv::Money::fromVariant(row.field(1))}].first
            += row.field(2).toLongLong();
    }
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT StyleNo, Unitprice, COUNT(*) FROM Barcode WHERE "
                                   "Status = '1' GROUP BY StyleNo, Unitprice"));
         !row.eof();
         row.moveNext()) {
        const kv::Money price = kv::Money::parse(row.field(1).toString()).value_or(kv::Money());
        counts[{row.field(0).toString(), price}].second += row.field(2).toLongLong();
    }
    QStringList apart;
    for (const auto &[key, count] : counts)
        if (count.first != count.second)
            apart << QStringLiteral("%1 at %2: on hand %3, pieces %4")
                         .arg(key.first, key.second.toPlainString())
                         .arg(count.first)
                         .arg(count.second);
    return apart;
}

} // namespace kv::test
