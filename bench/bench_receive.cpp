// Receiving goods: a packet imported by the receiving window's import, beside a bare SQLite
// C-API insert of the rows that import stores, in one transaction with statements prepared
// once. Two cases: 10,000 pieces (100 challan lines of 100 pieces, new styles) into the
// generated shop of the bench size (KELVORA_BENCH_SCALE), and 100,000 pieces (1,000 lines,
// 5,000 products) into a fresh shop. Both shops are opened as the program opens its file
// (WAL, synchronous=FULL). Each import is paired with a bare run just before it; the medians
// of the pairs and the pieces a second are printed at the end. KELVORA_RECEIVE_PROBE takes
// the bare insert apart (bench/README.md).

#include "iocount.h"
#include "paired.h"
#include "shopgen.h"
#include "storedrows.h"

#include "core/schema.h"
#include "core/session.h"
#include "hoexchange/exchangefiles.h"
#include "hoexchange/frmreciveproduct.h"

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPiecesPerLine = 100;
constexpr int kLinesPerChallan = 50; // 5,000 pieces a challan: four-digit barcode numbers

using kv::bench::StoredTable;

const char *const kTables[] = {"ReceiveProduct", "ShopStock", "Barcode", "Product"};

// What a packet holds and where it goes.
struct PacketShape
{
    int challanLines = 0;
    int products = 0;      // the product list: the packet's own styles first
    qint64 firstStyle = 0; // styles firstStyle, firstStyle + 1, …
    int firstChallan = 1;  // challan numbers from here
    qint64 pieces() const { return qint64(challanLines) * kPiecesPerLine; }
};

// One case: the packet, the shop it goes into, the rows the bare run writes and the pairs.
struct ReceiveCase
{
    PacketShape shape;
    QString packet;
    QString baseShop;                  // copied afresh before every run
    std::map<std::string, sqlite3_int64> baseRowids; // the base shop's last rowid a table
    std::vector<StoredTable> stored;
    kv::bench::Pairs pairs;
};

QString g_folder;
ReceiveCase g_intoShop;  // 10,000 pieces into the generated shop
ReceiveCase g_intoFresh; // 100,000 pieces into a fresh shop

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QString challanNo(const PacketShape &shape, int line)
{
    return QStringLiteral("%1").arg(shape.firstChallan + line / kLinesPerChallan, 7, 10, QLatin1Char('0'));
}

// The head office's packet: its lines spread over the shape's styles, the product list from
// the first of them.
void writePacket(const QString &path, const PacketShape &shape)
{
    kv::hoexchange::createGoodsPacket(path);
    kv::db::Database db;
    if (!kv::hoexchange::openPacket(db, path))
        throw kv::db::DbError(db.errorText());
    kv::db::Transaction tx(db);
    const QDateTime received(QDate(2025, 3, 10), QTime(11, 0));
    kv::bench::RowBatch lines(db, QStringLiteral("ReceiveProduct"),
                              {"Billno", "Pid", "Quantity", "Unitprice", "Totalprice", "StyleNo",
                               "DesignNo", "SaleDate", "FabricPattan", "Colour", "Reference"});
    kv::bench::RowBatch pieces(db, QStringLiteral("Barcode"),
                               {"Billno", "Pid", "Barcodenum", "Unitprice", "StyleNo", "DesignNo",
                                "SaleDate", "SBillNo"});
    for (int l = 0; l < shape.challanLines; ++l) {
        const kv::bench::GeneratedStyle s =
            kv::bench::generatedStyle(shape.firstStyle + qint64(l) * shape.products / shape.challanLines);
        lines.add({challanNo(shape, l), s.pid, kPiecesPerLine, s.price, s.price * kPiecesPerLine, s.styleNo,
                   s.designNo, received.toString(Qt::ISODate), s.pattern, s.colour, QString()});
        const int first = (l % kLinesPerChallan) * kPiecesPerLine;
        for (int p = 1; p <= kPiecesPerLine; ++p)
            pieces.add({challanNo(shape, l), s.pid, QStringLiteral("%1").arg(first + p, 4, 10, QLatin1Char('0')),
                        QString::number(s.price), s.styleNo, s.designNo,
                        received.date().toString(Qt::ISODate), QStringLiteral("HO-1")});
    }
    lines.finish();
    pieces.finish();
    kv::bench::RowBatch products(db, QStringLiteral("Product"),
                                 {"Pid", "Pname", "Pdiscription", "Psize", "Modelno", "CreationDate"});
    for (int p = 0; p < shape.products; ++p) {
        const kv::bench::GeneratedStyle s = kv::bench::generatedStyle(shape.firstStyle + p);
        products.add({s.pid, QStringLiteral("Style ") + s.pid, s.colour + QLatin1Char(' ') + s.pattern,
                      QStringLiteral("M"), s.designNo, received.date().toString(Qt::ISODate)});
    }
    products.finish();
    tx.commit();
}

