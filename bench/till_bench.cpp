// The till's two hot paths on a generated shop, each beside a bare SQLite baseline doing the
// same work: a style number becoming the piece added to the bill, and Finish of a 23-line
// cash sale (durable: WAL with synchronous=FULL, as the program opens the file).

#include "paired.h"
#include "tillshop.h"

#include "support/databases/statementlog.h"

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
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

kv::bench::tillshop::ShopSize g_size;
std::unique_ptr<QTemporaryDir> g_dir;
QString g_path;
kv::db::Database *g_db = nullptr;
kv::db::Database *g_pg = nullptr; // the same shop on PostgreSQL, when asked for
sqlite3 *g_bare = nullptr;
int g_soldPerStyle = 0;
std::map<std::string, kv::bench::Pairs> g_pairs;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// KELVORA_BENCH_PG_HOST (with _PORT, _USER, _PASSWORD, _DATABASE) names an existing
// PostgreSQL database; an empty one is filled with the same generated shop. Without it, the
// server of scripts/pg-test-server.sh (KELVORA_TEST_PG_*) is used when one runs: the shop
// goes into a database of its own there, one per size.
void openPostgres()
{
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Postgres;
    spec.host = qEnvironmentVariable("KELVORA_BENCH_PG_HOST");
    if (!spec.host.isEmpty()) {
        spec.port = envInt("KELVORA_BENCH_PG_PORT", 5432);
        spec.user = qEnvironmentVariable("KELVORA_BENCH_PG_USER", QStringLiteral("postgres"));
        spec.password = qEnvironmentVariable("KELVORA_BENCH_PG_PASSWORD");
        spec.database
            = qEnvironmentVariable("KELVORA_BENCH_PG_DATABASE", QStringLiteral("kelvora_bench"));
    } else {
        spec.host = qEnvironmentVariable("KELVORA_TEST_PG_HOST");
        if (spec.host.isEmpty())
            return;
        spec.port = envInt("KELVORA_TEST_PG_PORT", 5432);
        spec.user = qEnvironmentVariable("KELVORA_TEST_PG_USER", QStringLiteral("postgres"));
        spec.database = QStringLiteral("kelvora_till_bench_%1").arg(g_size.styles);
        kv::db::Database server;
        kv::db::ConnectionSpec admin = spec;
        admin.database = QStringLiteral("postgres");
        if (!server.open(admin))
            qFatal("cannot reach the PostgreSQL server: %s", qPrintable(server.errorText()));
        if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                          {spec.database})
                .toInt()
            == 0)
            server.exec(QStringLiteral("CREATE DATABASE %1").arg(spec.database));
    }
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
    const double scale = kv::bench::benchScale();
    g_size.styles = std::max(1, int(g_size.styles * scale));
    g_size.pastBills = std::max(1, int(g_size.pastBills * scale));
    g_size.styles = envInt("KELVORA_BENCH_STYLES", g_size.styles);
    g_size.piecesPerStyle = envInt("KELVORA_BENCH_PIECES_PER_STYLE", g_size.piecesPerStyle);
    g_size.pastBills = envInt("KELVORA_BENCH_BILLS", g_size.pastBills);
    g_soldPerStyle = int((2LL * g_size.pastBills + g_size.styles - 1) / g_size.styles);

    const QString kept = qEnvironmentVariable("KELVORA_BENCH_DB");
    if (kept.isEmpty()) {
        // Kept between runs, one file per size.
        const QString dir = qEnvironmentVariable("KELVORA_BENCH_DIR", QStringLiteral("/tmp/kelvora-bench"));
        QDir().mkpath(dir);
        g_path = QDir(dir).filePath(QStringLiteral("till-%1-%2-%3.db")
                                        .arg(g_size.styles)
                                        .arg(g_size.piecesPerStyle)
                                        .arg(g_size.pastBills));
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

// The look-up with statements prepared once: the same four queries the till ran before they
// became one, and the stock test.
struct BareLookup
{
    Stmt candidates {"SELECT Billno, Barcodenum FROM Barcode WHERE StyleNo = ? AND Status = '1' "
                     "ORDER BY Barcodenum"};
    Stmt piece {"SELECT Pid, StyleNo, DesignNo, Unitprice, ReciveDate FROM Barcode WHERE "
                "Billno = ? AND Barcodenum = ? AND Status = '1'"};
    Stmt goods {"SELECT Pname, Pdiscription, Psize FROM Product WHERE Pid = ? LIMIT 1"};
    Stmt stock {"SELECT ShopStock.QuantityonHand FROM Barcode INNER JOIN ShopStock ON "
                "Barcode.StyleNo = ShopStock.StyleNo WHERE Barcode.Billno = ? AND "
                "Barcode.Barcodenum = ? AND ShopStock.StockStatus = '1' AND "
                "ShopStock.QuantityonHand > 0 LIMIT 1"};

    bool run(const QByteArray &style)
    {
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
        return found;
    }
};

// As the sale screen looks a piece up and adds it in one action (no unit discount typed):
// the stock test comes with the piece.
bool lookUp(kv::db::Database &db, const QString &style, const QDate &day)
{
    const kv::till::Lookup l = kv::till::findGoods(db, style, {}, day);
    return l.outcome == kv::till::Lookup::Outcome::Found && l.styleInStock;
}

// With a unit discount typed between the look-up and Add: the stock test is asked again when
// the line is added.
bool lookUpThenAdd(kv::db::Database &db, const QString &style, const QDate &day)
{
    const kv::till::Lookup l = kv::till::findGoods(db, style, {}, day);
    return l.outcome == kv::till::Lookup::Outcome::Found && kv::core::styleInStock(db, l.piece);
}

// Each look-up of ours right after the bare one of the same style.
void styleToPiece(benchmark::State &state, kv::db::Database *db, const std::string &name,
                  bool (*ours)(kv::db::Database &, const QString &, const QDate &) = lookUp)
{
    if (!db) {
        state.SkipWithError("no PostgreSQL database given");
        return;
    }
    BareLookup bare;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, g_size.styles - 1);
    const QDate day = kv::bench::tillshop::lastSaleDay().addDays(1);
    for (auto _ : state) {
        const QString style = kv::bench::tillshop::styleNo(pick(random));
        auto start = Clock::now();
        benchmark::DoNotOptimize(bare.run(style.toUtf8()));
        const double bareTime = seconds(Clock::now() - start);
        start = Clock::now();
        benchmark::DoNotOptimize(ours(*db, style, day));
        g_pairs[name].add(seconds(Clock::now() - start), bareTime);
    }
}
void BM_StyleToPiece(benchmark::State &state)
{
    styleToPiece(state, g_db, "style number -> piece");
}
BENCHMARK(BM_StyleToPiece);
void BM_StyleToPieceThenAdd(benchmark::State &state)
{
    styleToPiece(state, g_db, "style number -> piece, then Add", lookUpThenAdd);
}
BENCHMARK(BM_StyleToPieceThenAdd);
void BM_StyleToPiece_Postgres(benchmark::State &state)
{
    styleToPiece(state, g_pg, "style number -> piece (PG)");
}
BENCHMARK(BM_StyleToPiece_Postgres);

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

