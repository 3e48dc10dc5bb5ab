// The exchange roads in the real `kelvora`: a cash sale of two styles, then Change Goods from
// the File menu, the bill, Open; the first line taken back by the grid's right-click menu, a
// piece of the other style added by its code, cash received, Finish. The old bill is
// replaced by the new one and the pieces move. A member card on the exchange screen takes its
// percent off the new goods only; a bill of 22 lines is exchanged piece for piece.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyleA = QStringLiteral("ST0000000001"); // 1000
const QString kStyleB = QStringLiteral("ST0000000002"); // 800
const QString kStyleP = QStringLiteral("ST0000000003"); // a Panjabi of 2500
const QString kStyleT = QStringLiteral("ST0000000004"); // a Trouser of 2000

// Waits until the piece is taken back (held by the exchange at "9").
bool takenBack(const Road &road, const char *barcode)
{
    return kv::e2e::poll(
        [&] {
            return road.rows(QStringLiteral("Barcode"),
                             QStringLiteral("Barcodenum = '%1' AND Status = '9'")
                                 .arg(QLatin1String(barcode)))
                == 1;
        },
        kv::e2e::kSignBound);
}

// Waits until Finish has stored the new bill 2 and the exchange screen is gone; the memo's
// refusal (no printer) is answered on the way.
bool finished(const Road &road, const kv::e2e::WindowId &main)
{
    if (!kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 2")) == 1;
            },
            kv::e2e::kSignBound))
        return false;
    if (!road.answer(QStringLiteral("^Kelvora$")))
        return false;
    return kv::e2e::poll(
        [&] { return !road.windowName(main).contains(QLatin1String("Change Goods")); },
        kv::e2e::kSignBound);
}

} // namespace

class TestExchangeRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void exchangeOfGoods()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods(
            {{kStyleA, QStringLiteral("1000"), {QStringLiteral("A1"), QStringLiteral("A2")}},
             {kStyleB, QStringLiteral("800"), {QStringLiteral("B1")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        // Bill 1: B1 then A1, cash.
        QVERIFY(road.openSaleGoods(main));
        QVERIFY(road.sellForCash({kStyleB, kStyleA}, QStringLiteral("2000")));

        // File, Open, Change Goods: the bill check; bill 1 and Open bring the exchange screen
        // up maximised in place of the sale screen.
        QVERIFY(road.openChangeGoods(main, QStringLiteral("1")));
        QVERIFY(!road.windowName(main).contains(QLatin1String("Sale Goods")));

        // Line 1 (B1) taken back through the grid's right-click menu.
        QVERIFY(road.shopReturnFirstLine(main) >= 0);
        QVERIFY(takenBack(road, "B1"));

        // A2 by its style number, no discount; the customer pays 200 in cash.
        road.type(kStyleA);
        road.key(QStringLiteral("Return Return"));
        road.key(QStringLiteral("c Return Return"));
        road.type(QStringLiteral("500"));
        road.key(QStringLiteral("Return"));
        QVERIFY(finished(road, main));

        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("SBillNo = 1 AND Status = '0'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("SBillNo = 2 AND Status = '2' AND PaymentType = 'Cash' "
                                          "AND ReceiveAmount = 500 AND ChangeAmount = 300")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 2")), 2);
        QCOMPARE(road.rows(QStringLiteral("ChangeProduct"),
                           QStringLiteral("PrevBillNo = 1 AND CurBillNo = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Barcodenum = 'B1' AND Status = '1'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2); // A1, A2

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Bill 1: a Shirt 1000 and a Panjabi 2500 in cash. The Shirt comes back, a Trouser 2000
    // goes out, and a click on the total discount opens "Discount Card": the 10 % card takes
    // 200 off the Trouser, the Panjabi keeps its price, 800 is paid.
    void cardOnTheExchangeScreen()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET DiscountType = 2"));
            if (db->exec(QStringLiteral("UPDATE sysinfo SET hoInitial = 'HK'")) < 1)
                db->exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) "
                                        "VALUES ('Head Office', 'HK')"));
        }
        road.seedGoods({{kStyleT, QStringLiteral("2000"), {QStringLiteral("T1")}}});
        road.seedSoldBill(1,
                          {{kStyleA, QStringLiteral("1000"), {QStringLiteral("A1")}},
                           {kStyleP, QStringLiteral("2500"), {QStringLiteral("P1")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        QVERIFY(road.openChangeGoods(main, QStringLiteral("1")));
        const int top = road.shopReturnFirstLine(main);
        QVERIFY(top >= 0);
        QVERIFY(takenBack(road, "A1"));
        // Outside the unit-discount mode Enter adds the Trouser at once: 1000 payable.
        road.type(kStyleT);
        road.key(QStringLiteral("Return"));

        // The total discount's box sits at (120 + 1580, 4700 + 130) twips, 1450 x 340, on the
        // exchange screen: a click opens the card dialog.
        QString dialog;
        for (int dy = -14; dy <= 14 && dialog.isEmpty(); dy += 7) {
            road.clickIn(main,
                         kv::e2e::twips(120 + 1580 + 725, 4700 + 130 + 170) + QPoint(0, top + dy));
            dialog = road.waitWindow(QStringLiteral("^Discount Card$"), 1500);
        }
        QVERIFY(!dialog.isEmpty());
        QVERIFY(road.waitActive(road.waitWindow(QStringLiteral("^Discount Card$"))));
        road.type(QStringLiteral("501500060362421")); // 10 %, the chain "HK", until 2030
        road.key(QStringLiteral("Return"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^Discount Card$")));

        // Cash, 1000 received for 800: from the code box, "c" goes to the payment type.
        road.clickIn(main, kv::e2e::twips(120 + 1500 + 1400, 1950 + 140 + 170) + QPoint(0, top));
        road.key(QStringLiteral("c Return Return"));
        road.type(QStringLiteral("1000"));
        road.key(QStringLiteral("Return"));
        QVERIFY(finished(road, main));

        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("SBillNo = 2 AND TotalAmount = 4500 AND "
                                          "TotalDiscount = 200 AND GrossAmount = 4300 AND "
                                          "ReceiveAmount = 1000 AND ChangeAmount = 200")),
                 1);
        QCOMPARE(
            road.rows(QStringLiteral("SaleDetail"),
                      QStringLiteral("SBillno = 2 AND Barcodenum = 'P1' AND UnitDiscount = 0")),
            1);
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"),
                           QStringLiteral("SBillno = 2 AND Barcodenum = 'T1' AND "
                                          "UnitDiscount = 200")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("DiscountCard"),
                           QStringLiteral("CardNo = '501500060362421' AND PurchaseAmount = 4500 "
                                          "AND DiscountAmount = 200")),
                 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Bill 1 holds 22 lines: one comes back and a new piece takes its place, Finish stores a
    // bill of 22 lines.
    void exchangeOfA22LineBill()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        QStringList sold;
        for (int i = 1; i <= 22; ++i)
            sold << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        road.seedGoods({{kStyleB, QStringLiteral("100"), {QStringLiteral("N1")}}});
        road.seedSoldBill(1, {{kStyleA, QStringLiteral("100"), sold}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        QVERIFY(road.openChangeGoods(main, QStringLiteral("1")));
        QVERIFY(road.shopReturnFirstLine(main) >= 0);
        QVERIFY(takenBack(road, "S01"));

        // N1 by its style number, no discount: nothing to pay either way. In the refund the
        // payment is off, so "c" goes to Finish.
        road.type(kStyleB);
        road.key(QStringLiteral("Return Return"));
        QVERIFY(road.windows(QStringLiteral("^Kelvora$")).isEmpty()); // not refused
        road.key(QStringLiteral("c space"));
        QVERIFY(finished(road, main));

        QCOMPARE(road.rows(QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 2")), 22);
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"),
                           QStringLiteral("SBillno = 2 AND Barcodenum = 'N1'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("SBillNo = 1 AND Status = '0'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Barcodenum = 'S01' AND Status = '1'")),
                 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestExchangeRoad)
#include "tst_exchange_road.moc"