// A shop file opened as the program opens it; made when `create` is set.
void openShop(kv::db::Database &db, const QString &path, bool create = false)
{
    kv::db::ConnectionSpec spec;
    spec.database = path;
    spec.createIfMissing = create;
    if (!db.open(spec))
        throw kv::db::DbError(db.errorText());
}

void writeFreshShop(const QString &path)
{
    kv::db::Database db;
    openShop(db, path, true);
    kv::core::createShopSchema(db);
}

// A copy of the case's shop at `path`, ready to receive.
void shopAt(const ReceiveCase &c, const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    if (!QFile::copy(c.baseShop, path))
        throw kv::db::DbError(QStringLiteral("Cannot copy %1").arg(c.baseShop));
    // The copy on the disk before the clock starts: the first commit syncs its own pages only.
    QFile copy(path);
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        throw kv::db::DbError(QStringLiteral("Cannot sync %1").arg(path));
}

sqlite3 *openBare(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// The last rowid of each table the import writes.
std::map<std::string, sqlite3_int64> lastRowids(const QString &path)
{
    std::map<std::string, sqlite3_int64> last;
    sqlite3 *db = openBare(path);
    for (const char *table : kTables) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT coalesce(max(rowid), 0) FROM ") + table).c_str(), -1,
                           &st, nullptr);
        sqlite3_step(st);
        last[table] = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return last;
}

// The rows one import added, read back as SQLite holds them: what the bare run writes.
void readStoredRows(ReceiveCase &c, const QString &path)
{
    sqlite3 *db = openBare(path);
    for (const char *table : kTables) {
        const std::string select = std::string("SELECT * FROM ") + table + " WHERE rowid > "
                                 + std::to_string(c.baseRowids[table]) + " ORDER BY rowid";
        StoredTable t = kv::bench::readStoredTable(db, table, select);
        c.stored.push_back(std::move(t));
    }
    sqlite3_close(db);
}

// The bare run: the stored rows inserted into a fresh shop in one transaction.
double bareInsert(const ReceiveCase &c, const QString &path)
{
    sqlite3 *db = openBare(path);
    const Clock::time_point start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const StoredTable &t : c.stored)
        kv::bench::insertStoredTable(db, t);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = seconds(Clock::now() - start);
    sqlite3_close(db);
    return s;
}

// The window's import of the packet into the shop at `path`. Returns the pieces stored.
int programImport(const ReceiveCase &c, const QString &path, double *elapsed)
{
    kv::db::Database shop;
    openShop(shop, path);
    if (!kv::hoexchange::openPacket(gExchangeConnection, c.packet))
        throw kv::db::DbError(QStringLiteral("The packet cannot be opened."));
    const Clock::time_point start = Clock::now();
    const kv::hoexchange::ImportResult r = frmreciveproduct_import_received_data(shop);
    *elapsed = seconds(Clock::now() - start);
    return r.pieces;
}


// Where the bare insert's time goes: one variant of the bare run (statements run before the
// clock on the run's own connection, `before` on another connection beforehand) measured
// `runs` times, its medians printed per phase with what it asked of the disk.
struct Probe
{
    const char *label;
    const char *before;     // run on the copy and synced before the clock, or nullptr
    const char *connection; // run on the timed connection before the clock, or nullptr
    bool sorted = false;    // the pieces inserted in the order of their numbers, rowids kept
};

// The case's rows with the pieces in the order of their numbers (as ixBarcodeNum holds them),
// each with the rowid it has when the rows go in the packet's order.
std::vector<StoredTable> sortedByNumber(const ReceiveCase &c)
{
    std::vector<StoredTable> tables = c.stored;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (std::string(kTables[t]) != "Barcode")
            continue;
        StoredTable &b = tables[t];
        sqlite3_int64 rowid = c.baseRowids.at("Barcode");
        for (std::vector<kv::bench::Cell> &row : b.rows)
            row.insert(row.begin(), kv::bench::Cell(++rowid));
        std::stable_sort(b.rows.begin(), b.rows.end(), [](const auto &x, const auto &y) {
            return std::get<std::string>(x[3]) < std::get<std::string>(y[3]);
        });
        b.insert.replace(b.insert.find("(\""), 2, "(\"rowid\",\"");
        b.insert.replace(b.insert.find("(?"), 2, "(?,?");
    }
    return tables;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// With KELVORA_PERF_CTL naming perf's control fifo (perf record -D -1 --control fifo:…), the
