// Send Information by pen drive in the real `kelvora`: after a cash sale, the range dialog
// takes the dates by keys, the sending window counts down to its close and leaves the packet
// on a folder standing in for the drive, and the finished send is told; the packet holds the
// sale.

#include "road.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using kv::e2e::Road;

class tst_send_information_road : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void sendInformationByPenDrive()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{QStringLiteral("ST0000000001"), QStringLiteral("1000"), {QStringLiteral("A1")}}});
        const QString drive = road.seedTransferDrive();
        const QString shop = road.shopName();

        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.openSaleGoods(main));
        QVERIFY(road.sellForCash({QStringLiteral("ST0000000001")}, QStringLiteral("1000")));

        // The pen drive takes no range that ends today: the sale is booked as yesterday's,
        // and the range is the day before it and yesterday (the 55-second pace).
        const QDate yesterday = QDate::currentDate().addDays(-1);
        {
            const auto db = road.database();
            for (const char *table : {"Barcode", "SaleDetail", "SaleAccount"})
                db->exec(QStringLiteral("UPDATE %1 SET SaleDate = ? WHERE SaleDate IS NOT NULL").arg(QLatin1String(table)),
                         {yesterday});
        }

        // File, Open, Send Information: the range dialog opens with the start date's day
        // chosen; each date typed as the program shows it (the C locale's short form).
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Down Down Down Return"));
        const QLocale c = QLocale::c();
        const QString format = c.dateFormat(QLocale::ShortFormat);
        QVERIFY(!road.exists(shop));
        road.type(c.toString(yesterday.addDays(-1), format));
        road.key(QStringLiteral("Tab"));
        road.type(c.toString(yesterday, format));
        road.key(QStringLiteral("Tab space"));

        // The sending window gathers and copies the packet to the drive; at its close it
        // removes the outgoing folder beside the program.
        const QString sent = drive + QLatin1Char('/') + shop + QStringLiteral("/Send Data.dll");
        QVERIFY(kv::e2e::poll([&] { return road.exists(shop); }, kv::e2e::kSignBound));
        QVERIFY(kv::e2e::poll([&] { return QFile::exists(sent); }, kv::e2e::kSignBound));
        QVERIFY(kv::e2e::poll([&] { return !road.exists(shop); }, kv::e2e::kSignBound));
        // The finished send is told once the sending window has closed.
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "the send was not told");

        kv::db::Database packet;
        kv::db::ConnectionSpec spec;
        spec.database = sent;
        packet.open(spec);
        const kv::db::RecordSet piece = packet.query(
            QStringLiteral("SELECT Barcodenum, PaymentType, Status, SaleDate, StyleNo, UnitDiscount FROM Barcode"));
        QCOMPARE(piece.recordCount(), 1);
        QCOMPARE(piece.field(0).toString(), QStringLiteral("A1"));
        QCOMPARE(piece.field(1).toString(), QStringLiteral("Cash"));
        QCOMPARE(piece.field(2).toString(), QStringLiteral("0"));
        QCOMPARE(piece.field(3).toString(), yesterday.toString(Qt::ISODate));
        QCOMPARE(piece.field(4).toString(), QStringLiteral("ST0000000001"));
        QCOMPARE(piece.field(5).toDouble(), 0.0);

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(tst_send_information_road)
#include "tst_send_information_road.moc"