// The same rows written in one transaction with statements prepared once.
struct BareFinish
{
    Stmt begin {"BEGIN IMMEDIATE"};
    Stmt commit {"COMMIT"};
    Stmt highest {"SELECT MAX(SBillNo) FROM SaleAccount"};
    Stmt account {"INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, GrossAmount, "
                  "PaymentType, CardName, Status, SaleDate, ReceiveAmount, ChangeAmount, "
                  "UserName, SaleTime) VALUES (?, ?, 0, ?, 'Cash', 'BDT', '1', ?, ?, ?, 'BENCH', "
                  "'10:00:00')"};
    Stmt read {"SELECT Pid, StyleNo, Unitprice FROM Barcode WHERE Billno = ? AND Barcodenum = ?"};
    Stmt detail {"INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, Quantity, UnitPrice, "
                 "UnitDiscount, SaleDate, ChangeStatus) VALUES (?, ?, ?, ?, 1, ?, 0, ?, 0)"};
    Stmt sold {"UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Billno = ? AND "
               "Barcodenum = ? AND Status = '1'"};
    Stmt stock {"UPDATE ShopStock SET QuantityonHand = QuantityonHand - 1, SoldQuantity = "
                "SoldQuantity + 1 WHERE rowid = (SELECT rowid FROM ShopStock WHERE StyleNo = ? "
                "AND SalePrice = ? AND StockStatus = '1' AND QuantityonHand > 0 LIMIT 1)"};
    Stmt vat {"UPDATE AccountRecord SET VatAmount = VatAmount + ? WHERE RecordDate = ?"};
    Stmt scans {"UPDATE GoodsScan SET Status = 'SOLD' WHERE SBillNo = ? AND TerminalName = ?"};
    const QByteArray day
        = kv::bench::tillshop::lastSaleDay().addDays(1).toString(Qt::ISODate).toUtf8();

    void run(const std::vector<std::pair<int, int>> &pieces)
    {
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
            detail.text(2, billNo).text(3, barcode).text(4, pid).number(5, price).text(6, day).step();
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
    }
};

std::vector<std::pair<int, int>> nextBill(kv::db::Database &db)
{
    std::vector<std::pair<int, int>> pieces;
    for (int i = 0; i < kv::till::SaleBill::MaxLines; ++i)
        pieces.push_back(nextPiece(db));
    return pieces;
}

