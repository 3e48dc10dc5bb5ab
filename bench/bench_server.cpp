// The shop server's share of the work, as the clerk meets it: each run in a process of its own
// that opens the shop's PostgreSQL database as the program does (fresh.h).
//
// - The stock rebuild of a shop of `KELVORA_BENCH_SCALE` (100,000 pieces at 0.1) beside the
//   server's own grouped statement (the delete and one grouped INSERT ... SELECT of every line,
//   the rebuild's reference in its tests), in a process of its own just before it; the
//   messages the rebuild sends are counted by the server (StatementLog). Two shops: the
//   generated one (about four pieces a stock line) and the same goods sold one piece a bill
//   (about 1.8 pieces a line).
// - The sales VAT summary of the generated shop's year, run to its end (`rptsales_vat_summary`),
//   beside the bare grouped statement of the same sums.
//
// Needs a server: scripts/pg-test-server.sh (or KELVORA_BENCH_PG_HOST and friends). The shops
// are generated on it once per size.

#include "fresh.h"
#include "paired.h"
#include "shopgen.h"

#include "core/schema.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "designs/design.h"
#include "platform/report/report.h"
#include "reports/register.h"
#include "support/databases/statementlog.h"
#include "support/shops/stocklines.h"
// The same bench runs on trees from before the rebuild had a file of its own.
#if __has_include("stock/stockrebuild.h")
#include "stock/stockrebuild.h"
#define KV_GROUPED_STOCK_INSERT kv::test::groupedStockInsert
#else
#include "stock/frmcalculatestock_rules.h"
#define KV_GROUPED_STOCK_INSERT kv::stock::rebuildShopStockInsert
#endif

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using kv::bench::FreshRun;
using kv::bench::Stopwatch;

kv::db::ConnectionSpec specOf(const QStringList &args)
{
    std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL server named");
    server->database = args.at(0);
    return *server;
}

void open(kv::db::Database &db, const QStringList &args)
{
    if (!db.open(specOf(args)))
        throw std::runtime_error(db.errorText().toStdString());
}

// args: the database. The server's own grouped statement: the delete and the grouped insert of
// every line in one transaction.
void grouped(const QStringList &args, FreshRun &run)
{
    kv::db::Database db;
    open(db, args);
    const Stopwatch watch;
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM ShopStock"));
    for (const char *styles : {"StyleNo IS NOT NULL", "StyleNo IS NULL"})
        db.exec(KV_GROUPED_STOCK_INSERT(kv::db::Engine::Postgres, QLatin1String(styles)));
    tx.commit();
    run.took["grouped"] = watch.took();
}

// args: the database. The program's rebuild, its messages counted by the server.
void rebuild(const QStringList &args, FreshRun &run)
{
    kv::db::Database db;
    open(db, args);
    kv::test::StatementLog log(db);
    log.restart();
    const Stopwatch watch;
    const qint64 lines = kv::stock::rebuildShopStock(db);
    run.took["rebuild"] = watch.took();
    run.numbers["lines"] = double(lines);
    run.numbers["statements"] = log.available() ? log.count() : -1;
}

// args: the database, the first day, the last. The year's sums by day, bare.
void bareSummary(const QStringList &args, FreshRun &run)
{
    kv::db::Database db;
    open(db, args);
    const Stopwatch watch;
    const kv::db::RecordSet rs = db.query(
        QStringLiteral("SELECT a.SaleDate, SUM(a.TotalAmount), SUM(a.TotalDiscount), (SELECT COUNT(*) "
                       "FROM SaleDetail d WHERE d.SaleDate = a.SaleDate) FROM SaleAccount a WHERE "
                       "a.SaleDate BETWEEN ? AND ? GROUP BY a.SaleDate"),
        {QDate::fromString(args.at(1), Qt::ISODate), QDate::fromString(args.at(2), Qt::ISODate)});
    run.took["bare"] = watch.took();
    run.numbers["rows"] = rs.recordCount();
}

