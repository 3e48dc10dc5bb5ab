// The cash book over a year on SQLite, measured as the clerk meets it: every run in a process
// of its own that opens the saved year as the program does after login (fresh.h), beside a
// bare grouped query making the same sums, run the same way just before it.
//
// Two years, both shaped like a shop: the cash book's own (800 bills a day at scale 1 of 1 to
// 5 lines, 4 % of them exchanged, half on their own day and half on the next, daily expenses,
// deposits and card receipts, a day-book row a day), kept in $KELVORA_BENCH_DIR, and the
// generated shop's (shopgen.h: 166,394 bills at scale 1 of 1 to 5 lines, 4 % exchanged, half
// of them on their own day, an expense, a deposit and a day-book row a day).
// On each: the operation summary report over the year, run alone and until its preview's
// first page is shown and painted; on the cash book's own year also one day's Show, with the
// rules alone, in the window until its figures are painted, and its own statements alone
// through the C API (the very statements and values the program's Show steps, traced in a
// process of their own), each against the bare query and the Show against its statements,
// with the pages of the file each read and what a page of memory touched the first time costs
// a fresh process. The medians of the pairs are printed at the end.
// On the shop's PostgreSQL server, when one is named (scripts/pg-test-server.sh), the cash
// book's year is made there too and one day's Show is paired with the messages it sent, sent
// again bare through libpq, and with the bare grouped query.
// KELVORA_BENCH_SCALE scales both (the cash book's year: 800 bills a day at 1, 250 at 0.3125).

#include "fresh.h"
#include "paired.h"
#include "pgbare.h"
#include "shopgen.h"

#include "cashbook/frmshopacc.h"
#include "cashbook/frmshopacc_rules.h"
#include "cashbook/register.h"

#include "core/schema.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "designs/design.h"

#include "platform/report/report.h"
#include "platform/ui/screen.h"

#include "support/databases/statementlog.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kv::bench::FreshRun;
using kv::bench::Stopwatch;

const QDate kFirst(2024, 1, 1);
constexpr int kDays = 365;

int g_billsPerDay = 800;
std::map<std::string, kv::bench::TookPairs> g_pairs;
std::map<std::string, kv::bench::Pairs> g_statements; // own rows, each statement against the bare query
std::map<std::string, std::vector<double>> g_counts;   // plain numbers of fresh runs, by name

// ---------------------------------------------------------------- the saved years

void insertMany(kv::db::Database &db, const QString &sql, const std::vector<QVariantList> &rows)
{
    QSqlQuery q(db.handle());
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
}

// The shop's profile as the first-run set-up leaves it.
void addProfile(kv::db::Database &db, const QDate &opening)
{
    db.exec(QStringLiteral("INSERT INTO AppConfigure (Sname, Saddress, Sinitial, VatRegNo, "
                           "VatRate, OpeningDate) VALUES ('Alpha-Uttara', 'House 1, Road 2', "
                           "'K', '12345', 15, ?)"),
            {opening});
}

void generateYear(kv::db::Database &db)
{
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> price(2, 60);
    std::uniform_int_distribution<int> linesOfBill(1, 5);
    kv::db::Transaction tx(db);
    addProfile(db, kFirst);
    db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, BankType) VALUES "
                           "('B1', 'Zeta', 'Current'), ('C1', 'Cards', 'Card Holder')"));
    std::vector<QVariantList> bills, details, changes, expenses, deposits, receipts, days;
    int bill = 0, piece = 0, sold = 0;
    double total = 0;
    // The bill's lines, each a piece of its own; returns the bill's gross.
    const auto addLines = [&](int of, const QDate &day, double extra) {
        const int lines = linesOfBill(rnd);
        double gross = extra;
        for (int l = 0; l < lines; ++l) {
            const double unit = price(rnd) * 50;
            ++piece;
            details.push_back({of, QStringLiteral("%1").arg(piece / 10000 + 1, 7, 10, QLatin1Char('0')),
                               QStringLiteral("%1").arg(piece % 10000, 4, 10, QLatin1Char('0')),
                               QStringLiteral("P%1").arg(piece % 5000), 1, unit + (l ? 0 : extra),
                               0, day});
            gross += unit;
        }
        return gross;
    };
    for (int d = 0; d < kDays; ++d) {
        const QDate day = kFirst.addDays(d);
        for (int b = 0; b < g_billsPerDay; ++b) {
            ++bill;
            // One bill in 25 exchanged, alternately on its own day and on the next.
            const bool exchanged = ++sold % 25 == 0 && d + 1 < kDays;
            const QDate exchangeDay = sold % 50 == 0 ? day : day.addDays(1);
            const QString type = b % 3 == 0 ? QStringLiteral("Card") : QStringLiteral("Cash");
            const double gross = addLines(bill, day, 0);
            bills.push_back({bill, gross + 10, 10, gross, type, exchanged ? "0" : "1", day});
            if (exchanged) {
                // Exchanged for goods of 100 more.
                ++bill;
                const double more = addLines(bill, exchangeDay, 100);
                bills.push_back({bill, more + 10, 10, more, type, "2", exchangeDay});
                changes.push_back({bill - 1, bill, exchangeDay});
            }
        }
        expenses.push_back({1, QStringLiteral("Tea"), 150, day});
        deposits.push_back({QStringLiteral("B1"), QStringLiteral("S"), 0, 20000, "0", day});
        receipts.push_back({QStringLiteral("C1"), QStringLiteral("Visa"), QStringLiteral("R"), 5000, day});
        total += 1000;
        days.push_back({total, total + 500, day, 0});
    }
    insertMany(db, QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                                  "GrossAmount, PaymentType, Status, SaleDate) VALUES "
                                  "(?,?,?,?,?,?,?)"),
               bills);
    insertMany(db, QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                                  "Quantity, UnitPrice, UnitDiscount, SaleDate) VALUES "
                                  "(?,?,?,?,?,?,?,?)"),
               details);
    insertMany(db, QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, ChangeDate) "
                                  "VALUES (?,?,?)"),
               changes);
    insertMany(db, QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, "
                                  "ExpDate) VALUES (?,?,?,?)"),
               expenses);
    insertMany(db, QStringLiteral("INSERT INTO BankAccount (BankID, DpSlipNumber, TotalDeposit, "
                                  "DepositAmount, Status, DepositDate) VALUES (?,?,?,?,?,?)"),
               deposits);
    insertMany(db, QStringLiteral("INSERT INTO ReciveCardCash (BankID, CardName, RefenceNo, "
                                  "Reciveamount, Recivedate) VALUES (?,?,?,?,?)"),
               receipts);
    insertMany(db, QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, "
                                  "RecordDate, VatAmount) VALUES (?,?,?,?)"),
               days);
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

