// Reading a year of bill lines: the static record set and the forward-only walk over the
// generated shop's SaleDetail, each beside a bare SQLite C-API loop over the same rows.
// Time and peak memory are printed as counters, and as ratios to the bare loop.

#include "memory.h"
#include "shopgen.h"

#include "platform/db/database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

const char *const kSql = "SELECT * FROM SaleDetail";

QString &shopFile()
{
    static QString path;
    return path;
}

std::optional<kv::db::ConnectionSpec> &pgShop()
{
    static std::optional<kv::db::ConnectionSpec> spec;
    return spec;
}

// What the bare loop took, per pass: the yardstick of the ratios.
struct Yardstick
{
    double seconds = 0;
    double peakBytes = 0;
} g_bare;

// Times and peak memory of one benchmark's passes.
struct Passes
{
    double seconds = 0;
    double peakBytes = 0;
    int count = 0;

    template <class F> void run(benchmark::State &state, F &&pass)
    {
        for (auto _ : state) {
            kv::bench::PeakMeter meter;
            const auto start = Clock::now();
            pass();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            peakBytes = std::max(peakBytes, double(meter.peakAboveStart()));
            ++count;
        }
    }
    void report(benchmark::State &state, qint64 rows, bool againstBare = true) const
    {
        const double perPass = count ? seconds / count : 0;
        state.counters["rows"] = double(rows);
        state.counters["peak_MB"] = peakBytes / (1024.0 * 1024.0);
        if (againstBare && g_bare.seconds > 0) {
            state.counters["time_x_bare"] = perPass / g_bare.seconds;
            state.counters["peak_x_bare"] = g_bare.peakBytes > 0 ? peakBytes / g_bare.peakBytes : 0;
        }
    }
};

kv::db::ConnectionSpec sqliteSpec()
{
    kv::db::ConnectionSpec spec;
    spec.database = shopFile();
    return spec;
}

// The bare loop: every column of every row read through the SQLite C API as the engine
// holds it (numbers as numbers, text as UTF-8).
void BM_BareSqliteLoop(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(shopFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        state.SkipWithError("cannot open the shop file");
        return;
    }
    Passes passes;
    qint64 rows = 0;
    passes.run(state, [&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        std::int64_t sum = 0;
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sum += std::int64_t(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    sum += reinterpret_cast<const unsigned char *>(sqlite3_column_text(st, c))[0];
                    sum += sqlite3_column_bytes(st, c);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    });
    sqlite3_close(db);
    g_bare.seconds = passes.count ? passes.seconds / passes.count : 0;
    g_bare.peakBytes = passes.peakBytes;
    passes.report(state, rows, false);
}

// Opens the shop and measures pass(db) once per iteration; pass returns the rows it read.
template <class Pass>
void measure(benchmark::State &state, const kv::db::ConnectionSpec &spec, bool againstBare,
             Pass &&pass)
{
    kv::db::Database db;
    if (!db.open(spec)) {
        state.SkipWithError(qPrintable(db.errorText()));
        return;
    }
    Passes passes;
    qint64 rows = 0;
    passes.run(state, [&] { rows = pass(db); });
    passes.report(state, rows, againstBare);
}

void recordSet(benchmark::State &state, const kv::db::ConnectionSpec &spec, bool againstBare)
{
    measure(state, spec, againstBare, [](kv::db::Database &db) {
        const kv::db::RecordSet rs = db.query(QString::fromLatin1(kSql));
        benchmark::DoNotOptimize(rs.value(rs.recordCount() - 1, 0));
        return qint64(rs.recordCount());
    });
}

void cursor(benchmark::State &state, const kv::db::ConnectionSpec &spec, bool againstBare)
{
    measure(state, spec, againstBare, [](kv::db::Database &db) {
        std::int64_t sum = 0;
        const qint64 rows = db.forEachRow(QString::fromLatin1(kSql), {},
                                          [&](const kv::db::RecordSet &row) {
                                              const int n = row.fieldCount();
                                              for (int c = 0; c < n; ++c)
                                                  sum += row.field(c).isNull() ? 0 : 1;
                                          });
        benchmark::DoNotOptimize(sum);
        return rows;
    });
}

void BM_RecordSet(benchmark::State &state)
{
    recordSet(state, sqliteSpec(), true);
}

void BM_ForwardOnlyWalk(benchmark::State &state)
{
    cursor(state, sqliteSpec(), true);
}

void BM_RecordSet_Postgres(benchmark::State &state)
{
    if (!pgShop()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pg-test-server.sh)");
        return;
    }
    recordSet(state, *pgShop(), false);
}

void BM_ForwardOnlyWalk_Postgres(benchmark::State &state)
{
    if (!pgShop()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pg-test-server.sh)");
        return;
    }
    cursor(state, *pgShop(), false);
}

} // namespace

// The bare loop runs first: the others are measured against it.
BENCHMARK(BM_BareSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ForwardOnlyWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordSet_Postgres)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ForwardOnlyWalk_Postgres)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const kv::bench::ShopSize size = kv::bench::benchSize();
    try {
        std::fprintf(stderr, "shop %s\n", qPrintable(size.tag()));
        shopFile() = kv::bench::sqliteShopFile(size);
        if (const auto server = kv::bench::benchPgServer())
            pgShop() = kv::bench::pgShopDatabase(*server, size);
    } catch (const kv::db::DbError &e) {
        std::fprintf(stderr, "cannot make the shop: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