// args: the database, the first day, the last. The sales VAT summary run to its end.
void summary(const QStringList &args, FreshRun &run)
{
    if (!gShopConnection.open(specOf(args)))
        throw std::runtime_error(gShopConnection.errorText().toStdString());
    gAppConfig = kv::core::readShopProfile(gShopConnection);
    gVatRate = kv::Money::parse(QStringLiteral("0.15")).value_or(kv::Money());
    gStartDate = QDate::fromString(args.at(1), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    gEndDate = QDate::fromString(args.at(2), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    const Stopwatch watch;
    auto report = kv::designs::createDesign(QStringLiteral("rptsales_vat_summary"));
    if (!report || !report->startRun() || report->finishRun() == kv::report::Report::Progress::Abandoned)
        throw std::runtime_error("the report did not run");
    run.took["summary"] = watch.took();
    run.numbers["pages"] = report->finishedPages();
}

struct Shop
{
    std::string name;
    QString database;
    kv::bench::TookPairs pairs;
    std::vector<double> statements;
    double lines = 0;
};

std::vector<Shop> g_shops;
QString g_salesDatabase;
kv::bench::TookPairs g_summary;
int g_rounds = 3;

using kv::bench::median;

void BM_ServerRebuild(benchmark::State &state)
{
    Shop &shop = g_shops[size_t(state.range(0))];
    state.SetLabel(shop.name);
    for (auto _ : state) {
        const FreshRun bare = kv::bench::runFresh("grouped", {shop.database});
        const FreshRun ours = kv::bench::runFresh("rebuild", {shop.database});
        shop.pairs.add(ours.took.at("rebuild"), bare.took.at("grouped"));
        shop.statements.push_back(ours.numbers.at("statements"));
        shop.lines = ours.numbers.at("lines");
        state.SetIterationTime(ours.took.at("rebuild").wall);
    }
}

void BM_ServerVatSummary(benchmark::State &state)
{
    const QDate first = kv::bench::firstSaleDay();
    const QStringList args {g_salesDatabase, first.toString(Qt::ISODate),
                            first.addDays(364).toString(Qt::ISODate)};
    for (auto _ : state) {
        const FreshRun bare = kv::bench::runFresh("bare summary", args);
        const FreshRun ours = kv::bench::runFresh("summary", args);
        g_summary.add(ours.took.at("summary"), bare.took.at("bare"));
        state.SetIterationTime(ours.took.at("summary").wall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::reports::registerDesigns();
    kv::bench::addFreshWork("grouped", grouped);
    kv::bench::addFreshWork("rebuild", rebuild);
    kv::bench::addFreshWork("bare summary", bareSummary);
    kv::bench::addFreshWork("summary", summary);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("KELVORA_BENCH_ROUNDS", &ok);
    if (ok && rounds > 0)
        g_rounds = rounds;
    const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server) {
        std::fprintf(stderr, "no PostgreSQL server: source scripts/pg-test-server.sh first\n");
        return 1;
    }
    const kv::bench::ShopSize size = kv::bench::benchSize();
    kv::bench::ShopSize onePieceBills = size;
    onePieceBills.bills = onePieceBills.billLines;
    for (const auto &[name, shopSize] : {std::pair {std::string("generated shop"), size},
                                         std::pair {std::string("one piece a bill"), onePieceBills}}) {
        const kv::db::ConnectionSpec spec = kv::bench::pgShopDatabase(*server, shopSize);
        kv::db::Database db;
        if (!db.open(spec)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
            return 1;
        }
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM AppConfigure")).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO AppConfigure (Sname, Saddress, Sinitial, VatRegNo, VatRate) "
                                   "VALUES ('Alpha-Uttara', 'House 1, Road 2', 'K', '12345', 15)"));
        kv::core::upgradeShopSchema(db);
        Shop shop;
        shop.name = name;
        shop.database = spec.database;
        g_shops.push_back(std::move(shop));
        if (g_salesDatabase.isEmpty())
            g_salesDatabase = spec.database;
    }
    // The stock table as a rebuild leaves it, before every later run.
    for (const Shop &shop : g_shops)
        kv::bench::runFresh("grouped", {shop.database});

    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < g_shops.size(); ++i)
        benchmark::RegisterBenchmark("BM_ServerRebuild", BM_ServerRebuild)
            ->Arg(int(i))
            ->Iterations(g_rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ServerVatSummary", BM_ServerVatSummary)
        ->Iterations(g_rounds * 2 + 1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Shop &shop : g_shops) {
        std::printf("\n%s, %.0f lines (medians of %zu rounds, each run a process of its own):\n",
                    shop.name.c_str(), shop.lines, shop.statements.size());
        std::printf("  server's grouped statement: clock %.3f s, CPU %.3f s\n",
                    shop.pairs.wall().medianBare(), shop.pairs.cpu().medianBare());
        std::printf("  rebuild: clock %.3f s (%.2fx the grouped statement), CPU %.3f s; %.0f statements\n",
                    shop.pairs.wall().medianOurs(), shop.pairs.wall().medianRatio(),
                    shop.pairs.cpu().medianOurs(), median(shop.statements));
    }
    std::printf("\nsales VAT summary, year: clock %.3f s (%.2fx the bare sums, %.3f s), CPU %.3f s "
                "(%.2fx), page faults %.0f\n",
                g_summary.wall().medianOurs(), g_summary.wall().medianRatio(),
                g_summary.wall().medianBare(), g_summary.cpu().medianOurs(),
                g_summary.cpu().medianRatio(), g_summary.faults().medianOurs());
    return 0;
}
