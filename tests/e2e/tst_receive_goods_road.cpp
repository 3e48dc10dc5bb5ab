// Receive Goods from a folder standing in for the transfer drive, and from a stand-in exchange
// web server on this computer: the receiving window counts down, imports the packet and
// closes; the pieces are in shop stock, and those from the drive are sold at the till.

#include "road.h"

#include "hoexchange/goodspacketfixture.h"

#include "platform/net/netprobe.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using kv::e2e::Road;

namespace {

const QString kDriveStyle = QStringLiteral("ST0000000009");

} // namespace

class tst_receive_goods_road : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void receiveGoodsFromTheDrive()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        // The goods' names come with the head office's catalogue, not with a challan.
        road.seedGoods({});
        const QString drive = road.seedTransferDrive();
        const QString shop = road.shopName();
        {
            kv::test::GoodsPacketFile p(drive + QLatin1Char('/') + shop + QStringLiteral("G/Recive Product.dll"));
            p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 3, 900, kDriveStyle, QStringLiteral("D1"), QDate(2024, 5, 14));
            p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 3, QStringLiteral("900"), kDriveStyle, QDate(2024, 5, 14), QStringLiteral("R"));
        }

        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // File, Open, Receive Goods.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Return"));
        // The receiving window (a child of the main window) imports, then removes the packet's
        // folder as it closes.
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("Barcode")) == 3; },
                              kv::e2e::kSignBound));
        QVERIFY(kv::e2e::poll([&] { return !road.exists(shop + QStringLiteral("G")); },
                              kv::e2e::kSignBound));

        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST0000000009' AND Status = '1'")), 3);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"), QStringLiteral("StyleNo = 'ST0000000009' AND QuantityonHand = 3")), 1);

        // The goods received are on sale at the till at once.
        QVERIFY(road.openSaleGoods(main));
        QVERIFY(road.sellForCash({kDriveStyle}, QStringLiteral("1000")));
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"), QStringLiteral("UnitPrice = 900")), 1);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"), QStringLiteral("ReceiveAmount = 1000 AND ChangeAmount = 100")), 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST0000000009' AND Status = '0'")), 1);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"),
                           QStringLiteral("StyleNo = 'ST0000000009' AND QuantityonHand = 2 AND SoldQuantity = 1")),
                 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // By HTTP: the head office's web server (a stand-in on 127.0.0.1, served from this test)
    // hands over <shop>G.rar; the receiving window waits for it, then imports it.
    void receiveGoodsByHttp()
    {
        if (!kv::net::hasActiveNetworkInterface())
            QSKIP("the program receives by HTTP only on a computer that is on a network");
        Road road(display());
        road.seedShop({Road::kClerk});
        const QString shop = road.shopName();
        QTemporaryDir dir;
        kv::test::WebStandIn web;
        QVERIFY(web.ok());
        {
            kv::test::GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
            p.addLine(QStringLiteral("0000888"), QStringLiteral("P01"), 2, 700, QStringLiteral("ST8"), QStringLiteral("D1"), QDate(2024, 5, 14));
            p.addPieces(QStringLiteral("0000888"), QStringLiteral("P01"), 2, QStringLiteral("700"), QStringLiteral("ST8"), QDate(2024, 5, 14), QStringLiteral("H"));
            p.close();
            const QString archive = dir.filePath(QStringLiteral("a.zip"));
            QVERIFY(kv::test::zipPacket(archive, p.path(), shop + QStringLiteral("G/Recive Product.dll")));
            QFile zip(archive);
            QVERIFY(zip.open(QIODevice::ReadOnly));
            web.serve(QStringLiteral("/HO/") + QString::fromLatin1(QUrl::toPercentEncoding(shop + QStringLiteral("G.rar"))), zip.readAll());
        }
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE MediaSetup SET MediaType = ?"), {QStringLiteral("By HTTP")});
            db->exec(QStringLiteral("UPDATE sysinfo SET hoInitial = ?"), {QStringLiteral("HO")});
            QSettings ini(road.file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Exchange/WebServer"), web.hostAndPort());
        }

        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // File, Open, Receive Goods.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("Barcode")) == 2; },
                              kv::e2e::kSignBound));
        QVERIFY(kv::e2e::poll([&] { return !road.exists(shop + QStringLiteral("G")); },
                              kv::e2e::kSignBound));
        QVERIFY(web.requested().contains(QStringLiteral("/HO/") + QString::fromLatin1(QUrl::toPercentEncoding(shop + QStringLiteral("G.rar")))));
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST8' AND Status = '1'")), 2);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"), QStringLiteral("StyleNo = 'ST8' AND QuantityonHand = 2")), 1);

        road.key(QStringLiteral("ctrl+e"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(tst_receive_goods_road)
#include "tst_receive_goods_road.moc"
