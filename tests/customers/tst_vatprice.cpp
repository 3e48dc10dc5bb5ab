// The price of a piece with its VAT, as the customer return shows it and its report prints it.

#include "customers/vatprice.h"

#include <QTest>

using kv::Money;

// Qt pairs a test with the data function of the same name plus _data, so priceWithVat runs once
// for every row below and fetches the three texts by column name.
class TestVatPrice : public QObject
{
    Q_OBJECT

private slots:
    void priceWithVat_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("whole VAT adds as it is")           << "1000"  << "15" << "1150";
        QTest::newRow("VAT rounding up to a whole unit")  << "999"   << "15" << "1149";
        // 1001 × 0.15 = 150.15, and the fraction above the unit takes the VAT up to 151, so the
        // price is 1152 and not 1151.
        QTest::newRow("VAT with a fraction above a unit") << "1001"  << "15" << "1152";
        QTest::newRow("VAT of 2.5 rounds to 2, then up")  << "10"    << "25" << "13";
        QTest::newRow("VAT of 1.5 rounds to 2")           << "30"    << "5"  << "32";
        QTest::newRow("a price's half goes to even")      << "999.5" << "15" << "1150";
        QTest::newRow("no VAT: the price unchanged")      << "999"   << "0"  << "999";
        QTest::newRow("no VAT keeps a fraction")          << "999.5" << "0"  << "999.5";
        // clang-format on
    }
    void priceWithVat()
    {
        QFETCH(QString, price);
        QFETCH(QString, percent);
        QFETCH(QString, shown);
        // The percent becomes a fraction here, 15 to 0.15. Both texts must be readable numbers,
        // because the parsed results are dereferenced.
        const Money rate = *Money::parse(percent) / 100;
        QCOMPARE(kv::customers::priceWithVat(*Money::parse(price), rate).toPlainString(), shown);
    }
};

QTEST_APPLESS_MAIN(TestVatPrice)
#include "tst_vatprice.moc"
