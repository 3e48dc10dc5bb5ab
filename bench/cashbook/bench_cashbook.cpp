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
#include <climits>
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

// Returns our time (and the bare run's into bareTook).
template <class Ours, class Bare>
double paired(const std::string &name, Ours ours, Bare bare, double *bareTook = nullptr)
{
    double start = cpuSeconds();
    bare();
    const double bareTime = cpuSeconds() - start;
    if (bareTook)
        *bareTook = bareTime;
    start = cpuSeconds();
    ours();
    const double oursTime = cpuSeconds() - start;
    g_pairs[name].add(oursTime, bareTime);
    return oursTime;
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

void bareSums(const QDate &from, const QDate &to, bool scan = false)
{
    QSqlQuery q(gShopConnection.handle());
    q.prepare(scan ? QString(kBareSums).replace(QStringLiteral("FROM SaleAccount s"),
                                                QStringLiteral("FROM SaleAccount s NOT INDEXED"))
                   : kBareSums);
    q.bindValue(0, from);
    q.bindValue(1, to);
    q.exec();
    int rows = 0;
    while (q.next())
        ++rows;
    benchmark::DoNotOptimize(rows);
}

sqlite3 *shopHandle()
{
    const QVariant h = gShopConnection.handle().driver()->handle();
    return *static_cast<sqlite3 *const *>(h.constData());
}

// The rows the operation summary reads over a period, read bare: each of its own statements
// prepared once on the shop connection's own handle and stepped through with every column
// read by its type, with nothing done with the values. What is left beside these is our
// layer and our C++.
class OwnRows
{
public:
    OwnRows()
    {
        m_db = shopHandle();
        // The bills whose lines the exchange links look up: each exchanged bill and the bill
        // that replaced it.
        QSqlQuery q(gShopConnection.handle());
        q.exec(QStringLiteral("SELECT json_group_array(b) FROM (SELECT PrevBillNo b FROM "
                              "ChangeProduct UNION SELECT CurBillNo FROM ChangeProduct)"));
        q.next();
        m_named = q.value(0).toString().toUtf8();
        // Each ? is bound in turn to the period's first or last day (d), to the lowest or the
        // highest bill number (b), to the status "2" (s) or to the list of bills (j).
        const std::pair<const char *, const char *> statements[] = {
            {"SELECT DISTINCT RecordDate FROM AccountRecord WHERE RecordDate BETWEEN ? AND ? "
             "ORDER BY RecordDate", "dd"},
            {"SELECT SaleDate, SBillno FROM SaleDetail WHERE SaleDate BETWEEN ? AND ? AND "
             "SBillno IS NOT NULL", "dd"},
            {"SELECT SaleDate, SBillNo, Status, PaymentType, GrossAmount, TotalDiscount FROM "
             "SaleAccount WHERE SaleDate BETWEEN ? AND ?", "dd"},
            {"SELECT PrevBillNo, ChangeDate FROM ChangeProduct WHERE PrevBillNo BETWEEN ? AND ?",
             "bb"},
            {"SELECT invoice_date, CAST(SUM(invoice_qnty) AS NUMERIC) FROM product_sales WHERE "
             "invoice_date BETWEEN ? AND ? GROUP BY invoice_date", "dd"},
            {"SELECT 0, CurBillNo, PrevBillNo FROM ChangeProduct WHERE CurBillNo BETWEEN ? AND ? "
             "UNION ALL SELECT 1, PrevBillNo, CurBillNo FROM ChangeProduct WHERE PrevBillNo "
             "BETWEEN ? AND ?", "bbbb"},
            {"SELECT SBillno, SaleDate, CASE WHEN Pid IS NULL THEN 0 ELSE 1 END FROM SaleDetail "
             "WHERE SBillno IN (SELECT value FROM json_each(?))", "j"},
            {"SELECT CurBillNo, PrevBillNo, ChangeDate FROM ChangeProduct WHERE ChangeDate "
             "BETWEEN ? AND ?", "dd"},
            {"SELECT RecordDate, PreviousAmount, RestAmount FROM AccountRecord WHERE RecordDate "
             "BETWEEN ? AND ?", "dd"},
        };
        for (const auto &[sql, binds] : statements) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "own rows: %s\n", sqlite3_errmsg(m_db));
                std::exit(1);
            }
            m_statements.push_back({st, binds});
        }
    }
    ~OwnRows()
    {
        for (const auto &[st, binds] : m_statements)
            sqlite3_finalize(st);
    }
    OwnRows(const OwnRows &) = delete;
    OwnRows &operator=(const OwnRows &) = delete;

    // The time of each statement of the last run, in the order of the list above.
    const std::vector<double> &times() const { return m_times; }
    static constexpr const char *kNames[] = {"days", "lines", "bills", "replaced bills' links",
                                             "wholesale", "exchange links", "links' lines",
                                             "the period's exchanges", "day records"};

    void run(const QDate &from, const QDate &to)
    {
        m_times.clear();
        const QByteArray first = from.toString(Qt::ISODate).toLatin1();
        const QByteArray last = to.toString(Qt::ISODate).toLatin1();
        qint64 seen = 0;
        for (const auto &[st, binds] : m_statements) {
            const double start = cpuSeconds();
            sqlite3_reset(st);
            int d = 0, b = 0;
            for (int i = 0; binds[i]; ++i) {
                switch (binds[i]) {
                case 'd':
                    sqlite3_bind_text(st, i + 1, (d++ % 2 ? last : first).constData(), -1,
                                      SQLITE_STATIC);
                    break;
                case 'b':
                    sqlite3_bind_int64(st, i + 1, b++ % 2 ? INT_MAX : 0);
                    break;
                case 's':
                    sqlite3_bind_text(st, i + 1, "2", -1, SQLITE_STATIC);
                    break;
                default:
                    sqlite3_bind_text(st, i + 1, m_named.constData(), int(m_named.size()),
                                      SQLITE_STATIC);
                }
            }
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        seen += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        seen += qint64(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        seen += *sqlite3_column_text(st, c) + sqlite3_column_bytes(st, c);
                    }
                }
            }
            m_times.push_back(cpuSeconds() - start);
        }
        benchmark::DoNotOptimize(seen);
    }

