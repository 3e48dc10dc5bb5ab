// The till's two hot paths on a generated shop, each beside a bare SQLite baseline doing the
// same work: a style number becoming the piece added to the bill, and Finish of a 23-line
// cash sale (durable: WAL with synchronous=FULL, as the program opens the file). On the shop
// server also four tills finishing sales at the same moment, each a process of its own, beside
// four processes sending the same statements bare. And booking on a closed day: a sale, an
// expense or a customer return on a day closed (the latest day, or followed by ten closed days)
// beside the same on that day open, and four tills selling on after their day was closed at
// noon beside the same day left open. And on the file, a till selling now and then while
// another till finishes bills back to back, beside the same sales alone.

#include "fresh.h"
#include "paired.h"
#include "shopgen.h"
#include "tillshop.h"

#include "support/databases/statementlog.h"
#include "support/shops/wholesale_seed.h"

#include "cashbook/frmshopexpence_rules.h"
#include "core/dayclose.h"
#include "customers/frmCustomer_Return_rules.h"
#include "platform/clock.h"
#include "core/schema.h"
#include "core/session.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <variant>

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

// A cash sale finished on the server's terms (the number taken at Finish) by till `terminal`.
kv::till::FinishInput serverFinish(const QString &terminal)
{
    kv::till::FinishInput in;
    in.saleDate = kv::bench::tillshop::lastSaleDay().addDays(1);
    in.saleTime = QTime(10, 0);
    in.billLabel = QStringLiteral("TBA");
    in.serverDatabase = true;
    in.user = QStringLiteral("BENCH");
    in.terminal = terminal;
    return in;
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
    return kv::till::storeSale(db, bill, serverFinish(QStringLiteral("TILL1")));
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

// ---- four tills finishing at once on the server

// Four tills, each a process of its own on a connection of its own, finish bills of three
// pieces of their own styles (a style's number modulo four gives its till) one after another
// as fast as they can, all four at the same moment: cash sales at 15 % VAT on one day, so that
// they share the bill numbers and the day book's row. Each Finish is timed on the clock. The
// bare side is four processes sending the same statements in one transaction each, the bill
// numbers dealt out beforehand (till t of four takes every fourth from its own on), with no
// program around them; it runs just before ours in every round, on the same shop.
constexpr int kTills = 4;
constexpr int kTillLines = 3;
constexpr int kTillFinishes = 40;
const QString kTillsDatabase = QStringLiteral("kelvora_till_bench_tills");

// The tills' shop at `where`: a SQLite file when it names one (ends in ".db"), else a database
// of that name on the server.
kv::db::ConnectionSpec tillsSpecAt(const QString &where)
{
    kv::db::ConnectionSpec spec;
    if (where.endsWith(QLatin1String(".db"))) {
        spec.engine = kv::db::Engine::Sqlite;
        spec.database = where;
        spec.createIfMissing = true;
        return spec;
    }
    const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL server");
    spec = *server;
    spec.database = where;
    return spec;
}

kv::db::ConnectionSpec tillsSpec()
{
    return tillsSpecAt(kTillsDatabase);
}

// An empty shop database filled as the tills' shop.
void fillTillsShop(kv::db::Database &db)
{
    kv::core::createShopSchema(db);
    kv::bench::tillshop::ShopSize size;
    size.styles = 2000;
    size.pastBills = 2000;
    kv::bench::tillshop::generateShop(db, size);
    // The day's row of the day book, which every cash sale's VAT goes into.
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount) VALUES (0, 0, ?, 0)"),
            {kv::bench::tillshop::lastSaleDay().addDays(1)});
    db.exec(QStringLiteral("ANALYZE"));
}

// A server database made afresh (any of that name dropped), empty or a copy of `from`.
void makeServerDatabase(const QString &name, const QString &from = {})
{
    const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL server");
    kv::db::Database admin;
    if (!admin.open(*server))
        qFatal("cannot reach the PostgreSQL server: %s", qPrintable(admin.errorText()));
    // Forced: the backends of tills that just ended may not have gone yet.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    admin.exec(from.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name)
                              : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, from));
}

// A copy of the shop at `from` (no connection open on it), made afresh at `to`.
void copyTillsShop(const QString &from, const QString &to)
{
    if (!from.endsWith(QLatin1String(".db"))) {
        makeServerDatabase(to, from);
        return;
    }
    // The file with its log, where one was left.
    for (const QLatin1String part : {QLatin1String(""), QLatin1String("-wal")}) {
        QFile::remove(to + part);
        if (QFile::exists(from + part) && !QFile::copy(from + part, to + part))
            qFatal("cannot copy %s to %s", qPrintable(from + part), qPrintable(to + part));
    }
    QFile::remove(to + QLatin1String("-shm"));
}

// The tills' shop, made afresh on the server for each run of the bench: 2,000 styles of 20
// pieces, 18 of each in stock.
bool makeTillsShop()
{
    if (!kv::bench::benchPgServer())
        return false;
    makeServerDatabase(kTillsDatabase);
    kv::db::Database db;
    if (!db.open(tillsSpec()))
        qFatal("cannot open the tills' database: %s", qPrintable(db.errorText()));
    fillTillsShop(db);
    return true;
}

