// The reference discount road in the real `kelvora`: a sale of two pieces, a double-click on
// its total discount opens "Discount Information", 20 % goes onto the lines, and Finish stores
// the reference with the bill.

#include "road.h"

#include "support/shopgoods.h"

#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyleA = QStringLiteral("ST0000000001");
const QString kStyleB = QStringLiteral("ST0000000002");

} // namespace

class TestDiscountRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void referenceDiscountOnASale()
    {
        Road road(display());
        road.seedShop({{QStringLiteral("CLERK"), QStringLiteral("secret1"), 0}});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET DiscountType = 1"));
            kv::test::addProduct(*db, QStringLiteral("P01"), QStringLiteral("Shirt"));
            kv::test::addPiece(*db, {.barcodeNum = QStringLiteral("A1"), .styleNo = kStyleA,
                                     .unitPrice = QStringLiteral("500")});
            kv::test::addPiece(*db, {.barcodeNum = QStringLiteral("B1"), .styleNo = kStyleB,
                                     .unitPrice = QStringLiteral("300")});
            kv::test::addStock(*db, kStyleA, QStringLiteral("500"), 1);
            kv::test::addStock(*db, kStyleB, QStringLiteral("300"), 1);
        }
        road.start();
        road.logIn(QStringLiteral("CLERK"), QStringLiteral("secret1"));
        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());

        QVERIFY(road.openSaleGoods(main));
        const QSize size = road.windowSize(main);
        int line = 0;
        for (const QString &style : {kStyleA, kStyleB}) {
            road.type(style); // outside the regular mode Enter adds the piece at once
            road.key(QStringLiteral("Return"));
            ++line;
            QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == line; },
                                  15000));
        }

        // The total discount sits at (2240 + 750, 3800 + 120 + 150) twips on the sale screen,
        // which starts below the main window's menu bar and toolbar.
        QString dialog;
        for (int top = 24; top <= 136 && dialog.isEmpty(); top += 14) {
            road.doubleClickIn(main, kv::e2e::twips(2990, 4070) + QPoint(0, top));
            dialog = road.waitWindow(QStringLiteral("^Discount Information$"), 1500);
        }
        QVERIFY(!dialog.isEmpty());
        road.clickIn(dialog, kv::e2e::twips(1620 + 600, 240 + 150)); // the name
        road.type(QStringLiteral("Rahim"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("01711"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("duty officer"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("20%"));
        road.key(QStringLiteral("Return"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^Discount Information$")));

        // Cash, as on any sale: 640 payable.
        road.clickIn(main, QPoint(size.width() / 2, size.height() / 2));
        road.key(QStringLiteral("c Return Return"));
        road.type(QStringLiteral("1000"));
        road.key(QStringLiteral("Return space"));
        QVERIFY(
            kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 1; }, 15000));
        road.answer(QStringLiteral("^Kelvora$"), QStringLiteral("Return"), 5000);
        QCOMPARE(road.rows(QStringLiteral("DiscountReference"),
                      QStringLiteral("Name = 'Rahim' AND contact_no = '01711' AND "
                                     "ApproveBy = 'DUTY OFFICER' AND DiscountAmount = 160")),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestDiscountRoads)
#include "tst_discount_roads.moc"
