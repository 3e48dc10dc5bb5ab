#pragma once

// Goods in a test shop database: products, pieces in the barcode table and stock rows.

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kv::test {

struct GoodsPiece
{
    QString billNo = QStringLiteral("C000001"); // the receiving challan, 7 characters
    QString barcodeNum;
    QString styleNo;
    QString unitPrice = QStringLiteral("1000");
    QString pid = QStringLiteral("P01");
    QString status = QStringLiteral("1");
    QDate receiveDate = QDate(2024, 1, 1);
    QString headOfficeBill = QStringLiteral("HO00077"); // Barcode.SBillNo
};

// A product row (Pid, name, description, size).
void addProduct(kv::db::Database &db,
                const QString &pid,
                const QString &name,
                const QString &size = QStringLiteral("M"));
void addPiece(kv::db::Database &db, const GoodsPiece &piece);
// A stock row of a style at a price.
void addStock(kv::db::Database &db,
              const QString &styleNo,
              const QString &price,
              int onHand,
              const QString &pid = QStringLiteral("P01"));

// Counts rows of a table, with an optional bound condition ("Status = ?").
int countRows(kv::db::Database &db,
              const QString &table,
              const QString &where = QString(),
              const QVariantList &values = {});

} // namespace kv::test