struct TillPiece
{
    QString billNo, barcodeNum, styleNo, pid;
    int price = 0;
};

// The pieces in stock of till t's styles, in the order of their barcode numbers.
std::vector<TillPiece> tillPieces(kv::db::Database &db, int till)
{
    std::vector<TillPiece> pieces;
    for (kv::db::RecordSet rs = db.query(QStringLiteral("SELECT Billno, Barcodenum, StyleNo, Pid, "
                                                        "Unitprice FROM Barcode WHERE Status = '1' "
                                                        "ORDER BY Barcodenum"));
         !rs.eof(); rs.moveNext()) {
        const QString styleNo = rs.field(2).toString();
        if (styleNo.mid(2).toInt() % kTills == till)
            pieces.push_back({rs.field(0).toString(), rs.field(1).toString(), styleNo,
                              rs.field(3).toString(), int(rs.field(4).toDouble())});
    }
    return pieces;
}

// A cash sale of the pieces as the program finishes it, on the tills' day or `day`.
void finishOurs(kv::db::Database &db, int till, const std::vector<TillPiece> &pieces,
                const QDate &day = {})
{
    kv::till::TillSettings settings;
    settings.initial = QStringLiteral("S");
    settings.vatPercent = kv::Money::whole(15);
    kv::till::SaleBill bill(settings);
    for (const TillPiece &piece : pieces) {
        kv::till::Piece p;
        p.billNo = piece.billNo;
        p.barcodeNum = piece.barcodeNum;
        p.unitPrice = QString::number(piece.price);
        bill.addLine(p, 0);
    }
    bill.received = bill.amountDue().toPlainString();
    kv::till::FinishInput in = serverFinish(QStringLiteral("TILL%1").arg(till));
    in.computerName = in.terminal;
    if (day.isValid())
        in.saleDate = day;
    kv::till::storeSale(db, bill, in);
}

// The same sale's statements, bare: in one transaction, each as the program's Finish words it
// (one value a column for the pieces), the bill number given.
void finishBare(kv::db::Database &db, int till, qint64 number, const std::vector<TillPiece> &pieces)
{
    using kv::db::ListKind;
    const kv::db::Dialect &d = db.dialect();
    const QDate day = kv::bench::tillshop::lastSaleDay().addDays(1);
    const QString terminal = QStringLiteral("TILL%1").arg(till);
    kv::Money total;
    std::vector<QVariantList> keys, lines, groups;
    std::map<std::pair<QString, int>, int> byStyle;
    for (const TillPiece &p : pieces) {
        total += kv::Money::whole(p.price);
        keys.push_back({p.billNo, p.barcodeNum});
        lines.push_back({p.billNo, p.barcodeNum, p.pid, kv::Money::whole(p.price).toVariant(),
                         kv::Money().toVariant()});
        ++byStyle[{p.styleNo, p.price}];
    }
    for (const auto &[group, n] : byStyle)
        groups.push_back({group.first, kv::Money::whole(group.second).toVariant()});
    const kv::Money vat = total.percentOf(kv::Money::whole(15));
    const std::vector<ListKind> keyKinds {ListKind::Text, ListKind::Text};
    const QString keyIn = QStringLiteral("(Billno, Barcodenum) IN (SELECT l.c1, l.c2 FROM (%1) l)")
                              .arg(d.listRows(keyKinds));

    kv::db::Transaction tx(db);
    db.query(QStringLiteral("SELECT 1 FROM pg_advisory_xact_lock_shared(hashtext(?))"),
             {QStringLiteral("kelvora day close")});
    db.scalar(QStringLiteral("SELECT MAX(RecordDate) FROM DayClose"));
    db.exec(d.insertUnlessPresent(QStringLiteral("SaleAccount"),
                                  {QStringLiteral("SBillNo"), QStringLiteral("TotalAmount"),
                                   QStringLiteral("TotalDiscount"), QStringLiteral("GrossAmount"),
                                   QStringLiteral("PaymentType"), QStringLiteral("CardName"),
                                   QStringLiteral("Status"), QStringLiteral("SaleDate"),
                                   QStringLiteral("ReceiveAmount"), QStringLiteral("ChangeAmount"),
                                   QStringLiteral("UserName"), QStringLiteral("SaleTime"),
                                   QStringLiteral("ComputerName")}),
            {number, total.toVariant(), kv::Money().toVariant(), total.toVariant(),
             QStringLiteral("Cash"), QStringLiteral("BDT"), QStringLiteral("1"), day,
             (total + vat).toVariant(), kv::Money().toVariant(), QStringLiteral("BENCH"),
             QStringLiteral("10:00:00"), terminal});
    db.query(d.selectForUpdate(QStringLiteral("Billno, Barcodenum, Pid, StyleNo, Unitprice, "
                                              "SBillNo, Status FROM Barcode WHERE %1 ORDER BY "
                                              "StyleNo, Barcodenum, Billno")
                                   .arg(keyIn)),
             d.listValues(keyKinds, keys));
    const std::vector<ListKind> lineKinds {ListKind::Text, ListKind::Text, ListKind::Text,
                                           ListKind::Money, ListKind::Money};
    QVariantList detail {number, day, false};
    detail += d.listValues(lineKinds, lines);
    db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, Quantity, "
                           "UnitPrice, UnitDiscount, SaleDate, ChangeStatus) SELECT ?, l.c1, l.c2, "
                           "l.c3, 1, l.c4, l.c5, ?, ? FROM (%1) l ORDER BY l.n")
                .arg(d.listRows(lineKinds)),
            detail);
    QVariantList sold {day};
    sold += d.listValues(keyKinds, keys);
    db.exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Status = '1' AND ")
                + keyIn,
            sold);
    const std::vector<ListKind> groupKinds {ListKind::Text, ListKind::Money};
    const kv::db::RecordSet stock = db.query(
        d.selectForUpdate(QStringLiteral("%1, StyleNo, SalePrice, QuantityonHand FROM ShopStock "
                                         "WHERE (StyleNo, SalePrice) IN (SELECT l.c1, l.c2 FROM "
                                         "(%2) l) AND StockStatus = '1' AND QuantityonHand > 0 "
                                         "ORDER BY StyleNo, SalePrice, %1")
                              .arg(d.rowId(), d.listRows(groupKinds))),
        d.listValues(groupKinds, groups));
    std::vector<QVariantList> taking;
    for (int r = 0; r < stock.recordCount(); ++r)
        taking.push_back({stock.value(r, 0),
                          byStyle[{stock.value(r, 1).toString(), int(stock.value(r, 2).toDouble())}]});
    const std::vector<ListKind> takenKinds {ListKind::RowId, ListKind::Integer};
    db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand - t.c2, "
                           "SoldQuantity = COALESCE(SoldQuantity, 0) + t.c2, StockStatus = CASE "
                           "WHEN QuantityonHand - t.c2 <= 0 THEN '0' ELSE StockStatus END FROM "
                           "(%1) t WHERE ShopStock.%2 = t.c1")
                .arg(d.listRows(takenKinds), d.rowId()),
            d.listValues(takenKinds, taking));
    db.exec(QStringLiteral("UPDATE AccountRecord SET VatAmount = COALESCE(VatAmount, 0) + ? WHERE "
                           "RecordDate = ?"),
            {vat.toVariant(), day});
    // The scan log's rows of the bill: none here (the tills scan nothing), found by the bill's
    // index as the program's statement finds them.
    db.exec(QStringLiteral("UPDATE GoodsScan SET Status = 'SOLD', SBillNo = ? WHERE SBillNo = ? "
                           "AND TerminalName = ? AND Status = 'QUE'"),
            {QStringLiteral("S%1").arg(number), QStringLiteral("TBA"), terminal});
    tx.commit();
}

