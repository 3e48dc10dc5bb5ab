// The window's thread while the head office is slow or silent (bench/README.md, "The head
// office off the window's thread").
//
// Each run is a fresh process (fresh.h) that opens a shop (the file or the server), connects to
// a head-office stand-in on the test server as a screen does (through a relay that can fall
// silent), and then, from a handler on the window's thread, does one of the clerk's actions
// that call the head office:
//   - "late close": a day closed after the ten days behind it were closed (eleven closes for
//     the head office's queue);
//   - "closed-day sale": a sale of one piece on a closed day with seven closed days after it
//     (eight closes, and the sale's own calls behind one ping);
//   - "save": a sale of four pieces on an open day, its calls behind one ping, as the till's
//     Finish hands them.
// The head office is "slow" (every procedure sleeps 1 s before it takes the call) or "silent"
// (the relay passes nothing from the moment the action begins). A timer of the window's thread
// ticking every 5 ms notes the longest time the thread took no event: within the action's own
// handler, and after it while the calls go (until the stand-in took every call, or, silent,
// for 20 s). A process whose window's thread does not come back within 40 s is ended and
// counted as held.
//
//     (source scripts/pg-test-server.sh; taskset -c 2,3 ./build-bench/bench/bench_headoffice)
//
// KELVORA_BENCH_ROUNDS sets the runs of each case (3); KELVORA_BENCH_ONLY runs only the cases
// whose action, office and shop, joined by blanks ("closed-day sale silent server"), contain it.

#include "fresh.h"
#include "paired.h"

#include "support/shops/closeddays.h"
#include "support/shops/shopsession.h"
#include "support/shops/tillsale.h"
#include "support/standins/headoffice_behind_relay.h"

#include "core/dayclose.h"
#include "core/headoffice.h"
#include "core/headofficelink.h"
#include "core/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

const QDate D(2024, 5, 1);
const QString kStyle = QStringLiteral("ST0000000001");
constexpr int kSilentWatchMs = 20000;
constexpr int kHeldAfterS = 40;

void closeDay(const QDate &day)
{
    kv::test::closeDayAsTheCashBook(day, D);
}

// A bill of `pieces` pieces of the style on `day`, stored as the till's Finish stores it.
kv::till::StoredSale sell(const QDate &day, int pieces)
{
    kv::till::TillSettings settings;
    settings.shopNo = QStringLiteral("00000107");
    settings.initial = QStringLiteral("S");
    if (pieces == 1)
        return kv::test::sellAtTill(gShopConnection, settings, kStyle, day, QStringLiteral("1000"));
    kv::till::SaleBill bill(settings);
    for (int i = 0; i < pieces; ++i) {
        const kv::till::Lookup found
            = kv::till::findGoods(gShopConnection, kStyle, bill.keys(), day);
        bill.addLine(found.piece, 0);
    }
    bill.received = QString::number(1000 * pieces);
    kv::till::FinishInput in;
    in.saleDate = day;
    in.saleTime = QTime(10, 5);
    in.billLabel = QStringLiteral("TBA");
    in.serverDatabase = gShopConnection.engine() != kv::db::Engine::Sqlite;
    in.user = QStringLiteral("ANN");
    in.computerName = in.terminal = QStringLiteral("TILL1");
    return kv::till::storeSale(gShopConnection, bill, in);
}

int callsTaken(kv::test::HeadOfficeStandIn &office)
{
    return office.db().scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.CallLog")).toInt();
}

