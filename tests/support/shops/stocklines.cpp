#include "support/shops/stocklines.h"

#include "platform/money.h"

#include <map>
#include <utility>

namespace kv::test {

QString groupedStockInsert(kv::db::Engine engine, const QString &styles)
{
    // A group's first piece (its goods id, design number and receive date) is its lowest
    // challan and barcode number; a style's fabric pattern, colour and reference come from
    // its first challan line by receive date and challan, when that line has a fabric
    // pattern. A null style, price or bill number groups like any value; a piece without a
    // status counts neither on hand nor gone.
    QString groups;
    if (engine == kv::db::Engine::Sqlite) {
        // One grouping pass: the columns beside the single MIN come from the row holding it.
        // The key orders as "ORDER BY Billno, Barcodenum" does (no value first, then the
        // text without regard to case; char(1) ends the challan number).
        groups = QStringLiteral(
            "SELECT StyleNo, Unitprice, SBillNo, "
            "MIN((CASE WHEN Billno IS NULL THEN '0' ELSE '1' || Billno END || char(1) || "
            "CASE WHEN Barcodenum IS NULL THEN '0' ELSE '1' || Barcodenum END) COLLATE NOCASE) "
            "AS FirstPiece, Pid, DesignNo, ReciveDate, "
            "SUM(CASE WHEN Status = '1' THEN 1 ELSE 0 END) AS OnHand, "
            "SUM(CASE WHEN Status <> '1' THEN 1 ELSE 0 END) AS Gone "
            "FROM Barcode WHERE %1 GROUP BY StyleNo, Unitprice, SBillNo");
    } else {
        groups = QStringLiteral(
            "SELECT p.StyleNo, p.Unitprice, p.SBillNo, "
            "MAX(CASE WHEN p.n = 1 THEN p.Pid END) AS Pid, "
            "MAX(CASE WHEN p.n = 1 THEN p.DesignNo END) AS DesignNo, "
            "MAX(CASE WHEN p.n = 1 THEN p.ReciveDate END) AS ReciveDate, "
            "SUM(CASE WHEN p.Status = '1' THEN 1 ELSE 0 END) AS OnHand, "
            "SUM(CASE WHEN p.Status <> '1' THEN 1 ELSE 0 END) AS Gone "
            "FROM (SELECT StyleNo, Unitprice, SBillNo, Pid, DesignNo, ReciveDate, Status, "
            "ROW_NUMBER() OVER (PARTITION BY StyleNo, Unitprice, SBillNo "
            "ORDER BY Billno, Barcodenum) AS n FROM Barcode WHERE %1) p "
            "GROUP BY p.StyleNo, p.Unitprice, p.SBillNo");
    }
    return QStringLiteral(
               "INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, "
               "SalePrice, StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, Colour, "
               "Reference) "
               "SELECT g.Pid, g.OnHand + g.Gone, g.OnHand, g.Gone, "
               "CAST(NULLIF(CAST(g.Unitprice AS TEXT), '') AS NUMERIC), g.StyleNo, g.DesignNo, "
               "CASE WHEN g.OnHand > 0 THEN '1' ELSE '0' END, g.ReciveDate, "
               "r.FabricPattan, r.Colour, r.Reference "
               "FROM (%1) g "
               "LEFT JOIN (SELECT StyleNo, FabricPattan, Colour, Reference, "
               "ROW_NUMBER() OVER (PARTITION BY StyleNo ORDER BY ReciveDate, Billno) AS n "
               "FROM ReceiveProduct WHERE %2) r ON r.StyleNo = g.StyleNo AND r.n = 1 "
               "AND r.FabricPattan IS NOT NULL AND r.FabricPattan <> 'Null'")
        .arg(groups.arg(styles), styles);
}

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