// Waits until `done` holds (the folder's other processes have said so), `seconds` at most.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    for (QDeadlineTimer deadline(seconds * 1000); !done() && !deadline.hasExpired();)
        QThread::msleep(1);
    return done();
}

// How many files of the folder's names begin with `prefix`.
qsizetype filesBeginning(const QDir &folder, const QString &prefix)
{
    return folder.entryList({prefix + QLatin1Char('*')}, QDir::Files).size();
}

// args: ours or bare, the till (0-3), the first bill number the bare side deals out, the
// folder where the tills say they are ready; then, for a day of two halves, the tills' shop
// (tillsSpecAt), the Finishes of the morning and those of the afternoon. One till's Finishes,
// each timed on the clock, after one that prepares its statements; begun once all four are
// ready. With an afternoon, the till says "noon" in the folder after the morning's and goes on
// once the folder holds "afternoon".
void tillFinishes(const QStringList &args, kv::bench::FreshRun &run)
{
    const bool bare = args.at(0) == QLatin1String("bare");
    const int till = args.at(1).toInt();
    const qint64 firstNumber = args.at(2).toLongLong();
    const bool halves = args.size() > 4;
    const int morning = halves ? args.at(5).toInt() : kTillFinishes;
    const int afternoon = halves ? args.at(6).toInt() : 0;
    kv::db::Database db;
    if (!db.open(halves ? tillsSpecAt(args.at(4)) : tillsSpec()))
        throw std::runtime_error(db.errorText().toStdString());
    const std::vector<TillPiece> pieces = tillPieces(db, till);
    if (pieces.size() < size_t((morning + afternoon + 1) * kTillLines))
        throw std::runtime_error("the tills' shop has run out of pieces");
    const auto sell = [&](int n) {
        const std::vector<TillPiece> bill(pieces.begin() + n * kTillLines,
                                          pieces.begin() + (n + 1) * kTillLines);
        if (bare)
            finishBare(db, till, firstNumber + till + qint64(kTills) * n, bill);
        else
            finishOurs(db, till, bill);
    };
    sell(0);
    // Ready, and waiting for the other three (a minute at most).
    const QDir ready(args.at(3));
    QFile(ready.filePath(args.at(0) + QString::number(till))).open(QIODevice::WriteOnly);
    // Fewer tills than four at once would measure another thing.
    if (!waitFor([&] { return filesBeginning(ready, args.at(0)) >= kTills; }, 60))
        throw std::runtime_error("the other tills were not ready within a minute");
    const kv::bench::Stopwatch all;
    for (int n = 1; n <= morning; ++n) {
        const auto start = Clock::now();
        sell(n);
        run.numbers["finish " + std::to_string(n)] = seconds(Clock::now() - start);
    }
    run.took["all"] = all.took();
    if (afternoon == 0)
        return;
    QFile(ready.filePath(QStringLiteral("noon") + QString::number(till))).open(QIODevice::WriteOnly);
    if (!waitFor([&] { return ready.exists(QStringLiteral("afternoon")); }, 600))
        throw std::runtime_error("no afternoon within ten minutes");
    const kv::bench::Stopwatch after;
    for (int n = morning + 1; n <= morning + afternoon; ++n) {
        const auto start = Clock::now();
        sell(n);
        run.numbers["afternoon " + std::to_string(n)] = seconds(Clock::now() - start);
    }
    run.took["afternoon"] = after.took();
}

