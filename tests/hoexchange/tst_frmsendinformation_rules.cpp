// The sending window's pace: which span takes which pace, the one tick that starts the
// gathering, the dispatch mark, the close, and the countdown's course.

#include "hoexchange/frmsendinformation_rules.h"

#include <QTest>

using namespace kv::hoexchange;

// Drives SendPacer by hand, with no timers, to pin how a send runs for a given span. sendPaceFor
// picks the pace, and a pacer built from it then takes two separate kinds of tick: progressTick
// moves the bar and reports gathering and close, while countdownTick changes the text. paceBySpan
// follows the bar and countdownCourse the text and the two intervals.
class tst_frmsendinformation_rules : public QObject
{
    Q_OBJECT

private slots:
    void paceBySpan_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("first");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("gatheringAt");
        QTest::addColumn<int>("closingTick");
        // Counting from 0, eight steps of 1.12 give 8.96, where gathering starts, and the 90th
        // gives 100.8.
        QTest::newRow("0") << 0 << "2 Munite Remaining" << 1.12 << 8.96 << 90;
        // Forty steps of 2.5 make exactly 100, yet the close is expected at tick 41, so reaching
        // 100 is not enough to close.
        QTest::newRow("1") << 1 << "55 Seceond Remaining" << 2.5 << 10.0 << 41;
        QTest::newRow("10") << 10 << "55 Seceond Remaining" << 2.5 << 10.0 << 41;
        QTest::newRow("11") << 11 << "2 Munite Remaining" << 1.12 << 8.96 << 90;
        QTest::newRow("32") << 32 << "2 Munite Remaining" << 1.12 << 8.96 << 90;
    }
    void paceBySpan()
    {
        QFETCH(int, span);
        QFETCH(QString, first);
        QFETCH(double, step);
        QFETCH(double, gatheringAt);
        QFETCH(int, closingTick);
        const std::optional<SendPace> pace = sendPaceFor(span);
        QVERIFY(pace);
        QCOMPARE(pace->countdown, first);
        QCOMPARE(pace->barStep, step);
        SendPacer pacer(*pace);
        int gatherings = 0;
        int firstDispatchTick = 0;
        for (int tick = 1; tick <= 200; ++tick) {
            const SendPacer::ProgressTick t = pacer.progressTick();
            if (t == SendPacer::ProgressTick::StartGathering) {
                ++gatherings;
                QVERIFY(qAbs(pacer.bar() - gatheringAt) < 0.001);
            }
            // Ticks count from 1, so 0 can stand for "not due yet".
            if (!firstDispatchTick && pacer.dispatchDue()) {
                firstDispatchTick = tick;
                // Due on the first step at 54 or beyond: 55 with steps of 2.5, 54.88 with 1.12.
                QVERIFY(pacer.bar() >= 54 && pacer.bar() - step < 54);
            }
            if (t == SendPacer::ProgressTick::Close) {
                QCOMPARE(tick, closingTick);
                break;
            }
        }
        QCOMPARE(gatherings, 1);
        QVERIFY(firstDispatchTick > 0);
        QVERIFY(!sendPaceFor(33));
    }

    void countdownCourse()
    {
        SendPacer minutes(*sendPaceFor(0));
        QStringList seen;
        for (int i = 0; i < 9; ++i) {
            // Ticks before reading, so the first entry is the text after one tick, not the
            // starting one.
            minutes.countdownTick();
            seen << minutes.countdown();
        }
        QCOMPARE(seen, QStringList({"2 Munite Remaining", "2 Munite Remaining", "2 Munite Remaining",
                                    "2 Munite Remaining", "2 Munite Remaining", "2 Munite Remaining",
                                    "1 Munite Remaining", "55 Seceond Remaining", "50 Seceond Remaining"}));
        QCOMPARE(minutes.progressInterval(), 1100);
        QCOMPARE(minutes.countdownInterval(), 4600);

        SendPacer seconds(*sendPaceFor(5));
        seconds.countdownTick();
        QCOMPARE(seconds.countdown(), QStringLiteral("50 Seceond Remaining"));
        QCOMPARE(seconds.progressInterval(), 850);
        QCOMPARE(seconds.countdownInterval(), 4150);
    }
};

QTEST_GUILESS_MAIN(tst_frmsendinformation_rules)
#include "tst_frmsendinformation_rules.moc"
