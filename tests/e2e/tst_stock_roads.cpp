// The stock roads in the real `kelvora`: a clerk looks the shop's stock up in Goods Information
// (the grid's cells read through the clipboard, the list sent to print), then the master user
// rebuilds the stock table from the pieces through the administrative tool.

#include "road.h"

#include "support/shops/shopgoods.h"

#include <QTest>

using kv::e2e::Road;
using kv::e2e::twips;

namespace {

const QString kStyle1 = QStringLiteral("ST0000000001");
const QString kStyle2 = QStringLiteral("ST0000000002");

// One stock line of a style as the table holds it.
QString stockLine(const Road &road, const QString &style)
{
    const auto rs = road.database()->query(
        QStringLiteral("SELECT ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, "
                       "StockStatus FROM ShopStock WHERE StyleNo = ?"),
        {style});
    if (rs.eof())
        return QStringLiteral("none");
    return QStringLiteral("%1/%2/%3 at %4, status %5")
        .arg(rs.field(0).toLongLong())
        .arg(rs.field(1).toLongLong())
        .arg(rs.field(2).toLongLong())
        .arg(rs.field(3).toDouble())
        .arg(rs.field(4).toString());
}

} // namespace

class TestStockRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    // Ctrl+C on the grid's current cell, then the key that moves on; the texts copied.
    static QStringList copyCells(const Road &road, const QStringList &moves)
    {
        QStringList cells;
        for (const QString &move : moves) {
            road.clearClipboard();
            road.key(QStringLiteral("ctrl+c"));
            QString text;
            kv::e2e::poll([&] { return !(text = road.clipboard()).isEmpty(); },
                          kv::e2e::kSignBound);
            cells << text;
            if (!move.isEmpty())
                road.key(move);
        }
        return cells;
    }

private slots:
    void stockLookedUpAndRebuilt()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        // Style 1: three pieces at 500, one sold; style 2: one piece at 750.
        road.seedGoods({{kStyle1, QStringLiteral("500"),
                         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}},
                        {kStyle2, QStringLiteral("750"), {QStringLiteral("B1")}}});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE Product SET Modelno = 'M-100'"));
            db->exec(QStringLiteral("UPDATE Barcode SET Status = '0' WHERE Barcodenum = 'A3'"));
            db->exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 2, SoldQuantity = 1 "
                                    "WHERE StyleNo = ?"),
                     {kStyle1});
        }

        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // Where the frame starts below the menus (found on the sale screen, closed again).
        const QPoint frame = road.openSaleGoodsAt(main);
        QVERIFY(!frame.isNull());
        QVERIFY(road.cancelSaleGoods(main, frame));

        // File, Open, Goods Information (the submenu's last entry); Enter presses Show, the
        // window's default button, wherever the keys are.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Up Return"));
        road.key(QStringLiteral("Return"));
        // The window stands at the main window's height / 2.5 and width / 6 in the frame,
        // under its title bar; a click into the middle of its grid (60, 1560 twips, 5900 x
        // 2500) gives the grid shown there the keys: the stock grid, the sale grid hidden.
        const QSize mainSize = road.windowSize(main);
        const QPoint form = frame + QPoint(mainSize.height() * 2 / 5, mainSize.width() / 6 + 24);
        road.clickIn(main, form + twips(60 + 2950, 1560 + 1250));
        road.key(QStringLiteral("ctrl+Home"));
        // Each style in stock at its price: description, on hand, sold, price, sub total.
        const QStringList first = copyCells(road, {QStringLiteral("Right"), QStringLiteral("Right"),
                                                   QStringLiteral("Right"), QStringLiteral("Right"),
                                                   QStringLiteral("Down"), QString()});
        QCOMPARE(first, (QStringList {QStringLiteral("M-100"), QStringLiteral("2"), QStringLiteral("1"),
                                      QStringLiteral("500"), QStringLiteral("1000.00"),
                                      QStringLiteral("750.00")}));
        road.key(QStringLiteral("ctrl+Home"));
        // The grid's menu (the keyboard's menu key) offers the shown row's print: without a
        // printer the list is refused in a message of its own.
        road.key(QStringLiteral("Menu"));
        road.key(QStringLiteral("Down Return"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);

        // Meanwhile the stock table went wrong: a count off and a line of a style with no
        // pieces.
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 99 WHERE StyleNo = ?"),
                     {kStyle2});
            kv::test::addStock(*db, QStringLiteral("ST0000000009"), QStringLiteral("100"), 4);
        }
        QCOMPARE(road.rows(QStringLiteral("ShopStock")), 3);

        // The master user's second password opens the administrative tool; File, Calcutate
        // Stock (its first entry) hides it and rebuilds the table a second after opening.
        const int master = road.start();
        road.logIn(QStringLiteral("AD"), QStringLiteral("Bop@kir58"), false);
        const auto tool = road.waitWindow(QStringLiteral("^Administrative Tool$"));
        QVERIFY(!tool.isEmpty());
        road.clickIn(tool, QPoint(16, 10));
        road.key(QStringLiteral("Down Return"));
        const auto rebuild = road.waitWindow(QStringLiteral("^Calculate Stock  Goods $"));
        QVERIFY(!rebuild.isEmpty());
        QVERIFY(road.waitNoWindow(QStringLiteral("^Administrative Tool$")));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("ShopStock")) == 2; },
                              kv::e2e::kSignBound));
        QCOMPARE(stockLine(road, kStyle1), QStringLiteral("3/2/1 at 500, status 1"));
        QCOMPARE(stockLine(road, kStyle2), QStringLiteral("1/1/0 at 750, status 1"));

        // Close brings the tool back; its button leads to the login, whose Cancel ends.
        road.clickIn(rebuild, twips(3800 + 650, 1450 + 200));
        const auto toolAgain = road.waitWindow(QStringLiteral("^Administrative Tool$"));
        QVERIFY(!toolAgain.isEmpty());
        QVERIFY(road.waitNoWindow(QStringLiteral("^Calculate Stock")));
        road.clickIn(toolAgain, twips(4200, 1920) + QPoint(0, 24));
        const auto login = road.waitWindow(QStringLiteral("^Login$"));
        QVERIFY(!login.isEmpty());
        road.clickIn(login, twips(3500, 2300));
        QCOMPARE(road.waitExit(master), 0);
        QCOMPARE(road.rows(QStringLiteral("ShopStock")), 2);
    }
};

QTEST_MAIN(TestStockRoads)
#include "tst_stock_roads.moc"