// Four tills at once, each a process of its own given tillArgs(till, ready folder); `meanwhile`
// runs here while they sell, given the folder. What each till measured.
std::vector<kv::bench::FreshRun>
runFourTills(const std::function<QStringList(int, const QString &)> &tillArgs,
             const std::function<void(const QDir &)> &meanwhile = {})
{
    QTemporaryDir ready;
    std::vector<kv::bench::FreshRun> runs(kTills);
    std::vector<std::string> failures(kTills);
    {
        std::vector<std::jthread> tills;
        for (int t = 0; t < kTills; ++t)
            tills.emplace_back([&, t] {
                try {
                    runs[size_t(t)] = kv::bench::runFresh("till", tillArgs(t, ready.path()));
                } catch (const std::exception &e) {
                    failures[size_t(t)] = e.what();
                }
            });
        if (meanwhile)
            meanwhile(QDir(ready.path()));
    }
    for (int t = 0; t < kTills; ++t)
        if (!failures[size_t(t)].empty())
            qFatal("till %d: %s", t, failures[size_t(t)].c_str());
    return runs;
}

// Four processes of one side at once; every Finish's clock time.
std::vector<double> fourTills(const QString &side, qint64 firstNumber)
{
    std::vector<double> times;
    for (const kv::bench::FreshRun &run : runFourTills([&](int till, const QString &ready) {
             return QStringList {side, QString::number(till), QString::number(firstNumber), ready};
         }))
        for (const auto &[name, value] : run.numbers)
            times.push_back(value);
    return times;
}

kv::bench::Pairs g_fourTills;
std::vector<double> g_fourTillsOurs, g_fourTillsBare;

void BM_FourTillsFinish_Postgres(benchmark::State &state)
{
    if (!kv::bench::benchPgServer()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    kv::db::Database db;
    if (!db.open(tillsSpec()))
        qFatal("cannot open the tills' database: %s", qPrintable(db.errorText()));
    for (auto _ : state) {
        const qint64 next = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SBillNo), 0) + 1 FROM "
                                                     "SaleAccount"))
                                .toLongLong();
        const std::vector<double> bare = fourTills(QStringLiteral("bare"), next);
        const std::vector<double> ours = fourTills(QStringLiteral("ours"), 0);
        g_fourTills.add(kv::bench::median(ours), kv::bench::median(bare));
        g_fourTillsOurs.insert(g_fourTillsOurs.end(), ours.begin(), ours.end());
        g_fourTillsBare.insert(g_fourTillsBare.end(), bare.begin(), bare.end());
    }
}
BENCHMARK(BM_FourTillsFinish_Postgres)->Unit(benchmark::kMillisecond)->Iterations(5);

// Nine values in ten are at most this.
double tailOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() * 9 / 10];
}

void printFourTills()
{
    if (g_fourTills.empty())
        return;
    std::printf("four tills' Finish of %d pieces (PG), each Finish on the clock: ours %.2f ms, bare "
                "%.2f ms, median of the rounds' ratios %.2fx (%zu rounds of %d Finishes a till); "
                "nine in ten within ours %.2f ms, bare %.2f ms\n",
                kTillLines, g_fourTills.medianOurs() * 1e3, g_fourTills.medianBare() * 1e3,
                g_fourTills.medianRatio(), g_fourTills.size(), kTillFinishes,
                tailOf(g_fourTillsOurs) * 1e3, tailOf(g_fourTillsBare) * 1e3);
}

// ---- booking on a closed day

// The bench's own shop files, in a folder of this run.
QString scratchFile(const QString &name)
{
    if (!g_dir)
        g_dir = std::make_unique<QTemporaryDir>();
    return g_dir->filePath(name);
}

// The tills' shop on `engine` at a place named `name` (a file in the bench's folder, or a
// database on the server), with no connection open on it.
QString tillsPlace(kv::db::Engine engine, const QString &name)
{
    return engine == kv::db::Engine::Sqlite ? scratchFile(name + QStringLiteral(".db")) : name;
}

// An empty shop made afresh at `where`, open on `db`.
void openEmptyShop(kv::db::Database &db, const QString &where)
{
    if (where.endsWith(QLatin1String(".db")))
        QFile::remove(where);
    else
        makeServerDatabase(where);
    if (!db.open(tillsSpecAt(where)))
        qFatal("cannot open %s: %s", qPrintable(where), qPrintable(db.errorText()));
}

