// A generated year on SQLite (800 bills a day, 5% of them exchanged on a later day, daily
// expenses, deposits and card receipts): the operation summary report over the year and
// one day's Show, each beside a bare query that makes the same sums in one grouped pass.
// Each run of ours is paired with a bare run just before it; the medians of the pairs are
// printed at the end. KELVORA_BENCH_SCALE scales the bills a day (1: 800).

#include "paired.h"

#include "support/fixture.h"

#include "cashbook/frmshopacc_rules.h"
#include "cashbook/register.h"

#include "designs/design.h"
#include "core/session.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

const QDate kFirst(2024, 1, 1);
constexpr int kDays = 365;
int g_billsPerDay = 800;

std::unique_ptr<kv::test::ShopDb> g_shop;
std::map<std::string, kv::bench::Pairs> g_pairs;

// CPU time of this process (the program and SQLite run in it), steady on a busy machine.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Ours, class Bare> void paired(const std::string &name, Ours ours, Bare bare)
{
    double start = cpuSeconds();
    bare();
    const double bareTime = cpuSeconds() - start;
    start = cpuSeconds();
    ours();
    g_pairs[name].add(cpuSeconds() - start, bareTime);
}

void insertMany(const QString &sql, const std::vector<QVariantList> &rows)
{
    QSqlQuery q(gShopConnection.handle());
    q.prepare(sql);
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        q.exec();
    }
}

void generateYear()
{
    g_shop = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
    gShopConnection.open(g_shop->spec());
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> price(2, 60);
    kv::db::Transaction tx(gShopConnection);
    gShopConnection.exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, BankType) VALUES "
                                        "('B1', 'Zeta', 'Current'), ('C1', 'Cards', 'Card Holder')"));
    std::vector<QVariantList> bills, details, changes, expenses, deposits, receipts, days;
    int bill = 0;
    double total = 0;
    for (int d = 0; d < kDays; ++d) {
        const QDate day = kFirst.addDays(d);
        for (int b = 0; b < g_billsPerDay; ++b) {
            ++bill;
            const double gross = price(rnd) * 50;
            const bool exchanged = b % 20 == 0 && d + 1 < kDays;
            const QString type = b % 3 == 0 ? QStringLiteral("Card") : QStringLiteral("Cash");
            bills.push_back({bill, gross + 10, 10, gross, type, exchanged ? "0" : "1", day});
            details.push_back({bill, QStringLiteral("P%1").arg(bill), day});
            if (exchanged) {
                // Exchanged the next day for goods of 100 more.
                ++bill;
                bills.push_back({bill, gross + 110, 10, gross + 100, type, "2", day.addDays(1)});
                details.push_back({bill, QStringLiteral("P%1").arg(bill), day.addDays(1)});
                changes.push_back({bill - 1, bill, day.addDays(1)});
            }
        }
        expenses.push_back({1, QStringLiteral("Tea"), 150, day});
        deposits.push_back({QStringLiteral("B1"), QStringLiteral("S"), 0, 20000, "0", day});
        receipts.push_back({QStringLiteral("C1"), QStringLiteral("Visa"), QStringLiteral("R"), 5000, day});
        total += 1000;
        days.push_back({total, total + 500, day, 0});
    }
    insertMany(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                              "GrossAmount, PaymentType, Status, SaleDate) VALUES (?,?,?,?,?,?,?)"),
               bills);
    insertMany(QStringLiteral("INSERT INTO SaleDetail (SBillno, Pid, SaleDate) VALUES (?,?,?)"),
               details);
    insertMany(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, ChangeDate) "
                              "VALUES (?,?,?)"),
               changes);
    insertMany(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, "
                              "ExpDate) VALUES (?,?,?,?)"),
               expenses);
    insertMany(QStringLiteral("INSERT INTO BankAccount (BankID, DpSlipNumber, TotalDeposit, "
                              "DepositAmount, Status, DepositDate) VALUES (?,?,?,?,?,?)"),
               deposits);
    insertMany(QStringLiteral("INSERT INTO ReciveCardCash (BankID, CardName, RefenceNo, "
                              "Reciveamount, Recivedate) VALUES (?,?,?,?,?)"),
               receipts);
    insertMany(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                              "VatAmount) VALUES (?,?,?,?)"),
               days);
    tx.commit();
    gShopConnection.exec(QStringLiteral("ANALYZE"));
    // A copy of the generated year for a look with other tools.
    if (const QByteArray copy = qgetenv("KELVORA_BENCH_SAVE"); !copy.isEmpty())
        gShopConnection.exec(QStringLiteral("VACUUM INTO ?"), {QString::fromLocal8Bit(copy)});
}

