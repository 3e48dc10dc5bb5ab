// The sales reports over the generated shop's year (166,394 bills, 500,000 lines at scale 1,
// 4 % of the bills exchanged, half of them on the bill's own day), measured as the clerk meets
// them: each run in a process of its own that opens the saved shop as the program does after
// login (fresh.h). The daily sales, the sales VAT and the sales VAT summary, each run alone to
// its end and through the program's Preview until its first page is shown and painted, beside
// a bare SQLite C-API grouped SELECT over the same rows, run the same way just before them. The
// daily sales and the sales VAT run over the year and over its first month; their runs are
// also paired with their own rows read bare (the report's own SELECT stepped through, every
// column read). The medians of the pairs are printed at the end.

#include "fresh.h"
#include "paired.h"
#include "shopgen.h"

#include "designs/design.h"
#include "core/session.h"
#include "core/schema.h"
#include "core/shopprofile.h"
#include "reports/designs.h"
#include "reports/register.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using kv::bench::FreshRun;
using kv::bench::Stopwatch;

constexpr double kExchanged = 0.04;

std::map<std::string, kv::bench::TookPairs> g_pairs;
QString g_file; // the copy of the shop the runs open
QDate g_first;

// The year's sums of the daily sales: the report's own join, one row per day and payment type.
const char *const kDailySalesSums =
    "SELECT SaleAccount.SaleDate, SaleAccount.PaymentType, COUNT(*), SUM(SaleDetail.UnitPrice), "
    "SUM(SaleDetail.UnitDiscount) FROM ((SaleAccount INNER JOIN SaleDetail ON SaleAccount.SBillNo "
    "= SaleDetail.SBillno) INNER JOIN Product ON SaleDetail.Pid = Product.Pid) INNER JOIN Barcode "
    "ON (SaleDetail.Barcodenum = Barcode.Barcodenum) AND (SaleDetail.Billno = Barcode.Billno) "
    "WHERE SaleAccount.SaleDate BETWEEN ? AND ? GROUP BY SaleAccount.SaleDate, "
    "SaleAccount.PaymentType";

// The sales VAT report's own rows (read as SQLite finds them; the report orders them itself).
const char *const kSalesVatRows =
    "SELECT SBillNo, PaymentType, Status, TotalAmount, TotalDiscount, GrossAmount, SaleDate, "
    "SaleTime FROM SaleAccount WHERE SaleDate BETWEEN ? AND ?";

// The bills' sums by day, payment type and status.
const char *const kSalesVatSums =
    "SELECT SaleDate, PaymentType, Status, COUNT(*), SUM(TotalAmount), SUM(TotalDiscount), "
    "SUM(GrossAmount) FROM SaleAccount WHERE SaleDate BETWEEN ? AND ? GROUP BY SaleDate, "
    "PaymentType, Status";

// A day's bill sums and its pieces sold.
const char *const kSummarySums =
    "SELECT a.SaleDate, SUM(a.TotalAmount), SUM(a.TotalDiscount), (SELECT COUNT(*) FROM "
    "SaleDetail d WHERE d.SaleDate = a.SaleDate) FROM SaleAccount a WHERE a.SaleDate BETWEEN ? "
    "AND ? GROUP BY a.SaleDate";

// The bare statements by the name a run is given.
std::string bareSql(const QString &name)
{
    if (name == QLatin1String("daily sums"))
        return kDailySalesSums;
    if (name == QLatin1String("daily rows"))
        return kv::reports::dailySalesRowsQuery().toStdString();
    if (name == QLatin1String("vat sums"))
        return kSalesVatSums;
    if (name == QLatin1String("vat rows"))
        return kSalesVatRows;
    if (name == QLatin1String("summary sums"))
        return kSummarySums;
    throw std::runtime_error("no bare statement named " + name.toStdString());
}

// The period a run covers: the whole year, or its first month.
void setPeriod(int days)
{
    gStartDate = g_first.toString(QStringLiteral("dd/MM/yyyy"));
    gEndDate = g_first.addDays(days - 1).toString(QStringLiteral("dd/MM/yyyy"));
}

// args: the file, the bare statement's name, the days. One grouped statement on a connection
// of its own (its schema read, as the program's opening reads it), prepared and stepped
// through with every column read.
void bareRun(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(args.at(0).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK
        || sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr)
               != SQLITE_OK)
        throw std::runtime_error("cannot open the shop for the bare queries");
    // As the program's own connection keeps its temporary sort trees.
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    const std::string sql = bareSql(args.at(1));
    g_first = kv::bench::firstSaleDay();
    const QByteArray from = g_first.toString(Qt::ISODate).toLatin1();
    const QByteArray to = g_first.addDays(args.at(2).toInt() - 1).toString(Qt::ISODate).toLatin1();
    const Stopwatch watch;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("bare query: ") + sqlite3_errmsg(db));
    // Every ? is bound alternately to the first and the last day of the period.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_text(st, i, i % 2 ? from.constData() : to.constData(), -1, SQLITE_STATIC);
    int rows = 0;
    double sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_double(st, c);
    }
    benchmark::DoNotOptimize(sum);
    run.took["first"] = watch.took();
    run.numbers["rows"] = rows;
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The shop opened as the program opens it at login: its profile read, the VAT rate set, the
// main window shown.
void openShop(const QString &file)
{
    kv::db::ConnectionSpec spec;
    spec.database = file;
    if (!gShopConnection.open(spec))
        throw std::runtime_error(gShopConnection.errorText().toStdString());
    gAppConfig = kv::core::readShopProfile(gShopConnection);
    kv::bench::showAsAfterLogin();
    gVatRate = kv::Money::parse(QStringLiteral("0.15")).value_or(kv::Money());
    g_first = kv::bench::firstSaleDay();
}

