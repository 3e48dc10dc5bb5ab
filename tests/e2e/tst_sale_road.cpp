// The sale roads in the real `kelvora`: log in, open Sale Goods from the File menu, enter the
// style numbers, pay (cash by keys, card by the mouse), Finish; the bill is stored and its
// pieces are sold.

#include "road.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyleA = QStringLiteral("ST0000000001");
const QString kStyleB = QStringLiteral("ST0000000002");

// The display as it is now.
QImage displayNow(const kv::e2e::XvfbDisplay &display)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("display.png"));
    return display.grab(png) ? QImage(png) : QImage();
}

// Pixels of the foot of the display (where the line saying what the program waits for shows,
// below the till) that differ from `before`.
int changedAtTheFoot(const QImage &before, const QImage &now)
{
    if (before.isNull() || now.size() != before.size())
        return 0;
    int changed = 0;
    for (int y = now.height() - 60; y < now.height(); ++y)
        for (int x = 0; x < now.width(); x += 2)
            changed += now.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
    return changed;
}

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

    // Another program holds the shop file when the clerk presses Finish: the till shows a line
    // saying what it waits for, and once the file is free the bill is stored. Held past the
    // limit, Finish says so under "Process Error" and stores nothing; pressed again once the
    // file is free, it stores the bill.
    void finishWhileAnotherProgramHoldsTheFile()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods(
            {{kStyleA, QStringLiteral("1000"), {QStringLiteral("A1"), QStringLiteral("A2")}}});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.openSaleGoods(main));
        const auto billReady = [&](int scans) {
            road.type(kStyleA);
            road.key(QStringLiteral("Return Return"));
            if (!kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == scans; },
                               kv::e2e::kSignBound))
                return false;
            road.key(QStringLiteral("c Return Return"));
            road.type(QStringLiteral("2000"));
            return true;
        };
        const auto holder = road.database();

        // Freed while the till waits.
        QVERIFY(billReady(1));
        const QImage before = displayNow(display());
        holder->beginTransaction();
        road.key(QStringLiteral("Return"));
        const bool told
            = kv::e2e::poll([&] { return changedAtTheFoot(before, displayNow(display())) > 500; },
                            kv::e2e::kSignBound);
        holder->rollback();
        QVERIFY2(told, "no line said what the till waits for");
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 1; },
                              kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$"))); // no printer
        QVERIFY(kv::e2e::poll([&] { return changedAtTheFoot(before, displayNow(display())) == 0; },
                              kv::e2e::kSignBound));

        // Held past the limit.
        QVERIFY(billReady(2));
        holder->beginTransaction();
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$"),
                             QStringLiteral("Return"),
                             kv::e2e::kSignBound),
                 "Finish told nothing");
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);
        holder->rollback();
        QVERIFY(road.running());
        road.key(QStringLiteral("space"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 2; },
                              kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$"))); // no printer
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // A card sale: Paid By "Card" picked with the mouse once the piece is on the bill; the
    // card's Name list drops down, Escape closes it, and the keys pick the card and Finish.
    // The bill is stored as a card sale and the card-holder bank's running row takes the
    // amount less its share.
    void cardSaleChosenWithTheMouse()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{kStyleA, QStringLiteral("1000"), {QStringLiteral("A1")}}});
        road.database()->exec(
            QStringLiteral("INSERT INTO Bank (BankID, AccTitle, BankType, ServiceType, BankName, "
                           "Percentage) VALUES ('C1', 'Shop', 'Card Holder', 'Visa', 'Zeta', 2)"));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.openSaleGoods(main));
        const QPoint screen = road.saleScreenOrigin(main);
        QVERIFY(!screen.isNull());
        road.type(kStyleA);
        road.key(QStringLiteral("Return Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == 1; },
                              kv::e2e::kSignBound));

        // Paid By (5140, 4020) twips, 1900 x 340: "Card" is the first of its three items.
        const auto paidBy = road.clickForPopup(main, screen + kv::e2e::twips(6090, 4190));
        QVERIFY2(!paidBy.isEmpty(), "a click on Paid By drops no list down");
        road.pickFromList(paidBy, 0, 3);
        // The pick closes the Paid By list for good and moves on to the card's Name, whose list
        // drops down by itself as the focus arrives.
        QString names;
        QVERIFY2(kv::e2e::poll(
                     [&] {
                         const QStringList shown = road.shownWindows();
                         if (shown.contains(paidBy) || shown.size() != 2)
                             return false;
                         names = shown.at(0) == main ? shown.at(1) : shown.at(0);
                         return true;
                     },
                     kv::e2e::kSignBound),
                 "after a mouse pick of Card the Paid By list is still shown, or the card "
                 "Name list did not drop down");
        // Escape closes the Name list and leaves the focus in it: nothing is finished without
        // a card name.
        road.key(QStringLiteral("Escape"));
        QVERIFY2(kv::e2e::poll([&] { return road.shownWindows() == QStringList {main}; },
                               kv::e2e::kSignBound),
                 "Escape left the card Name list shown");
        // Down picks the card in the closed list; Enter opens the list with the card shown
        // current, Enter takes it and moves on to Finish, and Enter presses Finish.
        road.key(QStringLiteral("Down"));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 0);
        road.key(QStringLiteral("Return Return"));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 0);
        road.key(QStringLiteral("Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 1; },
                              kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$"))); // no printer
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("PaymentType = 'Card' AND CardName = 'Visa' AND "
                                          "GrossAmount = 1000")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CardAccount"),
                           QStringLiteral("BankID = 'C1' AND SaleAmount = 1000 AND "
                                          "NetAmount = 980 AND Status = '1'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Barcodenum = 'A1' AND Status = '0'")),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestSaleRoad)
#include "tst_sale_road.moc"
