// The first start's loading of a large list of the head office (Product.csv: 400,000 products,
// 37 MB, at KELVORA_BENCH_SCALE 1), as a new shop meets it: each run in a process of its
// own on a new shop database of its own (a copy of an empty one with the shop's tables), the
// program's loading of the list in one transaction beside a bare import of the same file just
// before it, on a copy of its own:
//
// - on the file, the bare import reads the file in the same pieces, splits it at its commas and
//   line ends (quotes kept together) and binds every value as text to one prepared INSERT, a
//   row at a time, through SQLite's C interface;
// - on the server (scripts/pg-test-server.sh), it hands the file's bytes as they are to the
//   server's own CSV reading: COPY Product FROM STDIN (FORMAT csv, HEADER), through libpq.
//
// Each run says its time (clock and CPU) and the peak of its resident memory above what it held
// before the loading began. KELVORA_BENCH_ROUNDS sets the pairs (default 3).
//
//     taskset -c 0,1 bash -c 'source scripts/pg-test-server.sh; ./build/bench/bench_delivered'

#include "fresh.h"
#include "memory.h"
#include "paired.h"
#include "pgbare.h"
#include "shopgen.h"

#include "core/deliveredlists.h"
#include "core/schema.h"

#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kv::bench::FreshRun;
using kv::bench::Stopwatch;

const QStringList kColumns {QStringLiteral("Pid"), QStringLiteral("Pname"),
                            QStringLiteral("Pdiscription"), QStringLiteral("Psize"),
                            QStringLiteral("Modelno"), QStringLiteral("CreationDate")};

// The list as a head office writes it: a quoted description with commas in it, dates of a
// year, about 100 bytes a row.
qint64 writeProducts(const QString &path, qint64 rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the list cannot be written");
    QByteArray out = kColumns.join(u',').toUtf8() + "\r\n";
    const char *sizes[] = {"S", "M", "L", "XL"};
    for (qint64 i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(7, '0');
        out += "P" + n + ",Shirt " + n + ",\"Cotton shirt, full sleeve, " + sizes[i % 4]
            + ", pattern " + QByteArray::number(i % 97) + "\"," + sizes[i % 4] + ",SH-24-"
            + QByteArray::number(i % 5000).rightJustified(5, '0') + ","
            + QDate(2024, 1, 1).addDays(i % 366).toString(Qt::ISODate).toLatin1() + "\r\n";
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return f.size();
}

std::unique_ptr<kv::db::Database> openFile(const QString &path, bool create = false)
{
    auto db = std::make_unique<kv::db::Database>();
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Sqlite;
    spec.database = path;
    spec.createIfMissing = create;
    if (!db->open(spec))
        throw std::runtime_error(db->errorText().toStdString());
    return db;
}

kv::db::ConnectionSpec serverSpec(const QString &database)
{
    std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL server named");
    server->database = database;
    return *server;
}

// The time and the peak of the resident memory of a load, from when it is made.
struct Measured
{
    Measured() { kv::bench::resetPeak(); }
    void into(FreshRun &run, const char *name) const
    {
        run.took[name] = watch.took();
        run.numbers["peak_MB"] = double(peak.peakAboveStart()) / (1 << 20);
    }
    kv::bench::PeakMeter peak;
    Stopwatch watch;
};

// The list's file, opened for a bare import.
std::unique_ptr<QFile> listFile(const QStringList &args)
{
    auto f = std::make_unique<QFile>(args.at(2) + QStringLiteral("/Product.csv"));
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("the list cannot be read");
    return f;
}

// args: the engine ("file" or "server"), the database, the folder of the list. The program's
// loading, in one transaction.
void ours(const QStringList &args, FreshRun &run)
{
    std::unique_ptr<kv::db::Database> db;
    if (args.at(0) == QLatin1String("file")) {
        db = openFile(args.at(1));
    } else {
        db = std::make_unique<kv::db::Database>();
        if (!db->open(serverSpec(args.at(1))))
            throw std::runtime_error(db->errorText().toStdString());
    }
    const Measured measured;
    kv::db::Transaction tx(*db);
    const kv::core::DeliveredLoad load = kv::core::loadDeliveredLists(*db, args.at(2));
    tx.commit();
    measured.into(run, "ours");
    if (!load.refused.empty() || load.filled.size() != 1)
        throw std::runtime_error("the list was not loaded");
    run.numbers["rows"] = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toDouble();
}

// The values of one line of the file, split at its commas (a quoted value kept together, its
// quotes taken off); false at the end of what `buffer` holds from `at`.
bool splitLine(const std::string &buffer, size_t &at, std::vector<std::pair<size_t, size_t>> &values)
{
    values.clear();
    size_t i = at;
    const size_t n = buffer.size();
    size_t from = i;
    bool quoted = false;
    for (; i < n; ++i) {
        const char c = buffer[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '\n')) {
            size_t a = from, b = i;
            if (b > a && buffer[b - 1] == '\r')
                --b;
            if (b > a + 1 && buffer[a] == '"')
                ++a, --b;
            values.emplace_back(a, b - a);
            from = i + 1;
            if (c == '\n') {
                at = i + 1;
                return true;
            }
        }
    }
    return false;
}

