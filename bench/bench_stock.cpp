// The stock rebuild on SQLite as the clerk meets it: each run in a process of its own that
// opens the shop and rebuilds (kv::bench::runFresh), beside a bare SQLite C-API run, in a
// process of its own just before it, of the delete and one grouped insert of every line (the
// grouped statement over the whole table) in one transaction. Two shops: the generated one
// (about four pieces to a stock line) and the same goods sold one piece a bill (about 1.8
// pieces to a line). The rebuild is measured with one reader (a two-core shop computer's:
// the program reads with half the cores) and with four.
//
// After each run the bench checks that the rebuild left the very lines the bare statement
// left (every column with its stored type, in the same order). It also follows the bar: the
// window's pacer fed with the rebuild's progress as it came and ticked every 100 ms from the
// window's opening, a second before the rebuild starts, and prints how long the bar stood at
// 99 before the end and how far it strayed from the share of the time gone. Beside them, what
// no rebuild can do without: a bare read of every piece's columns, and a bare write of the
// finished lines (delete, INSERT ... SELECT from a copy of them, commit), run just before the
// one-reader rebuild and paired with it, so that their ratio holds whatever the load.
//
// The rebuild writes only the rows that do not hold their line already: after the bare
// statement every row holds its line. A third one-reader run follows a change of every row
// (not timed), so that it reads the table back and writes it whole, paired with the same
// write.

#include "fresh.h"
#include "paired.h"
#include "shopgen.h"

#include "stock/frmcalculatestock_rules.h"
#include "support/shops/stocklines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using kv::bench::FreshRun;
using kv::bench::Stopwatch;
using kv::bench::Took;

// Every stock line in stored order, each column's type and value, hashed.
quint64 stockLines(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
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

sqlite3 *openBare(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the shop");
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// ---- the works, each run in a process of its own

// The delete and the grouped statement over every piece, in one transaction: the generated
// shops have no piece without a style, so it writes the lines in the rebuild's order too.
void bareRebuild(const QStringList &args, FreshRun &run)
{
    const QByteArray insert
        = kv::test::groupedStockInsert(kv::db::Engine::Sqlite, QStringLiteral("1 = 1")).toUtf8();
    sqlite3 *db = openBare(args.at(0));
    const Stopwatch watch;
    exec(db, "BEGIN");
    exec(db, "DELETE FROM ShopStock");
    exec(db, insert.constData());
    exec(db, "COMMIT");
    run.took["bare"] = watch.took();
    sqlite3_close(db);
}

// The window's bar over one rebuild: the pacer ticked every 100 ms from the window's opening,
// one second before the rebuild starts, and told the rebuild's progress as it came.
struct BarFollowed
{
    double at99 = 0; // seconds the bar stood at 99 before the rebuild ended
    int strayed = 0; // largest distance, in points, between the bar and the share of time gone
};

BarFollowed followBar(const std::vector<std::pair<double, int>> &reports, double seconds)
{
    kv::stock::ProgressPacer bar;
    BarFollowed f;
    double reached99 = -1;
    const auto look = [&](double t) {
        if (bar.value() >= 99 && reached99 < 0)
            reached99 = t;
        if (t >= 0)
            f.strayed = std::max(f.strayed, std::abs(bar.value() - int(100 * t / seconds)));
    };
    double tick = -1.0;
    for (const auto &[t, percent] : reports) {
        for (; tick <= t; tick += 0.1) {
            bar.tick();
            look(tick);
        }
        bar.workDone(percent);
        look(t);
    }
    for (; tick <= seconds; tick += 0.1) {
        bar.tick();
        look(tick);
    }
    f.at99 = reached99 < 0 ? 0 : std::max(0.0, seconds - reached99);
    return f;
}

// The program's rebuild with args[1] readers.
void rebuild(const QStringList &args, FreshRun &run)
{
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = args.at(0);
    if (!db.open(spec))
        throw std::runtime_error(db.errorText().toStdString());
    std::vector<std::pair<double, int>> reports;
    reports.reserve(1024);
    const auto start = std::chrono::steady_clock::now();
    const Stopwatch watch;
    const qint64 lines = kv::stock::rebuildShopStock(
        db,
        [&](int percent) {
            reports.emplace_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                percent);
        },
        args.at(1).toInt());
    const Took took = watch.took();
    run.took["rebuild"] = took;
    run.numbers["lines"] = double(lines);
    const BarFollowed bar = followBar(reports, took.wall);
    run.numbers["bar at 99"] = bar.at99;
    run.numbers["bar strayed"] = bar.strayed;
}

// Reading every piece's columns once.
void readFloor(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = openBare(args.at(0));
    const Stopwatch watch;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT _rowid_, StyleNo, Unitprice, SBillNo, Billno, Barcodenum, "
                           "Status, Pid, DesignNo, ReciveDate FROM Barcode", -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 10; ++c)
            bytes += sqlite3_column_type(st, c) == SQLITE_NULL ? 0 : sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    run.took["read"] = watch.took();
    run.numbers["bytes"] = double(bytes);
    sqlite3_close(db);
}

