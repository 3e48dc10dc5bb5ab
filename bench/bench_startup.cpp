// Start-up: the real program (kelvora, in a copy of its folder with the generated shop as its
// file database) from its start to its login window being shown, beside a bare Qt program
// that opens the same database, reads its schema and shows a window. Once after a clean end,
// and once after an unclean one: the shop with its journal (-wal) left as a killed program
// leaves it. Both programs run on the offscreen platform; the time runs from starting the
// process to its line saying the window is shown. The two starts of a pair take turns at going
// first, and the bare program beside itself shows each run's own spread.
//
// With a PostgreSQL server named (shopgen.h's benchPgServer), the program's start on the same
// shop there as well, beside the bare program connecting to that database and reading its list
// of tables through the server's client library.

#include "paired.h"
#include "shopgen.h"

#include "core/session.h"
#include "core/shopprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

QString g_folder;   // the program's folder
QString g_database; // its Kelvora.db
QString g_saved;    // the shop as a killed program left it (file and -wal beside it)
QString g_serverFolder; // a copy of the program's folder naming the server
QString g_serverConnInfo; // the bare program's connection string for the shop on the server
kv::bench::Pairs g_clean, g_unclean, g_qtLibs, g_text, g_null, g_server;
QString g_error;

bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("Kelvora.db")) || relative.startsWith(QLatin1String("Backup/")))
            continue;
        QDir(to).mkpath(QFileInfo(relative).path());
        if (!QFile::copy(path, QDir(to).filePath(relative)))
            return false;
    }
    return true;
}

