#pragma once

// A small shop for the tests that print every registered design: three rows in every table
// that a new database leaves empty, each value made from its column and the row's number n,
// and the parameters the print dialog and the report centre hand a design.

#include "support/shops/shopsession.h"

#include "core/schema.h"
#include "core/session.h"
#include "designs/design.h"

#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/money.h"
#include "platform/report/report.h"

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

// The shop every design prints over: a fresh session, the clock fixed, a SQLite shop seeded
// by valueOf, messages answered; all put back when it goes.
class EveryDesignShop
{
public:
    explicit EveryDesignShop(const SeedValue &valueOf)
    {
        if (m_shop.ok())
            seedEveryTable(m_shop.db(), valueOf);
    }
    ~EveryDesignShop()
    {
        kv::clock::reset();
        kv::core::resetSession();
    }
    bool ok() const { return m_shop.ok(); }
    QString error() const { return m_shop.error(); }

    // Runs every registered design, the parameters handed over afresh to each, and hands it
    // on with whether it ran. Returns how many there were; -1 when one could not be made.
    template<class Seen> int runEveryDesign(Seen seen)
    {
        const QStringList names = kv::designs::registeredDesigns();
        for (const QString &name : names) {
            handOverParameters();
            auto design = kv::designs::createDesign(name);
            if (!design)
                return -1;
            const bool ran = design->run();
            seen(name, *design, ran);
        }
        return int(names.size());
    }

private:
    struct Fresh
    {
        Fresh()
        {
            kv::core::resetSession();
            kv::clock::setFixed(QDateTime(QDate(2024, 2, 1), QTime(10, 15, 30)));
        }
    };
    Fresh m_fresh;
    kv::ui::ScriptedAnswerer m_answers;
    ShopSession m_shop {EngineUnderTest::Sqlite};
};

} // namespace kv::test