// Runs the event loop for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// args: scenario, "slow" or "silent", "file" or "server".
void runCase(const QStringList &args, kv::bench::FreshRun &run)
{
    const QString scenario = args.value(0);
    const bool silent = args.value(1) == QLatin1String("silent");
    const auto engine = args.value(2) == QLatin1String("server")
        ? kv::test::EngineUnderTest::Postgres
        : kv::test::EngineUnderTest::Sqlite;

    // A window's thread held past the bound: the process ends, and the parent counts it held.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kHeldAfterS));
        std::fprintf(stderr, "the window's thread did not come back within %d s\n", kHeldAfterS);
        std::fflush(stderr);
        _exit(3);
    }).detach();

    kv::test::HeadOfficeBehindRelay linked;
    if (!linked.ok())
        throw std::runtime_error(linked.error().toStdString());
    kv::test::HeadOfficeStandIn &office = linked.office;
    kv::test::ShopSession shop(engine);
    if (!shop.ok())
        throw std::runtime_error(shop.error().toStdString());
    kv::test::seedDaysToClose(shop, D, 10, kStyle, 8, QDateTime(D.addDays(30), QTime(21, 0)));
    kv::core::registerDayCloseCalls();

    // The link as after the splash and a screen's opening.
    korv_ConnectHeadOffice();
    kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
    runFor(500);
    if (scenario == QLatin1String("late close"))
        for (int d = 1; d <= 10; ++d)
            closeDay(D.addDays(d));
    else if (scenario == QLatin1String("closed-day sale"))
        for (int d = 0; d <= 7; ++d)
            closeDay(D.addDays(d));
    gShopConnection.exec(QStringLiteral("DELETE FROM HeadOfficeQueue"));
    runFor(200);
    if (silent)
        linked.relay.setSilent(true);
    else
        office.answerSlowly(1.0);
    const int takenBefore = callsTaken(office);

    // The window's thread from the handler on.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestAfter = 0, handlerMs = 0, handedMs = 0, throughMs = -1;
    bool handled = false;
    int expected = 0, ticks = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        if (handled)
            longestAfter = std::max(longestAfter, now - lastTick);
        lastTick = now;
        if (!handled)
            return;
        // The stand-in asked every tenth tick whether it took every call.
        if (silent ? now >= kSilentWatchMs
                   : (++ticks % 10 == 0 && callsTaken(office) - takenBefore >= expected)) {
            throughMs = now;
            loop.quit();
        }
    });
    QTimer::singleShot(0, &loop, [&] {
        const qint64 began = clock.elapsed();
        if (scenario == QLatin1String("late close")) {
            closeDay(D);
            expected = 11;
        } else {
            const bool closed = scenario == QLatin1String("closed-day sale");
            const kv::till::StoredSale sale = sell(closed ? D : D.addDays(20), closed ? 1 : 4);
            const qint64 handing = clock.elapsed();
            link.mirrorSave(sale.mirror);
            handedMs = clock.elapsed() - handing;
            expected = int(sale.mirror.size()) + (closed ? 8 : 0);
        }
        handlerMs = clock.elapsed() - began;
        handled = true;
        lastTick = clock.elapsed();
    });
    probe.start();
    loop.exec();
    run.numbers["handler_ms"] = double(handlerMs);
    run.numbers["handed_ms"] = double(handedMs);
    run.numbers["longest_after_ms"] = double(longestAfter);
    run.numbers["through_ms"] = double(throughMs);
    run.numbers["calls"] = double(callsTaken(office) - takenBefore);
    run.numbers["expected"] = double(expected);
    // Whatever still waits on the head office is let go before the process ends.
    linked.relay.setSilent(false);
}

struct Row
{
    std::vector<double> handler, handed, after, through;
    int held = 0;
    int calls = -1, expected = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kv::bench::addFreshWork("head office", runCase);
    if (const std::optional<int> status = kv::bench::runFreshChild(argc, argv))
        return *status;

    const int rounds = std::max(1,
                                qEnvironmentVariableIntValue("KELVORA_BENCH_ROUNDS") > 0
                                    ? qEnvironmentVariableIntValue("KELVORA_BENCH_ROUNDS")
                                    : 3);
    const QStringList scenarios {
        QStringLiteral("late close"), QStringLiteral("closed-day sale"), QStringLiteral("save")};
    std::printf("%-16s %-7s %-7s %12s %12s %16s %12s %8s %6s\n",
                "action",
                "office",
                "shop",
                "handler ms",
                "handed ms",
                "longest after",
                "through s",
                "calls",
                "held");
    const QString only = qEnvironmentVariable("KELVORA_BENCH_ONLY");
    for (const QString &engine : {QStringLiteral("file"), QStringLiteral("server")})
        for (const QString &kind : {QStringLiteral("slow"), QStringLiteral("silent")})
            for (const QString &scenario : scenarios) {
                if (!QStringList {scenario, kind, engine}.join(QLatin1Char(' ')).contains(only))
                    continue;
                Row row;
                for (int r = 0; r < rounds; ++r) {
                    try {
                        const kv::bench::FreshRun run
                            = kv::bench::runFresh("head office", {scenario, kind, engine});
                        row.handler.push_back(run.numbers.at("handler_ms"));
                        row.handed.push_back(run.numbers.at("handed_ms"));
                        row.after.push_back(run.numbers.at("longest_after_ms"));
                        row.through.push_back(run.numbers.at("through_ms") / 1000.0);
                        row.calls = int(run.numbers.at("calls"));
                        row.expected = int(run.numbers.at("expected"));
                    } catch (const std::exception &) {
                        ++row.held;
                    }
                }
                std::printf("%-16s %-7s %-7s %12.0f %12.0f %16.0f %12.1f %4d/%-3d %3d/%d\n",
                            qPrintable(scenario),
                            qPrintable(kind),
                            qPrintable(engine),
                            kv::bench::median(row.handler),
                            kv::bench::median(row.handed),
                            kv::bench::median(row.after),
                            kv::bench::median(row.through),
                            row.calls,
                            row.expected,
                            row.held,
                            rounds);
                std::fflush(stdout);
            }
    return 0;
}
