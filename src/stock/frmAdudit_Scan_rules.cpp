/*
 * Keeps the audit's counts in ScanData. resetScanData fills the table from ShopStock with zero
 * counts, scanStyle raises one row per accepted code, and countedTotal sums the rows. A reset has
 * to come first on an empty table, because scans update rows and never insert them.
 */
#include "frmAdudit_Scan_rules.h"

namespace kv::stock {

std::optional<qint64> countedTotal(kv::db::Database &db)
{
    // SUM over no rows is null, while freshly reset rows give 0, so the two cases stay distinct.
    const QVariant sum = db.scalar(QStringLiteral("SELECT SUM(Quantity) FROM ScanData"));
    if (sum.isNull())
        return std::nullopt;
    return sum.toLongLong();
}

void resetScanData(kv::db::Database &db)
{
    // Delete and refill are committed together, so a failure between them does not leave a
    // committed empty table.
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM ScanData"));
    // Two stock lines with the same style, goods id and price become one row.
    db.exec(QStringLiteral("INSERT INTO ScanData (StyleNo, Pid, Unitprice, Quantity) "
                           "SELECT DISTINCT StyleNo, Pid, SalePrice, 0 FROM ShopStock"));
    tx.commit();
}

std::optional<kv::ui::Notice> scanStyle(kv::db::Database &db, const QString &code)
{
    if (code.isEmpty())
        return kv::ui::Notice {QStringLiteral("Please inset a barcode number.   "),
                               QStringLiteral("Insert Barcode"), kv::ui::Icon::Information,
                               QStringLiteral("txtbarcode")};
    const kv::ui::Notice invalid {QStringLiteral("Invalid barcode number.   "),
                                  QStringLiteral("Invalid Barcode"), kv::ui::Icon::Critical,
                                  QStringLiteral("txtbarcode")};
    if (code.size() != 12)
        return invalid;
    const QString id = db.dialect().rowId();
    // The inner select picks a single row id, so a style held at 450 and 500 under one Pid gains
    // one on the 450 row, not on both.
    const int raised = db.exec(
        QStringLiteral("UPDATE ScanData SET Quantity = Quantity + 1 WHERE %1 = (%2)")
            .arg(id, db.dialect().selectFirst(1, id + QStringLiteral(" FROM ScanData WHERE "
                                                                     "StyleNo = ? ORDER BY Pid, "
                                                                     "Unitprice"))),
        {code});
    // No row raised means that the style is not in ScanData.
    if (raised == 0)
        return invalid;
    return std::nullopt;
}

kv::ui::Notice resetQuestion()
{
    return {QStringLiteral("Are you sure about reset stock"), QString(), kv::ui::Icon::Question,
            QString()};
}

} // namespace kv::stock
