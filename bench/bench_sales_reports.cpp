// The sales reports over the generated shop's year (166,394 bills, 500,000 lines at scale 1,
// 4 % of the bills exchanged, half of them on the bill's own day), run headless as a preview
// runs them: the daily sales, the sales VAT and the sales VAT summary, each beside a bare
// SQLite C-API grouped SELECT over the same rows (statements prepared once). Each run of ours
// is paired with a bare run just before it; the medians of the pairs are printed at the end.
// The daily sales and the sales VAT run over the year and over its first month, and once more
// only as far as a preview goes before it shows (the start and the first page). The daily
// sales and the sales VAT over the year and the month are also paired with their own rows read
// bare (the report's own SELECT stepped through, every column read).

#include "paired.h"
#include "shopgen.h"

#include "designs/design.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "reports/designs.h"
#include "reports/register.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr double kExchanged = 0.04;

std::map<std::string, kv::bench::Pairs> g_pairs;
sqlite3 *g_bare = nullptr;
QDate g_first;
QDate g_last;

// CPU time of this process (the program and SQLite run in it), steady on a busy machine.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The bare side: one grouped statement, prepared once, stepped through with every column read.
class BareQuery
{
public:
    BareQuery(const char *sql, int days)
        : m_last(g_first.addDays(days - 1))
    {
        if (sqlite3_prepare_v2(g_bare, sql, -1, &m_st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare query: %s\n", sqlite3_errmsg(g_bare));
            std::exit(1);
        }
    }
    ~BareQuery() { sqlite3_finalize(m_st); }
    BareQuery(const BareQuery &) = delete;
    BareQuery &operator=(const BareQuery &) = delete;

    // Every ? is bound alternately to the first and the last day of the period. Returns the rows.
    int run()
    {
        const QByteArray from = g_first.toString(Qt::ISODate).toLatin1();
        const QByteArray to = m_last.toString(Qt::ISODate).toLatin1();
        sqlite3_reset(m_st);
        for (int i = 1; i <= sqlite3_bind_parameter_count(m_st); ++i)
            sqlite3_bind_text(m_st, i, i % 2 ? from.constData() : to.constData(), -1, SQLITE_TRANSIENT);
        int rows = 0;
        double sum = 0;
        const int columns = sqlite3_column_count(m_st);
        while (sqlite3_step(m_st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                sum += sqlite3_column_double(m_st, c);
        }
        benchmark::DoNotOptimize(sum);
        return rows;
    }

private:
    QDate m_last;
    sqlite3_stmt *m_st = nullptr;
};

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

// The period a run covers: the whole year, or its first month.
void setPeriod(int days)
{
    gStartDate = g_first.toString(QStringLiteral("dd/MM/yyyy"));
    gEndDate = g_first.addDays(days - 1).toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs the design headless over the period; returns its pages. With firstPage, only as far
// as the preview goes before it shows: the start and the first page laid out. With layOut,
// every page is then laid out as printing and PDF export lay them out (its items made and
// its texts fitted), one page at a time.
int runDesign(const char *name, bool firstPage, bool layOut = false)
{
    auto report = kv::designs::createDesign(QLatin1String(name));
    if (!report || !report->startRun()) {
        std::fprintf(stderr, "%s did not run\n", name);
        std::exit(1);
    }
    const auto progress = firstPage ? report->runSome(0, 1) : report->finishRun();
    if (progress == kv::report::Report::Progress::Abandoned) {
        std::fprintf(stderr, "%s was abandoned\n", name);
        std::exit(1);
    }
    if (layOut) {
        for (const auto &page : report->renderedPages().pages) {
            benchmark::DoNotOptimize(page.items.size());
            page.items.release();
        }
    }
    return report->finishedPages();
}

// With ownRowsSql, each run is also paired with the report's own rows read bare (printed as
// "... / own rows").
void measure(benchmark::State &state, const char *design, const char *bareSql, int days, bool firstPage,
             const char *ownRowsSql = nullptr, bool layOut = false)
{
    // The bare side reads the same period's sums (the whole period for a first page too).
    const std::string key = std::string(design) + (days < 365 ? " month" : " year")
                          + (firstPage ? " first page" : "") + (layOut ? " laid out" : "");
    setPeriod(days);
    BareQuery bare(bareSql, days);
    std::unique_ptr<BareQuery> own;
    if (ownRowsSql)
        own = std::make_unique<BareQuery>(ownRowsSql, days);
    int pages = 0, rows = 0;
    for (auto _ : state) {
        double start = cpuSeconds();
        rows = bare.run();
        const double bareSeconds = cpuSeconds() - start;
        double ownSeconds = 0;
        if (own) {
            start = cpuSeconds();
            own->run();
            ownSeconds = cpuSeconds() - start;
        }
        start = cpuSeconds();
        pages = runDesign(design, firstPage, layOut);
        const double ours = cpuSeconds() - start;
        g_pairs[key].add(ours, bareSeconds);
        if (own)
            g_pairs[key + " / own rows"].add(ours, ownSeconds);
    }
    state.counters["pages"] = pages;
    state.counters["bare_rows"] = rows;
    setPeriod(365);
}

constexpr int kYear = 365;
constexpr int kMonth = 31;

// The daily sales report's own rows, as it selects them.
const char *dailySalesRows()
{
    static const QByteArray sql = kv::reports::dailySalesRowsQuery().toUtf8();
    return sql.constData();
}

void BM_DailySales(benchmark::State &state)
{
    measure(state, "rptdailysales", kDailySalesSums, kYear, false, dailySalesRows());
}

void BM_DailySalesMonth(benchmark::State &state)
{
    measure(state, "rptdailysales", kDailySalesSums, kMonth, false, dailySalesRows());
}

// The month with every page laid out afterwards, as a print or a PDF export lays it out.
void BM_DailySalesMonthLaidOut(benchmark::State &state)
{
    measure(state, "rptdailysales", kDailySalesSums, kMonth, false, dailySalesRows(), true);
}

void BM_DailySalesFirstPage(benchmark::State &state)
{
    measure(state, "rptdailysales", kDailySalesSums, kYear, true);
}

void BM_SalesVat(benchmark::State &state)
{
    measure(state, "rptsales_vat", kSalesVatSums, kYear, false, kSalesVatRows);
}

void BM_SalesVatMonth(benchmark::State &state)
{
    measure(state, "rptsales_vat", kSalesVatSums, kMonth, false, kSalesVatRows);
}

void BM_SalesVatFirstPage(benchmark::State &state)
{
    measure(state, "rptsales_vat", kSalesVatSums, kYear, true);
}

void BM_SalesVatSummary(benchmark::State &state)
{
    measure(state, "rptsales_vat_summary", kSummarySums, kYear, false);
}

BENCHMARK(BM_DailySales)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailySalesMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailySalesMonthLaidOut)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailySalesFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesVat)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_SalesVatMonth)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_SalesVatFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesVatSummary)->Unit(benchmark::kMillisecond)->Iterations(5);

