// The stock rebuild over the generated shop (1,000,000 pieces, 50,000 styles) on SQLite,
// beside a bare SQLite C-API run of the delete and one grouped insert of every line (the
// rebuild's own statement over the whole table) in one transaction.
// Each program pass is paired with a bare pass run just before it; the median ratio of the
// pairs is printed at the end.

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
std::vector<double> g_program, g_bare;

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
    for (auto _ : state) {
        state.PauseTiming();
        g_bare.push_back(bareRebuild(
            kv::stock::rebuildShopStockInsert(kv::db::Engine::Sqlite, QStringLiteral("1 = 1")).toUtf8()));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        lines = kv::stock::rebuildShopStock(db);
        g_program.push_back(t.nsecsElapsed() / 1e9);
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
    if (!ratios.empty())
        std::printf("stock rebuild (medians): program %.3f s, bare %.3f s, time_x_bare %.2f\n",
                    median(g_program), median(g_bare), ratios[ratios.size() / 2]);

    return 0;
}
