// The head-office link against a PostgreSQL stand-in: reachability, connecting, bound
// procedure calls, the sync minute and the new-challan check.

#include "support/databases/fixture.h"
#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "core/headoffice.h"
#include "core/headofficeindicator.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"

#include <QLabel>
#include <QTcpServer>
#include <QTest>

namespace {

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port.
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(): serverPort() gives 0 once the server no longer listens.
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestHeadOffice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        // The sync minute depends on the date, so the 43 expected after connecting holds for this
        // day.
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 30), QTime(10, 0)));
    }
    void cleanup() { kv::test::CleanSlate::clean(); }

    // The expected minutes fit this sum: day + month + two-digit year, then the revision taken off
    // or added. 15 May 2024 gives 15 + 5 + 24 = 44, less 27 = 17; 30 May gives 59 + 27 = 86,
    // halved to 43.
    void syncMinute_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("minute");
        QTest::newRow("Wednesday, even: less") << QDate(2024, 5, 15) << 27 << 17;
        QTest::newRow("Thursday, odd: more, halved") << QDate(2024, 5, 30) << 27 << 43;
        // 31 + 12 + 23 = 66 is halved to 33; adding 27 makes 60, which is halved again to 30.
        QTest::newRow("Sunday, halved twice") << QDate(2023, 12, 31) << 27 << 30;
        // Halves round to the even number: 30.5 becomes 30 here and 31.5 becomes 32 in the next
        // row. Adding 27 gives 57 and 59.
        QTest::newRow("61 / 2 gives 30") << QDate(2024, 7, 30) << 27 << 57;
        QTest::newRow("63 / 2 gives 32") << QDate(2024, 8, 31) << 27 << 59;
        // 1 + 1 + 24 = 26, less 27, is -1: the result is not held at zero.
        QTest::newRow("negative") << QDate(2024, 1, 1) << 27 << -1;
        QTest::newRow("quartered") << QDate(2024, 5, 30) << 50 << 27;
        // 33 + 77 = 110, and 27.5 again goes to the even 28.
        QTest::newRow("110 / 4 gives 28") << QDate(2023, 12, 31) << 77 << 28;
    }
    void syncMinute()
    {
        QFETCH(QDate, date);
        QFETCH(int, revision);
        QFETCH(int, minute);
        QCOMPARE(kv::core::syncMinute(date, revision), minute);
    }

    // The lamp as a window paints it: hidden while the link is not shown, else green or red
    // in the middle of the label.
    void colours()
    {
        struct Case
        {
            kv::core::HeadOfficeLink link;
            bool visible;
            QColor middle;
        };
        using kv::core::HeadOfficeLink;
        // clang-format off
        const Case cases[] = {
            {.link = HeadOfficeLink::shownAs(true),  .visible = true,  .middle = QColor(0, 192, 0)},
            {.link = HeadOfficeLink::shownAs(false), .visible = true,  .middle = QColor(255, 0, 0)},
            {.link = HeadOfficeLink(),               .visible = false, .middle = QColor(255, 0, 0)},
        };
        // clang-format on
        QWidget window;
        QLabel lamp(&window);
        lamp.setGeometry(0, 0, 16, 16);
        // A child of a hidden window is never visible, so the window is shown before isVisible()
        // is asked.
        window.show();
        for (const Case &c : cases) {
            kv::core::paintIndicator(&lamp, c.link);
            QCOMPARE(lamp.isVisible(), c.visible);
            // grab() renders a hidden label too, which is why the row that is not shown still has
            // a colour to compare.
            QCOMPARE(lamp.grab().toImage().pixelColor(8, 8), c.middle);
        }
    }

    void connectsOnceAndSendsBoundArguments()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(folder);

        QVERIFY(korv_PingHost(gHeadOfficeServer));
        QVERIFY(korv_ConnectHeadOffice());
        QVERIFY(gHeadOfficeOnline);
        QVERIFY(gHeadOfficeConnection.isOpen());
        QCOMPARE(gSyncInterval, std::int16_t(43));

        // A later screen only confirms the open link; the minute stays the first one's.
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        // Cleared by hand, so that only the second connect can have set it again. The date moved
        // to 15 May would give 17 at revision 27, so a minute worked out anew would not stay 43.
        gHeadOfficeOnline = false;
        QVERIFY(korv_ConnectHeadOffice());
        QVERIFY(gHeadOfficeOnline);
        QCOMPARE(gSyncInterval, std::int16_t(43));

        // Values that change if they are pasted into SQL text or turned into numbers: quotes, a
        // statement end, leading zeros. They must arrive character for character.
        const QStringList goods = {QStringLiteral("B'01"),
                                   QStringLiteral("12'); DROP TABLE x;--"),
                                   QStringLiteral("0000077"),
                                   QStringLiteral("0"),
                                   QStringLiteral("Cash"),
                                   QStringLiteral("30/05/2024")};
        QVariantList args;
        for (const QString &g : goods)
            args << g;
        kv::core::callHeadOfficeProcedure(QStringLiteral("SaleGoods"), args);
        // One inner list per call, so this also proves that the procedure ran exactly once.
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")), QList<QStringList> {goods});

        kv::core::callHeadOfficeProcedure(QStringLiteral("SaleCom"),
                                          {QStringLiteral("AB0001"),
                                           QStringLiteral("0000042"),
                                           1250.5,
                                           0.0,
                                           1250.5,
                                           12.51,
                                           QStringLiteral("30/05/2024"),
                                           QStringLiteral("Sale")});
        QCOMPARE(
            office.calls(QStringLiteral("SaleCom")),
            (QList<QStringList> {
                {"AB0001", "0000042", "1250.5", "0", "1250.5", "12.51", "30/05/2024", "Sale"}}));

        // The name cannot be bound: anything but a plain name is refused before the call.
        QVERIFY_THROWS_EXCEPTION(
            kv::db::DbError,
            kv::core::callHeadOfficeProcedure(QStringLiteral("SaleCom; DROP TABLE x"), {}));
        // The head office's own refusal reaches the caller.
        QVERIFY_THROWS_EXCEPTION(
            kv::db::DbError,
            kv::core::callHeadOfficeProcedure(QStringLiteral("NoSuchProcedure"), {1}));
    }

    void unreachableOrRefused_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("database");
        QTest::newRow("no address") << QString() << false << QString();
        QTest::newRow("closed port") << QStringLiteral("127.0.0.1") << true << QString();
        QTest::newRow("catalogue missing")
            << QStringLiteral("127.0.0.1") << false << QStringLiteral("no_such_mis");
    }
    void unreachableOrRefused()
    {
        QFETCH(QString, server);
        QFETCH(bool, closedPort);
        QFETCH(QString, database);
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        // Sets up a working link first; the lines below then break just the part that the row
        // names.
        office.useAsHeadOffice(folder);
        gHeadOfficeServer = server;
        // The fetched bool hides the function of the same name, hence the :: in the call.
        if (closedPort)
            folder.setSetting(QStringLiteral("HeadOffice/Port"), ::closedPort());
        if (!database.isEmpty())
            folder.setSetting(QStringLiteral("HeadOffice/Database"), database);

        // Starts as true, so the check below proves that a failed connect clears the flag.
        gHeadOfficeOnline = true;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!korv_ConnectHeadOffice());
        QVERIFY(!gHeadOfficeOnline);
        QVERIFY(!gHeadOfficeConnection.isOpen());
        QCOMPARE(gSyncInterval, std::int16_t(0));
        QVERIFY_THROWS_EXCEPTION(
            kv::db::DbError,
            kv::core::callHeadOfficeProcedure(QStringLiteral("SaleGoods"), {1, 2, 3, 4, 5, 6}));
        QVERIFY(office.calls(QStringLiteral("SaleGoods")).isEmpty());
        // The missing-database row is left out because its server does listen; only the database
        // is absent.
        if (closedPort || server.isEmpty())
            QVERIFY(!korv_PingHost(gHeadOfficeServer));
    }

    void newChallanCheck()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QVERIFY(gShopConnection.open(shop.spec()));
        // The quote in the licence must survive both the insert here and the lookup at the head
        // office.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("1'01")}.insert(gShopConnection);
        // Three rows but two different bill numbers, C1 and C2: the shop has received two
        // challans.
        gShopConnection.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, Pid) VALUES "
                                            "('C1', 'a'), ('C1', 'b'), ('C2', 'c')"));
        int shown = 0;
        kv::core::registerAction(QStringLiteral("havrel.showChallanButton"), [&] { ++shown; });

        // Not connected: the check is skipped quietly and may run at a later minute.
        korv_CheckNewChallans();
        QCOMPARE(shown, 0);
        QVERIFY(!gChallanCheckDone);

        office.useAsHeadOffice(folder);
        QVERIFY(korv_ConnectHeadOffice());
        // Two issued against two received: nothing is new, so the button stays hidden. Counting
        // rows instead of bills would give three.
        office.setIssuedChallans(QStringLiteral("1'01"), 2);
        korv_CheckNewChallans();
        // Set as soon as the check has been handed over, before the answer is waited for.
        QVERIFY(gChallanCheckDone);
        // Lets the sender finish first; otherwise a count of 0 could just mean that no answer had
        // come yet.
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(shown, 0);

        office.setIssuedChallans(QStringLiteral("1'01"), 3);
        // gChallanCheckDone is still true here, yet the check runs again: the function does not
        // itself stop on the flag. Three issued against two received now shows the button.
        korv_CheckNewChallans();
        // The check goes on the head office's sender: the button shows once it answered.
        QCOMPARE(shown, 0);
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(shown, 1);
    }
};

// The lamp test creates widgets, which need a QApplication, so the guiless main will not do here.
QTEST_MAIN(TestHeadOffice)
#include "tst_headoffice.moc"
