// The cash book's roads in the real `kelvora`: an ordinary user books an expense and a bank
// deposit, shows the day's summary and closes it; the day row holds the day. The shop's
// opening day shown and closed twice. A day of nothing but card money from the bank shown
// and closed. Sales around a look at the day's and at tomorrow's summary, all of the day. The daily expense opened after a cancelled sale,
// booked with the mouse. And a credit sale and a refund exchange on one day: the closed day
// holds what the drawer holds.

#include "road.h"

#include "core/businessday.h"
#include "platform/clock.h"
#include "platform/money.h"

#include <QTest>

using kv::e2e::Road;

class TestCashbookRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    // Opens the n-th item of the menu "A&ccount" (0 the first) by keys.
    static void accountMenu(const Road &road, int item)
    {
        road.key(QStringLiteral("alt+c"));
        for (int i = 0; i < item; ++i)
            road.key(QStringLiteral("Down"));
        road.key(QStringLiteral("Return"));
    }

    // Waits until the program has stored one row in the table.
    static bool oneRowIn(const Road &road, const char *table)
    {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
        return kv::e2e::poll([&] { return road.database()->scalar(count).toInt() == 1; },
                             kv::e2e::kSignBound);
    }

    static void seedLedgerHeadAndBank(Road &road)
    {
        const auto db = road.database();
        db->exec(QStringLiteral("INSERT INTO AccountsName (AccountsCode, AccountsName, "
                                "AccountsType) VALUES (1, 'Office', 1)"));
        db->exec(QStringLiteral("INSERT INTO Bank (BankID, AccTitle, BankType, ServiceType, "
                                "BankName) VALUES ('B1', 'Shop', 'Current', 'ACC-1', 'Zeta')"));
    }

    // By keys from the frame: a daily expense under the head "Office", then a deposit into
    // the first bank of the list; each window is cancelled after its save.
    static bool bookExpenseAndDeposit(const Road &road, const QString &expense,
                                      const QString &deposit)
    {
        // Daily Expence: the head by its first letter, the purpose, the amount, Enter saves;
        // then Cancel.
        accountMenu(road, 5);
        road.type(QStringLiteral("O"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("office tea"));
        road.key(QStringLiteral("Tab"));
        road.type(expense);
        road.key(QStringLiteral("Return"));
        if (!oneRowIn(road, "ShopExpense"))
            return false;
        road.key(QStringLiteral("Tab Tab Tab Tab space"));

        // Account Deposit: Enter in the bank id opens the bank list, Enter takes its first
        // bank; the slip, the amount, then the Deposit button.
        accountMenu(road, 0);
        road.key(QStringLiteral("Return"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("SL1"));
        road.key(QStringLiteral("Tab"));
        road.type(deposit);
        road.key(QStringLiteral("Tab space"));
        if (!oneRowIn(road, "BankAccount"))
            return false;
        road.key(QStringLiteral("Tab Tab Tab space"));
        return true;
    }

    // Operation Summary: Enter shows the day, Cancel closes it and stores the day.
    static void showAndCloseSummary(const Road &road)
    {
        accountMenu(road, 4);
        road.key(QStringLiteral("Return"));
        // The date's day, month and year, Print This, then Cancel.
        road.key(QStringLiteral("Tab Tab Tab Tab space"));
    }

    static kv::db::RecordSet dayBookRow(const Road &road, const QDate &day)
    {
        return road.database()->query(QStringLiteral("SELECT PreviousAmount, RestAmount FROM "
                                                     "AccountRecord WHERE RecordDate = ?"),
                                      {day});
    }

private slots:
    void dayClose()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        seedLedgerHeadAndBank(road);
        road.database()->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 20000"));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // The keys go to the frame: a click into its empty middle first.
        road.clickFrame(main);

        QVERIFY(bookExpenseAndDeposit(road, QStringLiteral("500"), QStringLiteral("3000")));
        showAndCloseSummary(road);
        const QDate day = kv::core::businessDay(kv::clock::now());
        const auto dayRow = [&] { return dayBookRow(road, day); };
        QVERIFY(kv::e2e::poll(
            [&] {
                const auto rs = dayRow();
                return !rs.eof()
                    && kv::Money::fromVariant(rs.field(0)) - kv::Money::fromVariant(rs.field(1))
                           == kv::Money::whole(3500);
            },
            kv::e2e::kSignBound));
        QCOMPARE(dayRow().recordCount(), 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // The shop's opening day (opening amount 20000): a cash sale of 1000, an expense of 500
    // and a deposit of 3000; the summary shown and closed twice. The first close stores the
    // figures the window shows, Previous 20000 and Rest 17500; the second stores them again.
    void openingDayShownTwice()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{QStringLiteral("ST0000000001"), QStringLiteral("1000"),
                         {QStringLiteral("A1")}}});
        seedLedgerHeadAndBank(road);
        // The first-run set-up's opening row, dated on the business day the program keeps.
        const QDate day = kv::core::businessDay(kv::clock::now());
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET OpeningDate = ?"), {day});
            db->exec(QStringLiteral("UPDATE sysinfo SET OpeningBalance = 20000"));
            db->exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = 20000, "
                                    "RestAmount = 20000, RecordDate = ?"),
                     {day});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        const QPoint screen = road.openSaleGoodsAt(main);
        QVERIFY(!screen.isNull());
        QVERIFY(road.sellForCash({QStringLiteral("ST0000000001")}, QStringLiteral("1000")));
        // Cancel on the next, empty bill closes the till.
        QVERIFY(road.cancelSaleGoods(main, screen));
        road.clickFrame(main);
        QVERIFY(bookExpenseAndDeposit(road, QStringLiteral("500"), QStringLiteral("3000")));

        const auto closedAs = [&](int previous, int rest) {
            return kv::e2e::poll(
                [&] {
                    const auto rs = dayBookRow(road, day);
                    return rs.recordCount() == 1
                        && kv::Money::fromVariant(rs.field(0)) == kv::Money::whole(previous)
                        && kv::Money::fromVariant(rs.field(1)) == kv::Money::whole(rest);
                },
                kv::e2e::kSignBound);
        };
        showAndCloseSummary(road);
        QVERIFY2(closedAs(20000, 17500), "the first close");
        QVERIFY(oneRowIn(road, "DayClose"));
        showAndCloseSummary(road);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QVERIFY2(closedAs(20000, 17500), "the second close");
        QCOMPARE(road.database()->scalar(QStringLiteral("SELECT COUNT(*) FROM DayClose")).toInt(), 1);
    }

    // The day before closed at 20000; today nothing but 500 of card money from the bank. The
    // summary shows the day and its close stores Rest 20500.
    void dayOfNothingButCardMoney()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        const QDate day = kv::core::businessDay(kv::clock::now());
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET OpeningDate = ?"), {day.addDays(-30)});
            db->exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = 20000, "
                                    "RestAmount = 20000, RecordDate = ?"),
                     {day.addDays(-1)});
            db->exec(QStringLiteral("INSERT INTO ReciveCardCash (BankID, CardName, RefenceNo, "
                                    "Reciveamount, Recivedate) VALUES ('C1', 'VISA', 'R1', 500, ?)"),
                     {day});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        showAndCloseSummary(road);
        QVERIFY(kv::e2e::poll(
            [&] {
                const auto rs = dayBookRow(road, day);
                return !rs.eof() && kv::Money::fromVariant(rs.field(0)) == kv::Money::whole(20000)
                    && kv::Money::fromVariant(rs.field(1)) == kv::Money::whole(20500);
            },
            15000));
        QVERIFY(oneRowIn(road, "DayClose"));

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // At 15 % VAT, the day before closed at 20000 with 120 of VAT (yesterday's bill 1 of 800
    // for cash). Today: a Shirt of 1000 sold on credit (the debtor owes 1150, nothing enters
    // the drawer), then bill 1's piece exchanged for a Belt of 600: 920 less 690, 230 paid
    // out. The summary shown and closed by keys: Customer Refund 200, the VAT balance gives
    // back 30, and Rest + V is the 20120 of the day before less the 230 paid out.
    void creditSaleAndRefundOnOneDay()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        const QString shirt = QStringLiteral("ST0000000001"), belt = QStringLiteral("ST0000000003");
        road.seedGoods({{shirt, QStringLiteral("1000"), {QStringLiteral("A1")}},
                        {belt, QStringLiteral("600"), {QStringLiteral("C1")}}});
        road.seedSoldBill(1, {{QStringLiteral("ST0000000002"), QStringLiteral("800"),
                               {QStringLiteral("B1")}}});
        const QDate day = kv::core::businessDay(kv::clock::now());
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET VatRate = 15, OpeningDate = ?"),
                     {day.addDays(-30)});
            db->exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = 20000, "
                                    "RestAmount = 20000, VatAmount = 120, RecordDate = ?"),
                     {day.addDays(-1)});
            for (const char *table : {"SaleAccount", "SaleDetail", "Barcode"})
                db->exec(QStringLiteral("UPDATE %1 SET SaleDate = ? WHERE SaleDate IS NOT NULL")
                             .arg(QLatin1String(table)),
                         {day.addDays(-1)});
            db->exec(QStringLiteral("INSERT INTO CreditorsInfo (emp_code, emp_name, "
                                    "actual_balance) VALUES ('AB0001', 'Debtor', 0)"));
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        // Sale Goods: the Shirt, then "c" to Paid By, Down to Credit and Enter; the debtor's
        // code into its box, Enter; then a click on Finish.
        QVERIFY(road.openSaleGoods(main));
        const QPoint till = road.saleScreenOrigin(main);
        QVERIFY(!till.isNull());
        road.type(shirt);
        road.key(QStringLiteral("Return Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == 1; },
                              kv::e2e::kSignBound));
        road.key(QStringLiteral("c Down Return"));
        const auto debtor = road.waitWindow(QStringLiteral("^Employee ID$"));
        QVERIFY(!debtor.isEmpty());
        QVERIFY(road.waitActive(debtor));
        road.type(QStringLiteral("AB0001"));
        road.key(QStringLiteral("Return"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^Employee ID$")));
        // Finish, at (2500 + 2 x 1600, 6400) twips, 1500 x 400.
        road.clickIn(main, till + kv::e2e::twips(5700 + 750, 6400 + 200));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("SaleAccount"),
                                 QStringLiteral("SBillNo = 2 AND PaymentType = 'Credit'"))
                    == 1;
            },
            kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));

        // Change Goods: bill 1's piece back, the Belt by its style number; the refund turns the
        // payment off, so "c" goes to Finish.
        QVERIFY(road.openChangeGoods(main, QStringLiteral("1")));
        QVERIFY(road.shopReturnFirstLine(main) >= 0);
        road.type(belt);
        road.key(QStringLiteral("Return Return"));
        road.key(QStringLiteral("c space"));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("SaleAccount"),
                                 QStringLiteral("SBillNo = 3 AND Status = '2' AND "
                                                "ChangeAmount = 230"))
                    == 1;
            },
            kv::e2e::kSignBound));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QVERIFY(kv::e2e::poll(
            [&] { return !road.windowName(main).contains(QLatin1String("Change Goods")); },
            kv::e2e::kSignBound));

        // Account, Operation Summary: Show, then Cancel closes the day. The refund's VAT made
        // the day's row already: a marker in its rest shows the close writing it.
        road.database()->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 1 WHERE "
                                             "RecordDate = ?"),
                              {day});
        road.clickFrame(main);
        showAndCloseSummary(road);
        kv::Money previous, rest, vat;
        QVERIFY(kv::e2e::poll(
            [&] {
                const auto rs = road.database()->query(
                    QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM "
                                   "AccountRecord WHERE RecordDate = ?"),
                    {day});
                if (rs.eof() || rs.field(1).isNull() || rs.field(0).isNull())
                    return false;
                previous = kv::Money::fromVariant(rs.field(0));
                rest = kv::Money::fromVariant(rs.field(1));
                vat = kv::Money::fromVariant(rs.field(2));
                return rest != kv::Money::whole(1);
            },
            kv::e2e::kSignBound));
        QCOMPARE(previous, kv::Money::whole(20000));
        QCOMPARE(rest, kv::Money::whole(20000 - 200)); // the Customer Refund, no cash
        QCOMPARE(vat, kv::Money::whole(120 - 30));
        QCOMPARE(rest + vat, kv::Money::whole(20000 + 120 - 230));
        QCOMPARE(road.rows(QStringLiteral("CreditorsInfo"), QStringLiteral("actual_balance = 1150")), 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // With the program's clock at 20:50: a sale, a look at the summary (Show, Cancel, which
    // closes the day), a sale, a look at tomorrow's summary (refused, Cancel closes nothing),
    // a sale. Every bill is today's, today's close holds all three, tomorrow has nothing.
    void salesAroundALookAtTheSummary()
    {
        Road road(display());
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        // A day whose tomorrow is in its month (its date box steps the day's part alone).
        QDate day = utc.date();
        if (day.day() == day.daysInMonth())
            day = day.addDays(utc.time() < QTime(21, 0) ? -1 : 1);
        road.setEnvironment(QStringLiteral("TZ"),
                            kv::e2e::zoneShowing(QDateTime(day, QTime(20, 50)), utc));
        road.seedShop({Road::kClerk});
        const QStringList styles {QStringLiteral("ST0000000001"), QStringLiteral("ST0000000002"),
                                  QStringLiteral("ST0000000003")};
        road.seedGoods({{styles[0], QStringLiteral("1000"), {QStringLiteral("A1")}},
                        {styles[1], QStringLiteral("800"), {QStringLiteral("B1")}},
                        {styles[2], QStringLiteral("600"), {QStringLiteral("C1")}}});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET OpeningDate = ?"), {day.addDays(-30)});
            db->exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = 20000, "
                                    "RestAmount = 20000, RecordDate = ?"),
                     {day.addDays(-1)});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        const auto sell = [&](const QString &style, const char *price) {
            const QPoint screen = road.openSaleGoodsAt(main);
            if (screen.isNull() || !road.sellForCash({style}, QLatin1String(price)))
                return false;
            // Cancel on the next, empty bill closes the till.
            if (!road.cancelSaleGoods(main, screen))
                return false;
            road.clickFrame(main);
            return true;
        };
        QVERIFY(sell(styles[0], "1000"));
        showAndCloseSummary(road);
        QVERIFY(oneRowIn(road, "DayClose"));
        QVERIFY(sell(styles[1], "800"));

        // Tomorrow's summary: the date a day on (the day's part has the keys), Show, refused.
        accountMenu(road, 4);
        road.key(QStringLiteral("Up Return"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        road.key(QStringLiteral("ctrl+F4"));
        road.clickFrame(main);
        QVERIFY(sell(styles[2], "600"));

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        const auto db = road.database();
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SaleDate = ?"),
                            {day})
                     .toInt(),
                 3);
        for (const char *table : {"AccountRecord", "DayClose"})
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RecordDate > ?")
                                    .arg(QLatin1String(table)),
                                {day})
                         .toInt(),
                     0);
        // Today's close holds the three sales: the first closed, the later two amending it.
        const auto close = db->query(
            QStringLiteral("SELECT CashAmount, RestAmount FROM DayClose WHERE RecordDate = ?"), {day});
        QVERIFY(!close.eof());
        QCOMPARE(kv::Money::fromVariant(close.field(0)), kv::Money::whole(2400));
        QCOMPARE(kv::Money::fromVariant(close.field(1)), kv::Money::whole(22400));
    }

    // Cancel on an empty Sale Goods closes it; the daily expense then opens whole at its
    // place in the frame (a third of the main window in from its left and top), not over the
    // frame, and its boxes take the mouse where they are drawn: an expense booked by mouse.
    void dailyExpenseAfterCancelledSale()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.database()->exec(QStringLiteral("INSERT INTO AccountsName (AccountsCode, "
                                             "AccountsName, AccountsType) VALUES (1, 'Office', 1)"));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        const QPoint frame = road.openSaleGoodsAt(main); // the sale screen fills the frame
        QVERIFY(!frame.isNull());
        QVERIFY2(road.cancelSaleGoods(main, frame),
                 qPrintable(QStringLiteral("after Cancel the main window reads ")
                            + road.windowName(main)));

        road.clickFrame(main);
        accountMenu(road, 5); // Daily Expence
        // The window (5745 x 2565 twips inside its own title and border) at a third of the main
        // window's width and height; its Ledger Head list at (1800, 500), 3700 x 315.
        const QSize mainSize = road.windowSize(main);
        const QPoint place = frame + QPoint(mainSize.width() / 3, mainSize.height() / 3);
        const QPoint head = kv::e2e::twips(1800 + 1850, 500 + 157);
        QString list;
        int titleHeight = 0;
        for (; titleHeight <= 60 && list.isEmpty(); titleHeight += 4)
            list = road.clickForPopup(main, place + head + QPoint(0, titleHeight));
        QVERIFY2(!list.isEmpty(), "the Daily Expense's Ledger Head is not at its place");
        QVERIFY2(!road.windowName(main).contains(QLatin1String("Daily Expense")),
                 "the Daily Expense opens maximised over the frame");
        // The list drops from the box's left edge: the window's left is where it belongs.
        const QRect mainOnScreen = road.windowGeometry(main);
        const int left = road.windowGeometry(list).left() - mainOnScreen.left()
            - kv::e2e::twips(1800, 0).x();
        QVERIFY2(qAbs(left - place.x()) <= 12,
                 qPrintable(QStringLiteral("the Daily Expense starts %1 px from the main "
                                           "window's left, not about %2")
                                .arg(left)
                                .arg(place.x())));
        road.pickFromList(list, 0, 1); // Office
        QVERIFY2(kv::e2e::poll([&] { return road.shownWindows() == QStringList {main}; },
                               kv::e2e::kSignBound),
                 "the Ledger Head list is still shown after a mouse pick");

        // The purpose, the amount and Save, each where the window draws it.
        const QPoint form = place + QPoint(0, titleHeight - 4 + 6);
        road.clickIn(main, form + kv::e2e::twips(1800 + 1850, 890 + 240));
        road.type(QStringLiteral("office tea"));
        road.clickIn(main, form + kv::e2e::twips(4200 + 650, 1420 + 157));
        road.type(QStringLiteral("500"));
        road.clickIn(main, form + kv::e2e::twips(1600 + 600, 1900 + 200));
        QVERIFY(kv::e2e::poll(
            [&] {
                return road.rows(QStringLiteral("ShopExpense"),
                                 QStringLiteral("AccountsCode = 1 AND ExpenseAmount = 500"))
                    == 1;
            },
            kv::e2e::kSignBound));
        // Cancel (Alt+C) closes the window whole: the frame is empty again.
        road.key(QStringLiteral("alt+c"));
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestCashbookRoads)
#include "tst_cashbook_roads.moc"
