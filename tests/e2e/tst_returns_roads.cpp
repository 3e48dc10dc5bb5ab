// The returns' roads in the real `kelvora`: an administrator returns five pieces of a style to
// the head office through Central Return, and sends two styles to another shop through
// Baranch Change; the pieces, the stock lines and the transfer rows are checked.

#include "road.h"

#include <QRect>
#include <QTest>

using kv::e2e::Road;

class TestReturnsRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    static inline const Road::User kAdmin {QStringLiteral("BOSS"), QStringLiteral("Boss#9"), 1};
    static inline const QString kStyleA = QStringLiteral("AB0000000001");
    static inline const QString kStyleB = QStringLiteral("AB0000000002");

    // The seeded shop, started, an administrator logged in and the keys in the frame.
    static kv::e2e::WindowId openShop(Road &road)
    {
        road.seedShop({kAdmin});
        road.seedGoods({{kStyleA, QStringLiteral("1000"), {"10", "11", "12", "13", "14", "9"}},
                        {kStyleB, QStringLiteral("700"), {"1", "2"}}});
        road.database()->exec(QStringLiteral("INSERT INTO Shop (Slicensesno, Sname, Saddress, "
                                             "Status) VALUES ('S011', 'North', '1 Road', '1')"));
        road.start();
        // An administrator passes the welcome window on the way to the main window.
        road.logIn(kAdmin.name, kAdmin.password);
        if (road.waitWindow(QStringLiteral("^Admin Login$")).isEmpty())
            return {};
        const auto main = road.throughSplashToMainWindow();
        if (!main.isEmpty())
            road.clickFrame(main);
        return main;
    }

private slots:
    // File, Open, Central Return by keys: the type "Return" from the list, the style, Enter,
    // the quantity 5, Enter.
    void centralReturnOfFivePieces()
    {
        Road road(display());
        const auto main = openShop(road);
        QVERIFY(!main.isEmpty());
        // The screen opens in the frame with its type list dropped down under its box: the
        // window stands a third of the frame in and a quarter down, and the list with it, not
        // at the frame's top left corner.
        const QStringList before = road.shownWindows();
        road.key(QStringLiteral("alt+f Right Down Return"));
        const auto list = road.waitNewWindow(before, kv::e2e::kSignBound);
        QVERIFY(!list.isEmpty());
        const QRect frame = road.windowGeometry(main);
        const QRect dropped = road.windowGeometry(list);
        QVERIFY2(dropped.left() > frame.left() + frame.width() / 3
                     && dropped.top() > frame.top() + frame.height() / 4,
                 qPrintable(QStringLiteral("the list drops at (%1, %2) in a frame at (%3, %4), %5 x %6")
                                .arg(dropped.left())
                                .arg(dropped.top())
                                .arg(frame.left())
                                .arg(frame.top())
                                .arg(frame.width())
                                .arg(frame.height())));
        road.key(QStringLiteral("End Return"));
        road.type(kStyleA);
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("5"));
        road.key(QStringLiteral("Return"));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '3'")) == 5;
            },
            kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '1' AND Barcodenum = '9'")), 1);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"),
                           QStringLiteral("StyleNo = 'AB0000000001' AND QuantityonHand = 1 AND "
                                          "SoldQuantity = 5 AND StockStatus = '1'")),
                 1);
        // Cancel: from the style box past the quantity, Return and Clear All.
        road.key(QStringLiteral("Tab Tab Tab Tab space"));
        QVERIFY(road.exitFromMainWindow(main));
    }

    // File, Baranch Change by keys: two pieces of one style and one of another scanned, the
    // receiving shop chosen, Finish; the window closes on the transfer.
    void branchChangeOfTwoStyles()
    {
        Road road(display());
        const auto main = openShop(road);
        QVERIFY(!main.isEmpty());
        road.key(QStringLiteral("alt+f Down Down Return"));
        QVERIFY(!road.waitWindow(QStringLiteral("^Inter Branch Change Goods Information$")).isEmpty());
        for (const QString &style : {kStyleA, kStyleA, kStyleB}) {
            road.type(style);
            road.key(QStringLiteral("Return"));
        }
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("BranchScanData")) == 2; },
                              kv::e2e::kSignBound));
        // Back to the shop list, which drops down; its first shop.
        const QStringList before = road.shownWindows();
        road.key(QStringLiteral("shift+Tab"));
        QVERIFY(!road.waitNewWindow(before, kv::e2e::kSignBound).isEmpty());
        road.key(QStringLiteral("Down Return"));
        road.key(QStringLiteral("Tab Tab Tab space"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^Inter Branch Change Goods Information$")));
        QCOMPARE(road.rows(QStringLiteral("BranchChange"), QStringLiteral("Slicensesno = 'S011'")), 2);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '3' AND SBillNo IS NOT NULL")), 3);
        QCOMPARE(road.rows(QStringLiteral("BranchScanData")), 0);
        QVERIFY(road.exitFromMainWindow(main));
    }
};

QTEST_MAIN(TestReturnsRoads)
#include "tst_returns_roads.moc"
