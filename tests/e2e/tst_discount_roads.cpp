// The reference discount road in the real `kelvora`: a sale of two pieces, a double-click on
// its total discount opens "Discount Information", 20 % goes onto the lines, and Finish stores
// the reference with the bill.

#include "road.h"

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
        road.seedShop({Road::kClerk});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET DiscountType = 1"));
        }
        road.seedGoods({{kStyleA, QStringLiteral("500"), {QStringLiteral("A1")}},
                        {kStyleB, QStringLiteral("300"), {QStringLiteral("B1")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        QVERIFY(road.openSaleGoods(main));
        int line = 0;
        for (const QString &style : {kStyleA, kStyleB}) {
            road.type(style); // outside the regular mode Enter adds the piece at once
            road.key(QStringLiteral("Return"));
            ++line;
            QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == line; },
                                  kv::e2e::kSignBound));
        }

        // The total discount sits at (2240 + 750, 3800 + 120 + 150) twips on the sale screen.
        const QPoint screen = road.saleScreenOrigin(main);
        QVERIFY(!screen.isNull());
        road.doubleClickIn(main, screen + kv::e2e::twips(2990, 4070));
        const auto dialog = road.waitWindow(QStringLiteral("^Discount Information$"));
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

        // Cash, as on any sale: 640 payable; from the barcode box, where "c" goes to Paid By.
        road.clickIn(main, screen + kv::e2e::twips(3300, 1290));
        road.key(QStringLiteral("c Return Return"));
        road.type(QStringLiteral("1000"));
        road.key(QStringLiteral("Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 1; },
                              kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.rows(QStringLiteral("DiscountReference"),
                      QStringLiteral("Name = 'Rahim' AND contact_no = '01711' AND "
                                     "ApproveBy = 'DUTY OFFICER' AND DiscountAmount = 160")),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestDiscountRoads)
#include "tst_discount_roads.moc"