QDate tillsDay()
{
    return kv::bench::tillshop::lastSaleDay().addDays(1);
}

// The tills' day closed as the cash book closes it.
void closeTillsDay(const QString &where, const QTime &at)
{
    kv::db::Database db;
    if (!db.open(tillsSpecAt(where)))
        qFatal("cannot open %s: %s", qPrintable(where), qPrintable(db.errorText()));
    if (!kv::core::closeDayBook(db, tillsDay(), kv::core::openingDay(db), QStringLiteral("15"),
                                QDateTime(tillsDay(), at)))
        qFatal("the tills' day had nothing to close");
}

// The shop's customer whose invoice of the tills' day the bookings take pieces back from, a
// piece a booking, and the styles of the invoice: the last of tills 2 and 3, which no bill of
// the day reaches.
const QString kReturnCustomer = QStringLiteral("C0001");
constexpr int kReturnStyles[] = {1998, 1999};
const QString kShopNo = QStringLiteral("042");
// The days after the tills' day, each closed, that a booking on it carries into.
constexpr int kLaterDays = 10;

kv::Money vatRate()
{
    return *kv::Money::parse(QStringLiteral("0.15"));
}

// The customer's invoice of every piece in stock of the return styles, paid in cash, saved
// on the tills' day as the invoice window saves it.
void invoiceForReturns(kv::db::Database &db)
{
    db.exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES ('M1', 'Lake')"));
    db.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                           "cus_address) VALUES ('M1', ?, 'Rahim Traders', '2 Hill St')"),
            {kReturnCustomer});
    std::vector<kv::wholesale::InvoiceLine> lines;
    for (const int style : kReturnStyles) {
        const qint64 onHand
            = db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                        {kv::bench::tillshop::styleNo(style)})
                  .toLongLong();
        lines.push_back({QStringLiteral("P%1").arg(style, 6, 10, QLatin1Char('0')),
                         kv::bench::tillshop::styleNo(style), onHand, onHand,
                         kv::Money::whole(kv::bench::tillshop::stylePrice(style)), kv::Money(),
                         true});
    }
    kv::clock::setFixed(QDateTime(tillsDay(), QTime(9, 30)));
    const kv::wholesale::InvoiceShop shop {kShopNo, QStringLiteral("Shop-Bench"),
                                           kv::Money::whole(15), vatRate(),
                                           QStringLiteral("BENCH")};
    kv::core::HeadOfficeLink link;
    const auto saved = kv::wholesale::InvoiceBook(db, shop).save(
        kv::test::wholesale::invoiceEntry(kReturnCustomer, lines, tillsDay(),
                                          kv::wholesale::kCash, vatRate()),
        link);
    kv::clock::reset();
    if (const auto *refused = std::get_if<kv::ui::Notice>(&saved))
        qFatal("the invoice to return from was refused: %s", qPrintable(refused->text));
}

// The ten days after the tills' day, each with a sale of till 1's pieces, closed as the cash
// book closes them.
void closeLaterDays(const QString &where)
{
    kv::db::Database db;
    if (!db.open(tillsSpecAt(where)))
        qFatal("cannot open %s: %s", qPrintable(where), qPrintable(db.errorText()));
    const std::vector<TillPiece> pieces = tillPieces(db, 1);
    for (int k = 1; k <= kLaterDays; ++k) {
        const QDate day = tillsDay().addDays(k);
        const auto first = pieces.begin() + (k - 1) * kTillLines;
        finishOurs(db, 1, {first, first + kTillLines}, day);
        if (!kv::core::closeDayBook(db, day, kv::core::openingDay(db), QStringLiteral("15"),
                                    QDateTime(day, QTime(21, 0))))
            qFatal("a later day had nothing to close");
    }
}

// A day of `bills` cash sales of three pieces (tills 1 to 3, finished as the program finishes
// them) and a customer's invoice, left open in one copy of the tills' shop and closed in
// another, and closed with ten closed days after it in a third.
struct DayShops
{
    QString open, closed, closedBeforeLater;
};
DayShops dayShops(kv::db::Engine engine, int bills)
{
    const QString name = QStringLiteral("kelvora_day_%1").arg(bills);
    const DayShops shops {tillsPlace(engine, name + QStringLiteral("_open")),
                          tillsPlace(engine, name + QStringLiteral("_closed")),
                          tillsPlace(engine, name + QStringLiteral("_later"))};
    {
        kv::db::Database db;
        openEmptyShop(db, shops.open);
        fillTillsShop(db);
        // A float in the drawer the expense is taken from, and a head to book it under.
        db.exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 100000 WHERE RecordDate = ?"),
                {tillsDay()});
        db.exec(QStringLiteral("INSERT INTO AccountsName (AccountsCode, AccountsName, "
                               "AccountsType, CreationDate) VALUES (1, 'Office', 0, ?)"),
                {tillsDay()});
        invoiceForReturns(db);
        // The day's bills are written without waiting for the disk: only their rows count here.
        db.exec(engine == kv::db::Engine::Sqlite ? QStringLiteral("PRAGMA synchronous=OFF")
                                                 : QStringLiteral("SET synchronous_commit TO off"));
        const std::vector<std::vector<TillPiece>> tills {tillPieces(db, 1), tillPieces(db, 2),
                                                         tillPieces(db, 3)};
        for (int b = 0; b < bills; ++b) {
            const std::vector<TillPiece> &pieces = tills[size_t(b % 3)];
            const auto first = pieces.begin() + (b / 3) * kTillLines;
            finishOurs(db, 1 + b % 3, {first, first + kTillLines});
        }
    }
    copyTillsShop(shops.open, shops.closed);
    closeTillsDay(shops.closed, QTime(21, 0));
    copyTillsShop(shops.closed, shops.closedBeforeLater);
    closeLaterDays(shops.closedBeforeLater);
    return shops;
}