// Writing the finished lines into the table and its indexes in one transaction.
void writeFloor(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = openBare(args.at(0));
    exec(db, "CREATE TEMP TABLE Lines AS SELECT * FROM ShopStock ORDER BY _rowid_");
    const Stopwatch watch;
    exec(db, "BEGIN");
    exec(db, "DELETE FROM ShopStock");
    exec(db, "INSERT INTO ShopStock SELECT * FROM Lines ORDER BY _rowid_");
    exec(db, "COMMIT");
    run.took["write"] = watch.took();
    sqlite3_close(db);
}

// Every stock row changed, so that none holds its line (not timed).
void spoilLines(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = openBare(args.at(0));
    exec(db, "UPDATE ShopStock SET SoldQuantity = COALESCE(SoldQuantity, 0) + 1");
    run.took["spoil"] = Took {};
    sqlite3_close(db);
}

// ---- the runs

struct Shop
{
    std::string name;
    QString file;
    double piecesPerLine = 0;
    kv::bench::TookPairs oneReader, fourReaders;
    // the one-reader rebuild against the bare write of its lines just before it, same round
    kv::bench::TookPairs oneAgainstWrite;
    // the same after every row was changed: the table read back and written whole
    kv::bench::TookPairs wholeAgainstWrite;
    std::vector<double> bare, at99One, at99Four, strayedOne, strayedFour, read, write;
    std::vector<double> at99Whole, strayedWhole;
    std::vector<double> wholeTurns; // each round's clock ratio of the same, for the spread
    int differing = 0;
};

std::vector<Shop> g_shops;
int g_rounds = 5;

using kv::bench::median;

