// The stock rebuild over the generated shop (1,000,000 pieces, 50,000 styles) on SQLite,
// beside a bare SQLite C-API run of the delete and one grouped insert of every line (the
// grouped statement over the whole table) in one transaction.
// Each program pass is paired with a bare pass run just before it; the median ratio of the
// pairs is printed at the end, and whether every pass left the very lines the bare one left
// (every column, its stored type, in the same order). Beside them, the rebuild with all the
// pieces read on the rebuild's own connection (no shares side by side), and what no rebuild can do
// without: a bare C-API read of every piece's columns, and a bare write of the finished lines
// (delete, an INSERT ... SELECT from a copy of them, commit).

#include "shopgen.h"

#include "stock/frmcalculatestock_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString g_file;
std::vector<double> g_program, g_oneReader, g_bare, g_read, g_write;
int g_differing = 0;

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// Every stock line in stored order, each column's type and value, hashed.
quint64 stockLines()
{
    sqlite3 *db = nullptr;
    sqlite3_open(g_file.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT _rowid_, * FROM ShopStock ORDER BY _rowid_", -1, &st, nullptr);
    quint64 h = 1469598103934665603ull;
    const auto mix = [&h](const unsigned char *p, int n) {
        for (int i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char type = static_cast<unsigned char>(sqlite3_column_type(st, c));
            mix(&type, 1);
            const unsigned char *v = type == SQLITE_BLOB
                ? static_cast<const unsigned char *>(sqlite3_column_blob(st, c))
                : sqlite3_column_text(st, c);
            mix(v, sqlite3_column_bytes(st, c));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return h;
}

// What no rebuild can do without, on the lines the last pass left: reading every piece's
// columns once, and writing the lines into the table and its indexes in one transaction.
void bareFloor()
{
    sqlite3 *db = nullptr;
    sqlite3_open(g_file.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TEMP TABLE Lines AS SELECT * FROM ShopStock ORDER BY _rowid_", nullptr,
                 nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT _rowid_, StyleNo, Unitprice, SBillNo, Billno, Barcodenum, "
                           "Status, Pid, DesignNo, ReciveDate FROM Barcode", -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 7; ++c)
            bytes += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    g_read.push_back(seconds(t));
    benchmark::DoNotOptimize(bytes);
    t.restart();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM ShopStock", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO ShopStock SELECT * FROM Lines ORDER BY _rowid_", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    g_write.push_back(seconds(t));
    sqlite3_close(db);
}

double bareRebuild(const QByteArray &insert)
{
    sqlite3 *db = nullptr;
    sqlite3_open(g_file.toUtf8().constData(), &db);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM ShopStock", nullptr, nullptr, nullptr);
    char *error = nullptr;
    if (sqlite3_exec(db, insert.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bare rebuild: %s\n", error);
        sqlite3_free(error);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return s;
}

void BM_StockRebuild(benchmark::State &state)
{
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = g_file;
    if (!db.open(spec)) {
        state.SkipWithError(qPrintable(db.errorText()));
        return;
    }
    qint64 lines = 0;
    // One grouped statement over every piece: the generated shop has no piece without a
    // style, so it writes the lines in the rebuild's order too.
    const QByteArray bare
        = kv::stock::rebuildShopStockInsert(kv::db::Engine::Sqlite, QStringLiteral("1 = 1")).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        g_bare.push_back(bareRebuild(bare));
        const quint64 bareLines = stockLines();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        lines = kv::stock::rebuildShopStock(db);
        g_program.push_back(seconds(t));
        state.PauseTiming();
        if (stockLines() != bareLines)
            ++g_differing;
        // The same rebuild with every piece read on the rebuild's own connection, to compare.
        t.restart();
        kv::stock::rebuildShopStock(db, {}, 1);
        g_oneReader.push_back(seconds(t));
        if (stockLines() != bareLines)
            ++g_differing;
        bareFloor();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_StockRebuild)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The rebuild rewrites ShopStock: it runs on a copy of the cached shop.
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("shop.db"));
    QFile::copy(kv::bench::sqliteShopFile(kv::bench::benchSize()), g_file);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> ratios;
    for (size_t i = 0; i < g_program.size() && i < g_bare.size(); ++i)
        ratios.push_back(g_program[i] / g_bare[i]);
    std::sort(ratios.begin(), ratios.end());
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    if (!ratios.empty()) {
        std::printf("stock rebuild (medians): program %.3f s, bare %.3f s, time_x_bare %.2f\n",
                    median(g_program), median(g_bare), ratios[ratios.size() / 2]);
        std::printf("same lines as the bare statement: %s\n", g_differing ? "NO" : "yes");
        std::printf("the rebuild with one reader (median): %.3f s\n", median(g_oneReader));
        std::printf("bare floor (medians): read every piece %.3f s, write the lines %.3f s\n",
                    median(g_read), median(g_write));
    }

    return 0;
}