// The day's sale, card receipt, deposit and expense sums of a date range, in one pass.
const QString kBareSums = QStringLiteral(
    "SELECT SaleDate, SUM(CASE WHEN PaymentType = 'Cash' AND Status = '1' THEN GrossAmount END), "
    "SUM(CASE WHEN PaymentType <> 'Cash' AND Status = '1' THEN GrossAmount END), "
    "SUM(TotalAmount), SUM(TotalDiscount), "
    "(SELECT SUM(ExpenseAmount) FROM ShopExpense e WHERE e.ExpDate = s.SaleDate), "
    "(SELECT SUM(DepositAmount) FROM BankAccount k WHERE k.DepositDate = s.SaleDate), "
    "(SELECT SUM(Reciveamount) FROM ReciveCardCash r WHERE r.Recivedate = s.SaleDate) "
    "FROM SaleAccount s WHERE SaleDate BETWEEN ? AND ? GROUP BY SaleDate");

void bareSums(const QDate &from, const QDate &to)
{
    QSqlQuery q(gShopConnection.handle());
    q.prepare(kBareSums);
    q.bindValue(0, from);
    q.bindValue(1, to);
    q.exec();
    int rows = 0;
    while (q.next())
        ++rows;
    benchmark::DoNotOptimize(rows);
}


void BM_SummaryReportYear(benchmark::State &state)
{
    gStartDate = QStringLiteral("01/01/2024");
    gEndDate = QStringLiteral("30/12/2024");
    for (auto _ : state)
        paired(
            "operation summary, a year",
            [] {
                auto report = kv::designs::createDesign(QStringLiteral("rptopration_summary"));
                benchmark::DoNotOptimize(report->run());
            },
            [] { bareSums(kFirst, kFirst.addDays(kDays - 1)); });
}

sqlite3 *shopHandle()
{
    const QVariant h = gShopConnection.handle().driver()->handle();
    return *static_cast<sqlite3 *const *>(h.constData());
}

// The statements one Show runs, with the values it binds written into them, as SQLite
// gives them back while they run.
std::vector<std::string> showStatements(const QDate &day)
{
    std::vector<std::string> seen;
    const auto trace = [](unsigned, void *into, void *stmt, void *) {
        if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt))) {
            static_cast<std::vector<std::string> *>(into)->emplace_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    };
    sqlite3_trace_v2(shopHandle(), SQLITE_TRACE_STMT, trace, &seen);
    kv::cashbook::showDay(gShopConnection, day, kFirst);
    sqlite3_trace_v2(shopHandle(), 0, nullptr, nullptr);
    return seen;
}

// The same statements prepared once, stepped through with the bare C API, every column of
// every row read: what SQLite itself does for one Show.
class ShowStatements
{
public:
    explicit ShowStatements(const QDate &day)
    {
        for (const std::string &sql : showStatements(day)) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(shopHandle(), sql.c_str(), int(sql.size()), &st, nullptr)
                == SQLITE_OK)
                m_statements.push_back(st);
        }
    }
    ~ShowStatements()
    {
        for (sqlite3_stmt *st : m_statements)
            sqlite3_finalize(st);
    }
    ShowStatements(const ShowStatements &) = delete;
    ShowStatements &operator=(const ShowStatements &) = delete;

    void run() const
    {
        qint64 sum = 0;
        for (sqlite3_stmt *st : m_statements) {
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = sqlite3_column_count(st) - 1; c >= 0; --c)
                    sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                                     : sqlite3_column_int64(st, c);
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(sum);
    }

private:
    std::vector<sqlite3_stmt *> m_statements;
};

// One day's Show beside the bare grouped query; the Show's own statements through the C API
// are timed in the same rounds, against the same bare run.
void BM_ShowOneDay(benchmark::State &state)
{
    const QDate day = kFirst.addDays(180);
    const ShowStatements statements(day);
    for (auto _ : state) {
        double start = cpuSeconds();
        bareSums(day, day);
        const double bareTime = cpuSeconds() - start;
        start = cpuSeconds();
        benchmark::DoNotOptimize(kv::cashbook::showDay(gShopConnection, day, kFirst));
        g_pairs["Show of one day"].add(cpuSeconds() - start, bareTime);
        start = cpuSeconds();
        statements.run();
        g_pairs["Show's statements, C API"].add(cpuSeconds() - start, bareTime);
    }
}

BENCHMARK(BM_SummaryReportYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShowOneDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kv::cashbook::registerDesigns();
    g_billsPerDay = std::max(8, int(800 * kv::bench::benchScale()));
    generateYear();
    std::printf("a year of %d bills a day\n", g_billsPerDay);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char *name :
         {"operation summary, a year", "Show of one day", "Show's statements, C API"})
        g_pairs[name].print(name);
    gShopConnection.close();
    g_shop.reset();
    return 0;
}
