// Tills on one embedded database file take their turns at writing it in the order they asked:
// a till that has just written waits behind one already waiting, tills waiting behind another
// till's write go in the order they came, and a till that dies or stops while it waits keeps
// no one waiting. Each till is a process of this program, on the file the test made.

#include "support/databases/fixture.h"
#include "support/databases/tillprocess.h"

#include "platform/db/database.h"
#include "platform/db/fileturns.h"
#include "platform/db/retry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kInsert = QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo) VALUES (?, ?)");

bool openFile(kv::db::Database &db, const QString &file)
{
    return db.open(kv::test::tillSpec(QStringLiteral("sqlite"), file));
}

// A till that stores one booking (its number) as a unit of work, then says so.
int oneBooking(const QString &file, int till)
{
    kv::db::Database db;
    if (!openFile(db, file))
        return 2;
    kv::db::retryTransient(db, [&] {
        kv::db::Transaction tx(db);
        db.exec(kInsert, {till, 0});
        tx.commit();
    });
    std::printf("stored\n");
    return 0;
}

// A till that books `count` times back to back once told to go. Each booking says, from inside
// its transaction, whether another connection then waited in the file's line, and how many
// bookings the other till had stored: "<saw> <other's bookings>".
int bookingRun(const QString &file, int till, int other, int count)
{
    kv::db::Database db;
    if (!openFile(db, file))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    for (int i = 0; i < count; ++i) {
        int saw = 0, others = 0;
        kv::db::retryTransient(db, [&] {
            kv::db::Transaction tx(db);
            saw = kv::db::FileTurns::placesHeld(file) > 0 ? 1 : 0;
            others = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = ?"),
                               {other})
                         .toInt();
            db.exec(kInsert, {till, i});
            tx.commit();
        });
        std::printf("%d %d\n", saw, others);
        // The runs overlap: a till that was first to go waits for the other's first booking.
        if (i == 0)
            for (QDeadlineTimer bound(30000); others == 0 && !bound.hasExpired();
                 QThread::msleep(1))
                others = db.scalar(QStringLiteral(
                                       "SELECT COUNT(*) FROM ChangeProduct WHERE PrevBillNo = ?"),
                                   {other})
                             .toInt();
    }
    return 0;
}

std::unique_ptr<QProcess> startTill(const QStringList &args)
{
    auto till = std::make_unique<QProcess>();
    till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till->start(QCoreApplication::applicationFilePath(), args);
    return till;
}

// Whether the process has stopped (a signal to stop is taken when it next runs).
bool hasStopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && line.mid(end + 2, 1) == "T";
}

// The tills' bookings in the order they were stored.
QList<int> bookingsInOrder(kv::db::Database &db)
{
    QList<int> tills;
    const kv::db::RecordSet rows
        = db.query(QStringLiteral("SELECT PrevBillNo FROM ChangeProduct ORDER BY _rowid_"));
    for (int r = 0; r < rows.recordCount(); ++r)
        tills << rows.value(r, 0).toInt();
    return tills;
}

} // namespace