// args: the shop (tillsSpecAt). As the clerk meets it after login, on the shop's own
// connection: a sale of three pieces of till 0's styles (the process's first Finish), an
// expense, a customer return of one piece (the scan not timed, its Finish timed), a second sale
// and a second expense, each timed.
void bookOnTheDay(const QStringList &args, kv::bench::FreshRun &run)
{
    kv::db::Database &db = gShopConnection; // the expense's cap is read there
    if (!db.open(tillsSpecAt(args.at(0))))
        throw std::runtime_error(db.errorText().toStdString());
    const std::vector<TillPiece> pieces = tillPieces(db, 0);
    if (pieces.size() < size_t(2 * kTillLines))
        throw std::runtime_error("the shop has run out of pieces");
    kv::bench::Stopwatch watch;
    // An expense of 10 at `at`, timed as `name`.
    const auto spend = [&](const char *name, const QTime &at) {
        watch.restart();
        const auto saved
            = kv::cashbook::saveExpense(db, {QStringLiteral("Office"), QStringLiteral("Tea"),
                                             QStringLiteral("10"), tillsDay()},
                                        1, QDateTime(tillsDay(), at));
        run.took[name] = watch.took();
        if (const auto *refused = std::get_if<kv::ui::Notice>(&saved))
            throw std::runtime_error(refused->text.toStdString());
    };
    finishOurs(db, 0, {pieces.begin(), pieces.begin() + kTillLines});
    run.took["sale"] = watch.took();
    spend("expense", QTime(22, 0));
    // A piece of the customer's invoice taken back: the first style with one still on it.
    bool scanned = false;
    for (const int style : kReturnStyles)
        if (!kv::customers::scanReturn(db, kReturnCustomer, kv::bench::tillshop::styleNo(style),
                                       vatRate())
                 .refusal) {
            scanned = true;
            break;
        }
    if (!scanned)
        throw std::runtime_error("the customer's invoice has no piece left to return");
    watch.restart();
    const kv::customers::FinishedReturns returned = kv::customers::finishReturns(
        db, {kShopNo, QStringLiteral("BENCH"), tillsDay(), vatRate(), tillsDay()});
    run.took["customer return"] = watch.took();
    if (!returned.held.empty())
        throw std::runtime_error("the customer return was held");
    watch.restart();
    finishOurs(db, 0, {pieces.begin() + kTillLines, pieces.begin() + 2 * kTillLines});
    run.took["sale, again"] = watch.took();
    spend("expense, again", QTime(22, 5));
    db.close();
}

// The bookings on the closed day (ours) beside the same on the day open (bare), by name.
std::map<std::string, kv::bench::TookPairs> g_closedDay;
constexpr int kDayBills[] = {500, 2000, 6000};

