// The send packet of 31 days (the year's first month) made from the generated year shop (1 to
// 5 lines a bill, 4 % of its bills exchanged, an expense, a deposit and a day-book row a day)
// by the sending windows' gathering, beside a bare SQLite C-API run of the same reads and
// writes: the month's sold pieces, each piece's sale line and payment looked up by a statement
// prepared once, the month's exchanges and their lines, the month's expenses, deposits,
// card receipts and day-book rows, the day book's figures of each day by one grouped statement
// a figure, and the packet rows (read back from a first packet) inserted by statements
// prepared once, in one transaction. Both write into a fresh packet file made before the clock starts. 15 pairs in
// this process (each side's connection kept from run to run), and 15 as the clerk meets it:
// each side in a process of its own that opens the shop, makes the packet and ends.

#include "fresh.h"
#include "paired.h"
#include "shopgen.h"
#include "storedrows.h"

#include "core/schema.h"
#include "hoexchange/exchangefiles.h"
#include "hoexchange/sendpacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDays = 31;

QString g_folder;
QString g_shop;
kv::hoexchange::SendRange g_range;
kv::bench::Pairs g_pairs;
qint64 g_packetRows = 0;
qint64 g_dayBookRows = 0; // the packet's day-book rows: the day-book step ran for each

using kv::bench::StoredTable;
std::vector<StoredTable> g_stored;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

sqlite3 *openBare(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    return db;
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db));
    return st;
}