class TestFileTurns : public QObject
{
    Q_OBJECT

private slots:
    // Three tills come, one after another, while the file is held; the first of them dies or
    // stops while it waits, or waits on. Once the file comes free they write in the order they
    // came; a dead till's place goes with it at once, a stopped till's is passed by, and the
    // stopped till writes once it runs again.
    void waitingTillsGoInTheOrderTheyCame_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("all wait on") << QString() << QList<int> {1, 2, 3};
        QTest::newRow("the first dies while it waits") << QStringLiteral("killed") << QList<int> {2, 3};
        QTest::newRow("the first stops while it waits") << QStringLiteral("stopped") << QList<int> {2, 3, 1};
    }
    void waitingTillsGoInTheOrderTheyCame()
    {
        QFETCH(QString, first);
        QFETCH(QList<int>, order);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString file = shop.spec().database;
        kv::db::Database &db = shop.db();
        db.beginTransaction();

        std::vector<std::unique_ptr<QProcess>> tills;
        for (int till = 1; till <= 3; ++till) {
            tills.push_back(startTill({QStringLiteral("--one-booking"), file, QString::number(till)}));
            QVERIFY(tills.back()->waitForStarted());
            // In the line before the next comes.
            QTRY_COMPARE_WITH_TIMEOUT(kv::db::FileTurns::placesHeld(file), till, 30000);
        }
        const pid_t firstTill = pid_t(tills.front()->processId());
        if (first == QLatin1String("killed")) {
            tills.front()->kill();
            QVERIFY(tills.front()->waitForFinished());
        } else if (first == QLatin1String("stopped")) {
            ::kill(firstTill, SIGSTOP);
            // Stopped while it waits, never while it holds the file.
            QTRY_VERIFY_WITH_TIMEOUT(hasStopped(firstTill), 30000);
        }
        db.commit();

        for (size_t t = 1; t < tills.size(); ++t)
            QVERIFY2(kv::test::readUntil(*tills[t], QStringLiteral("stored")).contains(QStringLiteral("stored")),
                     qPrintable(QStringLiteral("till %1 stored nothing").arg(t + 1)));
        if (first == QLatin1String("stopped")) {
            // Both behind it went while it stood; it comes in after them.
            QCOMPARE(bookingsInOrder(db), QList<int>({2, 3}));
            ::kill(firstTill, SIGCONT);
            QVERIFY(kv::test::readUntil(*tills.front(), QStringLiteral("stored")).contains(QStringLiteral("stored")));
        }
        for (auto &till : tills)
            QVERIFY(till->state() == QProcess::NotRunning || till->waitForFinished());
        QCOMPARE(bookingsInOrder(db), order);
        QCOMPARE(kv::db::FileTurns::placesHeld(file), 0);
    }

    // The line's file is made only once a connection has to wait: a file written by one
    // connection alone (a packet, a backup) is left without one beside it.
    void aFileNobodyWaitedForHasNoLine()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString file = shop.spec().database;
        kv::db::Database &db = shop.db();
        kv::db::retryTransient(db, [&] {
            kv::db::Transaction tx(db);
            db.exec(kInsert, {1, 0});
            tx.commit();
        });
        QVERIFY(!QFile::exists(file + QStringLiteral("-turns")));

        db.beginTransaction();
        auto till = startTill({QStringLiteral("--one-booking"), file, QStringLiteral("2")});
        QVERIFY(till->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(kv::db::FileTurns::placesHeld(file), 1, 30000);
        db.commit();
        QVERIFY(kv::test::readUntil(*till, QStringLiteral("stored")).contains(QStringLiteral("stored")));
        QVERIFY(till->waitForFinished());
        QVERIFY(QFile::exists(file + QStringLiteral("-turns")));
    }

    // A waiter passes a place whose holder stopped looking after a second of its own looks,
    // each look counting for a moment at most: a pause of the whole machine between two
    // looks stood the holder as well, which has not had its turn to look again yet.
    void aHolderIsPassedByOnlyAfterASecondOfLooks_data()
    {
        QTest::addColumn<QList<qint64>>("waited"); // the waiter's wait at each of its looks
        QTest::addColumn<bool>("holderLooks"); // the holder looks between the waiter's looks
        QTest::addColumn<bool>("passed");
        QList<qint64> steady;
        for (qint64 ms = 0; ms <= 1020; ms += 20)
            steady << ms;
        QTest::newRow("the holder stopped") << steady << false << true;
        QTest::newRow("the holder looks on") << steady << true << false;
        QTest::newRow("the machine stood for 0.99 s")
            << QList<qint64> {0, 20, 1010} << false << false;
        QTest::newRow("the machine stood twice")
            << QList<qint64> {0, 600, 1200, 1220} << false << false;
    }
    void aHolderIsPassedByOnlyAfterASecondOfLooks()
    {
        QFETCH(QList<qint64>, waited);
        QFETCH(bool, holderLooks);
        QFETCH(bool, passed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("shop.db"));
        kv::db::FileTurns holder, waiter;
        holder.open(file);
        waiter.open(file);
        holder.join();
        QVERIFY(holder.holdsPlace());
        QVERIFY(holder.mayGo(0));
        waiter.join();
        QVERIFY(waiter.holdsPlace());
        bool went = false;
        for (const qint64 ms : waited) {
            if (holderLooks)
                QVERIFY(holder.mayGo(ms));
            went = waiter.mayGo(ms);
        }
        QCOMPARE(went, passed);
    }

    // The line's gate is held only while a number is taken: a connection waits for a taker
    // that a busy machine put aside and takes its place; one whose taker stopped while it held
    // the gate goes without a place after a moment.
    void theGateIsWaitedForAMomentAtMost_data()
    {
        QTest::addColumn<int>("heldMs"); // -1: never let go
        QTest::addColumn<bool>("placed");
        QTest::newRow("let go after 5 ms") << 5 << true;
        QTest::newRow("never let go") << -1 << false;
    }
    void theGateIsWaitedForAMomentAtMost()
    {
        QFETCH(int, heldMs);
        QFETCH(bool, placed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("shop.db"));
        kv::db::FileTurns first;
        first.open(file);
        first.join(); // the line's file made
        first.leave();
        const int fd
            = ::open(QFile::encodeName(file + QStringLiteral("-turns")).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        struct flock gate
        {
        };
        gate.l_type = F_WRLCK;
        gate.l_whence = SEEK_SET;
        gate.l_len = 1;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &gate), 0);
        std::thread taker;
        if (heldMs >= 0)
            taker = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
                struct flock open = gate;
                open.l_type = F_UNLCK;
                ::fcntl(fd, F_OFD_SETLK, &open);
            });
        kv::db::FileTurns turns;
        turns.open(file);
        turns.join();
        if (taker.joinable())
            taker.join();
        ::close(fd);
        QCOMPARE(turns.holdsPlace(), placed);
    }

    // Two tills booking back to back: whenever one books while the other waits for the file,
    // the other books before its next booking; the one that has just written never takes the
    // file again ahead of the one waiting.
    void aTillBookingBackToBackLetsTheWaitingOneIn()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString file = shop.spec().database;
        constexpr int kBookings = 150;
        std::vector<std::unique_ptr<QProcess>> tills;
        for (const auto &[till, other] : {std::pair {1, 2}, std::pair {2, 1}}) {
            tills.push_back(startTill({QStringLiteral("--booking-run"), file, QString::number(till),
                                       QString::number(other), QString::number(kBookings)}));
            QVERIFY(tills.back()->waitForStarted());
            QVERIFY(kv::test::readUntil(*tills.back(), QStringLiteral("ready")).contains(QStringLiteral("ready")));
        }
        for (auto &till : tills) {
            till->write("go\n");
            QVERIFY(till->waitForBytesWritten());
        }
        int met = 0;
        for (size_t t = 0; t < tills.size(); ++t) {
            QProcess &till = *tills[t];
            QVERIFY(till.waitForFinished(120000));
            QCOMPARE(till.exitCode(), 0);
            const QList<QByteArray> lines = till.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), kBookings);
            for (int i = 0; i + 1 < kBookings; ++i) {
                const QList<QByteArray> now = lines[i].split(' '), next = lines[i + 1].split(' ');
                if (now.value(0) != "1")
                    continue;
                ++met;
                QVERIFY2(next.value(1).toInt() > now.value(1).toInt(),
                         qPrintable(QStringLiteral("till %1 booked again ahead of the waiting till "
                                                   "(its bookings %2 and %3)")
                                        .arg(t + 1)
                                        .arg(i)
                                        .arg(i + 1)));
            }
        }
        // The two met at the file.
        QVERIFY(met > 0);
        kv::db::Database &db = shop.db();
        QCOMPARE(bookingsInOrder(db).size(), 2 * kBookings);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--one-booking"))
        return oneBooking(args.at(2), args.at(3).toInt());
    if (args.size() == 6 && args.at(1) == QLatin1String("--booking-run"))
        return bookingRun(args.at(2), args.at(3).toInt(), args.at(4).toInt(), args.at(5).toInt());
    TestFileTurns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileturns.moc"
