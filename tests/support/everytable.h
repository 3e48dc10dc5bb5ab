#pragma once

// A small shop for the tests that print every registered design: three rows in every table
// that a new database leaves empty, each value made from its column and the row's number n,
// and the parameters the print dialog and the report centre hand a design.

#include "core/schema.h"
#include "core/session.h"

#include "platform/db/database.h"
#include "platform/money.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace kv::test {

// The value a row n gets in a column.
using SeedValue = std::function<QVariant(const kv::core::ColumnDef &column, int n)>;

inline void seedEveryTable(kv::db::Database &db, const SeedValue &valueOf)
{
    for (const auto &table : kv::core::shopTables()) {
        const QString name = QLatin1String(table.name);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt() > 0)
            continue;
        QStringList columns, marks;
        for (const auto &c : table.columns) {
            columns << QLatin1String(c.name);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(name, columns.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')));
        for (int n = 0; n < 3; ++n) {
            QVariantList values;
            for (const auto &c : table.columns)
                values << valueOf(c, n);
            db.exec(sql, values);
        }
    }
}

// What the print dialog and the report centre hand a design; billNo is the bill (and item
// bill) number the seeded rows carry.
inline void handOverParameters(const QString &billNo = QStringLiteral("1"))
{
    gStartDate = QStringLiteral("01/01/2024");
    gEndDate = QStringLiteral("31/01/2024");
    gReportKeyFrom = QStringLiteral("0");
    gReportKeyTo = QStringLiteral("9");
    gNextBillNo = billNo;
    gItemBarcode = QStringLiteral("1");
    gItemBillNo = billNo;
    gReportMode = QStringLiteral("All");
    gStockListMode = QStringLiteral("All");
    gComputerName = QStringLiteral("1");
    gCurrentUser = QStringLiteral("SYSTEM");
    gVatRate = kv::Money::fromDouble(7.5);
}

} // namespace kv::test