// samples are taken in the timed part only, not while the shop files are copied.
void perfControl(const char *command)
{
    static const char *fifo = std::getenv("KELVORA_PERF_CTL");
    if (!fifo)
        return;
    if (FILE *f = std::fopen(fifo, "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
}

void probeBare(const ReceiveCase &c, const Probe &p, int runs)
{
    const QString path = QDir(g_folder).filePath(QStringLiteral("probe.db"));
    const std::vector<StoredTable> rows = p.sorted ? sortedByNumber(c) : c.stored;
    std::vector<double> total, commit, tables[4], walWrite, sync, dbRead, dbWrite, readCalls, walPages,
        spills, misses, dbPages, cpu;
    for (int r = 0; r < runs; ++r) {
        shopAt(c, path);
        if (p.before) {
            sqlite3 *pre = openBare(path);
            sqlite3_exec(pre, p.before, nullptr, nullptr, nullptr);
            sqlite3_exec(pre, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            sqlite3_close(pre);
        }
        sqlite3 *db = openBare(path);
        if (p.connection)
            sqlite3_exec(db, p.connection, nullptr, nullptr, nullptr);
        kv::bench::resetIoCounts();
        perfControl("enable\n");
        const double cpuStart = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        size_t i = 0;
        for (const StoredTable &t : rows) {
            const Clock::time_point ts = Clock::now();
            kv::bench::insertStoredTable(db, t);
            tables[std::min<size_t>(i++, 3)].push_back(seconds(Clock::now() - ts));
        }
        const kv::bench::IoCounts beforeCommit = kv::bench::ioCounts();
        int cur = 0, hi = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_SPILL, &cur, &hi, 0);
        spills.push_back(cur);
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &cur, &hi, 0);
        misses.push_back(cur);
        const Clock::time_point tc = Clock::now();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        commit.push_back(seconds(Clock::now() - tc));
        total.push_back(seconds(Clock::now() - start));
        cpu.push_back(threadCpuSeconds() - cpuStart);
        perfControl("disable\n");
        const kv::bench::IoCounts io = kv::bench::ioCounts();
        walWrite.push_back(io.wal.writeSeconds);
        walPages.push_back(double(io.wal.writeBytes) / 4096.0);
        sync.push_back(io.wal.syncSeconds + io.db.syncSeconds);
        dbRead.push_back(beforeCommit.db.readSeconds + beforeCommit.wal.readSeconds);
        readCalls.push_back(double(beforeCommit.db.reads + beforeCommit.wal.reads));
        dbWrite.push_back(io.db.writeSeconds);
        dbPages.push_back(double(io.db.writeBytes) / 4096.0);
        sqlite3_close(db);
    }
    std::printf("%-28s %7.1f ms (CPU %5.1f ms): inserts %5.1f+%5.1f+%5.1f+%5.1f ms (reads %5.0f pages %5.1f ms, "
                "misses %5.0f, spills %3.0f), commit %6.1f ms (wal %5.0f pages %5.1f ms, syncs %5.1f ms, "
                "checkpoint %5.0f pages %5.1f ms)\n",
                p.label, kv::bench::median(total) * 1e3, kv::bench::median(cpu) * 1e3, kv::bench::median(tables[0]) * 1e3, kv::bench::median(tables[1]) * 1e3,
                kv::bench::median(tables[2]) * 1e3, kv::bench::median(tables[3]) * 1e3, kv::bench::median(readCalls),
                kv::bench::median(dbRead) * 1e3, kv::bench::median(misses), kv::bench::median(spills), kv::bench::median(commit) * 1e3,
                kv::bench::median(walPages), kv::bench::median(walWrite) * 1e3, kv::bench::median(sync) * 1e3, kv::bench::median(dbPages),
                kv::bench::median(dbWrite) * 1e3);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void probeCase(const ReceiveCase &c, const char *what)
{
    static const Probe probes[] = {
        {"as the program opens it", nullptr, nullptr},
        {"no checkpoint at commit", nullptr, "PRAGMA wal_autocheckpoint=0"},
        {"cache 64 MB", nullptr, "PRAGMA cache_size=-65536"},
        {"mmap 1 GB", nullptr, "PRAGMA mmap_size=1073741824"},
        {"synchronous=OFF (not durable)", nullptr, "PRAGMA synchronous=OFF"},
        {"without ixBarcodeNum", "DROP INDEX ixBarcodeNum", nullptr},
        {"without ixBarcodePiece", "DROP INDEX ixBarcodePiece", nullptr},
        {"without ixBarcodeStyle", "DROP INDEX ixBarcodeStyle", nullptr},
        {"no Barcode index", "DROP INDEX ixBarcodeNum; DROP INDEX ixBarcodePiece; DROP INDEX ixBarcodeStyle",
         nullptr},
        {"pieces by number", nullptr, nullptr, true},
        {"pieces by number, no checkpoint", nullptr, "PRAGMA wal_autocheckpoint=0", true},
        {"pieces by number, cache 64 MB", nullptr, "PRAGMA cache_size=-65536", true},
        {"pieces by number, synchronous=OFF", nullptr, "PRAGMA synchronous=OFF", true},
    };
    std::printf("\nthe bare insert of %s, phases (ReceiveProduct+ShopStock+Barcode+Product), medians:\n",
                what);
    // KELVORA_RECEIVE_PROBE: 1 for every variant, else the labels of those to run, split by '|'.
    const std::string only = std::string("|") + std::getenv("KELVORA_RECEIVE_PROBE") + "|";
    const char *runs = std::getenv("KELVORA_RECEIVE_PROBE_RUNS");
    for (const Probe &p : probes)
        if (only == "|1|" || only.find(std::string("|") + p.label + "|") != std::string::npos)
            probeBare(c, p, runs ? std::max(1, std::atoi(runs)) : 5);
}

void runPairs(benchmark::State &state, ReceiveCase &c)
{
    const QString ours = QDir(g_folder).filePath(QStringLiteral("ours.db"));
    const QString bare = QDir(g_folder).filePath(QStringLiteral("bare.db"));
    for (auto _ : state) {
        state.PauseTiming();
        shopAt(c, bare);
        shopAt(c, ours);
        const double bareSeconds = bareInsert(c, bare);
        state.ResumeTiming();
        double oursSeconds = 0;
        if (programImport(c, ours, &oursSeconds) != c.shape.pieces()) {
            state.SkipWithError("the import stored another number of pieces");
            return;
        }
        c.pairs.add(oursSeconds, bareSeconds);
    }
    state.counters["pieces"] = double(c.shape.pieces());
}

void BM_ReceiveIntoShop(benchmark::State &state)
{
    runPairs(state, g_intoShop);
}
BENCHMARK(BM_ReceiveIntoShop)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_ReceiveIntoFreshShop(benchmark::State &state)
{
    runPairs(state, g_intoFresh);
}
BENCHMARK(BM_ReceiveIntoFreshShop)->Iterations(7)->Unit(benchmark::kMillisecond);

// Writes the case's packet and learns, from a first import, the rows the bare run writes.
void prepareCase(ReceiveCase &c, const QString &name)
{
    c.packet = QDir(g_folder).filePath(name + QStringLiteral(".dll"));
    writePacket(c.packet, c.shape);
    c.baseRowids = lastRowids(c.baseShop);
    const QString first = QDir(g_folder).filePath(QStringLiteral("first.db"));
    shopAt(c, first);
    double ignored = 0;
    if (programImport(c, first, &ignored) != c.shape.pieces())
        throw kv::db::DbError(QStringLiteral("the first import stored another number of pieces"));
    readStoredRows(c, first);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(first + QLatin1String(suffix));
}

void printCase(const ReceiveCase &c, const char *what)
{
    c.pairs.print(what);
    if (!c.pairs.empty())
        std::printf("%-34s %.0f pieces/s (goal >= 150000), %.0f pieces/s bare\n", "",
                    double(c.shape.pieces()) / c.pairs.medianOurs(),
                    double(c.shape.pieces()) / c.pairs.medianBare());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::installIoCounter();
    QTemporaryDir dir;
    g_folder = dir.path();
    kv::setProgramFolder(g_folder); // the photos' Image folder (the packet brings none)
    const kv::bench::ShopSize size = kv::bench::benchSize();
    try {
        // 10,000 pieces of 100 new styles (beyond the largest generated shop's) on two
        // challans no generated shop has.
        g_intoShop.shape = {100, 100, kv::bench::ShopSize::measured().styles, 9000001};
        g_intoShop.baseShop = kv::bench::sqliteShopFile(size);
        prepareCase(g_intoShop, QStringLiteral("shop packet"));

        // 100,000 pieces: every fifth of 5,000 styles received, all 5,000 in the product list.
        g_intoFresh.shape = {1000, 5000, 0, 1};
        g_intoFresh.baseShop = dir.filePath(QStringLiteral("fresh.db"));
        writeFreshShop(g_intoFresh.baseShop);
        prepareCase(g_intoFresh, QStringLiteral("fresh packet"));
    } catch (const kv::db::DbError &e) {
        std::fprintf(stderr, "receive benchmark: %s\n", qPrintable(e.text()));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QString intoShop = QStringLiteral("receive 10,000 pieces, %1-piece shop").arg(size.pieces);
    printCase(g_intoShop, qPrintable(intoShop));
    printCase(g_intoFresh, "receive 100,000 pieces, fresh shop");
    if (std::getenv("KELVORA_RECEIVE_PROBE")) {
        probeCase(g_intoShop, qPrintable(intoShop));
        if (std::strcmp(std::getenv("KELVORA_RECEIVE_PROBE"), "1") == 0)
            probeCase(g_intoFresh, "100,000 pieces into a fresh shop");
    }
    return 0;
}
