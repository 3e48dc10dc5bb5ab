#include "frmcalculatestock_rules.h"

#include "platform/db/retry.h"

#include <algorithm>

namespace kv::stock {

namespace {

// Ranges of styles the rebuild writes one statement at a time: enough to move the bar, few
// enough that each statement still groups a good share of the pieces.
constexpr int kStyleRanges = 20;

struct StyleRange
{
    QString condition;
    QVariantList values;
};

// The styles of the pieces cut into consecutive ranges in the database's own order of style
// numbers (and the pieces without one on their own), so that every piece falls into exactly
// one range and every style's pieces into the same one.
std::vector<StyleRange> styleRanges(kv::db::Database &db)
{
    const kv::db::RecordSet styles = db.query(QStringLiteral(
        "SELECT DISTINCT StyleNo FROM Barcode WHERE StyleNo IS NOT NULL ORDER BY StyleNo"));
    std::vector<StyleRange> ranges;
    const int count = styles.recordCount();
    const int per = std::max(1, (count + kStyleRanges - 1) / kStyleRanges);
    for (int first = 0; first < count; first += per) {
        const QVariant from = styles.value(first, 0);
        if (first + per < count)
            ranges.push_back({QStringLiteral("StyleNo >= ? AND StyleNo < ?"),
                              {from, styles.value(first + per, 0)}});
        else
            ranges.push_back({QStringLiteral("StyleNo >= ?"), {from}});
    }
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo IS NULL")).toLongLong() > 0)
        ranges.push_back({QStringLiteral("StyleNo IS NULL"), {}});
    return ranges;
}

} // namespace

QString rebuildShopStockInsert(kv::db::Engine engine, const QString &styles)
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

qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress)
{
    return kv::db::retryTransientFor<qint64>(db, [&] {
        kv::db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        const std::vector<StyleRange> ranges = styleRanges(db);
        qint64 written = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            const StyleRange &range = ranges[i];
            written += db.exec(rebuildShopStockInsert(db.engine(), range.condition),
                               range.values + range.values);
            if (progress)
                progress(int((i + 1) * 100 / ranges.size()));
        }
        tx.commit();
        return written;
    });
}

void ProgressPacer::tick()
{
    if (m_failed)
        return;
    moveTo(m_value + 1);
}

void ProgressPacer::workDone(int percent)
{
    if (m_failed)
        return;
    moveTo(std::max(m_value, percent));
}

void ProgressPacer::moveTo(int value)
{
    // Full only once the rebuild has ended: "Calculation Finish" never shows before.
    value = std::min(value, m_ended ? 100 : 99);
    if (value <= m_value)
        return;
    m_value = value;
    if (m_value > 50)
        m_caption = QStringLiteral("Please wait...");
}

} // namespace kv::stock
