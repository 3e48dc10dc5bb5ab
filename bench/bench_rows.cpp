// Reading a year of bill lines: the record set (Database::query) and the cursor's walk
// (kv::db::Cursor) over the generated shop's SaleDetail, each beside a bare SQLite C-API loop over
// the same rows. Time and peak memory are printed as counters, and as ratios to the bare loop.
//
// Every pass of a benchmark is paired with a pass of the bare loop run just before it, and
// time_x_bare is the median of the pairs' ratios of CPU time (user and system, page faults
// included): steady on a machine others are using too.

#include "memory.h"
#include "paired.h"
#include "shopgen.h"

#include "platform/db/cursor.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const char *const kSql = "SELECT * FROM SaleDetail";

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

kv::db::ConnectionSpec sqliteSpec()
{
    kv::db::ConnectionSpec spec;
    spec.database = shopFile();
    return spec;
}

// The bare loop: every column of every row read through the SQLite C API as the engine
// holds it (numbers as numbers, text as UTF-8). Returns the rows read.
qint64 bareLoop(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const int columns = sqlite3_column_count(st);
    std::int64_t sum = 0;
    qint64 rows = 0;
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
    return rows;
}

// The bare loop's own connection to the shop file.
class BareShop
{
public:
    BareShop()
    {
        if (sqlite3_open_v2(shopFile().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr)
            != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~BareShop() { sqlite3_close(m_db); }
    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

using kv::bench::median;

// Peak memory and CPU time of one benchmark's passes, each beside a bare pass.
struct Passes
{
    std::vector<double> ratios;
    double peakBytes = 0;
    double barePeakBytes = 0;

    // pass() returns the rows it read; with a bare connection, each pass is paired with a
    // pass of the bare loop (not counted in the benchmark's own time).
    template <class F> qint64 run(benchmark::State &state, sqlite3 *bare, F &&pass)
    {
        qint64 rows = 0;
        for (auto _ : state) {
            double bareSeconds = 0;
            if (bare) {
                state.PauseTiming();
                kv::bench::PeakMeter meter;
                const double start = cpuSeconds();
                bareLoop(bare);
                bareSeconds = cpuSeconds() - start;
                barePeakBytes = std::max(barePeakBytes, double(meter.peakAboveStart()));
                state.ResumeTiming();
            }
            kv::bench::PeakMeter meter;
            const double start = cpuSeconds();
            rows = pass();
            const double seconds = cpuSeconds() - start;
            peakBytes = std::max(peakBytes, double(meter.peakAboveStart()));
            if (bareSeconds > 0)
                ratios.push_back(seconds / bareSeconds);
        }
        return rows;
    }
    void report(benchmark::State &state, qint64 rows) const
    {
        state.counters["rows"] = double(rows);
        state.counters["peak_MB"] = peakBytes / (1024.0 * 1024.0);
        if (!ratios.empty()) {
            state.counters["time_x_bare"] = median(ratios);
            state.counters["bare_peak_MB"] = barePeakBytes / (1024.0 * 1024.0);
            state.counters["peak_x_bare"] = barePeakBytes > 0 ? peakBytes / barePeakBytes : 0;
        }
    }
};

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
    BareShop bare;
    Passes passes;
    const qint64 rows = passes.run(state, againstBare ? bare.db() : nullptr,
                                   [&] { return pass(db); });
    passes.report(state, rows);
}

qint64 readRecordSet(kv::db::Database &db)
{
    const kv::db::RecordSet rs = db.query(QString::fromLatin1(kSql));
    benchmark::DoNotOptimize(rs.value(rs.recordCount() - 1, 0));
    return rs.recordCount();
}

qint64 walkRows(kv::db::Database &db)
{
    std::int64_t sum = 0;
    qint64 rows = 0;
    kv::db::Cursor c(db, QString::fromLatin1(kSql));
    for (; c.next(); ++rows) {
        const int n = c.columnCount();
        for (int col = 0; col < n; ++col)
            sum += c.value(col).isNull() ? 0 : 1;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

void BM_BareSqliteLoop(benchmark::State &state)
{
    BareShop bare;
    if (!bare.db()) {
        state.SkipWithError("cannot open the shop file");
        return;
    }
    Passes passes;
    const qint64 rows = passes.run(state, nullptr, [&] { return bareLoop(bare.db()); });
    passes.report(state, rows);
}

// How the rows were held before: a whole QSqlRecord (names and metadata included) per row.
void BM_RecordPerRowBaseline(benchmark::State &state)
{
    measure(state, sqliteSpec(), true, [](kv::db::Database &db) {
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSql));
        std::vector<QSqlRecord> rows;
        while (q.next())
            rows.push_back(q.record());
        return qint64(rows.size());
    });
}

void BM_RecordSet(benchmark::State &state)
{
    measure(state, sqliteSpec(), true, readRecordSet);
}

void BM_CursorWalk(benchmark::State &state)
{
    measure(state, sqliteSpec(), true, walkRows);
}

void BM_RecordSet_Postgres(benchmark::State &state)
{
    if (!pgShop()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pg-test-server.sh)");
        return;
    }
    measure(state, *pgShop(), false, readRecordSet);
}

void BM_CursorWalk_Postgres(benchmark::State &state)
{
    if (!pgShop()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pg-test-server.sh)");
        return;
    }
    measure(state, *pgShop(), false, walkRows);
}

} // namespace

BENCHMARK(BM_BareSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordPerRowBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecordSet)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_CursorWalk)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_RecordSet_Postgres)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CursorWalk_Postgres)->Unit(benchmark::kMillisecond)->Iterations(2);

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