// Seconds from starting the program to the line it writes when its window is shown; -1 on
// failure (g_error says why).
double timeToWindow(const QString &program, const QStringList &args, bool probe)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (probe)
        env.insert(QStringLiteral("KELVORA_STARTUP_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double seconds = -1;
    while (p.waitForReadyRead(60000)) {
        if (p.readAllStandardOutput().contains("shown")) {
            seconds = t.nsecsElapsed() / 1e9;
            break;
        }
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    if (seconds < 0)
        g_error = QStringLiteral("%1 showed no window: %2")
                      .arg(program, QString::fromLocal8Bit(p.readAllStandardError()).left(400));
    return seconds;
}

double ours()
{
    return timeToWindow(QDir(g_folder).filePath(QStringLiteral("kelvora")), {}, true);
}

double bare()
{
    return timeToWindow(QStringLiteral(KELVORA_STARTUP_BARE), {g_database}, false);
}

double oursOnServer()
{
    return timeToWindow(QDir(g_serverFolder).filePath(QStringLiteral("kelvora")), {}, true);
}

double bareOnServer()
{
    return timeToWindow(QStringLiteral(KELVORA_STARTUP_BARE_PG), {g_serverConnInfo}, false);
}

void removeDatabase()
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(g_database + QLatin1String(suffix));
}

// The shop as the killed program left it, again.
bool restoreUnclean()
{
    removeDatabase();
    return QFile::copy(g_saved, g_database)
        && QFile::copy(g_saved + QStringLiteral("-wal"), g_database + QStringLiteral("-wal"));
}

// Runs both starts of the `turn`th pair, the bare one first in every other pair. On a machine
// whose cores run at different speeds (a virtual machine's cores share the host's with other
// guests), the order alone put the second start of every pair of a run on the same core, so
// that the bare program beside itself measured 0.74 to 1.35 times its own time from run to run.
template<class Ours, class Bare>
std::pair<double, double> inTurn(int turn, const Ours &ours, const Bare &bare)
{
    if (turn % 2 == 0) {
        const double b = bare();
        return {ours(), b};
    }
    const double o = ours();
    return {o, bare()};
}

// The program's start beside the bare one's, pair by pair, into `pairs`.
void startPairs(benchmark::State &state,
                double (*ours)(),
                double (*bare)(),
                kv::bench::Pairs &pairs)
{
    int turn = 0;
    for (auto _ : state) {
        const auto [o, b] = inTurn(turn++, ours, bare);
        if (b < 0 || o < 0) {
            state.SkipWithError(qPrintable(g_error));
            return;
        }
        pairs.add(o, b);
    }
}

void BM_Start(benchmark::State &state)
{
    startPairs(state, ours, bare, g_clean);
}
BENCHMARK(BM_Start)->Iterations(9)->Unit(benchmark::kMillisecond);

// Yardsticks, not the program: the bare program with the Qt libraries the program loads, and
// with a line of text laid out before its window shows, each beside a bare start of its own;
// and the bare program beside itself, which would measure 1.00 on a steady machine.
void BM_BareYardsticks(benchmark::State &state)
{
    const auto libs = [] {
        return timeToWindow(QStringLiteral(KELVORA_STARTUP_BARE_QT_LIBS), {g_database}, false);
    };
    const auto text = [] {
        return timeToWindow(QStringLiteral(KELVORA_STARTUP_BARE_TEXT), {g_database}, false);
    };
    int turn = 0;
    for (auto _ : state) {
        const auto [l, lb] = inTurn(turn, libs, bare);
        const auto [t, tb] = inTurn(turn, text, bare);
        const auto [n, nb] = inTurn(turn, bare, bare);
        ++turn;
        if (std::min({l, lb, t, tb, n, nb}) < 0) {
            state.SkipWithError(qPrintable(g_error));
            return;
        }
        g_qtLibs.add(l, lb);
        g_text.add(t, tb);
        g_null.add(n, nb);
    }
}
BENCHMARK(BM_BareYardsticks)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartAfterUncleanEnd(benchmark::State &state)
{
    // Each start finds the shop as the killed program left it.
    bool restored = true;
    const auto afterRestoring = [&restored](double (*start)()) {
        return [&restored, start] {
            restored = restored && restoreUnclean();
            return restored ? start() : -1.0;
        };
    };
    int turn = 0;
    for (auto _ : state) {
        const auto [o, b] = inTurn(turn++, afterRestoring(ours), afterRestoring(bare));
        if (!restored) {
            state.SkipWithError("cannot restore the shop");
            return;
        }
        if (b < 0 || o < 0) {
            state.SkipWithError(qPrintable(g_error));
            return;
        }
        g_unclean.add(o, b);
    }
}
BENCHMARK(BM_StartAfterUncleanEnd)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartOnServer(benchmark::State &state)
{
    startPairs(state, oursOnServer, bareOnServer, g_server);
}

// The shop profile of a set-up shop, at this program's version (so the start writes nothing).
void addShopProfile(kv::db::Database &db)
{
    db.exec(QStringLiteral(
                "INSERT INTO AppConfigure (Sname, Saddress, Sinitial, VatRegNo, VatRate, "
                "Appversion) VALUES ('Alpha-Uttara', 'House 1, Road 2', 'K', '12345', 15, ?)"),
            {QString::number(kv::core::programVersionNumber())});
}

bool setUpShop()
{
    if (!QFile::copy(kv::bench::sqliteShopFile(kv::bench::benchSize()), g_database))
        return false;
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = g_database;
    if (!db.open(spec))
        return false;
    addShopProfile(db);
    return true;
}

// A day's writes that a killed program left in the journal: every 500th piece sold again.
bool leaveUncleanEnd()
{
    g_saved = QDir(g_folder).filePath(QStringLiteral("../killed.db"));
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = g_database;
    if (!db.open(spec))
        return false;
    db.query(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    db.exec(QStringLiteral("UPDATE Barcode SET SaleDate = ReciveDate WHERE rowid % 500 = 0"));
    return QFile::copy(g_database, g_saved)
        && QFile::copy(g_database + QStringLiteral("-wal"), g_saved + QStringLiteral("-wal"));
}

// The generated shop on the server, copied into a database of this run's own (`name`) with the
// shop profile added, and a copy of the program's folder naming it. False when none is set up.
bool setUpServerShop(const kv::db::ConnectionSpec &server, const QString &name)
{
    const kv::db::ConnectionSpec generated
        = kv::bench::pgShopDatabase(server, kv::bench::benchSize());
    kv::db::ConnectionSpec spec = server;
    spec.database = name;
    {
        kv::db::Database admin;
        if (!admin.open(server))
            return false;
        // Identifiers cannot be bound; both are made by this program from digits and letters.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, generated.database));
    }
    {
        kv::db::Database db;
        if (!db.open(spec))
            return false;
        addShopProfile(db);
    }
    g_serverFolder = QDir(g_folder).filePath(QStringLiteral("../server-program"));
    if (!copyFolder(QStringLiteral(KELVORA_PROGRAM_DIR), g_serverFolder))
        return false;
    QFile named(QDir(g_serverFolder).filePath(QStringLiteral("Help/APPCONFIG.dat")));
    if (!named.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || named.write(spec.host.toUtf8() + '\n') < 0)
        return false;
    named.close();
    QSettings ini(QDir(g_serverFolder).filePath(QStringLiteral("Help/Kelvora.ini")),
                  QSettings::IniFormat);
    ini.setValue(QStringLiteral("ShopServer/Port"), spec.port);
    ini.setValue(QStringLiteral("ShopServer/Login"), spec.user);
    ini.setValue(QStringLiteral("ShopServer/Password"), spec.password);
    ini.setValue(QStringLiteral("ShopServer/Database"), spec.database);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return false;
    g_serverConnInfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                           .arg(spec.host)
                           .arg(spec.port)
                           .arg(spec.user, spec.database);
    // The password reaches the bare program by its environment, not on its command line.
    if (!spec.password.isEmpty())
        qputenv("PGPASSWORD", spec.password.toUtf8());
    return true;
}

// The run's own database on the server, dropped when the run ends however it ends.
struct ServerShop
{
    std::optional<kv::db::ConnectionSpec> server;
    QString name;
    ~ServerShop()
    {
        kv::db::Database admin;
        try {
            if (server && admin.open(*server))
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const kv::db::DbError &e) {
            std::fprintf(stderr,
                         "the run's database %s is left on the server: %s\n",
                         qPrintable(name),
                         e.what());
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_folder = dir.filePath(QStringLiteral("program"));
    g_database = QDir(g_folder).filePath(QStringLiteral("Kelvora.db"));
    if (!copyFolder(QStringLiteral(KELVORA_PROGRAM_DIR), g_folder) || !setUpShop()) {
        std::fprintf(stderr, "cannot set up the program's folder\n");
        return 1;
    }
    // A first start settles what a first start does once (the schema brought up to date).
    if (ours() < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(g_error));
        return 1;
    }
    // The same start on the server, when one is named, after a first start there as on the file.
    const ServerShop serverShop {
        kv::bench::benchPgServer(),
        QStringLiteral("kvstartup_%1").arg(QCoreApplication::applicationPid())};
    if (const auto &server = serverShop.server) {
        try {
            if (!setUpServerShop(*server, serverShop.name)) {
                std::fprintf(stderr, "cannot set up the shop on the server\n");
                return 1;
            }
        } catch (const kv::db::DbError &e) {
            std::fprintf(stderr, "cannot set up the shop on the server: %s\n", e.what());
            return 1;
        }
        if (oursOnServer() < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(g_error));
            return 1;
        }
        benchmark::RegisterBenchmark("BM_StartOnServer", BM_StartOnServer)
            ->Iterations(9)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (!leaveUncleanEnd()) {
        std::fprintf(stderr, "cannot leave the shop as a killed program does\n");
        return 1;
    }
    std::printf("journal left behind: %lld bytes\n",
                qlonglong(QFileInfo(g_saved + QStringLiteral("-wal")).size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_clean.print("start to the login window");
    g_unclean.print("the same after an unclean end");
    g_qtLibs.print("yardstick: bare with Qt Network, Print Support, Serial Port");
    g_text.print("yardstick: bare with a line of text");
    g_null.print("yardstick: bare beside itself");
    g_server.print("on the server, to the login window");
    return 0;
}
