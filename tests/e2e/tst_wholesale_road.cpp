// The wholesale road in the real `kelvora`, by the keyboard: File, Open, Whole Sale; the
// customer from the customer list, two lines from the goods list, Cash and Save. The
// invoice's account, its lines and the pieces sold are checked in the shop database.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

class TestWholesaleRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

    static inline const QString kStyleA = QStringLiteral("AB0000000001");
    static inline const QString kStyleB = QStringLiteral("AB0000000002");

private slots:
    void wholesaleInvoiceForCash()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{kStyleA, QStringLiteral("1000"), {"10", "11", "12"}},
                        {kStyleB, QStringLiteral("500"), {"20", "21"}}});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES (?, ?)"),
                     {QStringLiteral("M1"), QStringLiteral("North")});
            db->exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                                    "cus_address) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("M1"),
                      QStringLiteral("0100000001"),
                      QStringLiteral("Rivo Traders"),
                      QStringLiteral("Road 1")});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);

        // File, Open, Whole Sale: the invoice opens in the frame with the keys in its customer
        // code; Enter opens the customer list on its grid, Enter picks the customer and the
        // keys go on to the product code. (The windows live inside the main window: the road
        // follows them by the rows they leave.)
        road.key(QStringLiteral("alt+f Right Down Down Down Down Return"));
        road.key(QStringLiteral("Return Return"));

        // Two lines from the goods list: 2 of the first style, 1 of the second; Enter in the
        // order quantity proposes the invoice quantity, Enter there goes on to the discount,
        // Enter adds the line.
        for (const auto &[pick, quantity] :
             {std::pair {"Return", "2"}, std::pair {"Down Return", "1"}}) {
            road.key(QStringLiteral("Return"));
            road.key(QLatin1String(pick));
            road.type(QLatin1String(quantity));
            road.key(QStringLiteral("Return Return Return"));
        }

        // On to Paid By, which drops down: Cash proposes the whole amount in the paid amount;
        // on past the Less to Save. The list opens on its first entry, Card.
        road.key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab"));
        road.key(QStringLiteral("Down Return"));
        road.key(QStringLiteral("Tab Tab space"));

        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerAccount")) == 1; },
                              15000));
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("cus_code = '0100000001' AND PaymentType = 'Cash' "
                                          "AND CardName = 'BDT' AND TotalAmount = 2500")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("StyleNo = 'AB0000000001' AND invoice_qnty = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("StyleNo = 'AB0000000002' AND invoice_qnty = 1")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 3);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Status = '1' AND Barcodenum IN ('12', '21')")),
                 2);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"),
                           QStringLiteral("StyleNo = 'AB0000000001' AND QuantityonHand = 1 "
                                          "AND SoldQuantity = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("money_received")), 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestWholesaleRoad)
#include "tst_wholesale_road.moc"
