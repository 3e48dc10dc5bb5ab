// The till's two hot paths on a generated shop, each beside a bare SQLite baseline doing the
// same work: a style number becoming the piece added to the bill, and Finish of a 23-line
// cash sale (durable: WAL with synchronous=FULL, as the program opens the file).

#include "tillshop.h"

#include "core/schema.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

kv::bench::tillshop::ShopSize g_size;
std::unique_ptr<QTemporaryDir> g_dir;
QString g_path;
kv::db::Database *g_db = nullptr;
kv::db::Database *g_pg = nullptr; // the same shop on PostgreSQL, when asked for
sqlite3 *g_bare = nullptr;
int g_soldPerStyle = 0;
std::map<std::string, std::pair<double, long long>> g_timed; // seconds, iterations

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

void record(const std::string &name, Clock::duration d)
{
    auto &t = g_timed[name];
    t.first += std::chrono::duration<double>(d).count();
    t.second += 1;
}

// KELVORA_BENCH_PG_HOST (with _PORT, _USER, _PASSWORD, _DATABASE) names an existing
// PostgreSQL database; an empty one is filled with the same generated shop.
void openPostgres()
{
    const QString host = qEnvironmentVariable("KELVORA_BENCH_PG_HOST");
    if (host.isEmpty())
        return;
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Postgres;
    spec.host = host;
    spec.port = envInt("KELVORA_BENCH_PG_PORT", 5432);
    spec.user = qEnvironmentVariable("KELVORA_BENCH_PG_USER", QStringLiteral("postgres"));
    spec.password = qEnvironmentVariable("KELVORA_BENCH_PG_PASSWORD");
    spec.database
        = qEnvironmentVariable("KELVORA_BENCH_PG_DATABASE", QStringLiteral("kelvora_bench"));
    g_pg = new kv::db::Database;
    if (!g_pg->open(spec))
        qFatal("cannot open the PostgreSQL database: %s", qPrintable(g_pg->errorText()));
    if (!kv::core::isShopDatabase(*g_pg)) {
        const auto start = Clock::now();
        kv::core::createShopSchema(*g_pg);
        kv::bench::tillshop::generateShop(*g_pg, g_size);
        g_pg->exec(QStringLiteral("ANALYZE"));
        std::fprintf(stderr,
                     "generated the PostgreSQL shop in %.1f s\n",
                     std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void openShop()
{
    g_size.styles = envInt("KELVORA_BENCH_STYLES", g_size.styles);
    g_size.piecesPerStyle = envInt("KELVORA_BENCH_PIECES_PER_STYLE", g_size.piecesPerStyle);
    g_size.pastBills = envInt("KELVORA_BENCH_BILLS", g_size.pastBills);
    g_soldPerStyle = int((2LL * g_size.pastBills + g_size.styles - 1) / g_size.styles);

    const QString kept = qEnvironmentVariable("KELVORA_BENCH_DB");
    if (kept.isEmpty()) {
        g_dir = std::make_unique<QTemporaryDir>();
        g_path = g_dir->filePath(QStringLiteral("Bench.db"));
    } else {
        g_path = kept;
    }
    const bool fresh = !QFileInfo::exists(g_path);
    g_db = new kv::db::Database;
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Sqlite;
    spec.database = g_path;
    spec.createIfMissing = true;
    if (!g_db->open(spec))
        qFatal("cannot open %s", qPrintable(g_path));
    if (fresh) {
        const auto start = Clock::now();
        kv::core::createShopSchema(*g_db);
        const long long inStock = kv::bench::tillshop::generateShop(*g_db, g_size);
        std::fprintf(stderr,
                     "generated %d styles, %lld pieces (%lld in stock), %d bills in %.1f s\n",
                     g_size.styles,
                     (long long)g_size.styles * g_size.piecesPerStyle,
                     inStock,
                     g_size.pastBills,
                     std::chrono::duration<double>(Clock::now() - start).count());
    }
    openPostgres();
    if (sqlite3_open(qPrintable(g_path), &g_bare) != SQLITE_OK)
        qFatal("cannot open the bare connection");
    sqlite3_exec(
        g_bare, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
}

// ---- bare SQLite helpers

struct Stmt
{
    sqlite3_stmt *s = nullptr;
    explicit Stmt(const char *sql)
    {
        if (sqlite3_prepare_v2(g_bare, sql, -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(g_bare));
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt &text(int i, const QByteArray &v)
    {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &number(int i, double v)
    {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
    bool step() { return sqlite3_step(s) == SQLITE_ROW; }
    void done() { sqlite3_reset(s); }
    QByteArray column(int i)
    {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
    }
};

// The in-stock pieces of a style are its first (piecesPerStyle - sold) pieces.
int inStockPerStyle()
{
    return std::max(0, g_size.piecesPerStyle - g_soldPerStyle);
}

// ---- style number to piece

void styleToPiece(benchmark::State &state, kv::db::Database *db, const std::string &name)
{
    if (!db) {
        state.SkipWithError("no PostgreSQL database given");
        return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, g_size.styles - 1);
    const QDate day = kv::bench::tillshop::lastSaleDay().addDays(1);
    for (auto _ : state) {
        const QString style = kv::bench::tillshop::styleNo(pick(random));
        const auto start = Clock::now();
        const kv::till::Lookup l = kv::till::findGoods(*db, style, {}, day);
        const bool inStock = l.outcome == kv::till::Lookup::Outcome::Found
            && kv::core::styleInStock(*db, l.piece);
        record(name, Clock::now() - start);
        benchmark::DoNotOptimize(inStock);
    }
}
void BM_StyleToPiece(benchmark::State &state)
{
    styleToPiece(state, g_db, "lookup/kelvora");
}
BENCHMARK(BM_StyleToPiece);
void BM_StyleToPiece_Postgres(benchmark::State &state)
{
    styleToPiece(state, g_pg, "lookup/postgres");
}
BENCHMARK(BM_StyleToPiece_Postgres);

void BM_StyleToPiece_BareSqlite(benchmark::State &state)
{
    Stmt candidates("SELECT Billno, Barcodenum FROM Barcode WHERE StyleNo = ? AND Status = '1' "
                    "ORDER BY Barcodenum");
    Stmt piece("SELECT Pid, StyleNo, DesignNo, Unitprice, ReciveDate FROM Barcode WHERE "
               "Billno = ? AND Barcodenum = ? AND Status = '1'");
    Stmt goods("SELECT Pname, Pdiscription, Psize FROM Product WHERE Pid = ? LIMIT 1");
    Stmt stock("SELECT ShopStock.QuantityonHand FROM Barcode INNER JOIN ShopStock ON "
               "Barcode.StyleNo = ShopStock.StyleNo WHERE Barcode.Billno = ? AND "
               "Barcode.Barcodenum = ? AND ShopStock.StockStatus = '1' AND "
               "ShopStock.QuantityonHand > 0 LIMIT 1");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, g_size.styles - 1);
    for (auto _ : state) {
        const QByteArray style = kv::bench::tillshop::styleNo(pick(random)).toUtf8();
        const auto start = Clock::now();
        bool found = false;
        if (candidates.text(1, style).step()) {
            const QByteArray bill = candidates.column(0), barcode = candidates.column(1);
            if (piece.text(1, bill).text(2, barcode).step()) {
                goods.text(1, piece.column(0)).step();
                found = stock.text(1, bill).text(2, barcode).step();
                goods.done();
                stock.done();
            }
            piece.done();
        }
        candidates.done();
        record("lookup/bare", Clock::now() - start);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_StyleToPiece_BareSqlite);

// ---- Finish of a 23-line cash sale

// Pieces are sold in the text order of their Barcodenum (style, then piece), each once; a
// database's cursor starts at its first piece still in stock, so a kept database serves
// many runs.
struct Cursor
{
    int style = -1;
    int piece = 0;
};
std::map<const kv::db::Database *, Cursor> g_cursors;

std::pair<int, int> nextPiece(kv::db::Database &db)
{
    Cursor &c = g_cursors[&db];
    if (c.style < 0) {
        const QString first
            = db.scalar(QStringLiteral("SELECT MIN(Barcodenum) FROM Barcode WHERE Status = '1'"))
                  .toString();
        if (first.size() < 9)
            qFatal("the generated shop has no piece in stock");
        c.style = first.left(6).toInt();
        c.piece = first.mid(6).toInt();
    }
    if (c.piece >= inStockPerStyle()) {
        c.piece = 0;
        ++c.style;
    }
    if (c.style >= g_size.styles)
        qFatal("the generated shop has run out of pieces");
    return {c.style, c.piece++};
}

void finish23Lines(benchmark::State &state, kv::db::Database *db, const std::string &name)
{
    if (!db) {
        state.SkipWithError("no PostgreSQL database given");
        return;
    }
    kv::till::TillSettings settings;
    settings.initial = QStringLiteral("S");
    settings.vatPercent = kv::Money::whole(15);
    const QDate day = kv::bench::tillshop::lastSaleDay().addDays(1);
    for (auto _ : state) {
        state.PauseTiming();
        kv::till::SaleBill bill(settings);
        for (int i = 0; i < kv::till::SaleBill::MaxLines; ++i) {
            const auto [style, n] = nextPiece(*db);
            kv::till::Piece p;
            p.billNo = kv::bench::tillshop::pieceBillNo(style);
            p.barcodeNum = kv::bench::tillshop::pieceBarcode(style, n);
            p.unitPrice = QString::number(kv::bench::tillshop::stylePrice(style));
            bill.addLine(p, 0);
        }
        bill.received = QStringLiteral("9999999");
        kv::till::FinishInput in;
        in.saleDate = day;
        in.saleTime = QTime(10, 0);
        in.billLabel = QStringLiteral("TBA");
        in.serverDatabase = true;
        in.user = QStringLiteral("BENCH");
        in.terminal = QStringLiteral("TILL1");
        state.ResumeTiming();
        const auto start = Clock::now();
        const kv::till::StoredSale sale = kv::till::storeSale(*db, bill, in);
        record(name, Clock::now() - start);
        benchmark::DoNotOptimize(sale.billNumber);
    }
}
void BM_Finish23LineCashSale(benchmark::State &state)
{
    finish23Lines(state, g_db, "finish/kelvora");
}
BENCHMARK(BM_Finish23LineCashSale)->Unit(benchmark::kMillisecond);
void BM_Finish23LineCashSale_Postgres(benchmark::State &state)
{
    finish23Lines(state, g_pg, "finish/postgres");
}
BENCHMARK(BM_Finish23LineCashSale_Postgres)->Unit(benchmark::kMillisecond);

void BM_Finish23LineCashSale_BareSqlite(benchmark::State &state)
{
    Stmt begin("BEGIN IMMEDIATE");
    Stmt commit("COMMIT");
    Stmt highest("SELECT MAX(SBillNo) FROM SaleAccount");
    Stmt account("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, GrossAmount, "
                 "PaymentType, CardName, Status, SaleDate, ReceiveAmount, ChangeAmount, "
                 "UserName, SaleTime) VALUES (?, ?, 0, ?, 'Cash', 'BDT', '1', ?, ?, ?, 'BENCH', "
                 "'10:00:00')");
    Stmt read("SELECT Pid, StyleNo, Unitprice FROM Barcode WHERE Billno = ? AND Barcodenum = ?");
    Stmt detail("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, Quantity, UnitPrice, "
                "UnitDiscount, SaleDate, ChangeStatus) VALUES (?, ?, ?, ?, 1, ?, 0, ?, 0)");
    Stmt sold("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Billno = ? AND "
              "Barcodenum = ? AND Status = '1'");
    Stmt stock("UPDATE ShopStock SET QuantityonHand = QuantityonHand - 1, SoldQuantity = "
               "SoldQuantity + 1 WHERE rowid = (SELECT rowid FROM ShopStock WHERE StyleNo = ? "
               "AND SalePrice = ? AND StockStatus = '1' AND QuantityonHand > 0 LIMIT 1)");
    Stmt vat("UPDATE AccountRecord SET VatAmount = VatAmount + ? WHERE RecordDate = ?");
    Stmt scans("UPDATE GoodsScan SET Status = 'SOLD' WHERE SBillNo = ? AND TerminalName = ?");
    const QByteArray day = kv::bench::tillshop::lastSaleDay().addDays(1).toString(Qt::ISODate).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::pair<int, int>> pieces;
        for (int i = 0; i < kv::till::SaleBill::MaxLines; ++i)
            pieces.push_back(nextPiece(*g_db)); // the same file as the bare connection
        state.ResumeTiming();
        const auto start = Clock::now();
        begin.step();
        begin.done();
        highest.step();
        const long long bill = sqlite3_column_int64(highest.s, 0) + 1;
        highest.done();
        double total = 0;
        for (const auto &[style, n] : pieces)
            total += kv::bench::tillshop::stylePrice(style);
        sqlite3_bind_int64(account.s, 1, bill);
        account.number(2, total)
            .number(3, total)
            .text(4, day)
            .number(5, 9999999)
            .number(6, 9999999 - total)
            .step();
        account.done();
        for (const auto &[style, n] : pieces) {
            const QByteArray billNo = kv::bench::tillshop::pieceBillNo(style).toUtf8();
            const QByteArray barcode = kv::bench::tillshop::pieceBarcode(style, n).toUtf8();
            read.text(1, billNo).text(2, barcode).step();
            const QByteArray pid = read.column(0), styleNo = read.column(1);
            const double price = sqlite3_column_double(read.s, 2);
            read.done();
            sqlite3_bind_int64(detail.s, 1, bill);
            detail.text(2, billNo)
                .text(3, barcode)
                .text(4, pid)
                .number(5, price)
                .text(6, day)
                .step();
            detail.done();
            sold.text(1, day).text(2, billNo).text(3, barcode).step();
            sold.done();
            stock.text(1, styleNo).number(2, price).step();
            stock.done();
        }
        vat.number(1, total * 0.15).text(2, day).step();
        vat.done();
        scans.text(1, "TBA").text(2, "TILL1").step();
        scans.done();
        commit.step();
        commit.done();
        record("finish/bare", Clock::now() - start);
    }
}
BENCHMARK(BM_Finish23LineCashSale_BareSqlite)->Unit(benchmark::kMillisecond);

void printRatio(const char *what, const std::string &ours, const std::string &bare)
{
    const auto a = g_timed[ours], b = g_timed[bare];
    if (a.second == 0 || b.second == 0)
        return;
    const double meanOurs = a.first / double(a.second), meanBare = b.first / double(b.second);
    std::printf("%-28s kelvora %10.1f us   bare SQLite %10.1f us   ratio %.2f\n",
                what,
                meanOurs * 1e6,
                meanBare * 1e6,
                meanOurs / meanBare);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    openShop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("style number -> piece", "lookup/kelvora", "lookup/bare");
    printRatio("Finish, 23-line cash sale", "finish/kelvora", "finish/bare");
    printRatio("style number -> piece (PG)", "lookup/postgres", "lookup/bare");
    printRatio("Finish, 23 lines (PG)", "finish/postgres", "finish/bare");
    sqlite3_close(g_bare);
    g_db->close();
    return 0;
}
