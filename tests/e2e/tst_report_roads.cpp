// The report centre in the real `kelvora`: after a cash sale, Report, Goods Report, Sales
// Goods over today and Show open the daily sales preview; closing it leaves the program running.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

class TestReportRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void dailySalesOfTodaysSale()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{QStringLiteral("ST0000000001"), QStringLiteral("1000"), {QStringLiteral("A1")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.openSaleGoods(main));
        QVERIFY(road.sellForCash({QStringLiteral("ST0000000001")}, QStringLiteral("1000")));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);

        // Report, Goods Report: the Goods tab with Changes Goods chosen; Tab into the options,
        // three Downs to Sales Goods ("Retail Sale" in the first key), Enter shows.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+r"));
        road.key(QStringLiteral("Down Down Return"));
        road.key(QStringLiteral("Tab"));
        road.key(QStringLiteral("Down Down Down"));
        road.key(QStringLiteral("Return"));
        const auto preview = road.waitWindow(QStringLiteral("^ Sales Goods Information$"));
        QVERIFY(!preview.isEmpty());

        // Closing the preview (the window manager's close) leaves the program running.
        QVERIFY(road.waitActive(preview));
        road.key(QStringLiteral("alt+F4"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^ Sales Goods Information$")));
        QVERIFY(road.running());
    }
};

QTEST_MAIN(TestReportRoads)
#include "tst_report_roads.moc"
