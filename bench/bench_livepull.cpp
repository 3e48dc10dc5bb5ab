// The live pull: 20 challans of 500 pieces (one line each) and a few master-list rows on the
// head-office stand-in (PostgreSQL), pulled into a fresh goods packet by the code the live
// pull window runs, beside a bare copy of the same rows: each head-office function read with
// one QSqlQuery, the rows written with prepared inserts in one transaction. Each pull is
// paired with a bare run just before it; the medians and their ratio are printed.
// Needs the PostgreSQL test server (scripts/pg-test-server.sh).

#include "paired.h"

#include "support/databases/fixture.h"
#include "support/standins/headoffice_standin.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/livepull.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChallans = 20;
constexpr int kPieces = 500;
const QString kShopNo = QStringLiteral("042");
const QDate kToday(2024, 6, 20);

// Filled by seedStandIn() and left null when main() finds no server, which BM_LivePull tests
// before it runs. main() resets it by hand, because as a global it would otherwise outlive the
// QCoreApplication that its database connection relies on.
std::unique_ptr<kv::test::HeadOfficeStandIn> g_ho;
QStringList g_challans;
kv::bench::Pairs g_pairs;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool seedStandIn()
{
    g_ho = std::make_unique<kv::test::HeadOfficeStandIn>();
    if (!g_ho->ok()) {
        std::fprintf(stderr, "no head-office stand-in: %s\n", qPrintable(g_ho->error()));
        return false;
    }
    for (int c = 1; c <= kChallans; ++c) {
        // The number is padded to three digits, so challan 7 is "C007".
        const QString challan = QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0'));
        g_ho->addChallan(kShopNo, challan, QStringLiteral("P%1").arg(c), kPieces, QStringLiteral("ST%1").arg(c), kToday);
        g_challans << challan;
    }
    // These rows are dated kToday, so they fall inside the span of days that both copies ask for.
    for (int i = 0; i < 20; ++i) {
        g_ho->addRow(QStringLiteral("BankAcc"), {QStringLiteral("B%1").arg(i), QStringLiteral("T"), QStringLiteral("Card Holder"),
                                                 QStringLiteral("VISA"), QStringLiteral("Bank"), QStringLiteral("Br"), QStringLiteral("1"),
                                                 QStringLiteral("Rd"), 2.5, kToday});
        g_ho->addRow(QStringLiteral("LedgerHead"), {i, QStringLiteral("Head"), 1, kToday});
    }
    return true;
}

// The same rows, one query a function, prepared inserts in one transaction.
void bareCopy(const QString &packetPath)
{
    // The tables must exist before the inserts below, which name no columns and so depend on the
    // column order this call creates.
    kv::hoexchange::createGoodsPacket(packetPath);
    QSqlDatabase packet = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    packet.setDatabaseName(packetPath);
    packet.open();
    QSqlDatabase ho = g_ho->db().handle();
    // Without one transaction around all the copies, SQLite would commit every insert by itself,
    // and the bare time would mostly measure commits.
    packet.transaction();
    // `from` maps target to source: entry i is the position in the function's result that goes
    // into column i of the table. For Barcode, {0, 2, 3, 4, 10, ...} puts result column 2 into
    // table column 1 and result column 10 into table column 4. Its length also sets the number of
    // placeholders, so it must equal the table's column count.
    const auto copy = [&](const QString &select, const QVariantList &args, const QString &table,
                          const std::vector<int> &from) {
        const int columns = int(from.size());
        QSqlQuery in(ho);
        // The rows are read once from front to back, so Qt need not keep earlier ones for going
        // back.
        in.setForwardOnly(true);
        in.prepare(select);
        for (const QVariant &a : args)
            in.addBindValue(a);
        in.exec();
        QSqlQuery out(packet);
        out.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                        .arg(table, QStringList(columns, QStringLiteral("?")).join(u',')));
        while (in.next()) {
            for (int i = 0; i < columns; ++i)
                out.bindValue(i, in.value(from[size_t(i)]));
            out.exec();
        }
    };
    for (const QString &c : g_challans) {
        copy(QStringLiteral("SELECT * FROM dbo.ReciveGoods(?)"), {c}, QStringLiteral("ReceiveProduct"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        copy(QStringLiteral("SELECT * FROM dbo.ReciveBarcode(?)"), {c}, QStringLiteral("Barcode"), {0, 2, 3, 4, 10, 11, 8, 12});
        copy(QStringLiteral("SELECT * FROM dbo.GoodsInfo(?)"), {c}, QStringLiteral("Product"), {0, 1, 2, 3, 4, 5});
    }
    // Fifteen days either side of kToday: 2024-06-05 to 2024-07-05.
    const QVariantList dates {kToday.addDays(-15), kToday.addDays(15)};
    copy(QStringLiteral("SELECT * FROM dbo.BankAcc(?, ?)"), dates, QStringLiteral("Bank"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    copy(QStringLiteral("SELECT * FROM dbo.LedgerHead(?, ?)"), dates, QStringLiteral("AccountsName"), {0, 1, 2, 3});
    packet.commit();
    packet.close();
    // removeDatabase() wants no handle left on the connection, so the local one is emptied first.
    // The name "bare" is then free for the next iteration to add again.
    packet = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void BM_LivePull(benchmark::State &state)
{
    if (!g_ho) {
        state.SkipWithError("no PostgreSQL test server");
        return;
    }
    for (auto _ : state) {
        // A new folder for each iteration, so both packets start from nothing and go away with it.
        QTemporaryDir dir;
        const auto b0 = Clock::now();
        bareCopy(dir.filePath(QStringLiteral("bare.dll")));
        const double bare = seconds(Clock::now() - b0);

        const QString path = dir.filePath(kv::hoexchange::goodsPacketFileName());
        const auto o0 = Clock::now();
        kv::hoexchange::createGoodsPacket(path);
        kv::db::Database packet;
        kv::hoexchange::openPacket(packet, path);
        const int pieces = kv::hoexchange::pullChallans(g_ho->db(), packet, g_challans,
                                                        kv::hoexchange::PullWindow::around(kToday),
                                                        [] { QCoreApplication::processEvents(); });
        // Closed before the clock is read, since the bare time also includes creating and closing
        // its packet.
        packet.close();
        const double ours = seconds(Clock::now() - o0);
        // 20 challans of 500 pieces must give 10,000; another count means the time is not for the
        // whole load.
        if (pieces != kChallans * kPieces)
            state.SkipWithError("wrong number of pieces");
        g_pairs.add(ours, bare);
        // Only the pull's time goes to the benchmark library; the bare time is kept in g_pairs
        // alone.
        state.SetIterationTime(ours);
    }
}
// Manual time keeps the bare copy out of the reported figure, and the fixed count gives five pairs
// a run.
BENCHMARK(BM_LivePull)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (kv::test::PgServer::unavailableReason().isEmpty())
        seedStandIn();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_pairs.print("live pull, 20 x 500 pieces");
    g_ho.reset();
    return 0;
}
