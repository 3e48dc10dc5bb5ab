#pragma once

// A generated shop for the benchmarks: goods received on challans, pieces in stock, a year of
// bills of 1 to 5 lines, one bill in 25 exchanged, and each day an expense, a bank deposit and
// its day-book row, written through the program's own schema on either engine. The same size
// and seed always give the same rows, so runs compare.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class QSqlQuery;

namespace kv::bench {

struct ShopSize
{
    qint64 pieces = 1'000'000;  // Barcode rows
    qint64 styles = 50'000;     // Product, ShopStock and ReceiveProduct rows
    qint64 bills = 166'394;     // SaleAccount rows
    qint64 billLines = 500'000; // SaleDetail rows (pieces sold), 1 to 5 a bill
    // Share of the bills replaced by an exchange (0.04: one bill in 25), half of them on the
    // bill's own day and half on a later day. The exchange bill is another bill of the year,
    // so the counts above stay; 0 leaves every bill an ordinary sale.
    double exchanged = 0.04;

    // The shop the figures are measured on: 1M pieces, shaped like a shop.
    static ShopSize measured() { return {}; }
    // The same shop shrunk (or grown) by a factor, at least one row of each.
    ShopSize scaled(double factor) const;
    // The same shop with that share of its bills exchanged.
    ShopSize withExchanges(double share) const;
    // "1000000p-50000s-166394b-500000l-v1" (with "-x4" for 4 % exchanged): names cached files
    // and databases.
    QString tag() const;
};

// The size the benchmarks use: the measured shop, or that shop scaled by the factor in
// KELVORA_BENCH_SCALE (e.g. 0.1 for a quick run).
ShopSize benchSize();

// A style as the generated shop names and prices it (style 0, 1, …); the same for every size.
struct GeneratedStyle
{
    QString pid, styleNo, designNo, colour, pattern;
    qint64 price = 0;
};
GeneratedStyle generatedStyle(qint64 style);

// First day of the generated year of bills (bills run from here for 365 days).
QDate firstSaleDay();

// Writes many rows into one table through multi-row INSERT statements with bound values.
// Rows are given in the table's column order of `columns`; finish() writes the rest.
// rowsPerStatement 0 picks what suits the engine (SQLite binds many values slowly, a server
// pays a round trip per statement).
class RowBatch
{
public:
    RowBatch(kv::db::Database &db, const QString &table, const QStringList &columns,
             int rowsPerStatement = 0);
    ~RowBatch();
    void add(const QVariantList &row);
    void finish();
    qint64 written() const { return m_written; }

private:
    void flush();
    QString statement(int rows) const;

    kv::db::Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QVariantList m_pending;
    int m_pendingRows = 0;
    qint64 m_written = 0;
    std::unique_ptr<QSqlQuery> m_full; // prepared once, for every full batch
};

// Fills a shop database that holds the schema and nothing else. Each part runs in one
// transaction. Throws kv::db::DbError.
void generateGoods(kv::db::Database &db, const ShopSize &size); // groups, styles, challans, pieces
// bills, lines, exchanges, and each day's expense, deposit and day-book row
void generateSales(kv::db::Database &db, const ShopSize &size);
void generateShop(kv::db::Database &db, const ShopSize &size);  // all of the above

// A SQLite shop file of that size in `dir` (by default $KELVORA_BENCH_DIR, else
// /tmp/kelvora-bench). Generated at the first call and reused afterwards. Throws on failure.
QString sqliteShopFile(const ShopSize &size, const QString &dir = {});

// The PostgreSQL server the benchmarks may use: the one KELVORA_TEST_PG_HOST / _PORT / _USER
// name (scripts/pg-test-server.sh starts one). Empty when none is set.
std::optional<kv::db::ConnectionSpec> benchPgServer();
// A PostgreSQL shop database of that size on the server, generated at the first call and
// reused afterwards. Returns its connection; throws on failure.
kv::db::ConnectionSpec pgShopDatabase(const kv::db::ConnectionSpec &server, const ShopSize &size);

} // namespace kv::bench
