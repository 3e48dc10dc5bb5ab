#include "frmcalculatestock_rules.h"

namespace kv::stock {

const QString &rebuildShopStockInsert()
{
    // One grouped insert. A group's first piece (its goods id, design number and receive
    // date) is its lowest challan and barcode number; a style's fabric pattern, colour and
    // reference come from its first challan line by receive date and challan, when that line
    // has a fabric pattern. A null style, price or bill number groups like any value; a piece
    // without a status counts neither on hand nor gone.
    static const QString insert = QStringLiteral(
        "INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, "
        "StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, Colour, Reference) "
        "SELECT g.Pid, g.OnHand + g.Gone, g.OnHand, g.Gone, "
        "CAST(NULLIF(CAST(g.Unitprice AS TEXT), '') AS NUMERIC), g.StyleNo, g.DesignNo, "
        "CASE WHEN g.OnHand > 0 THEN '1' ELSE '0' END, g.ReciveDate, "
        "r.FabricPattan, r.Colour, r.Reference "
        "FROM (SELECT p.StyleNo, p.Unitprice, p.SBillNo, "
        "MAX(CASE WHEN p.n = 1 THEN p.Pid END) AS Pid, "
        "MAX(CASE WHEN p.n = 1 THEN p.DesignNo END) AS DesignNo, "
        "MAX(CASE WHEN p.n = 1 THEN p.ReciveDate END) AS ReciveDate, "
        "SUM(CASE WHEN p.Status = '1' THEN 1 ELSE 0 END) AS OnHand, "
        "SUM(CASE WHEN p.Status <> '1' THEN 1 ELSE 0 END) AS Gone "
        "FROM (SELECT StyleNo, Unitprice, SBillNo, Pid, DesignNo, ReciveDate, Status, "
        "ROW_NUMBER() OVER (PARTITION BY StyleNo, Unitprice, SBillNo "
        "ORDER BY Billno, Barcodenum) AS n FROM Barcode) p "
        "GROUP BY p.StyleNo, p.Unitprice, p.SBillNo) g "
        "LEFT JOIN (SELECT StyleNo, FabricPattan, Colour, Reference, "
        "ROW_NUMBER() OVER (PARTITION BY StyleNo ORDER BY ReciveDate, Billno) AS n "
        "FROM ReceiveProduct) r ON r.StyleNo = g.StyleNo AND r.n = 1 "
        "AND r.FabricPattan IS NOT NULL AND r.FabricPattan <> 'Null'");
    return insert;
}

qint64 rebuildShopStock(kv::db::Database &db)
{
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM ShopStock"));
    const qint64 written = db.exec(rebuildShopStockInsert());
    tx.commit();
    return written;
}

void ProgressPacer::tick()
{
    if (m_failed || m_value >= 100)
        return;
    if (m_value >= 50)
        m_caption = QStringLiteral("Please wait...");
    ++m_value;
}

} // namespace kv::stock
