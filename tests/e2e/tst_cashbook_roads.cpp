// The cash book's road in the real `kelvora`: an ordinary user books an expense and a bank
// deposit, shows the day's summary and closes it; the day row holds the day.

#include "road.h"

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
        return kv::e2e::poll([&] { return road.database()->scalar(count).toInt() == 1; }, 15000);
    }

private slots:
    void dayClose()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 20000"));
            db->exec(QStringLiteral("INSERT INTO AccountsName (AccountsCode, AccountsName, "
                                    "AccountsType) VALUES (1, 'Office', 1)"));
            db->exec(QStringLiteral("INSERT INTO Bank (BankID, AccTitle, BankType, ServiceType, "
                                    "BankName) VALUES ('B1', 'Shop', 'Current', 'ACC-1', "
                                    "'Zeta')"));
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        // The keys go to the frame: a click into its empty middle first.
        road.clickFrame(main);

        // Daily Expence: the head by its first letter, the purpose, the amount, Enter saves;
        // then Cancel.
        accountMenu(road, 5);
        road.type(QStringLiteral("O"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("office tea"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("500"));
        road.key(QStringLiteral("Return"));
        QVERIFY(oneRowIn(road, "ShopExpense"));
        road.key(QStringLiteral("Tab Tab Tab Tab space"));

        // Account Deposit: Enter in the bank id opens the bank list, Enter takes its first
        // bank; the slip, the amount, then the Deposit button.
        accountMenu(road, 0);
        road.key(QStringLiteral("Return"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("SL1"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("3000"));
        road.key(QStringLiteral("Tab space"));
        QVERIFY(oneRowIn(road, "BankAccount"));
        road.key(QStringLiteral("Tab Tab Tab space"));

        // Operation Summary: Enter shows the day, Cancel closes it and stores the day.
        accountMenu(road, 4);
        road.key(QStringLiteral("Return"));
        // The date's day, month and year, Print This, then Cancel.
        road.key(QStringLiteral("Tab Tab Tab Tab space"));
        const QDate day = kv::clock::businessDay();
        const auto dayRow = [&] {
            return road.database()->query(
                QStringLiteral("SELECT PreviousAmount, RestAmount FROM AccountRecord WHERE "
                               "RecordDate = ?"),
                {day});
        };
        QVERIFY(kv::e2e::poll(
            [&] {
                const auto rs = dayRow();
                return !rs.eof()
                    && kv::Money::fromVariant(rs.field(0)) - kv::Money::fromVariant(rs.field(1))
                           == kv::Money::whole(3500);
            },
            15000));
        QCOMPARE(dayRow().recordCount(), 1);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestCashbookRoads)
#include "tst_cashbook_roads.moc"