// Each round a fresh process books on the open day, then one on the closed day, then one on the
// closed day with its later days.
void BM_BookingOnClosedDay(benchmark::State &state, kv::db::Engine engine)
{
    const bool server = engine != kv::db::Engine::Sqlite;
    if (server && !kv::bench::benchPgServer()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    const int bills = kDayBills[state.range(0)];
    const DayShops shops = dayShops(engine, bills);
    const QLatin1String on = server ? QLatin1String("PG") : QLatin1String("SQLite");
    for (auto _ : state) {
        const kv::bench::FreshRun open = kv::bench::runFresh("booking", {shops.open});
        const kv::bench::FreshRun closed = kv::bench::runFresh("booking", {shops.closed});
        const kv::bench::FreshRun later
            = kv::bench::runFresh("booking", {shops.closedBeforeLater});
        state.SetIterationTime(closed.took.at("sale").wall);
        for (const char *work :
             {"sale", "expense", "customer return", "sale, again", "expense, again"}) {
            g_closedDay[QStringLiteral("%1 bills, %2 (%3)").arg(bills).arg(QLatin1String(work), on)
                            .toStdString()]
                .add(closed.took.at(work), open.took.at(work));
            g_closedDay[QStringLiteral("%1 bills, %2 later days closed, %3 (%4)")
                            .arg(bills)
                            .arg(kLaterDays)
                            .arg(QLatin1String(work), on)
                            .toStdString()]
                .add(later.took.at(work), open.took.at(work));
        }
    }
}

// ---- four tills on a day closed at noon

// The four tills sell kNoonFinishes bills each (the morning), the day is closed as the cash
// book closes it, and they sell as many again on the closed day (the afternoon); beside the same
// day left open at noon. Each side on a fresh copy of the same shop, the open day just before
// the closed one in every round.
constexpr int kNoonFinishes = 150;

struct NoonRun
{
    double day = 0, afternoon = 0; // the last till's, on the clock
    std::vector<double> finishes;  // every Finish of the afternoon
};

NoonRun fourTillsAtNoon(kv::db::Engine engine, const QString &base, bool close)
{
    const QString where = tillsPlace(engine, QStringLiteral("kelvora_till_bench_noon"));
    copyTillsShop(base, where);
    const QString finishes = QString::number(kNoonFinishes);
    NoonRun r;
    for (const kv::bench::FreshRun &till : runFourTills(
             [&](int t, const QString &ready) {
                 return QStringList {QStringLiteral("ours"), QString::number(t),
                                     QStringLiteral("0"), ready, where, finishes, finishes};
             },
             [&](const QDir &ready) {
                 if (waitFor([&] { return filesBeginning(ready, QStringLiteral("noon")) >= kTills; },
                             600)
                     && close)
                     closeTillsDay(where, QTime(12, 0));
                 QFile(ready.filePath(QStringLiteral("afternoon"))).open(QIODevice::WriteOnly);
             })) {
        const double afternoon = till.took.at("afternoon").wall;
        r.afternoon = std::max(r.afternoon, afternoon);
        r.day = std::max(r.day, till.took.at("all").wall + afternoon);
        for (const auto &[name, value] : till.numbers)
            if (name.starts_with("afternoon"))
                r.finishes.push_back(value);
    }
    return r;
}

struct NoonPairs
{
    kv::bench::Pairs day, afternoon, finish;
    std::vector<double> closedFinishes, openFinishes;
};
std::map<std::string, NoonPairs> g_noon;

void BM_DayClosedAtNoon(benchmark::State &state, kv::db::Engine engine)
{
    const bool server = engine != kv::db::Engine::Sqlite;
    if (server && !kv::bench::benchPgServer()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    const QString base = tillsPlace(engine, QStringLiteral("kelvora_till_bench_noonbase"));
    {
        kv::db::Database db;
        openEmptyShop(db, base);
        fillTillsShop(db);
    }
    NoonPairs &pairs = g_noon[server ? "PG" : "SQLite"];
    for (auto _ : state) {
        const NoonRun open = fourTillsAtNoon(engine, base, false);
        const NoonRun closed = fourTillsAtNoon(engine, base, true);
        state.SetIterationTime(closed.day);
        pairs.day.add(closed.day, open.day);
        pairs.afternoon.add(closed.afternoon, open.afternoon);
        pairs.finish.add(kv::bench::median(closed.finishes), kv::bench::median(open.finishes));
        pairs.closedFinishes.insert(pairs.closedFinishes.end(), closed.finishes.begin(),
                                    closed.finishes.end());
        pairs.openFinishes.insert(pairs.openFinishes.end(), open.finishes.begin(),
                                  open.finishes.end());
    }
}

void printClosedDay()
{
    if (!g_closedDay.empty())
        std::printf("one booking on a closed day (ours) against the same on the day open "
                    "(bare), a fresh process each, the rounds' medians:\n");
    for (const auto &[name, pairs] : g_closedDay)
        pairs.print(name);
    for (const auto &[engine, p] : g_noon) {
        std::printf("four tills x %d bills, the day closed at noon (ours) against left open "
                    "(bare), %s, %zu rounds:\n",
                    2 * kNoonFinishes, engine.c_str(), p.day.size());
        const auto print = [](const char *what, const kv::bench::Pairs &pairs) {
            std::printf("%-34s ours %10.1f ms   bare %10.1f ms   ratio %6.2f\n", what,
                        pairs.medianOurs() * 1e3, pairs.medianBare() * 1e3, pairs.medianRatio());
        };
        print("the whole day, the last till", p.day);
        print("the afternoon, the last till", p.afternoon);
        print("a Finish of the afternoon", p.finish);
        std::printf("%-34s ours %10.1f ms   bare %10.1f ms\n", "nine in ten within",
                    tailOf(p.closedFinishes) * 1e3, tailOf(p.openFinishes) * 1e3);
    }
}

// ---- a sale that meets another till's run of bookings on the file

// Till 0 finishes bills back to back on the file as fast as it can (a run of bookings) while
// till 1 sells now and then, a bill every 10 ms; each of till 1's Finishes is timed on the
// clock, beside the same sales with till 0 idle. Both are processes of their own on a fresh
// copy of the tills' shop.
constexpr int kMeetingSales = 25;
constexpr int kRunAtMost = 8500;

// args: run, sale or alone; the shop file; the folder where the tills say what they do. The run
// sells until the folder holds "done"; a sale till (once the run has begun) or one alone sells
// kMeetingSales bills, each timed, and says "done".
void meetTheRun(const QStringList &args, kv::bench::FreshRun &run)
{
    const QString role = args.at(0);
    const QDir folder(args.at(2));
    const int till = role == QLatin1String("run") ? 0 : 1;
    kv::db::Database db;
    if (!db.open(tillsSpecAt(args.at(1))))
        throw std::runtime_error(db.errorText().toStdString());
    // The run sells the styles of every till but the selling one's, so that it lasts.
    std::vector<TillPiece> pieces = tillPieces(db, till);
    if (till == 0)
        for (const int other : {2, 3}) {
            const std::vector<TillPiece> more = tillPieces(db, other);
            pieces.insert(pieces.end(), more.begin(), more.end());
        }
    const auto sell = [&](int n) {
        if (pieces.size() < size_t((n + 1) * kTillLines))
            throw std::runtime_error("the tills' shop has run out of pieces");
        finishOurs(db, till, {pieces.begin() + n * kTillLines, pieces.begin() + (n + 1) * kTillLines});
    };
    sell(0); // its statements prepared
    if (till == 0) {
        QFile(folder.filePath(QStringLiteral("run"))).open(QIODevice::WriteOnly);
        int n = 1;
        for (; n < kRunAtMost && !folder.exists(QStringLiteral("done")); ++n)
            sell(n);
        run.numbers["bookings"] = n - 1;
        return;
    }
    if (role == QLatin1String("sale")
        && !waitFor([&] { return folder.exists(QStringLiteral("run")); }, 60))
        throw std::runtime_error("the run did not begin within a minute");
    for (int n = 1; n <= kMeetingSales; ++n) {
        QThread::msleep(10);
        const auto start = Clock::now();
        sell(n);
        run.numbers["sale " + std::to_string(n)] = seconds(Clock::now() - start);
    }
    QFile(folder.filePath(QStringLiteral("done"))).open(QIODevice::WriteOnly);
}

struct MeetingRound
{
    std::vector<double> meeting, alone; // till 1's Finishes
    double bookings = 0; // the run's, while till 1 sold
};
std::vector<MeetingRound> g_meetings;

std::vector<double> saleTimes(const kv::bench::FreshRun &run)
{
    std::vector<double> times;
    for (const auto &[name, value] : run.numbers)
        if (name.starts_with("sale"))
            times.push_back(value);
    return times;
}

void BM_SaleMeetsRun(benchmark::State &state)
{
    const QString base = tillsPlace(kv::db::Engine::Sqlite, QStringLiteral("kelvora_till_bench_runbase"));
    {
        kv::db::Database db;
        openEmptyShop(db, base);
        fillTillsShop(db);
    }
    const QString where = tillsPlace(kv::db::Engine::Sqlite, QStringLiteral("kelvora_till_bench_run"));
    for (auto _ : state) {
        MeetingRound round;
        copyTillsShop(base, where);
        {
            QTemporaryDir folder;
            round.alone = saleTimes(kv::bench::runFresh("meet", {QStringLiteral("alone"), where, folder.path()}));
        }
        copyTillsShop(base, where);
        QTemporaryDir folder;
        kv::bench::FreshRun tills[2];
        {
            std::jthread running([&] {
                tills[0] = kv::bench::runFresh("meet", {QStringLiteral("run"), where, folder.path()});
            });
            tills[1] = kv::bench::runFresh("meet", {QStringLiteral("sale"), where, folder.path()});
        }
        round.meeting = saleTimes(tills[1]);
        round.bookings = tills[0].numbers.at("bookings");
        state.SetIterationTime(kv::bench::median(round.meeting));
        g_meetings.push_back(std::move(round));
    }
}

void printMeetings()
{
    if (g_meetings.empty())
        return;
    std::printf("a sale every 10 ms meeting another till's run of bookings on the file (%d sales a "
                "round), each round: median / nine in ten / longest Finish, meeting the run | alone; "
                "the run's bookings meanwhile\n",
                kMeetingSales);
    for (const MeetingRound &r : g_meetings) {
        std::vector<double> meeting = r.meeting;
        std::sort(meeting.begin(), meeting.end());
        std::vector<double> alone = r.alone;
        std::sort(alone.begin(), alone.end());
        std::printf("  %7.1f %7.1f %7.1f ms | %5.1f %5.1f %5.1f ms; %4.0f bookings\n",
                    kv::bench::median(meeting) * 1e3, tailOf(meeting) * 1e3, meeting.back() * 1e3,
                    kv::bench::median(alone) * 1e3, tailOf(alone) * 1e3, alone.back() * 1e3,
                    r.bookings);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::addFreshWork("till", tillFinishes);
    kv::bench::addFreshWork("booking", bookOnTheDay);
    kv::bench::addFreshWork("meet", meetTheRun);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;
    benchmark::Initialize(&argc, argv);
    for (const auto &[engine, suffix] : {std::pair {kv::db::Engine::Sqlite, ""},
                                         std::pair {kv::db::Engine::Postgres, "_Postgres"}}) {
        benchmark::RegisterBenchmark((std::string("BM_BookingOnClosedDay") + suffix).c_str(),
                                     BM_BookingOnClosedDay, engine)
            ->DenseRange(0, int(std::size(kDayBills)) - 1)
            ->Iterations(kv::bench::benchRounds(9))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_DayClosedAtNoon") + suffix).c_str(),
                                     BM_DayClosedAtNoon, engine)
            ->Iterations(kv::bench::benchRounds(5))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_SaleMeetsRun", BM_SaleMeetsRun)
        ->Iterations(kv::bench::benchRounds(5))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    makeTillsShop();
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
    printFourTills();
    printClosedDay();
    printMeetings();
    sqlite3_close(g_bare);
    g_db->close();
    return 0;
}