// The shop's schema brought up to this program's, as the program does when it starts.
void upgrade(const QString &file)
{
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = file;
    if (!db.open(spec))
        throw std::runtime_error(db.errorText().toStdString());
    kv::core::upgradeShopSchema(db);
    db.close();
}

// The cash book's year of that many bills a day in $KELVORA_BENCH_DIR, made the first time.
QString ownYearFile()
{
    const QString folder
        = qEnvironmentVariable("KELVORA_BENCH_DIR", QStringLiteral("/tmp/kelvora-bench"));
    QDir().mkpath(folder);
    const QString path
        = QDir(folder).filePath(QStringLiteral("cashbook-%1b-v2.db").arg(g_billsPerDay));
    if (QFile::exists(path)) {
        upgrade(path);
        return path;
    }
    const QString part = path + QStringLiteral(".part");
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(part + suffix);
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = part;
        spec.createIfMissing = true;
        if (!db.open(spec))
            throw std::runtime_error(db.errorText().toStdString());
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        kv::core::createShopSchema(db);
        generateYear(db);
        db.close();
    }
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot move the year into place");
    return path;
}

// A copy of the generated shop with the profile.
QString shopYearFile(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    if (!QFile::copy(kv::bench::sqliteShopFile(kv::bench::benchSize()), file))
        throw std::runtime_error("cannot copy the shop");
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = file;
    if (!db.open(spec))
        throw std::runtime_error(db.errorText().toStdString());
    addProfile(db, kv::bench::firstSaleDay());
    db.close();
    upgrade(file);
    return file;
}

// Each made the first time a benchmark asks for it.
const QString &ownYear()
{
    static const QString file = ownYearFile();
    return file;
}

// The cash book's year on the benchmark's PostgreSQL server, made there the first time, as
// "pg:<database>"; empty without a server.
QString pgYearName()
{
    const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        return {};
    // Identifiers cannot be bound; this one is made here from digits only.
    const QString name = QStringLiteral("kvbench_cashbook_%1b_v2").arg(g_billsPerDay);
    kv::db::ConnectionSpec spec = *server;
    spec.database = name;
    {
        kv::db::Database admin;
        if (!admin.open(*server))
            throw std::runtime_error(admin.errorText().toStdString());
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                         {name})
                .toInt()
            > 0) {
            kv::db::Database shop;
            if (shop.open(spec) && shop.tableExists(QStringLiteral("BenchShopDone"))) {
                kv::core::upgradeShopSchema(shop);
                return QStringLiteral("pg:") + name;
            }
            shop.close();
            admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
        }
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    kv::db::Database db;
    if (!db.open(spec))
        throw std::runtime_error(db.errorText().toStdString());
    kv::core::createShopSchema(db);
    generateYear(db);
    kv::core::upgradeShopSchema(db);
    db.exec(QStringLiteral("CREATE TABLE BenchShopDone (Done INTEGER)"));
    return QStringLiteral("pg:") + name;
}

const QString &pgYear()
{
    static const QString name = pgYearName();
    return name;
}

const QString &shopYear()
{
    static const QTemporaryDir dir;
    static const QString file = shopYearFile(dir);
    return file;
}

// ---------------------------------------------------------------- what a fresh process runs

// The shop opened as the program opens it at login, with its profile read, and the main
// window shown.
// A shop named "pg:<database>" in a work's arguments is that database on the benchmark's
// PostgreSQL server (pgYear()); any other name is the shop file.
bool onServer(const QString &shop)
{
    return shop.startsWith(QLatin1String("pg:"));
}

kv::db::ConnectionSpec serverShop(const QString &shop)
{
    const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL server (source scripts/pg-test-server.sh)");
    kv::db::ConnectionSpec spec = *server;
    spec.database = shop.mid(3);
    return spec;
}

void openShop(const QString &file)
{
    kv::db::ConnectionSpec spec;
    if (onServer(file))
        spec = serverShop(file);
    else
        spec.database = file;
    if (!gShopConnection.open(spec))
        throw std::runtime_error(gShopConnection.errorText().toStdString());
    gAppConfig = kv::core::readShopProfile(gShopConnection);
    kv::bench::showAsAfterLogin();
}

