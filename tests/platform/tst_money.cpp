/*
 * Checks the fixed-point money type: its rounding to whole amounts, its text forms, its parsing
 * and its arithmetic. An amount is a count of units of 1/10000, and the expected values follow
 * from that, such as 12345 units for 1.2345. The rounding and formatting tests are pairs of a data
 * function and a test function, run once for each row. Amounts mostly enter through Money::parse,
 * so a fault there can show up in the other tests as well.
 */
#include "platform/money.h"

#include <QTest>

using kv::Money;

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("banker");
        QTest::addColumn<qint64>("up");
        // The "banker" column sends an exact half to the even neighbour, the "up" column goes to
        // the next whole number above: 2.5 gives 2 and 3.
        QTest::newRow("2.5") << "2.5" << qint64(2) << qint64(3);
        QTest::newRow("3.5") << "3.5" << qint64(4) << qint64(4);
        // One unit past the half is no tie any more, so banker's rounding goes up to 3.
        QTest::newRow("2.5001") << "2.5001" << qint64(3) << qint64(3);
        QTest::newRow("whole stays") << "120" << qint64(120) << qint64(120);
        QTest::newRow("small fraction") << "120.0001" << qint64(120) << qint64(121);
        QTest::newRow("-2.5") << "-2.5" << qint64(-2) << qint64(-2);
        // Up means towards positive infinity, not away from zero, so -3.5 becomes -3 while the tie
        // goes to the even -4.
        QTest::newRow("-3.5") << "-3.5" << qint64(-4) << qint64(-3);
        QTest::newRow("0.5") << "0.5" << qint64(0) << qint64(1);
    }
    void wholeNumbers()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, banker);
        QFETCH(qint64, up);
        const Money m = *Money::parse(amount);
        QCOMPARE(m.toWholeBanker(), banker);
        QCOMPARE(m.toWholeUp(), up);
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("whole");
        QTest::newRow("1250") << "1250" << "1250.00" << "1250.00";
        // The two columns round differently: two decimals send a half away from zero (12.345 to
        // 12.35, and -7.125 to -7.13 below), while the whole form follows the banker's rule (12.5
        // to 12, 13.5 to 14).
        QTest::newRow("12.345") << "12.345" << "12.35" << "12.00";
        QTest::newRow("12.5") << "12.5" << "12.50" << "12.00";
        QTest::newRow("13.5") << "13.5" << "13.50" << "14.00";
        QTest::newRow("negative") << "-7.125" << "-7.13" << "-7.00";
        QTest::newRow("zero") << "0" << "0.00" << "0.00";
        // Blanks around the text and the grouping comma are accepted on input but don't come back
        // in the output.
        QTest::newRow("grouped input") << " 1,250.5 " << "1250.50" << "1250.00";
    }
    void formatting()
    {
        QFETCH(QString, amount);
        QFETCH(QString, formatted);
        QFETCH(QString, whole);
        const auto m = Money::parse(amount);
        // Ends the row here if the text was refused, before the amount is used.
        QVERIFY(m);
        QCOMPARE(m->format(), formatted);
        QCOMPARE(m->formatWhole(), whole);
    }

    // The plain form: no grouping, no trailing zeros of the fraction, no point for a whole
    // amount; zeros inside the fraction and a leading minus kept.
    void plainForm()
    {
        // clang-format off
        const struct { qint64 units; const char *text; } cases[] = {
            {0, "0"}, {10000, "1"}, {-10000, "-1"}, {1, "0.0001"}, {-1, "-0.0001"},
            {500, "0.05"}, {-5000, "-0.5"}, {12345, "1.2345"}, {1234500, "123.45"},
            {10500, "1.05"}, {100000000, "10000"}, {999999999999990000, "99999999999999"},
        };
        // clang-format on
        for (const auto &c : cases)
            QCOMPARE(Money::fromUnits(c.units).toPlainString(), QString::fromLatin1(c.text));
    }

    void parsingRefusesMalformedText()
    {
        // A lone sign or a lone point holds no digit and is refused, as is good text with
        // something after it.
        for (const char *bad : {"", "abc", "1.2.3", "12a", "-", "."})
            QVERIFY2(!Money::parse(QString::fromLatin1(bad)), bad);
        QCOMPARE(Money::parse(QStringLiteral("0.00005"))->units(), 1); // fifth decimal rounds
        // Unlike parse, fromVariant has no way to report a failure: a null value and unreadable
        // text both equal a default Money.
        QCOMPARE(Money::fromVariant(QVariant()), Money());
        QCOMPARE(Money::fromVariant(QStringLiteral("x")), Money());
        // The double is slightly more than 0.3; rounding to units removes the excess and leaves
        // exactly 3000.
        QCOMPARE(Money::fromVariant(0.1 + 0.2).units(), 3000);
        QCOMPARE(Money::fromVariant(qint64(7)), Money::whole(7));
    }

    void arithmeticIsExact()
    {
        Money sum;
        double dsum = 0;
        // Each step adds 100 units, so 100000 steps make 10000000 units, which is 1000 exactly.
        for (int i = 0; i < 100000; ++i) {
            sum += *Money::parse(QStringLiteral("0.01"));
            dsum += 0.01;
        }
        QCOMPARE(sum, Money::whole(1000));
        QVERIFY(dsum != 1000.0); // what floating point would have given
        // 7.5 percent of 1000 is 75, with the percentage itself given as a Money.
        QCOMPARE(Money::whole(1000).percentOf(*Money::parse(QStringLiteral("7.5"))),
                 *Money::parse(QStringLiteral("75")));
        // 100000 units divided by 3 leaves 33333, shown as 3.3333.
        QCOMPARE((Money::whole(10) / 3).toPlainString(), QStringLiteral("3.3333"));
        // The raw product has to be scaled back once: 15000 times 1500 is 22500000, divided by
        // 10000 it is 2250 units, or 0.225.
        QCOMPARE((*Money::parse(QStringLiteral("1.5")) * *Money::parse(QStringLiteral("0.15")))
                     .toPlainString(),
                 QStringLiteral("0.225"));
        QVERIFY(Money::whole(2) > *Money::parse(QStringLiteral("1.9999")));
    }
};

// No application object is created, so a test added here can't use the event loop or anything else
// that needs one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
