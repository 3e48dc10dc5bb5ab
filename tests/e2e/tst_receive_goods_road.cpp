// Receive Goods from a folder standing in for the transfer drive: the receiving window counts
// down, imports the packet and closes; the pieces are in shop stock.

#include "road.h"

#include "hoexchange/goodspacketfixture.h"

#include <QTest>

using kv::e2e::Road;

class tst_receive_goods_road : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void receiveGoodsFromTheDrive()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        const QString drive = road.seedTransferDrive();
        const QString shop = road.shopName();
        {
            kv::test::GoodsPacketFile p(drive + QLatin1Char('/') + shop + QStringLiteral("G/Recive Product.dll"));
            p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 3, 900, QStringLiteral("ST9"), QStringLiteral("D1"), QDate(2024, 5, 14));
            p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 3, QStringLiteral("900"), QStringLiteral("ST9"), QDate(2024, 5, 14), QStringLiteral("R"));
        }

        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // File, Open, Receive Goods.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Return"));
        // The receiving window (a child of the main window) imports, then removes the packet's
        // folder as it closes.
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("Barcode")) == 3; }, 30000));
        QVERIFY(kv::e2e::poll([&] { return !road.exists(shop + QStringLiteral("G")); }, 30000));

        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST9' AND Status = '1'")), 3);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"), QStringLiteral("StyleNo = 'ST9' AND QuantityonHand = 3")), 1);

        road.key(QStringLiteral("ctrl+e"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(tst_receive_goods_road)
#include "tst_receive_goods_road.moc"