void setPeriod(const QDate &from, const QDate &to)
{
    gStartDate = from.toString(QStringLiteral("dd/MM/yyyy"));
    gEndDate = to.toString(QStringLiteral("dd/MM/yyyy"));
}

// The day's sale, card receipt, deposit and expense sums of a date range, in one pass.
const char *const kBareSums =
    "SELECT SaleDate, SUM(CASE WHEN PaymentType = 'Cash' AND Status = '1' THEN GrossAmount END), "
    "SUM(CASE WHEN PaymentType <> 'Cash' AND Status = '1' THEN GrossAmount END), "
    "SUM(TotalAmount), SUM(TotalDiscount), "
    "(SELECT SUM(ExpenseAmount) FROM ShopExpense e WHERE e.ExpDate = s.SaleDate), "
    "(SELECT SUM(DepositAmount) FROM BankAccount k WHERE k.DepositDate = s.SaleDate), "
    "(SELECT SUM(Reciveamount) FROM ReciveCardCash r WHERE r.Recivedate = s.SaleDate) "
    "FROM SaleAccount s WHERE SaleDate BETWEEN ? AND ? GROUP BY SaleDate";

// Times `once` the first time in the process ("first"), the second ("again") and, with warm
// runs asked for, the median of that many more ("warm": the process settled, its memory and
// statements in place).
void timeRuns(FreshRun &run, int warm, const std::function<void()> &once)
{
    for (const char *mark : {"first", "again"}) {
        const Stopwatch watch;
        once();
        run.took[mark] = watch.took();
    }
    std::vector<kv::bench::Took> runs;
    for (int i = 0; i < warm; ++i) {
        const Stopwatch watch;
        once();
        runs.push_back(watch.took());
    }
    if (runs.empty())
        return;
    std::nth_element(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() / 2), runs.end(),
                     [](const kv::bench::Took &a, const kv::bench::Took &b) { return a.cpu < b.cpu; });
    run.took["warm"] = runs[runs.size() / 2];
}

// The warm runs asked for in args at `at`, none when not given.
int warmRuns(const QStringList &args, int at)
{
    return args.size() > at ? args.at(at).toInt() : 0;
}

// The pages of the file a connection has read into its cache so far.
int pagesRead(sqlite3 *db)
{
    int misses = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
    return misses;
}

// A connection of its own on the file, its schema read (as the program's opening reads it).
sqlite3 *openBare(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr)
               != SQLITE_OK)
        throw std::runtime_error("cannot open the shop");
    return db;
}

// args: the file, the first and the last day (ISO), the warm runs. The bare grouped query
// through the C API on a connection of its own (prepared the first time).
void bareSums(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = openBare(args.at(0));
    sqlite3_stmt *st = nullptr;
    const QByteArray from = args.at(1).toLatin1(), to = args.at(2).toLatin1();
    const int pages = pagesRead(db);
    timeRuns(run, warmRuns(args, 3), [&] {
        if (!st && sqlite3_prepare_v2(db, kBareSums, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, to.constData(), -1, SQLITE_STATIC);
        double sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 1; c < 8; ++c)
                sum += sqlite3_column_double(st, c);
        }
        benchmark::DoNotOptimize(sum);
        run.numbers["rows"] = rows;
    });
    run.numbers["pages read"] = pagesRead(db) - pages;
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// args: the file, the first and the last day. The report run alone, the first time and again.
void summaryRun(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    setPeriod(QDate::fromString(args.at(1), Qt::ISODate), QDate::fromString(args.at(2), Qt::ISODate));
    for (const char *mark : {"first", "again"}) {
        const Stopwatch watch;
        auto report = kv::designs::createDesign(QStringLiteral("rptopration_summary"));
        if (!report || !report->run())
            throw std::runtime_error("the summary did not run");
        run.took[mark] = watch.took();
        run.numbers["pages"] = report->finishedPages();
    }
}

// The same through the program's Preview, until the first page is shown and painted.
void summaryPreview(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    setPeriod(QDate::fromString(args.at(1), Qt::ISODate), QDate::fromString(args.at(2), Qt::ISODate));
    const Stopwatch watch;
    QWidget *preview = kv::bench::previewUntilPainted(
        [] { kv::designs::previewDesign(QStringLiteral("rptopration_summary")); });
    if (!preview)
        throw std::runtime_error("the summary's preview was never painted");
    run.took["first page"] = watch.took();
    preview->close();
}

sqlite3 *shopHandle()
{
    const QVariant h = gShopConnection.handle().driver()->handle();
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Every column of the statement's current row read by its type; a sum of what was read, for
// the compiler to keep the reading.
qint64 readColumns(sqlite3_stmt *st)
{
    qint64 seen = 0;
    const int columns = sqlite3_column_count(st);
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
    return seen;
}

// The rows the operation summary reads over a period, read bare: each of its own statements
// prepared on the shop connection's own handle and stepped through with every column read by
// its type, with nothing done with the values. What is left beside these is our layer and our
// C++.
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
        // highest bill number (b) or to the list of bills (j).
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
            if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("own rows: ") + sqlite3_errmsg(m_db));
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

    static constexpr const char *kNames[] = {"days", "lines", "bills", "replaced bills' links",
                                             "wholesale", "exchange links", "links' lines",
                                             "the period's exchanges", "day records"};

    // The time of each statement, by the names above.
    void run(const QByteArray &first, const QByteArray &last, FreshRun &out)
    {
        qint64 seen = 0;
        size_t i = 0;
        for (const auto &[st, binds] : m_statements) {
            const Stopwatch watch;
            sqlite3_reset(st);
            int d = 0, b = 0;
            for (int p = 0; binds[p]; ++p) {
                switch (binds[p]) {
                case 'd':
                    sqlite3_bind_text(st, p + 1, (d++ % 2 ? last : first).constData(), -1,
                                      SQLITE_STATIC);
                    break;
                case 'b':
                    sqlite3_bind_int64(st, p + 1, b++ % 2 ? INT_MAX : 0);
                    break;
                default:
                    sqlite3_bind_text(st, p + 1, m_named.constData(), int(m_named.size()),
                                      SQLITE_STATIC);
                }
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                seen += readColumns(st);
            out.took[kNames[i++]] = watch.took();
        }
        benchmark::DoNotOptimize(seen);
    }

private:
    sqlite3 *m_db = nullptr;
    QByteArray m_named;
    std::vector<std::pair<sqlite3_stmt *, const char *>> m_statements;
};

