/*
 * Writes goods straight into the Product, Barcode and ShopStock tables and counts rows for the
 * checks afterwards. Each writer fills one table on its own, so a test that needs a piece together
 * with its product and stock makes all three calls with matching Pid and StyleNo.
 */
#include "support/shops/shopgoods.h"

namespace kv::test {

void addProduct(kv::db::Database &db, const QString &pid, const QString &name, const QString &size)
{
    db.exec(QStringLiteral("INSERT INTO Product (Pid, Pname, Pdiscription, Psize, Modelno, "
                           "CreationDate) VALUES (?, ?, ?, ?, ?, ?)"),
            {pid, name, name + QStringLiteral(" desc"), size, QString(), QDate(2024, 1, 1)});
}

void addPiece(kv::db::Database &db, const GoodsPiece &p)
{
    // The sale date is bound empty whatever the status, so the pieces addSoldBill writes with
    // status 0 carry none here either.
    db.exec(QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Unitprice, Status, "
                           "ReciveDate, SaleDate, StyleNo, DesignNo, SBillNo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.billNo,
             p.pid,
             p.barcodeNum,
             p.unitPrice,
             p.status,
             p.receiveDate,
             QVariant(),
             p.styleNo,
             QStringLiteral("D1"),
             p.headOfficeBill});
}

void addStock(kv::db::Database &db,
              const QString &styleNo,
              const QString &price,
              int onHand,
              const QString &pid)
{
    db.exec(
        QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, "
                       "SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate) "
                       "VALUES (?, ?, ?, 0, ?, ?, ?, '1', ?)"),
        {pid, onHand, onHand, price.toDouble(), styleNo, QStringLiteral("D1"), QDate(2024, 1, 1)});
}

int countRows(kv::db::Database &db,
              const QString &table,
              const QString &where,
              const QVariantList &values)
{
    // The table name is the test's own literal.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    // The condition is joined in as written, and its question marks take `values` in order.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return db.scalar(sql, values).toInt();
}

} // namespace kv::test