private:
    sqlite3 *m_db = nullptr;
    QByteArray m_named;
    std::vector<std::pair<sqlite3_stmt *, const char *>> m_statements;
    std::vector<double> m_times;
};

void BM_SummaryReportYear(benchmark::State &state)
{
    gStartDate = QStringLiteral("01/01/2024");
    gEndDate = QStringLiteral("30/12/2024");
    const QDate last = kFirst.addDays(kDays - 1);
    OwnRows own;
    for (auto _ : state) {
        double start = cpuSeconds();
        own.run(kFirst, last);
        const double ownTime = cpuSeconds() - start;
        double bareTime = 0;
        const double ours = paired(
            "operation summary, a year",
            [] {
                auto report = kv::designs::createDesign(QStringLiteral("rptopration_summary"));
                benchmark::DoNotOptimize(report->run());
            },
            [&] { bareSums(kFirst, last); }, &bareTime);
        g_pairs["summary, a year / own rows"].add(ours, ownTime);
        for (size_t i = 0; i < own.times().size(); ++i)
            g_pairs[std::string("  own rows: ") + OwnRows::kNames[i]].add(own.times()[i], bareTime);
        // The bare grouped query is planned on the index of the bills' day; the same query
        // made to read the table in its stored order instead.
        start = cpuSeconds();
        bareSums(kFirst, last, true);
        g_pairs["bare query read as a scan / as planned"].add(cpuSeconds() - start, bareTime);
    }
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
         {"operation summary, a year", "summary, a year / own rows", "Show of one day",
          "Show's statements, C API", "bare query read as a scan / as planned"})
        if (g_pairs.count(name))
            g_pairs[name].print(name);
    for (auto &[name, pairs] : g_pairs)
        if (name.rfind("  own rows: ", 0) == 0)
            pairs.print(name.c_str());
    gShopConnection.close();
    g_shop.reset();
    return 0;
}
