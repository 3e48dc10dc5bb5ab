// The live pull from the head office (the PostgreSQL stand-in): the till's clock finds a new
// challan and shows the toolbar's challan button; the button opens the live pull window,
// Preview prints the challan, and Select All and Receive pull it into a goods packet, which
// the receiving window imports: the pieces are in the shop's Barcode table.

#include "road.h"

#include "support/standins/headoffice_standin.h"

#include "core/headoffice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

using kv::e2e::Road;

namespace {

// The local minute nearest to `from` in which the till looks for new challans.
QDateTime nextCheckMinute(const QDateTime &from)
{
    const QDateTime start(from.date(), QTime(from.time().hour(), from.time().minute()), Qt::UTC);
    for (int m = 1; m < 24 * 60; ++m) {
        const QDateTime at = start.addSecs(60 * m);
        if (at.time().minute() == kv::core::syncMinute(at.date(), KELVORA_VERSION_PATCH))
            return at;
    }
    return {};
}

QImage grabOf(const kv::e2e::XvfbDisplay &display, const QString &file)
{
    return display.grab(file) ? QImage(file) : QImage();
}

// Where two pictures of one strip differ.
QRect changed(const QImage &a, const QImage &b, const QRect &strip)
{
    QRect box;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class tst_livepull_road : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void receiveChallanFromTheHeadOffice()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        Road road(display());
        road.seedShop({Road::kClerk});
        QString shopNo;
        {
            const auto db = road.database();
            shopNo = db->scalar(QStringLiteral("SELECT Slicensesno FROM AppConfigure")).toString();
        }
        QVERIFY(road.linkHeadOffice(ho.spec()));

        // The program's clock is put some time before a minute of the new-challan check, so
        // that the toolbar is seen without the button first. When the login and the sale frame
        // take longer than that (a busy machine), the program is started again with a lead
        // from the time they took.
        const QDateTime check = nextCheckMinute(QDateTime::currentDateTimeUtc());
        QVERIFY(check.isValid());
        ho.setIssuedChallans(shopNo, 1);
        ho.addChallan(shopNo, QStringLiteral("0000501"), QStringLiteral("P01"), 3, QStringLiteral("ST5"), check.date());

        const QString shot = road.folder() + QStringLiteral("/../shot.png");
        qint64 leadMs = 30000;
        int copy = -1;
        kv::e2e::WindowId main;
        QPoint frame;
        QRect client;
        QRect strip;
        QImage before;
        qint64 checkInMs = 0; // from the picture before to the check minute on the program's clock
        for (int attempt = 0;; ++attempt) {
            QElapsedTimer started;
            started.start();
            road.setEnvironment(
                QStringLiteral("TZ"),
                kv::e2e::zoneShowing(check.addMSecs(-leadMs), QDateTime::currentDateTimeUtc()));
            copy = road.start();
            main = road.logInToMainWindow();
            QVERIFY(!main.isEmpty());
            frame = road.openSaleGoodsAt(main);
            QVERIFY(!frame.isNull());
            // The challan button shows on the toolbar, above the frame.
            client = road.windowGeometry(main);
            strip = QRect(client.left(), client.top(), client.width(), frame.y());
            before = grabOf(display(), shot);
            QVERIFY(!before.isNull());
            const qint64 took = started.elapsed();
            checkInMs = leadMs - took;
            if (checkInMs >= 5000)
                break;
            QVERIFY2(attempt < 2,
                     qPrintable(QStringLiteral("the sale frame took %1 ms").arg(took)));
            QVERIFY(road.exitFromMainWindow(main));
            QCOMPARE(road.waitExit(copy), 0);
            leadMs = 2 * took + 30000;
        }
        QRect button;
        const auto found = kv::e2e::poll(
            [&] {
                const QImage now = grabOf(display(), shot);
                button = now.isNull() ? QRect() : changed(before, now, strip);
                return button.width() > 8 && button.height() > 8;
            },
            checkInMs + 70000);
        QVERIFY(found);
        road.clickIn(main, button.center() - client.topLeft());

        // The live pull window: a third of the main window in and down inside the frame.
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display().name());
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), main, QStringLiteral("_NET_FRAME_EXTENTS")});
        xprop.waitForFinished(kv::e2e::kSignBound);
        const QStringList extents = QString::fromLatin1(xprop.readAllStandardOutput()).section(u'=', 1).split(u',');
        const int outerWidth = client.width() + extents.value(0).trimmed().toInt() + extents.value(1).trimmed().toInt();
        const int outerHeight = client.height() + extents.value(2).trimmed().toInt() + extents.value(3).trimmed().toInt();
        const QPoint pull = QPoint(outerWidth / 3, frame.y() + outerHeight / 3);
        // The list shows a second after the wait picture: Receive with nothing ticked is
        // refused once it is there. Then Select All and Receive.
        const QPoint receive = pull + kv::e2e::twips(1880, 1610);
        QVERIFY(kv::e2e::poll(
            [&] {
                road.clickIn(main, receive);
                return !road.windows(QStringLiteral("^Kelvora$")).isEmpty();
            },
            kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));

        // Preview: the challan printed, its lines in temReceiveProduct until the print closes.
        const QPoint selectAll = pull + kv::e2e::twips(720, 1610);
        road.clickIn(main, selectAll);
        road.clickIn(main, pull + kv::e2e::twips(2857, 1610));
        const auto print = road.waitWindow(QStringLiteral("^All Shop Bill$"));
        QVERIFY(!print.isEmpty());
        QCOMPARE(road.rows(QStringLiteral("temReceiveProduct"), QStringLiteral("Billno = '0000501'")), 1);
        QVERIFY(road.waitActive(print));
        road.key(QStringLiteral("alt+F4"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^All Shop Bill$")));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("temReceiveProduct")) == 0; }, kv::e2e::kSignBound));

        // The list again with nothing ticked; Select All kept its caption, so the first press
        // unticks and the second ticks. Then Receive.
        road.clickIn(main, selectAll);
        road.clickIn(main, selectAll);
        road.clickIn(main, receive);

        // The receiving window imports the pull and removes the packet's folder as it closes.
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("Barcode")) == 3; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Billno = '0000501' AND StyleNo = 'ST5' AND Status = '1'")), 3);
        QCOMPARE(road.rows(QStringLiteral("ReceiveProduct"), QStringLiteral("Billno = '0000501'")), 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(copy), 0);
    }
};

QTEST_MAIN(tst_livepull_road)
#include "tst_livepull_road.moc"
