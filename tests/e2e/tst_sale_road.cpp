// The sale road in the real `kelvora`: log in, open Sale Goods from the File menu, enter two
// style numbers, pay cash, Finish; the bill is stored and its pieces are sold.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyleA = QStringLiteral("ST0000000001");
const QString kStyleB = QStringLiteral("ST0000000002");

} // namespace

class TestSaleRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void cashSaleOfTwoStyles()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{kStyleA, QStringLiteral("1000"), {QStringLiteral("A1")}},
                        {kStyleB, QStringLiteral("250"), {QStringLiteral("B1")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        // File, Open, Sale Goods: the till opens maximised in the main window.
        QVERIFY(road.openSaleGoods(main));

        // A style number and Enter look the piece up; Enter again adds it without a discount;
        // then Cash with 2000 received.
        QVERIFY(road.sellForCash({kStyleA, kStyleB}, QStringLiteral("2000")));

        QCOMPARE(road.rows(QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 1")), 2);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2);
        QCOMPARE(road.rows(
                      QStringLiteral("SaleAccount"),
                      QStringLiteral(
                          "PaymentType = 'Cash' AND ReceiveAmount = 2000 AND ChangeAmount = 750")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("GoodsScan"), QStringLiteral("Status = 'SOLD'")), 2);

        // File, Exit: first a click on the empty end of the menu bar, where nothing opens.
        road.clickIn(main, QPoint(road.windowSize(main).width() - 20, 8));
        road.key(QStringLiteral("ctrl+e"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSaleRoad)
#include "tst_sale_road.moc"