// args: the file, the design, the days, and "laid out" for every page laid out afterwards as
// printing and PDF export lay them out (its items made and its texts fitted), a page at a
// time. The design run headless to its end.
void reportRun(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    setPeriod(args.at(2).toInt());
    const Stopwatch watch;
    auto report = kv::designs::createDesign(args.at(1));
    if (!report || !report->startRun() || report->finishRun() == kv::report::Report::Progress::Abandoned)
        throw std::runtime_error("the report did not run");
    if (args.size() > 3) {
        for (const auto &page : report->renderedPages().pages) {
            benchmark::DoNotOptimize(page.items.size());
            page.items.release();
        }
    }
    run.took["run"] = watch.took();
    run.numbers["pages"] = report->finishedPages();
}

// args: the file, the design, the days. Through the program's Preview until the first page is
// shown and painted.
void reportPreview(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    setPeriod(args.at(2).toInt());
    const QString design = args.at(1);
    const Stopwatch watch;
    QWidget *preview = kv::bench::previewUntilPainted([&] { kv::designs::previewDesign(design); });
    if (!preview)
        throw std::runtime_error("the preview was never painted");
    run.took["first page"] = watch.took();
    preview->close();
}

// Each pair: the bare statement, the report's own rows read bare (when named), the report run
// alone and the report until its preview's first page is painted, each in a process of its
// own. The runs alone are paired with the bare statement and with the own rows, the first
// page with the bare statement.
void measure(benchmark::State &state, const char *design, const char *bare, int days,
             const char *ownRows = nullptr, bool layOut = false, bool preview = true)
{
    const std::string key = std::string(design) + (days < 365 ? " month" : " year")
                          + (layOut ? " laid out" : "");
    const QString name = QLatin1String(design), period = QString::number(days);
    double pages = 0;
    for (auto _ : state) {
        const FreshRun b = kv::bench::runFresh("bare", {g_file, QLatin1String(bare), period});
        std::optional<FreshRun> own;
        if (ownRows)
            own = kv::bench::runFresh("bare", {g_file, QLatin1String(ownRows), period});
        QStringList args {g_file, name, period};
        if (layOut)
            args << QStringLiteral("laid out");
        const FreshRun r = kv::bench::runFresh("run", args);
        pages = r.numbers.at("pages");
        g_pairs[key + ", run"].add(r.took.at("run"), b.took.at("first"));
        if (own)
            g_pairs[key + ", run / own rows"].add(r.took.at("run"), own->took.at("first"));
        if (preview) {
            const FreshRun p = kv::bench::runFresh("preview", {g_file, name, period});
            g_pairs[key + ", first page painted"].add(p.took.at("first page"), b.took.at("first"));
        }
    }
    state.counters["pages"] = pages;
}

constexpr int kYear = 365;
constexpr int kMonth = 31;

void BM_DailySales(benchmark::State &state)
{
    measure(state, "rptdailysales", "daily sums", kYear, "daily rows");
}

void BM_DailySalesMonth(benchmark::State &state)
{
    measure(state, "rptdailysales", "daily sums", kMonth, "daily rows");
}

// The month with every page laid out afterwards, as a print or a PDF export lays it out.
void BM_DailySalesMonthLaidOut(benchmark::State &state)
{
    measure(state, "rptdailysales", "daily sums", kMonth, "daily rows", true, false);
}

void BM_SalesVat(benchmark::State &state)
{
    measure(state, "rptsales_vat", "vat sums", kYear, "vat rows");
}

void BM_SalesVatMonth(benchmark::State &state)
{
    measure(state, "rptsales_vat", "vat sums", kMonth, "vat rows");
}

void BM_SalesVatSummary(benchmark::State &state)
{
    measure(state, "rptsales_vat_summary", "summary sums", kYear);
}

BENCHMARK(BM_DailySales)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailySalesMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailySalesMonthLaidOut)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesVat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SalesVatMonth)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_SalesVatSummary)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::reports::registerDesigns();
    kv::bench::addFreshWork("bare", bareRun);
    kv::bench::addFreshWork("run", reportRun);
    kv::bench::addFreshWork("preview", reportPreview);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    // The profile row goes into a copy: the cached shop stays as the generator left it.
    const kv::bench::ShopSize size = kv::bench::benchSize().withExchanges(kExchanged);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("shop.db"));
    if (!QFile::copy(kv::bench::sqliteShopFile(size), g_file)) {
        std::fprintf(stderr, "cannot copy the shop\n");
        return 1;
    }
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = g_file;
        if (!db.open(spec)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
            return 1;
        }
        // The shop's profile as the first-run set-up leaves it.
        db.exec(QStringLiteral(
            "INSERT INTO AppConfigure (Sname, Saddress, Sinitial, VatRegNo, VatRate) VALUES "
            "('Alpha-Uttara', 'House 1, Road 2', 'K', '12345', 15)"));
        // the schema as the program brings it up when it starts
        kv::core::upgradeShopSchema(db);
        db.close();
    }
    std::printf("%lld bills, %lld lines, %.0f %% exchanged\n", size.bills, size.billLines, kExchanged * 100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, pairs] : g_pairs)
        pairs.print(name);
    return 0;
}