// The shop's profile as the first-run set-up leaves it, read into the session.
void setUpProfile()
{
    gShopConnection.exec(QStringLiteral(
        "INSERT INTO AppConfigure (Sname, Saddress, Sinitial, VatRegNo, VatRate) VALUES "
        "('Alpha-Uttara', 'House 1, Road 2', 'K', '12345', 15)"));
    gAppConfig = kv::core::readShopProfile(gShopConnection);
    gVatRate = kv::Money::parse(QStringLiteral("0.15")).value_or(kv::Money());
    setPeriod(365);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::reports::registerDesigns();

    // The profile row goes into a copy: the cached shop stays as the generator left it.
    const kv::bench::ShopSize size = kv::bench::benchSize().withExchanges(kExchanged);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    if (!QFile::copy(kv::bench::sqliteShopFile(size), file)) {
        std::fprintf(stderr, "cannot copy the shop\n");
        return 1;
    }
    kv::db::ConnectionSpec spec;
    spec.database = file;
    if (!gShopConnection.open(spec)) {
        std::fprintf(stderr, "%s\n", qPrintable(gShopConnection.errorText()));
        return 1;
    }
    g_first = kv::bench::firstSaleDay();
    g_last = g_first.addDays(364);
    setUpProfile();
    if (sqlite3_open_v2(file.toUtf8().constData(), &g_bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the shop for the bare queries\n");
        return 1;
    }
    // As the program's own connection keeps its temporary sort trees.
    sqlite3_exec(g_bare, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    std::printf("%lld bills, %lld lines, %.0f %% exchanged\n", size.bills, size.billLines, kExchanged * 100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, pairs] : g_pairs)
        pairs.print(name.c_str());
    sqlite3_close(g_bare);
    gShopConnection.close();
    return 0;
}
