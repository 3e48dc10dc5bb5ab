// The receiving window's pace: the three paces by piece count, and the countdown as the
// clerk sees it tick.

#include "hoexchange/frmreciveproduct_rules.h"
#include "hoexchange/goodsimport.h"

#include <QTest>

using namespace kv::hoexchange;

class tst_frmreciveproduct_rules : public QObject
{
    Q_OBJECT

private slots:
    void paceByPieces_data()
    {
        QTest::addColumn<double>("pieces");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("ticksToFull");
        // clang-format off
        QTest::newRow("100")   << 100.0   << "10 Seceond Remaining" << 10 << 10;
        QTest::newRow("101")   << 101.0   << "55 Seceond Remaining" << 2  << 50;
        QTest::newRow("1999")  << 1999.0  << "55 Seceond Remaining" << 2  << 50;
        QTest::newRow("2000")  << 2000.0  << "2 Munite Remaining"   << 1  << 100;
        QTest::newRow("10000") << 10000.0 << "2 Munite Remaining"   << 1  << 100;
        // clang-format on
    }
    void paceByPieces()
    {
        QFETCH(double, pieces);
        QFETCH(QString, countdown);
        QFETCH(int, step);
        QFETCH(int, ticksToFull);
        const std::optional<Pace> pace = paceFor(pieces);
        QVERIFY(pace);
        QCOMPARE(pace->countdown, countdown);
        QCOMPARE(pace->progressStep, step);

        // The bar reaches exactly 100 and the next tick closes; the import starts once, at
        // the first tick past 8.
        ReceivePacer pacer(*pace);
        int starts = 0;
        for (int i = 0; i < ticksToFull; ++i)
            if (pacer.progressTick() == ReceivePacer::ProgressTick::StartImport)
                ++starts;
        QCOMPARE(pacer.progress(), 100);
        QCOMPARE(starts, step == 10 ? 1 : (step == 2 ? 2 : 4));
        QCOMPARE(pacer.progressTick(), ReceivePacer::ProgressTick::Close);
    }

    void tooManyPiecesRefused()
    {
        QVERIFY(!paceFor(10001));
        const kv::ui::Notice n = tooManyPiecesNotice();
        QCOMPARE(n.text, QStringLiteral("Cann't receive data.your selected file size exceed the maxium size limit."));
        QCOMPARE(n.title, QStringLiteral("Receive Error"));
        QCOMPARE(n.icon, kv::ui::Icon::Critical);
    }

    // The countdown's captions tick by tick, with the progress timer's interval after each.
    // After an import the clerk hears of every photo that did not arrive: the ones that could
    // not be written by their employee and why, the unreadable ones by their employee, the
    // codes passed over on purpose as such; nothing when all arrived.
    void photosTold()
    {
        ImportResult r;
        QVERIFY(!kv::hoexchange::photosNotice(r));
        r.unreadablePhotos = {QStringLiteral("E7 (Rina Akter)"), QStringLiteral("E9")};
        QCOMPARE(kv::hoexchange::photosNotice(r)->text,
                 QStringLiteral("The photos of E7 (Rina Akter), E9 could not be read and were left out."));
        r.photoFailures = {QStringLiteral("EMP01 (Rahim Uddin)")};
        r.photoFailureReason = QStringLiteral("the disk of the folder '/shop/Image' is full");
        r.skippedPhotos = {QStringLiteral("../x")};
        QCOMPARE(kv::hoexchange::photosNotice(r)->text,
                 QStringLiteral("The photos of EMP01 (Rahim Uddin) could not be written: the disk of the "
                                "folder '/shop/Image' is full. The photos stored before are kept.\n"
                                "The photos of E7 (Rina Akter), E9 could not be read and were left out.\n"
                                "The photos of ../x were left out: a photo file is named only by an "
                                "employee code of letters, digits, \"_\" and \"-\"."));
        QCOMPARE(kv::hoexchange::photosNotice(r)->icon, kv::ui::Icon::Exclamation);
    }

    void countdown_data()
    {
        QTest::addColumn<double>("pieces");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("progressIntervals");
        // clang-format off
        QTest::newRow("fast: a one-digit count reads as minutes")
            << 50.0 << QStringList {"5 Seceond Remaining", "5 Munite Remaining"} << QList<int> {400, 1500};
        QTest::newRow("slow: six ticks on 2 minutes, then 1, then 55 seconds")
            << 5000.0
            << QStringList {"2 Munite Remaining", "2 Munite Remaining", "2 Munite Remaining", "2 Munite Remaining",
                            "2 Munite Remaining", "2 Munite Remaining", "1 Munite Remaining", "55 Seceond Remaining",
                            "50 Seceond Remaining"}
            << QList<int> {1500, 1500, 1500, 1500, 1500, 1500, 1500, 1000, 1100};
        // clang-format on
    }
    void countdown()
    {
        QFETCH(double, pieces);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, progressIntervals);
        ReceivePacer pacer(*paceFor(pieces));
        QStringList shown;
        QList<int> intervals;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            pacer.countdownTick();
            shown << pacer.countdown();
            intervals << pacer.progressInterval();
        }
        QCOMPARE(shown, captions);
        QCOMPARE(intervals, progressIntervals);
    }
};

QTEST_MAIN(tst_frmreciveproduct_rules)
#include "tst_frmreciveproduct_rules.moc"