void bindText(sqlite3_stmt *st, int at, const std::string &text)
{
    sqlite3_bind_text(st, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Steps through a statement over the range (its ?s bound to the first and the last day in
// turn), every column read; returns the rows.
qint64 readRange(sqlite3 *shop, const char *sql, const std::string &first, const std::string &last)
{
    sqlite3_stmt *st = prepare(shop, sql);
    for (int p = 1; p <= sqlite3_bind_parameter_count(st); ++p)
        bindText(st, p, p % 2 ? first : last);
    qint64 rows = 0, seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            seen += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                              : sqlite3_column_int64(st, c);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(seen);
    return rows;
}

// The bare reads of the day book: the month's rows of the tables copied as they stand, and
// each day's figures, a figure for the whole month by one grouped statement.
qint64 bareDayBook(sqlite3 *shop, const std::string &first, const std::string &last)
{
    static const char *const statements[] = {
        "SELECT * FROM ShopExpense WHERE ExpDate BETWEEN ? AND ?",
        "SELECT * FROM EmployeeAdvance WHERE AdvanceDate BETWEEN ? AND ?",
        "SELECT BankID, DpSlipNumber, DepositAmount, DepositDate, DepositTime FROM BankAccount "
        "WHERE DepositDate BETWEEN ? AND ?",
        "SELECT PreviousAmount, RestAmount, RecordDate, VatAmount FROM AccountRecord WHERE "
        "RecordDate BETWEEN ? AND ?",
        "SELECT * FROM ReciveCardCash WHERE Recivedate BETWEEN ? AND ?",
        "SELECT * FROM ChangeProduct WHERE ChangeDate BETWEEN ? AND ?",
        // the day's sales, discount, cash and card
        "SELECT SaleDate, SUM(TotalAmount), SUM(TotalDiscount), SUM(CASE WHEN PaymentType = "
        "'Cash' THEN GrossAmount END), SUM(CASE WHEN PaymentType <> 'Cash' THEN GrossAmount END) "
        "FROM SaleAccount WHERE SaleDate BETWEEN ? AND ? AND Status <> '0' GROUP BY SaleDate",
        // the pieces sold
        "SELECT SaleDate, SUM(Quantity) FROM SaleDetail WHERE SaleDate BETWEEN ? AND ? GROUP BY "
        "SaleDate",
        "SELECT ExpDate, SUM(ExpenseAmount) FROM ShopExpense WHERE ExpDate BETWEEN ? AND ? GROUP "
        "BY ExpDate",
        "SELECT AdvanceDate, SUM(AdvanceAmount) FROM EmployeeAdvance WHERE AdvanceDate BETWEEN ? "
        "AND ? GROUP BY AdvanceDate",
        "SELECT DepositDate, SUM(DepositAmount) FROM Bank INNER JOIN BankAccount ON Bank.BankID = "
        "BankAccount.BankID WHERE Bank.BankType <> 'Vat Acc' AND DepositDate BETWEEN ? AND ? "
        "GROUP BY DepositDate",
        "SELECT Recivedate, SUM(Reciveamount) FROM ReciveCardCash WHERE Recivedate BETWEEN ? AND "
        "? GROUP BY Recivedate",
        // the exchanges' extra money
        "SELECT c.ChangeDate, SUM(n.GrossAmount - p.GrossAmount) FROM ChangeProduct c INNER JOIN "
        "SaleAccount p ON p.SBillNo = c.PrevBillNo INNER JOIN SaleAccount n ON n.SBillNo = "
        "c.CurBillNo WHERE c.ChangeDate BETWEEN ? AND ? GROUP BY c.ChangeDate",
    };
    qint64 rows = 0;
    for (const char *sql : statements)
        rows += readRange(shop, sql, first, last);
    return rows;
}

// A fresh, empty send packet at `path`.
void freshPacket(const QString &path)
{
    QFile::remove(path);
    kv::hoexchange::createPacket(path, kv::hoexchange::sendPacketTables());
}

// The packet's rows as SQLite holds them: what the bare run writes.
void readPacketRows(const QString &path)
{
    sqlite3 *db = openBare(path);
    for (const kv::hoexchange::PacketTable &t : kv::hoexchange::sendPacketTables()) {
        const std::string name = t.name.toStdString();
        StoredTable stored = kv::bench::readStoredTable(db, name, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
        g_packetRows += qint64(stored.rows.size());
        if (name == "AccountRecord")
            g_dayBookRows = qint64(stored.rows.size());
        g_stored.push_back(std::move(stored));
    }
    sqlite3_close(db);
}

// The bare reads: the month's pieces with their sale lines, the exchanges and their lines.
qint64 bareReads(sqlite3 *shop)
{
    const std::string first = g_range.first.toString(Qt::ISODate).toStdString();
    const std::string last = g_range.last.toString(Qt::ISODate).toStdString();
    qint64 rows = 0;
    // The month's pieces, each piece's sale line looked up by a statement prepared once (the
    // quicker of the two bare roads: one statement with the look-ups inside runs slower).
    sqlite3_stmt *pieces = prepare(shop, "SELECT Billno, Barcodenum, Status, SaleDate, StyleNo, DesignNo, "
                                         "SBillNo FROM Barcode WHERE SaleDate BETWEEN ? AND ? ORDER BY SaleDate");
    sqlite3_stmt *line = prepare(shop, "SELECT SaleDetail.UnitDiscount, SaleAccount.PaymentType FROM SaleAccount "
                                       "INNER JOIN SaleDetail ON SaleAccount.SBillNo = SaleDetail.SBillno "
                                       "WHERE SaleDetail.Billno = ? AND SaleDetail.Barcodenum = ?");
    sqlite3_stmt *wholesale = prepare(shop, "SELECT product_sales.discount, CustomerAccount.PaymentType FROM "
                                            "product_sales INNER JOIN CustomerAccount ON product_sales.invoice_no "
                                            "= CustomerAccount.SBillno WHERE product_sales.StyleNo = ? AND "
                                            "CustomerAccount.InvoiceDate = ?");
    bindText(pieces, 1, first);
    bindText(pieces, 2, last);
    while (sqlite3_step(pieces) == SQLITE_ROW) {
        ++rows;
        sqlite3_bind_value(line, 1, sqlite3_column_value(pieces, 0));
        sqlite3_bind_value(line, 2, sqlite3_column_value(pieces, 1));
        if (sqlite3_step(line) != SQLITE_ROW) {
            sqlite3_bind_value(wholesale, 1, sqlite3_column_value(pieces, 4));
            sqlite3_bind_value(wholesale, 2, sqlite3_column_value(pieces, 3));
            sqlite3_step(wholesale);
            sqlite3_reset(wholesale);
        }
        sqlite3_reset(line);
    }
    sqlite3_finalize(pieces);
    sqlite3_finalize(line);
    sqlite3_finalize(wholesale);

    sqlite3_stmt *exchanges = prepare(shop, "SELECT PrevBillNo, CurBillNo FROM ChangeProduct WHERE ChangeDate "
                                            "BETWEEN ? AND ? ORDER BY ChangeDate");
    sqlite3_stmt *sold = prepare(shop, "SELECT SaleDetail.Billno, SaleDetail.Barcodenum, SaleDetail.UnitDiscount, "
                                       "SaleAccount.PaymentType FROM SaleDetail INNER JOIN SaleAccount ON "
                                       "SaleDetail.SBillno = SaleAccount.SBillNo WHERE SaleDetail.SBillno = ? "
                                       "AND (SaleDetail.Barcodenum NOT IN (SELECT Barcodenum FROM SaleDetail "
                                       "WHERE SBillno = ?) OR SaleDetail.Billno NOT IN (SELECT Billno FROM "
                                       "SaleDetail WHERE SBillno = ?))");
    bindText(exchanges, 1, first);
    bindText(exchanges, 2, last);
    while (sqlite3_step(exchanges) == SQLITE_ROW) {
        ++rows;
        sqlite3_bind_value(sold, 1, sqlite3_column_value(exchanges, 1));
        sqlite3_bind_value(sold, 2, sqlite3_column_value(exchanges, 0));
        sqlite3_bind_value(sold, 3, sqlite3_column_value(exchanges, 0));
        while (sqlite3_step(sold) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(sold);
    }
    sqlite3_finalize(exchanges);
    sqlite3_finalize(sold);
    return rows + bareDayBook(shop, first, last);
}

void bareWrites(sqlite3 *packet)
{
    for (const StoredTable &t : g_stored)
        kv::bench::insertStoredTable(packet, t);
}

// The bare run's shop connection stays open from run to run, as the program's does.
double bareSend(sqlite3 *shop, const QString &packetPath)
{
    freshPacket(packetPath);
    sqlite3 *packet = openBare(packetPath);
    // As the program opens its packet.
    sqlite3_exec(packet, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(packet, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const Clock::time_point start = Clock::now();
    sqlite3_exec(shop, "BEGIN", nullptr, nullptr, nullptr); // one snapshot of the shop
    sqlite3_exec(packet, "BEGIN", nullptr, nullptr, nullptr);
    bareReads(shop);
    bareWrites(packet);
    sqlite3_exec(packet, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(shop, "COMMIT", nullptr, nullptr, nullptr);
    const double s = seconds(Clock::now() - start);
    sqlite3_close(packet);
    return s;
}

// The program's gathering into a fresh packet.
double programSend(kv::db::Database &shop, const QString &packetPath)
{
    freshPacket(packetPath);
    kv::db::Database packet;
    if (!kv::hoexchange::openPacket(packet, packetPath))
        throw kv::db::DbError(QStringLiteral("The packet cannot be opened."));
    const Clock::time_point start = Clock::now();
    kv::hoexchange::gatherSendData(shop, packet, g_range);
    const double s = seconds(Clock::now() - start);
    packet.close();
    return s;
}

void openShop(kv::db::Database &db)
{
    kv::db::ConnectionSpec spec;
    spec.database = g_shop;
    if (!db.open(spec))
        throw kv::db::DbError(db.errorText());
}

void BM_SendPacket(benchmark::State &state)
{
    kv::db::Database shop;
    openShop(shop);
    sqlite3 *bareShop = openBare(g_shop);
    const QString ours = QDir(g_folder).filePath(QStringLiteral("ours.dll"));
    const QString bare = QDir(g_folder).filePath(QStringLiteral("bare.dll"));
    for (auto _ : state) {
        state.PauseTiming();
        const double bareSeconds = bareSend(bareShop, bare);
        state.ResumeTiming();
        g_pairs.add(programSend(shop, ours), bareSeconds);
    }
    sqlite3_close(bareShop);
    state.counters["rows"] = double(g_packetRows);
}
BENCHMARK(BM_SendPacket)->Iterations(15)->Unit(benchmark::kMillisecond);

// ---- each side in a process of its own: args are the shop, the packet to make and the first
// packet (the rows the bare side writes)

void freshBare(const QStringList &args, kv::bench::FreshRun &run)
{
    g_range = {kv::bench::firstSaleDay(), kv::bench::firstSaleDay().addDays(kDays - 1),
               QStringLiteral("101"), QStringLiteral("DH")};
    readPacketRows(args.at(2));
    sqlite3 *shop = openBare(args.at(0));
    freshPacket(args.at(1));
    sqlite3 *packet = openBare(args.at(1));
    sqlite3_exec(packet, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(packet, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const kv::bench::Stopwatch watch;
    sqlite3_exec(shop, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(packet, "BEGIN", nullptr, nullptr, nullptr);
    bareReads(shop);
    bareWrites(packet);
    sqlite3_exec(packet, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(shop, "COMMIT", nullptr, nullptr, nullptr);
    run.took["send"] = watch.took();
    sqlite3_close(packet);
    sqlite3_close(shop);
}

void freshOurs(const QStringList &args, kv::bench::FreshRun &run)
{
    g_range = {kv::bench::firstSaleDay(), kv::bench::firstSaleDay().addDays(kDays - 1),
               QStringLiteral("101"), QStringLiteral("DH")};
    g_shop = args.at(0);
    kv::db::Database shop;
    openShop(shop);
    freshPacket(args.at(1));
    kv::db::Database packet;
    if (!kv::hoexchange::openPacket(packet, args.at(1)))
        throw kv::db::DbError(QStringLiteral("The packet cannot be opened."));
    const kv::bench::Stopwatch watch;
    kv::hoexchange::gatherSendData(shop, packet, g_range);
    run.took["send"] = watch.took();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::addFreshWork("bare", freshBare);
    kv::bench::addFreshWork("ours", freshOurs);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;
    QTemporaryDir dir;
    g_folder = dir.path();
    const kv::bench::ShopSize size = kv::bench::benchSize();
    g_range = {kv::bench::firstSaleDay(), kv::bench::firstSaleDay().addDays(kDays - 1),
               QStringLiteral("101"), QStringLiteral("DH")};
    try {
        // A copy: the program's connection leaves its journal beside the file.
        g_shop = dir.filePath(QStringLiteral("shop.db"));
        if (!QFile::copy(kv::bench::sqliteShopFile(size), g_shop))
            throw kv::db::DbError(QStringLiteral("Cannot copy the generated shop."));
        kv::db::Database shop;
        openShop(shop);
        const QString first = dir.filePath(QStringLiteral("first.dll"));
        programSend(shop, first);
        readPacketRows(first);
    } catch (const kv::db::DbError &e) {
        std::fprintf(stderr, "send benchmark: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const kv::hoexchange::GatherFailure &e) {
        std::fprintf(stderr, "send benchmark: %s\n", qPrintable(e.reason()));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QString what = QStringLiteral("send %1 days, %2-piece shop").arg(kDays).arg(size.pieces);
    g_pairs.print(qPrintable(what));
    std::printf("%-34s %lld packet rows, %lld of them day-book rows\n", "", g_packetRows,
                g_dayBookRows);
    if (g_dayBookRows != kDays)
        std::fprintf(stderr, "send benchmark: %lld day-book rows for %d days\n", g_dayBookRows, kDays);

    // As the clerk meets it: each side in a process of its own, the bare one just before ours.
    kv::bench::TookPairs fresh;
    const QString first = dir.filePath(QStringLiteral("first.dll"));
    for (int i = 0; i < 15; ++i) {
        const kv::bench::FreshRun bare = kv::bench::runFresh(
            "bare", {g_shop, dir.filePath(QStringLiteral("bare.dll")), first});
        const kv::bench::FreshRun ours = kv::bench::runFresh(
            "ours", {g_shop, dir.filePath(QStringLiteral("ours.dll")), first});
        fresh.add(ours.took.at("send"), bare.took.at("send"));
    }
    fresh.print((what + QStringLiteral(", fresh process")).toStdString());
    return 0;
}