kv::till::StoredSale finish(kv::db::Database &db, const std::vector<std::pair<int, int>> &pieces)
{
    kv::till::TillSettings settings;
    settings.initial = QStringLiteral("S");
    settings.vatPercent = kv::Money::whole(15);
    kv::till::SaleBill bill(settings);
    for (const auto &[style, n] : pieces) {
        kv::till::Piece p;
        p.billNo = kv::bench::tillshop::pieceBillNo(style);
        p.barcodeNum = kv::bench::tillshop::pieceBarcode(style, n);
        p.unitPrice = QString::number(kv::bench::tillshop::stylePrice(style));
        bill.addLine(p, 0);
    }
    bill.received = QStringLiteral("9999999");
    kv::till::FinishInput in;
    in.saleDate = kv::bench::tillshop::lastSaleDay().addDays(1);
    in.saleTime = QTime(10, 0);
    in.billLabel = QStringLiteral("TBA");
    in.serverDatabase = true;
    in.user = QStringLiteral("BENCH");
    in.terminal = QStringLiteral("TILL1");
    return kv::till::storeSale(db, bill, in);
}

// Each Finish of ours right after a bare one of 23 other pieces of the SQLite file; a fixed
// number of runs, so that the smallest shop has the pieces for them.
void finish23Lines(benchmark::State &state, kv::db::Database *db, const std::string &name)
{
    if (!db) {
        state.SkipWithError("no PostgreSQL database given");
        return;
    }
    BareFinish bare;
    for (auto _ : state) {
        state.PauseTiming();
        const auto barePieces = nextBill(*g_db);
        const auto pieces = nextBill(*db);
        state.ResumeTiming();
        auto start = Clock::now();
        bare.run(barePieces);
        const double bareTime = seconds(Clock::now() - start);
        start = Clock::now();
        benchmark::DoNotOptimize(finish(*db, pieces).billNumber);
        g_pairs[name].add(seconds(Clock::now() - start), bareTime);
    }
}
void BM_Finish23LineCashSale(benchmark::State &state)
{
    finish23Lines(state, g_db, "Finish, 23-line cash sale");
}
BENCHMARK(BM_Finish23LineCashSale)->Unit(benchmark::kMillisecond)->Iterations(40);
void BM_Finish23LineCashSale_Postgres(benchmark::State &state)
{
    finish23Lines(state, g_pg, "Finish, 23 lines (PG)");
}
BENCHMARK(BM_Finish23LineCashSale_Postgres)->Unit(benchmark::kMillisecond)->Iterations(40);

// Round trips of a PostgreSQL connection, counted by the server: a look-up, and each of ten
// Finishes of 23 pieces (the next pieces in stock, so 3 or 4 styles a bill) on a connection
// opened as a till opens it, after its first Finish.
void printRoundTrips()
{
    if (!g_pg)
        return;
    kv::db::Database till;
    if (!till.openAlike(*g_pg))
        qFatal("cannot open another PostgreSQL connection: %s", qPrintable(till.errorText()));
    kv::test::StatementLog log(till);
    if (!log.available()) {
        std::printf("PostgreSQL round trips: not counted (the server's log is not known: "
                    "KELVORA_TEST_PG_LOG)\n");
        return;
    }
    const QDate day = kv::bench::tillshop::lastSaleDay().addDays(1);
    constexpr int lookups = 20;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, g_size.styles - 1);
    lookUp(till, kv::bench::tillshop::styleNo(pick(random)), day); // statements prepared
    log.restart();
    for (int i = 0; i < lookups; ++i)
        lookUp(till, kv::bench::tillshop::styleNo(pick(random)), day);
    const double perLookup = double(log.count()) / lookups;
    finish(till, nextBill(till)); // the day's first bill prepares its statements
    constexpr int finishes = 10;
    int most = 0, all = 0, prepared = 0, fewestStyles = 99, mostStyles = 0;
    for (int i = 0; i < finishes; ++i) {
        const auto pieces = nextBill(till);
        std::set<int> styles;
        for (const auto &[style, n] : pieces)
            styles.insert(style);
        fewestStyles = std::min(fewestStyles, int(styles.size()));
        mostStyles = std::max(mostStyles, int(styles.size()));
        log.restart();
        finish(till, pieces);
        for (const QString &statement : log.statements())
            if (statement.contains(QLatin1String("PREPARE "), Qt::CaseInsensitive))
                ++prepared;
        most = std::max(most, log.count());
        all += log.count();
    }
    std::printf("PostgreSQL round trips: %.1f per look-up; per Finish of 23 pieces of %d-%d "
                "styles %.1f, at most %d (%d statements prepared again in %d Finishes)\n",
                perLookup, fewestStyles, mostStyles, double(all) / finishes, most, prepared,
                finishes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    openShop();
    std::printf("shop: %d styles, %lld pieces, %d past bills\n", g_size.styles,
                (long long)g_size.styles * g_size.piecesPerStyle, g_size.pastBills);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char *name : {"style number -> piece", "style number -> piece, then Add",
                             "Finish, 23-line cash sale",
                             "style number -> piece (PG)", "Finish, 23 lines (PG)"})
        g_pairs[name].print(name);
    printRoundTrips();
    sqlite3_close(g_bare);
    g_db->close();
    return 0;
}