// args: the file, the first and the last day. The summary's own statements read bare, each
// statement's time and their sum ("all").
void ownRows(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    OwnRows own;
    const Stopwatch watch;
    own.run(args.at(1).toLatin1(), args.at(2).toLatin1(), run);
    run.took["all"] = watch.took();
}

// args: the file, the day (twice, as the bare run takes a range) and the warm runs. The
// Show's rules alone.
void showRules(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    const QDate day = QDate::fromString(args.at(1), Qt::ISODate);
    const QDate opening = kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate();
    const bool file = !onServer(args.at(0));
    const int pages = file ? pagesRead(shopHandle()) : 0;
    timeRuns(run, warmRuns(args, 3), [&] {
        if (kv::cashbook::showDay(gShopConnection, day, opening).refused)
            throw std::runtime_error("the day was refused");
    });
    if (file)
        run.numbers["pages read"] = pagesRead(shopHandle()) - pages;
}

// The Show's rules after the operation summary's window was built, which prepares the Show's
// statements (as the window's load does, not timed).
void showPrepared(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    const QDate day = QDate::fromString(args.at(1), Qt::ISODate);
    const QDate opening = kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate();
    const kv::cashbook::DayShow show(gShopConnection);
    const int pages = pagesRead(shopHandle());
    timeRuns(run, warmRuns(args, 3), [&] {
        if (show.show(day, opening).refused)
            throw std::runtime_error("the day was refused");
    });
    run.numbers["pages read"] = pagesRead(shopHandle()) - pages;
}

// The same in the operation summary's window, shown: Show clicked, until its figures are
// painted; the first time and again (the date set to the day before and back in between, as
// the clerk does, which blanks the figures).
void showWindow(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    const QDate day = QDate::fromString(args.at(1), Qt::ISODate);
    auto *w = kv::ui::openOne<frmshopacc>(kv::ui::Placement::centred(), [](frmshopacc *f) {
                  f->Form_Load();
              }).form;
    w->txtsasaledate->setDate(day);
    kv::bench::waitUntilPainted(w); // as it first shows
    for (const char *mark : {"first", "again"}) {
        const Stopwatch watch;
        w->btnsashow->click();
        kv::bench::waitUntilPainted(w->lblsarestamount);
        run.took[mark] = watch.took();
        if (w->lblsarestamount->text().isEmpty())
            throw std::runtime_error("the day was refused");
        w->txtsasaledate->setDate(day.addDays(-1));
        w->txtsasaledate->setDate(day);
        kv::bench::waitUntilPainted(w);
    }
    run.numbers["quantity"] = w->lblsalequantity->text().toDouble();
    w->close();
}

// One statement a Show stepped: its text as the program prepared it and the values bound to
// its parameters, as SQLite's own trace gives them back.
struct TracedStatement
{
    std::string sql;
    // each parameter as written ("?", "?2", ":0") with its value's kind ('i' a whole number,
    // 'r' a real, 't' a text, 'b' bytes as hex, 'n' null) and the value
    struct Value
    {
        std::string parameter;
        char kind;
        std::string value;
    };
    std::vector<Value> values;
};

