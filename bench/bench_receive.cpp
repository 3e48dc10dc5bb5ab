// Receiving goods: a packet of 100,000 pieces (1,000 challan lines of 100 pieces, 5,000
// products, the generated shop's styles) imported into a fresh shop by the receiving
// window's import, beside a bare SQLite C-API insert of the rows that import stores, in one
// transaction with statements prepared once. Both shops are opened as the program opens its
// file (WAL, synchronous=FULL). Each import is paired with a bare run just before it; the
// medians of the pairs and the pieces a second are printed at the end.

#include "paired.h"
#include "shopgen.h"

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

#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChallanLines = 1000;
constexpr int kPiecesPerLine = 100;
constexpr int kLinesPerChallan = 50; // 5,000 pieces a challan: four-digit barcode numbers
constexpr int kProducts = 5000;
constexpr qint64 kPieces = qint64(kChallanLines) * kPiecesPerLine;

QString g_folder;
QString g_packet;
QString g_freshShop;
kv::bench::Pairs g_pairs;

// A stored value as SQLite holds it.
using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;

struct StoredTable
{
    std::string insert; // INSERT INTO t (columns) VALUES (?, …)
    std::vector<std::vector<Cell>> rows;
};
std::vector<StoredTable> g_stored;

const char *const kTables[] = {"ReceiveProduct", "ShopStock", "Barcode", "Product"};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QString challanNo(int line)
{
    return QStringLiteral("%1").arg(line / kLinesPerChallan + 1, 7, 10, QLatin1Char('0'));
}

// The head office's packet: every fifth style received, all 5,000 in the product list.
void writePacket(const QString &path)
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
    for (int l = 0; l < kChallanLines; ++l) {
        const kv::bench::GeneratedStyle s = kv::bench::generatedStyle(qint64(l) * kProducts / kChallanLines);
        lines.add({challanNo(l), s.pid, kPiecesPerLine, s.price, s.price * kPiecesPerLine, s.styleNo,
                   s.designNo, received.toString(Qt::ISODate), s.pattern, s.colour, QString()});
        const int first = (l % kLinesPerChallan) * kPiecesPerLine;
        for (int p = 1; p <= kPiecesPerLine; ++p)
            pieces.add({challanNo(l), s.pid, QStringLiteral("%1").arg(first + p, 4, 10, QLatin1Char('0')),
                        QString::number(s.price), s.styleNo, s.designNo,
                        received.date().toString(Qt::ISODate), QStringLiteral("HO-1")});
    }
    lines.finish();
    pieces.finish();
    kv::bench::RowBatch products(db, QStringLiteral("Product"),
                                 {"Pid", "Pname", "Pdiscription", "Psize", "Modelno", "CreationDate"});
    for (int p = 0; p < kProducts; ++p) {
        const kv::bench::GeneratedStyle s = kv::bench::generatedStyle(p);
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

// A copy of the fresh shop at `path`, ready to receive.
void freshShopAt(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(g_freshShop, path);
}

sqlite3 *openBare(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// The rows one import stored, read back as SQLite holds them: what the bare run writes.
void readStoredRows(const QString &path)
{
    sqlite3 *db = openBare(path);
    for (const char *table : kTables) {
        StoredTable t;
        sqlite3_stmt *st = nullptr;
        const std::string select = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        std::string names, marks;
        for (int c = 0; c < columns; ++c) {
            names += std::string(c ? "," : "") + sqlite3_column_name(st, c);
            marks += c ? ",?" : "?";
        }
        t.insert = std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")";
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row[size_t(c)] = sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    row[size_t(c)] = sqlite3_column_double(st, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    row[size_t(c)] = std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                 size_t(sqlite3_column_bytes(st, c)));
                }
            }
            t.rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        g_stored.push_back(std::move(t));
    }
    sqlite3_close(db);
}

// The bare run: the stored rows inserted into a fresh shop in one transaction.
double bareInsert(const QString &path)
{
    sqlite3 *db = openBare(path);
    const Clock::time_point start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const StoredTable &t : g_stored) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, t.insert.c_str(), -1, &st, nullptr);
        for (const std::vector<Cell> &row : t.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                const int i = int(c) + 1;
                if (const auto *n = std::get_if<sqlite3_int64>(&row[c]))
                    sqlite3_bind_int64(st, i, *n);
                else if (const auto *d = std::get_if<double>(&row[c]))
                    sqlite3_bind_double(st, i, *d);
                else if (const auto *s = std::get_if<std::string>(&row[c]))
                    sqlite3_bind_text(st, i, s->data(), int(s->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(st, i);
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = seconds(Clock::now() - start);
    sqlite3_close(db);
    return s;
}

// The window's import of the packet into the shop at `path`. Returns the pieces stored.
int programImport(const QString &path, double *elapsed)
{
    kv::db::Database shop;
    openShop(shop, path);
    if (!kv::hoexchange::openPacket(gExchangeConnection, g_packet))
        throw kv::db::DbError(QStringLiteral("The packet cannot be opened."));
    const Clock::time_point start = Clock::now();
    const kv::hoexchange::ImportResult r = frmreciveproduct_import_received_data(shop);
    *elapsed = seconds(Clock::now() - start);
    return r.pieces;
}

void BM_ReceiveGoods(benchmark::State &state)
{
    const QString ours = QDir(g_folder).filePath(QStringLiteral("ours.db"));
    const QString bare = QDir(g_folder).filePath(QStringLiteral("bare.db"));
    for (auto _ : state) {
        state.PauseTiming();
        freshShopAt(bare);
        freshShopAt(ours);
        const double bareSeconds = bareInsert(bare);
        state.ResumeTiming();
        double oursSeconds = 0;
        if (programImport(ours, &oursSeconds) != kPieces) {
            state.SkipWithError("the import stored another number of pieces");
            return;
        }
        g_pairs.add(oursSeconds, bareSeconds);
    }
    state.counters["pieces"] = double(kPieces);
}
BENCHMARK(BM_ReceiveGoods)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_folder = dir.path();
    kv::setProgramFolder(g_folder); // the photos' Image folder (the packet brings none)
    g_packet = dir.filePath(QStringLiteral("Recive Product.dll"));
    g_freshShop = dir.filePath(QStringLiteral("fresh.db"));
    try {
        writePacket(g_packet);
        writeFreshShop(g_freshShop);
        // One import first, to learn the rows the bare run writes.
        const QString first = dir.filePath(QStringLiteral("first.db"));
        freshShopAt(first);
        double ignored = 0;
        programImport(first, &ignored);
        readStoredRows(first);
    } catch (const kv::db::DbError &e) {
        std::fprintf(stderr, "receive benchmark: %s\n", qPrintable(e.text()));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_pairs.print("receive 100,000 pieces");
    if (!g_pairs.empty())
        std::printf("receive: %.0f pieces/s (goal >= 100000), %.0f pieces/s bare\n",
                    double(kPieces) / g_pairs.medianOurs(), double(kPieces) / g_pairs.medianBare());
    return 0;
}
