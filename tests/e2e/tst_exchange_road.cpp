// The exchange road in the real `kelvora`: a cash sale of two styles, then Change Goods from
// the File menu, the bill, Open; the first line taken back by the grid's right-click menu, a
// piece of the other style added by its code, cash received, Finish. The old bill is
// replaced by the new one and the pieces move.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyleA = QStringLiteral("ST0000000001"); // 1000
const QString kStyleB = QStringLiteral("ST0000000002"); // 800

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
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Return"));
        road.type(QStringLiteral("1"));
        road.key(QStringLiteral("Return"));
        QVERIFY(kv::e2e::poll(
            [&] { return road.windowName(main).contains(QLatin1String("Change Goods")); }, 15000));
        QVERIFY(!road.windowName(main).contains(QLatin1String("Sale Goods")));

        // Line 1 (B1) of the grid, which starts at (6900, 2500) twips on the screen under its
        // header row, below the main window's menu bar and toolbar: a click selects it, the
        // right button opens havrel's pop-up "Change" on it.
        QString popup;
        const QPoint firstLine = kv::e2e::twips(6900 + 150, 2500) + QPoint(0, 20 + 8);
        for (int top = 24; top <= 136 && popup.isEmpty(); top += 14) {
            const QPoint at = firstLine + QPoint(0, top);
            road.clickIn(main, at);
            road.rightClickIn(main, at);
            popup = road.waitWindow(QStringLiteral("^Change$"), 1000);
        }
        QVERIFY(!popup.isEmpty());
        // Delete is greyed on a line of the old bill: Down lands on Shop Return.
        road.key(QStringLiteral("Down Return"));
        QVERIFY(road.answer(QStringLiteral("^Return Goods$"), QStringLiteral("Return")));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("Barcode"),
                                 QStringLiteral("Barcodenum = 'B1' AND Status = '9'"))
                    == 1;
            },
            15000));

        // A2 by its style number, no discount; the customer pays 200 in cash.
        road.type(kStyleA);
        road.key(QStringLiteral("Return Return"));
        road.key(QStringLiteral("c Return Return"));
        road.type(QStringLiteral("500"));
        road.key(QStringLiteral("Return space"));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 2")) == 1;
            },
            15000));
        road.answer(QStringLiteral("^Kelvora$"), QStringLiteral("Return"), 5000); // no printer
        QVERIFY(kv::e2e::poll(
            [&] { return !road.windowName(main).contains(QLatin1String("Change Goods")); }, 15000));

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
};

QTEST_GUILESS_MAIN(TestExchangeRoad)
#include "tst_exchange_road.moc"