// The values of a statement as SQLite expands them into its text (a literal in place of each
// parameter): read back by matching the text around each parameter. Throws when the text is
// not so.
std::vector<TracedStatement::Value> boundValues(const std::string &sql, const std::string &expanded)
{
    const auto fail
        = [&] { throw std::runtime_error("the Show's statement cannot be read back: " + sql); };
    // the text between the parameters, and the parameters, outside the statement's literals
    std::vector<std::string> around(1), parameters;
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'') {
            const size_t end = sql.find('\'', i + 1);
            if (end == std::string::npos)
                fail();
            around.back() += sql.substr(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        const bool named = (c == ':' || c == '@' || c == '$') && i + 1 < sql.size()
            && (std::isalnum(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_');
        if (c != '?' && !named) {
            around.back() += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size()
               && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
            ++end;
        parameters.push_back(sql.substr(i, end - i));
        around.emplace_back();
        i = end;
    }
    std::vector<TracedStatement::Value> values;
    size_t at = 0;
    const auto expect = [&](const std::string &text) {
        if (expanded.compare(at, text.size(), text) != 0)
            fail();
        at += text.size();
    };
    expect(around[0]);
    for (size_t i = 0; i < parameters.size(); ++i) {
        TracedStatement::Value v {parameters[i], 'n', {}};
        if (expanded.compare(at, 4, "NULL") == 0) {
            at += 4;
        } else if (expanded[at] == '\'') {
            v.kind = 't';
            for (++at; at < expanded.size(); ++at) {
                if (expanded[at] == '\'') {
                    if (at + 1 < expanded.size() && expanded[at + 1] == '\'') {
                        v.value += '\'';
                        ++at;
                        continue;
                    }
                    break;
                }
                v.value += expanded[at];
            }
            ++at;
        } else if (expanded.compare(at, 2, "x'") == 0) {
            const size_t end = expanded.find('\'', at + 2);
            v.kind = 'b';
            v.value = expanded.substr(at + 2, end - at - 2);
            at = end + 1;
        } else {
            const size_t end
                = std::min(expanded.find_first_not_of("+-0123456789.eE", at), expanded.size());
            v.value = expanded.substr(at, end - at);
            v.kind = v.value.find_first_of(".eE") == std::string::npos ? 'i' : 'r';
            at = end;
        }
        values.push_back(std::move(v));
        expect(around[i + 1]);
    }
    if (at != expanded.size())
        fail();
    return values;
}

// The statements a connection steps, in order, with their values.
struct StatementTrace
{
    std::vector<TracedStatement> statements;
    static int onStatement(unsigned, void *self, void *statement, void *)
    {
        auto *st = static_cast<sqlite3_stmt *>(statement);
        char *expanded = sqlite3_expanded_sql(st);
        const std::string sql = sqlite3_sql(st);
        static_cast<StatementTrace *>(self)->statements.push_back(
            {sql, boundValues(sql, expanded ? expanded : "")});
        sqlite3_free(expanded);
        return 0;
    }
};

// Where the statements of the bench's Show are kept between the processes: beside the year.
QString showTraceFile(const QString &shopFile)
{
    return shopFile + QStringLiteral(".show-statements.json");
}

// args: the file and the day. The program's Show of the day run once in a process of its own
// with every statement it steps traced: their texts and values are written beside the year for
// "show statements", which runs the very same statements bare.
void showTexts(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    const QDate day = QDate::fromString(args.at(1), Qt::ISODate);
    const QDate opening = kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate();
    StatementTrace trace;
    sqlite3_trace_v2(shopHandle(), SQLITE_TRACE_STMT, &StatementTrace::onStatement, &trace);
    if (kv::cashbook::showDay(gShopConnection, day, opening).refused)
        throw std::runtime_error("the day was refused");
    sqlite3_trace_v2(shopHandle(), 0, nullptr, nullptr);
    QJsonArray statements;
    for (const TracedStatement &t : trace.statements) {
        QJsonArray values;
        for (const TracedStatement::Value &v : t.values)
            values.append(QJsonArray {QString::fromStdString(v.parameter),
                                      QString(QLatin1Char(v.kind)),
                                      QString::fromStdString(v.value)});
        statements.append(QJsonObject {{QStringLiteral("sql"), QString::fromStdString(t.sql)},
                                       {QStringLiteral("values"), values}});
    }
    QFile out(showTraceFile(args.at(0)));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(QJsonDocument(statements).toJson()) < 0)
        throw std::runtime_error("cannot write the Show's statements");
    run.numbers["statements"] = double(trace.statements.size());
}

// The rows one day's Show reads, read bare on the shop connection's own handle: the statements
// the program's Show of that day stepped (traced by "show texts"), with the same texts and the
// same values, in the same order, each prepared the first time it runs and stepped through
// with every column read by its type. What is left beside these is our layer and our C++.
class ShowRows
{
public:
    explicit ShowRows(const QString &traceFile)
        : m_db(shopHandle())
    {
        QFile in(traceFile);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("the Show's statements were not traced");
        for (const QJsonValue statement : QJsonDocument::fromJson(in.readAll()).array()) {
            TracedStatement t;
            t.sql = statement[QStringLiteral("sql")].toString().toStdString();
            for (const QJsonValue value : statement[QStringLiteral("values")].toArray())
                t.values.push_back({value[0].toString().toStdString(),
                                    value[1].toString().at(0).toLatin1(),
                                    value[2].toString().toStdString()});
            m_traced.push_back(std::move(t));
        }
        if (m_traced.empty())
            throw std::runtime_error("the Show stepped no statement");
        m_kept.resize(m_traced.size(), nullptr);
    }
    ~ShowRows()
    {
        for (sqlite3_stmt *st : m_kept)
            sqlite3_finalize(st);
    }
    ShowRows(const ShowRows &) = delete;
    ShowRows &operator=(const ShowRows &) = delete;

    void run()
    {
        for (size_t i = 0; i < m_traced.size(); ++i) {
            const TracedStatement &t = m_traced[i];
            sqlite3_stmt *&st = m_kept[i];
            if (!st
                && sqlite3_prepare_v2(m_db, t.sql.c_str(), int(t.sql.size()), &st, nullptr)
                    != SQLITE_OK)
                throw std::runtime_error(std::string("the Show's rows: ") + sqlite3_errmsg(m_db));
            sqlite3_reset(st);
            int largest = 0; // a bare '?' takes the number after the largest so far
            for (const auto &[parameter, kind, value] : t.values) {
                const int p = parameter == "?"
                    ? largest + 1
                    : sqlite3_bind_parameter_index(st, parameter.c_str());
                largest = std::max(largest, p);
                switch (kind) {
                case 'i':
                    sqlite3_bind_int64(st, p, std::stoll(value));
                    break;
                case 'r':
                    sqlite3_bind_double(st, p, std::stod(value));
                    break;
                case 't':
                    sqlite3_bind_text(st, p, value.c_str(), int(value.size()), SQLITE_STATIC);
                    break;
                case 'b': {
                    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(value));
                    sqlite3_bind_blob(
                        st, p, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default:
                    sqlite3_bind_null(st, p);
                }
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                m_seen += readColumns(st);
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(m_seen);
    }

private:
    sqlite3 *m_db;
    std::vector<TracedStatement> m_traced;
    std::vector<sqlite3_stmt *> m_kept;
    qint64 m_seen = 0;
};

// args: the file, the day (twice) and the warm runs. The rows the Show reads, read bare.
void showStatements(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    ShowRows rows(showTraceFile(args.at(0)));
    const int pages = pagesRead(shopHandle());
    timeRuns(run, warmRuns(args, 3), [&] { rows.run(); });
    run.numbers["pages read"] = pagesRead(shopHandle()) - pages;
}

// args: none. What a fresh process pays for a page of memory it touches for the first time
// (a page of the file read into the connection's cache is one), in microseconds of CPU.
void freshPages(const QStringList &, FreshRun &run)
{
    constexpr size_t kPages = 64, kPage = 4096;
    void *memory = mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("no memory to touch");
    auto *bytes = static_cast<volatile char *>(memory);
    const Stopwatch watch;
    for (size_t i = 0; i < kPages; ++i)
        bytes[i * kPage] = 1;
    run.numbers["us a page"] = watch.took().cpu * 1e6 / kPages;
    munmap(memory, kPages * kPage);
}

// ---------------------------------------------------------------- the Show on PostgreSQL

// Where the messages of the bench's Show on the server are kept between the processes.
QString pgShowTraceFile(const QString &shop)
{
    const QString folder
        = qEnvironmentVariable("KELVORA_BENCH_DIR", QStringLiteral("/tmp/kelvora-bench"));
    return QDir(folder).filePath(shop.mid(3) + QStringLiteral(".show-statements.json"));
}

// The values of an "execute" as the server logs them ("$1 = '2024-06-29', $2 = NULL"), in
// order; a null as nothing.
std::vector<std::optional<QByteArray>> loggedValues(const QString &logged)
{
    std::vector<std::optional<QByteArray>> values;
    const QByteArray t = logged.toUtf8();
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype eq = t.indexOf(" = ", i);
        if (eq < 0)
            break;
        i = eq + 3;
        if (t.mid(i, 4) == "NULL") {
            values.emplace_back();
            i += 4;
        } else {
            QByteArray value;
            for (++i; i < t.size(); ++i) { // past the opening quote; '' is a quote
                if (t[i] == '\'') {
                    if (i + 1 < t.size() && t[i + 1] == '\'') {
                        value += '\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += t[i];
            }
            values.emplace_back(std::move(value));
        }
        i = t.indexOf("$", i);
        if (i < 0)
            break;
    }
    return values;
}

// args: the server's shop and the day. The program's Show of the day run once in a process of
// its own with every message its connection sends logged by the server (the test server's log,
// as the round trips are counted): written for "pg show statements", a statement sent as text
// as it was sent, a statement prepared through the client library with its name, its text
// and the values it ran with.
void pgShowTexts(const QStringList &args, FreshRun &run)
{
    openShop(args.at(0));
    const QDate day = QDate::fromString(args.at(1), Qt::ISODate);
    const QDate opening = kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate();
    QStringList sent;
    {
        kv::test::StatementLog log(gShopConnection);
        if (!log.available())
            throw std::runtime_error("the server's log cannot be read (KELVORA_TEST_PG_LOG)");
        if (kv::cashbook::showDay(gShopConnection, day, opening).refused)
            throw std::runtime_error("the day was refused");
        sent = log.statementsWithValues();
    }
    QJsonArray messages;
    for (const QString &line : sent) {
        QJsonObject m;
        if (line.startsWith(QLatin1String("statement: "))) {
            m[QStringLiteral("sql")] = line.mid(int(std::strlen("statement: ")));
        } else {
            // "execute <name>: <text>", then a tab and the values
            const QString head = line.section(QLatin1Char('\t'), 0, 0);
            const qsizetype colon = head.indexOf(QLatin1String(": "));
            m[QStringLiteral("name")] = head.mid(8, colon - 8);
            m[QStringLiteral("sql")] = head.mid(colon + 2);
            QJsonArray values;
            for (const std::optional<QByteArray> &v : loggedValues(line.section(QLatin1Char('\t'), 1)))
                values.append(v ? QJsonValue(QString::fromUtf8(*v)) : QJsonValue());
            m[QStringLiteral("values")] = values;
        }
        messages.append(m);
    }
    QFile f(pgShowTraceFile(args.at(0)));
    if (sent.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(QJsonDocument(messages).toJson()) < 0)
        throw std::runtime_error("cannot write the Show's messages");
    run.numbers["statements"] = double(sent.size());
}

// A libpq connection of its own to the server's shop.
PGconn *pgBare(const QString &shop)
{
    return kv::bench::pgConnect(serverShop(shop));
}

// Every value of a result read, as text; a sum of their lengths for the compiler to keep it.
qint64 readResult(PGresult *r)
{
    qint64 seen = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            seen += PQgetisnull(r, row, c) ? 1 : PQgetlength(r, row, c) + (*PQgetvalue(r, row, c) != 0);
    return seen;
}

// One message sent again: a statement as text, or a prepared one run with its values (prepared
// under its name the first time it is met).
struct PgMessage
{
    QByteArray sql;
    QByteArray name; // empty for a statement sent as text
    std::vector<std::optional<QByteArray>> values;
};

void pgCheck(PGresult *r)
{
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("the Show's messages: " + error);
    }
}

void pgRun(PGconn *db, const PgMessage &m, std::set<QByteArray> &prepared, qint64 &seen)
{
    if (m.name.isEmpty()) {
        PGresult *r = PQexec(db, m.sql.constData());
        pgCheck(r);
        seen += readResult(r);
        PQclear(r);
        return;
    }
    if (prepared.insert(m.name).second) {
        PGresult *r = PQprepare(db, m.name.constData(), m.sql.constData(), 0, nullptr);
        pgCheck(r);
        PQclear(r);
    }
    std::vector<const char *> values;
    for (const std::optional<QByteArray> &v : m.values)
        values.push_back(v ? v->constData() : nullptr);
    PGresult *r = PQexecPrepared(db, m.name.constData(), int(values.size()), values.data(),
                                 nullptr, nullptr, 0);
    pgCheck(r);
    seen += readResult(r);
    PQclear(r);
}

// args: the server's shop, the day (twice) and the warm runs. The messages the program's Show
// sent (traced by "pg show texts"), sent again bare through libpq on a connection of its own,
// in the same order, every value read: a statement prepared by the Show is prepared by the first
// run only, as the Show's connection keeps it.
void pgShowStatements(const QStringList &args, FreshRun &run)
{
    QFile f(pgShowTraceFile(args.at(0)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the Show's messages were not traced");
    std::vector<PgMessage> sent;
    for (const QJsonValue m : QJsonDocument::fromJson(f.readAll()).array()) {
        PgMessage message {m[QStringLiteral("sql")].toString().toUtf8(),
                           m[QStringLiteral("name")].toString().toUtf8(),
                           {}};
        for (const QJsonValue v : m[QStringLiteral("values")].toArray())
            message.values.push_back(v.isNull() ? std::nullopt
                                                : std::optional(v.toString().toUtf8()));
        sent.push_back(std::move(message));
    }
    PGconn *db = pgBare(args.at(0));
    qint64 seen = 0;
    bool first = true;
    std::set<QByteArray> prepared;
    timeRuns(run, warmRuns(args, 3), [&] {
        for (const PgMessage &m : sent) {
            if (!first && m.name.isEmpty()
                && (m.sql.startsWith("PREPARE ") || m.sql.startsWith("DEALLOCATE ")))
                continue;
            pgRun(db, m, prepared, seen);
        }
        first = false;
    });
    benchmark::DoNotOptimize(seen);
    PQfinish(db);
}

// args: the server's shop, the first and the last day, the warm runs. The bare grouped query
// through libpq on a connection of its own, prepared the first time.
void pgBareSums(const QStringList &args, FreshRun &run)
{
    PGconn *db = pgBare(args.at(0));
    QByteArray sql(kBareSums);
    for (int n = 1; sql.contains('?'); ++n)
        sql.replace(sql.indexOf('?'), 1, "$" + QByteArray::number(n) + "::date");
    const QByteArray from = args.at(1).toLatin1(), to = args.at(2).toLatin1();
    const char *values[] = {from.constData(), to.constData()};
    bool prepared = false;
    qint64 seen = 0;
    timeRuns(run, warmRuns(args, 3), [&] {
        if (!prepared) {
            PGresult *p = PQprepare(db, "bare", sql.constData(), 2, nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            PQclear(p);
            if (!ok)
                throw std::runtime_error(std::string("the bare sums: ") + PQerrorMessage(db));
            prepared = true;
        }
        PGresult *r = PQexecPrepared(db, "bare", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            throw std::runtime_error(std::string("the bare sums: ") + PQerrorMessage(db));
        }
        seen += readResult(r);
        PQclear(r);
    });
    benchmark::DoNotOptimize(seen);
    PQfinish(db);
}

// ---------------------------------------------------------------- the pairs

// Runs the bare query and then each of ours, each in a process of its own; pairs each of
// ours (its mark) with the bare run's same-named mark ("first" unless said).
struct Ours
{
    const char *work;
    const char *mark;
    const char *pair;
    const char *bareMark = "first";
};

void measure(const QString &file, const QDate &from, const QDate &to, const std::string &prefix,
             std::initializer_list<Ours> ours, int warm = 0)
{
    const QStringList args {file, from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                            QString::number(warm)};
    const FreshRun bare = kv::bench::runFresh("bare sums", args);
    const auto countPages = [&](const FreshRun &r, const std::string &work) {
        if (const auto found = r.numbers.find("pages read"); found != r.numbers.end())
            g_counts[prefix + "pages of the file read into the cache, " + work].push_back(found->second);
    };
    countPages(bare, "bare query");
    for (const Ours &o : ours) {
        const FreshRun r = kv::bench::runFresh(o.work, args);
        g_pairs[prefix + o.pair].add(r.took.at(o.mark), bare.took.at(o.bareMark));
        if (std::strcmp(o.mark, "first") == 0)
            countPages(r, o.work);
    }
}

void measureSummary(const QString &file, const QDate &first, const std::string &year)
{
    const QDate last = first.addDays(kDays - 1);
    measure(file, first, last, "operation summary, " + year + ": ",
            {{"summary", "first", "run"},
             {"summary", "again", "run again in the same process", "again"},
             {"summary preview", "first page", "first page painted"}});
}

void BM_SummaryYear(benchmark::State &state)
{
    const QDate last = kFirst.addDays(kDays - 1);
    for (auto _ : state) {
        measureSummary(ownYear(), kFirst, "cash book's year");
        // the summary's own statements read bare, against a bare run of their own
        const QStringList args {ownYear(), kFirst.toString(Qt::ISODate), last.toString(Qt::ISODate)};
        const FreshRun bare = kv::bench::runFresh("bare sums", args);
        const FreshRun own = kv::bench::runFresh("own rows", args);
        for (const auto &[name, took] : own.took)
            g_statements["own rows: " + name].add(took.cpu, bare.took.at("first").cpu);
    }
}

void BM_SummaryShopYear(benchmark::State &state)
{
    for (auto _ : state)
        measureSummary(shopYear(), kv::bench::firstSaleDay(), "the shop's year");
}

void BM_ShowOneDay(benchmark::State &state)
{
    const QDate day = kFirst.addDays(180);
    // the statements the program's Show of the day steps, for "its statements alone"
    kv::bench::runFresh("show texts", {ownYear(), day.toString(Qt::ISODate)});
    const QStringList args {
        ownYear(), day.toString(Qt::ISODate), day.toString(Qt::ISODate), QStringLiteral("21")};
    for (auto _ : state) {
        // The program's Show against its own statements run bare: the first in a fresh
        // process (each preparing its statements) and settled.
        const FreshRun own = kv::bench::runFresh("show statements", args);
        const FreshRun show = kv::bench::runFresh("show", args);
        g_pairs["one day's Show against its own statements: first"].add(show.took.at("first"),
                                                                        own.took.at("first"));
        g_pairs["one day's Show against its own statements: settled"].add(show.took.at("warm"),
                                                                          own.took.at("warm"));
        g_counts["a page of memory touched for the first time in a fresh process, us"].push_back(
            kv::bench::runFresh("fresh pages", {}).numbers.at("us a page"));
        measure(ownYear(), day, day, "one day's Show: ",
                {{"show", "first", "rules, first"},
                 {"show", "again", "rules again in the same process", "again"},
                 {"show", "warm", "rules, the process settled (median of 21)", "warm"},
                 {"show prepared", "first", "rules, first after the window opened"},
                 {"show statements", "first", "its statements alone, C API, first"},
                 {"show statements", "warm", "its statements alone, C API, settled", "warm"},
                 {"show window", "first", "in the window, painted"},
                 {"show window", "again", "in the window again, painted", "again"}},
                21);
    }
}

// The same pair on the shop's PostgreSQL server: the program's Show against the messages it
// sent, sent again bare through libpq, and against the bare grouped query. The server's work is
// in neither process's CPU time: the clock is the figure to read here.
void BM_ShowOneDay_Postgres(benchmark::State &state)
{
    if (pgYear().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (source scripts/pg-test-server.sh)");
        return;
    }
    const QDate day = kFirst.addDays(180);
    kv::bench::runFresh("pg show texts", {pgYear(), day.toString(Qt::ISODate)});
    const QStringList args {
        pgYear(), day.toString(Qt::ISODate), day.toString(Qt::ISODate), QStringLiteral("21")};
    for (auto _ : state) {
        const FreshRun bare = kv::bench::runFresh("pg bare sums", args);
        const FreshRun own = kv::bench::runFresh("pg show statements", args);
        const FreshRun show = kv::bench::runFresh("show", args);
        for (const char *mark : {"first", "warm"}) {
            const std::string when = std::strcmp(mark, "first") == 0 ? "first" : "settled";
            g_pairs["PostgreSQL: one day's Show against its own statements: " + when].add(
                show.took.at(mark), own.took.at(mark));
            g_pairs["PostgreSQL: one day's Show against the bare query: " + when].add(
                show.took.at(mark), bare.took.at(mark));
            g_pairs["PostgreSQL: its statements against the bare query: " + when].add(
                own.took.at(mark), bare.took.at(mark));
        }
    }
}

BENCHMARK(BM_SummaryYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SummaryShopYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShowOneDay)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_ShowOneDay_Postgres)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::ui::installScreenKit();
    kv::cashbook::registerDesigns();
    kv::cashbook::registerScreens();
    kv::bench::addFreshWork("bare sums", bareSums);
    kv::bench::addFreshWork("summary", summaryRun);
    kv::bench::addFreshWork("summary preview", summaryPreview);
    kv::bench::addFreshWork("own rows", ownRows);
    kv::bench::addFreshWork("show", showRules);
    kv::bench::addFreshWork("show prepared", showPrepared);
    kv::bench::addFreshWork("show window", showWindow);
    kv::bench::addFreshWork("show statements", showStatements);
    kv::bench::addFreshWork("show texts", showTexts);
    kv::bench::addFreshWork("fresh pages", freshPages);
    kv::bench::addFreshWork("pg show texts", pgShowTexts);
    kv::bench::addFreshWork("pg show statements", pgShowStatements);
    kv::bench::addFreshWork("pg bare sums", pgBareSums);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    g_billsPerDay = std::max(8, int(800 * kv::bench::benchScale()));
    benchmark::Initialize(&argc, argv);
    std::printf("the cash book's year: %d bills a day\n", g_billsPerDay);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, pairs] : g_pairs)
        pairs.print(name);
    for (const auto &[name, pairs] : g_statements)
        pairs.print(name.c_str());
    for (auto &[name, counts] : g_counts) {
        std::sort(counts.begin(), counts.end());
        std::printf("%s: %.3g (median of %zu)\n", name.c_str(), counts[counts.size() / 2],
                    counts.size());
    }
    return 0;
}