// args: "file", the database, the folder. The bare import through SQLite's C interface.
void bareFile(const QStringList &args, FreshRun &run)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(args.at(1).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("the shop file cannot be opened");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const Measured measured;
    const std::unique_ptr<QFile> f = listFile(args);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO Product (%1) VALUES (?,?,?,?,?,?)")
                               .arg(kColumns.join(u','))
                               .toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    std::string buffer;
    std::vector<std::pair<size_t, size_t>> values;
    bool header = true;
    qint64 rows = 0;
    char piece[64 * 1024];
    for (;;) {
        const qint64 got = f->read(piece, sizeof piece);
        if (got <= 0)
            break;
        buffer.append(piece, size_t(got));
        size_t at = 0;
        while (splitLine(buffer, at, values)) {
            if (header) {
                header = false;
                continue;
            }
            for (size_t c = 0; c < values.size(); ++c)
                sqlite3_bind_text(insert, int(c) + 1, buffer.data() + values[c].first,
                                  int(values[c].second), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(insert);
            ++rows;
        }
        buffer.erase(0, at);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    measured.into(run, "bare");
    sqlite3_close(db);
    run.numbers["rows"] = double(rows);
}

// args: "server", the database, the folder. The file's bytes to the server's own CSV reading.
void bareServer(const QStringList &args, FreshRun &run)
{
    PGconn *conn = kv::bench::pgConnect(serverSpec(args.at(1)));
    const Measured measured;
    const std::unique_ptr<QFile> f = listFile(args);
    PQclear(PQexec(conn, "BEGIN"));
    const QByteArray sql = QStringLiteral("COPY Product (%1) FROM STDIN (FORMAT csv, HEADER true)")
                               .arg(kColumns.join(u','))
                               .toUtf8();
    PGresult *r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        throw std::runtime_error(PQerrorMessage(conn));
    PQclear(r);
    char piece[64 * 1024];
    for (;;) {
        const qint64 got = f->read(piece, sizeof piece);
        if (got <= 0)
            break;
        if (PQputCopyData(conn, piece, int(got)) != 1)
            throw std::runtime_error(PQerrorMessage(conn));
    }
    PQputCopyEnd(conn, nullptr);
    while (PGresult *done = PQgetResult(conn)) {
        if (PQresultStatus(done) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQclear(done);
    }
    r = PQexec(conn, "COMMIT");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    PQclear(r);
    measured.into(run, "bare");
    r = PQexec(conn, "SELECT COUNT(*) FROM Product");
    run.numbers["rows"] = std::atof(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(conn);
}

struct Engine
{
    std::string name;
    kv::bench::TookPairs pairs;
    std::vector<double> oursPeak, barePeak;
    double rows = 0;
};

std::vector<Engine> g_engines;
QString g_lists;        // the folder holding Product.csv
QString g_fileTemplate; // an empty shop file
QString g_workFolder;
QString g_serverTemplate; // an empty shop database on the server
int g_rounds = 3;
int g_copy = 0;

void runServer(const kv::db::ConnectionSpec &server, const QString &sql)
{
    kv::db::Database admin;
    kv::db::ConnectionSpec spec = server;
    spec.database = QStringLiteral("postgres");
    if (!admin.open(spec))
        throw std::runtime_error(admin.errorText().toStdString());
    admin.exec(sql);
}

// A new, empty shop database for one run: its engine's argument list.
QString freshDatabase(bool file)
{
    const QString name = QStringLiteral("kvbench_delivered_%1").arg(++g_copy);
    if (file) {
        const QString path = g_workFolder + QLatin1Char('/') + name + QStringLiteral(".db");
        QFile::remove(path);
        if (!QFile::copy(g_fileTemplate, path))
            throw std::runtime_error("the empty shop file cannot be copied");
        return path;
    }
    const kv::db::ConnectionSpec server = *kv::bench::benchPgServer();
    // Names made here of letters and digits only.
    runServer(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    runServer(server, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, g_serverTemplate));
    return name;
}

void dropDatabase(bool file, const QString &database)
{
    if (file) {
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(database + QLatin1String(end));
        return;
    }
    runServer(*kv::bench::benchPgServer(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
}

void BM_DeliveredList(benchmark::State &state)
{
    Engine &engine = g_engines[size_t(state.range(0))];
    const bool file = engine.name == "file";
    state.SetLabel(engine.name);
    for (auto _ : state) {
        const QString bareDb = freshDatabase(file);
        const FreshRun bare = kv::bench::runFresh(file ? "bare file" : "bare server",
                                                  {QString::fromStdString(engine.name), bareDb, g_lists});
        dropDatabase(file, bareDb);
        const QString oursDb = freshDatabase(file);
        const FreshRun mine = kv::bench::runFresh("ours", {QString::fromStdString(engine.name), oursDb, g_lists});
        dropDatabase(file, oursDb);
        if (mine.numbers.at("rows") != bare.numbers.at("rows"))
            throw std::runtime_error("the two loads stored other rows");
        engine.pairs.add(mine.took.at("ours"), bare.took.at("bare"));
        engine.oursPeak.push_back(mine.numbers.at("peak_MB"));
        engine.barePeak.push_back(bare.numbers.at("peak_MB"));
        engine.rows = mine.numbers.at("rows");
        state.SetIterationTime(mine.took.at("ours").wall);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::bench::addFreshWork("ours", ours);
    kv::bench::addFreshWork("bare file", bareFile);
    kv::bench::addFreshWork("bare server", bareServer);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    g_rounds = kv::bench::benchRounds(3);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kvbench-delivered-XXXXXX"));
    g_workFolder = work.path();
    g_lists = work.filePath(QStringLiteral("Delivered"));
    QDir().mkpath(g_lists);
    const qint64 rows = qint64(400'000 * kv::bench::benchScale());
    const qint64 bytes = writeProducts(g_lists + QStringLiteral("/Product.csv"), rows);
    std::printf("Product.csv: %lld rows, %.1f MB\n", (long long)rows, double(bytes) / (1 << 20));

    g_fileTemplate = work.filePath(QStringLiteral("empty.db"));
    {
        auto db = openFile(g_fileTemplate, true);
        kv::core::createShopSchema(*db);
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    g_engines.push_back({"file"});
    if (const std::optional<kv::db::ConnectionSpec> server = kv::bench::benchPgServer()) {
        g_serverTemplate = QStringLiteral("kvbench_delivered_empty");
        runServer(*server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(g_serverTemplate));
        runServer(*server, QStringLiteral("CREATE DATABASE %1").arg(g_serverTemplate));
        {
            kv::db::Database db;
            if (!db.open(serverSpec(g_serverTemplate)))
                throw std::runtime_error(db.errorText().toStdString());
            kv::core::createShopSchema(db);
        }
        g_engines.push_back({"server"});
    } else {
        std::printf("no PostgreSQL server: the file only (source scripts/pg-test-server.sh first)\n");
    }

    kv::bench::runEachCase(&argc, argv, "BM_DeliveredList", BM_DeliveredList, g_engines.size(),
                           g_rounds);

    for (const Engine &e : g_engines) {
        std::printf("\n%s, %.0f rows (medians of %zu pairs, each run a process of its own):\n",
                    e.name.c_str(), e.rows, e.oursPeak.size());
        std::printf("  bare import: clock %.3f s, CPU %.3f s, peak %.1f MB\n",
                    e.pairs.wall().medianBare(), e.pairs.cpu().medianBare(),
                    kv::bench::median(e.barePeak));
        std::printf("  loading:     clock %.3f s (%.2fx the bare import), CPU %.3f s (%.2fx), "
                    "peak %.1f MB\n",
                    e.pairs.wall().medianOurs(), e.pairs.wall().medianRatio(),
                    e.pairs.cpu().medianOurs(), e.pairs.cpu().medianRatio(),
                    kv::bench::median(e.oursPeak));
    }
    if (!g_serverTemplate.isEmpty())
        runServer(*kv::bench::benchPgServer(),
                  QStringLiteral("DROP DATABASE IF EXISTS %1").arg(g_serverTemplate));
    return 0;
}