void BM_StockRebuild(benchmark::State &state)
{
    Shop &shop = g_shops[size_t(state.range(0))];
    state.SetLabel(shop.name);
    for (auto _ : state) {
        const FreshRun bare = kv::bench::runFresh("bare", {shop.file});
        shop.bare.push_back(bare.took.at("bare").wall);
        const quint64 bareLines = stockLines(shop.file);
        // What no rebuild can do without, just before the rebuild it is paired with.
        const FreshRun write = kv::bench::runFresh("write floor", {shop.file});
        shop.write.push_back(write.took.at("write").wall);
        for (int readers : {1, 4}) {
            const FreshRun ours = kv::bench::runFresh("rebuild", {shop.file, QString::number(readers)});
            const Took took = ours.took.at("rebuild");
            if (stockLines(shop.file) != bareLines)
                ++shop.differing;
            (readers == 1 ? shop.oneReader : shop.fourReaders).add(took, bare.took.at("bare"));
            (readers == 1 ? shop.at99One : shop.at99Four).push_back(ours.numbers.at("bar at 99"));
            (readers == 1 ? shop.strayedOne : shop.strayedFour)
                .push_back(ours.numbers.at("bar strayed"));
            if (readers == 1) {
                shop.oneAgainstWrite.add(took, write.took.at("write"));
                state.SetIterationTime(took.wall);
                state.counters["lines"] = ours.numbers.at("lines");
            }
        }
        kv::bench::runFresh("spoil", {shop.file});
        const FreshRun whole = kv::bench::runFresh("rebuild", {shop.file, QStringLiteral("1")});
        if (stockLines(shop.file) != bareLines)
            ++shop.differing;
        shop.wholeAgainstWrite.add(whole.took.at("rebuild"), write.took.at("write"));
        shop.wholeTurns.push_back(whole.took.at("rebuild").wall / write.took.at("write").wall);
        shop.at99Whole.push_back(whole.numbers.at("bar at 99"));
        shop.strayedWhole.push_back(whole.numbers.at("bar strayed"));
        shop.read.push_back(kv::bench::runFresh("read floor", {shop.file}).took.at("read").wall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::addFreshWork("bare", bareRebuild);
    kv::bench::addFreshWork("rebuild", rebuild);
    kv::bench::addFreshWork("read floor", readFloor);
    kv::bench::addFreshWork("write floor", writeFloor);
    kv::bench::addFreshWork("spoil", spoilLines);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("KELVORA_BENCH_ROUNDS", &ok);
    if (ok && rounds > 0)
        g_rounds = rounds;
    // The rebuild rewrites ShopStock: it runs on copies of the cached shops.
    QTemporaryDir dir;
    const kv::bench::ShopSize size = kv::bench::benchSize();
    kv::bench::ShopSize onePieceBills = size;
    onePieceBills.bills = onePieceBills.billLines;
    for (const auto &[name, shopSize] :
         {std::pair {std::string("generated shop"), size},
          std::pair {std::string("one piece a bill"), onePieceBills}}) {
        Shop shop;
        shop.name = name;
        shop.file = dir.filePath(QString::fromStdString(name).replace(u' ', u'-') + QStringLiteral(".db"));
        if (!QFile::copy(kv::bench::sqliteShopFile(shopSize), shop.file)) {
            std::fprintf(stderr, "cannot copy the shop\n");
            return 1;
        }
        // The stock table as a rebuild leaves it, as before every later run.
        kv::bench::runFresh("bare", {shop.file});
        sqlite3 *db = openBare(shop.file);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM Barcode) * 1.0 / COUNT(*) FROM ShopStock",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            shop.piecesPerLine = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        g_shops.push_back(std::move(shop));
    }

    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < g_shops.size(); ++i)
        benchmark::RegisterBenchmark("BM_StockRebuild", BM_StockRebuild)
            ->Arg(int(i))
            ->Iterations(g_rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Shop &shop : g_shops) {
        if (shop.bare.empty())
            continue;
        std::printf("\n%s, %.2f pieces a stock line (medians of %zu rounds, each run a process "
                    "of its own):\n",
                    shop.name.c_str(), shop.piecesPerLine, shop.bare.size());
        std::printf("  bare grouped statement %.3f s\n", median(shop.bare));
        for (const auto &[what, pairs, at99, strayed] :
             {std::tuple {"one reader", &shop.oneReader, &shop.at99One, &shop.strayedOne},
              std::tuple {"four readers", &shop.fourReaders, &shop.at99Four, &shop.strayedFour}}) {
            std::printf("  rebuild, %-12s clock %.3f s (%.2fx bare), CPU %.3f s; the bar at 99 "
                        "for %.2f s, at most %.0f points from the time's share\n",
                        what, pairs->wall().medianOurs(), pairs->wall().medianRatio(),
                        pairs->cpu().medianOurs(), median(*at99), median(*strayed));
        }
        std::printf("  rebuild, one reader, against the bare write of its lines in the same round: "
                    "clock %.2fx, CPU %.2fx (the write %.3f s clock, %.3f s CPU)\n",
                    shop.oneAgainstWrite.wall().medianRatio(),
                    shop.oneAgainstWrite.cpu().medianRatio(),
                    shop.oneAgainstWrite.wall().medianBare(),
                    shop.oneAgainstWrite.cpu().medianBare());
        std::printf("  rebuild, one reader, every row changed before: clock %.3f s, CPU %.3f s; "
                    "against the bare write of its lines in the same round: clock %.2fx, CPU %.2fx; "
                    "the bar at 99 for %.2f s, at most %.0f points from the time's share\n",
                    shop.wholeAgainstWrite.wall().medianOurs(), shop.wholeAgainstWrite.cpu().medianOurs(),
                    shop.wholeAgainstWrite.wall().medianRatio(), shop.wholeAgainstWrite.cpu().medianRatio(),
                    median(shop.at99Whole), median(shop.strayedWhole));
        std::printf("  the same, each round against its write (clock):");
        for (const double ratio : shop.wholeTurns)
            std::printf(" %.2fx", ratio);
        std::printf("\n");
        std::printf("  same lines as the bare statement: %s\n", shop.differing ? "NO" : "yes");
        std::printf("  bare floor: read every piece %.3f s, write the lines %.3f s\n",
                    median(shop.read), median(shop.write));
    }
    return 0;
}
