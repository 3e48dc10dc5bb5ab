// The shared routines: bill numbers, padding, amounts in words, employee codes, e-mail
// addresses, the cash memo design, grid rows and the internet test.

#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/databases/fixture.h"

#include "core/session.h"
#include "core/zunik.h"
#include "core/zunik_paintgridrow.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

// Qt Test runs each private slot as a test, feeding it row by row from the slot of the same name
// ending in _data. Several zunik_ functions take their input from globals such as gBillTable or
// gShopNameParts and leave the result in another, such as gNextBillNo or gCashMemoReport. Those
// tests therefore set the globals first, make the call and then compare what the global holds. The
// database tests also need gShopConnection open on a fresh SQLite shop before the call. The
// remaining tests pass plain arguments and compare the return value, and where an argument is
// rewritten they compare that as well.
class TestZunik : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // a row that stops early on a failed check is still followed by a clean.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void nextBillNumber_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty table") << QList<int> {} << QStringLiteral("0000001");
        // The highest number sits in the middle on purpose: counting rows would give 4 and
        // following the last insert would give 13, while 41 + 1 padded to seven digits gives
        // 0000042.
        QTest::newRow("highest 41") << QList<int> {7, 41, 12} << QStringLiteral("0000042");
        // 9999999 + 1 needs eight digits, so seven is a minimum width and the number must not be
        // cut to fit it.
        QTest::newRow("eight digits stay whole")
            << QList<int> {9999999} << QStringLiteral("10000000");
    }
    void nextBillNumber()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QString, next);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QVERIFY(gShopConnection.open(shop.spec()));
        for (int bill : stored)
            gShopConnection.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo) VALUES (?)"),
                                 {bill});
        // zunik_NextBillNumber takes no argument: the table name has to be in gBillTable before
        // the call, and the answer is read from gNextBillNo afterwards.
        gBillTable = QStringLiteral("SaleAccount");
        zunik_NextBillNumber();
        QCOMPARE(gNextBillNo, next);

        // The same on a connection of its own, without the shop connection.
        gShopConnection.close();
        kv::db::Database own;
        // Opening the same spec again reaches the rows inserted above, so both routes must arrive
        // at the same number.
        QVERIFY(own.open(shop.spec()));
        QCOMPARE(kv::core::nextBillNumber(own, QStringLiteral("SaleAccount")), next);
    }

    void nextBillNumberRefusesOtherNames()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QVERIFY(gShopConnection.open(shop.spec()));
        // One bill has to exist here, otherwise the count at the end could not show whether the
        // DELETE hidden in the table name had run.
        gShopConnection.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo) VALUES (5)"));
        gBillTable = QStringLiteral("SaleAccount; DELETE FROM SaleAccount");
        // A marker value: if it is still there after the exception, the failed call left the
        // previous result alone.
        gNextBillNo = QStringLiteral("kept");
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, zunik_NextBillNumber());
        QCOMPARE(gNextBillNo, QStringLiteral("kept"));
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount")).toInt(),
                 1);
    }

    void padBillNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("padded");
        QTest::newRow("1 char") << "7"
                                << "0000007";
        QTest::newRow("4 chars") << "1234"
                                 << "0001234";
        QTest::newRow("6 chars") << "123456"
                                 << "0123456";
        QTest::newRow("7 chars") << "1234567"
                                 << "1234567";
        QTest::newRow("8 chars") << "12345678"
                                 << "12345678";
        // Empty text stays empty and does not become seven zeros, so a missing number cannot turn
        // into bill 0000000.
        QTest::newRow("empty") << ""
                               << "";
        // Padding goes by length and does not ask for digits: two characters get five zeros in
        // front.
        QTest::newRow("not digits") << "AB"
                                    << "00000AB";
    }
    void padBillNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, padded);
        // The function hands back the padded text and also rewrites its argument, so it needs a
        // variable it may change, and both results are compared.
        QString arg = text;
        QCOMPARE(zunik_PadBillNumber(arg), padded);
        QCOMPARE(arg, padded);
    }

    // The comparison is exact, including the single blank before and after the words. Text that is
    // joined to the result can rely on those blanks.
    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << "0"
                           << " Zero ";
        QTest::newRow("10") << "10"
                            << " Ten ";
        QTest::newRow("18") << "18"
                            << " Eightteen ";
        QTest::newRow("20") << "20"
                            << " Twenty ";
        QTest::newRow("45") << "45"
                            << " Fourty Five ";
        QTest::newRow("105") << "105"
                             << " One Hundred Five ";
        QTest::newRow("1000") << "1000"
                              << " One Thousand ";
        QTest::newRow("1234") << "1234"
                              << " One Thousand Two Hundred Thirty Four ";
        QTest::newRow("100000") << "100000"
                                << " One Lakh ";
        QTest::newRow("1500000") << "1500000"
                                 << " Fifteen Lakh ";
        // 10001000 is 1 crore (10000000) plus 1 thousand. The empty lakh and hundred groups in
        // between must leave neither a word nor a doubled blank.
        QTest::newRow("10001000") << "10001000"
                                  << " One Crore One Thousand ";
        // Splits as 1 billion, 23 crore, 45 lakh, 67 thousand, 8 hundred and 90. Below the billion
        // the groups are two digits wide down to the thousands, not three as in Western counting.
        QTest::newRow("1234567890")
            << "1234567890"
            << " One Billion Twenty Three Crore Fourty Five Lakh Sixty Seven Thousand Eight "
               "Hundred Ninety ";
        // This amount is beyond the range of a 32-bit integer, and its billion group is itself a
        // three-digit number that needs the word Hundred.
        QTest::newRow("12 digits keep their value") << "123000000005"
                                                    << " One Hundred Twenty Three Billion Five ";
        QTest::newRow("leading blanks and zeros") << "  0042"
                                                  << " Fourty Two ";
        // The fraction is cut off, not rounded: 1250.75 stays 1250 and does not become 1251.
        QTest::newRow("fraction dropped") << "1250.75"
                                          << " One Thousand Two Hundred Fifty ";
        // Text that holds no number reads the same as the amount 0.
        QTest::newRow("no number") << "abc"
                                   << " Zero ";
    }
    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(zunik_AmountInWords(amount), words);
    }

    // A finished code is six characters long, so the initial decides how many digits follow: AB
    // leaves room for four (7 becomes AB0007), XYZ for three (7 becomes XYZ007).
    void employeeCode_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("AB 7") << "AB"
                              << "7"
                              << "AB0007";
        QTest::newRow("AB 12") << "AB"
                               << "12"
                               << "AB0012";
        QTest::newRow("AB 123") << "AB"
                                << "123"
                                << "AB0123";
        QTest::newRow("AB 1234") << "AB"
                                 << "1234"
                                 << "AB1234";
        // One character too many for the room after AB: the first is dropped and the next four are
        // kept, giving 1234.
        QTest::newRow("AB 01234") << "AB"
                                  << "01234"
                                  << "AB1234";
        // Text that already starts with the initial and has the full length comes back unchanged.
        QTest::newRow("AB complete") << "AB"
                                     << "AB0042"
                                     << "AB0042";
        QTest::newRow("AB empty") << "AB"
                                  << ""
                                  << "";
        // The initial is matched with its case, so this does not count as a complete code. The
        // expected value is AB followed by the four characters after the first, b004, the same cut
        // that turns 01234 into 1234.
        QTest::newRow("AB small letters") << "AB"
                                          << "ab0042"
                                          << "ABb004";
        QTest::newRow("XYZ 7") << "XYZ"
                               << "7"
                               << "XYZ007";
        QTest::newRow("XYZ 12") << "XYZ"
                                << "12"
                                << "XYZ012";
        QTest::newRow("XYZ 123") << "XYZ"
                                 << "123"
                                 << "XYZ123";
        QTest::newRow("XYZ 0123") << "XYZ"
                                  << "0123"
                                  << "XYZ123";
        // With a one-letter initial nothing is added or padded, and the typed text comes back as
        // it was.
        QTest::newRow("one-letter initial") << "A"
                                            << "12"
                                            << "12";
    }
    void employeeCode()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        // The typed text goes first and the initial second, the reverse of the column order in the
        // data.
        QCOMPARE(kv::core::expandEmployeeCode(typed, initial), code);
    }

    void employeeCodeReadsTheShopInitial()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QVERIFY(gShopConnection.open(shop.spec()));
        // zunik_ExpandEmployeeCode is given no initial, so XYZ has to come from this profile.
        // Three letters leave three digits, and 45 becomes XYZ045, both returned and written back
        // into typed.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("101"),
                                            .initial = QStringLiteral("XYZ")}
                         .insert(gShopConnection);
        QString typed = QStringLiteral("45");
        QCOMPARE(zunik_ExpandEmployeeCode(typed), QStringLiteral("XYZ045"));
        QCOMPARE(typed, QStringLiteral("XYZ045"));
    }

    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ali.khan-2@mailer.com" << true;
        QTest::newRow("capitals") << "ALI_KHAN@MAILER.COM" << true;
        // An underscore is accepted before the at sign, as the row above shows, but not in the
        // domain.
        QTest::newRow("underscore domain") << "a@mail_box.net" << false;
        QTest::newRow("digit in domain") << "ali@mail2.com" << true;
        QTest::newRow("second dot") << "ali@mail.co.uk" << true;
        QTest::newRow("two-letter end") << "ali@mailer.bd" << true;
        QTest::newRow("four-letter end") << "ali@mailer.info" << true;
        QTest::newRow("one-letter end") << "ali@mailer.b" << false;
        QTest::newRow("trailing blank") << "ali@mailer.com " << false;
        // Worth its own row because in many regular expressions a closing $ also matches just
        // before a final line break, which would let this address through.
        QTest::newRow("trailing line break") << "ali@mailer.com\n" << false;
        QTest::newRow("no local part") << "@mailer.com" << false;
        QTest::newRow("plus sign") << "ali+x@mailer.com" << true;
        // 251 characters in four labels, two of them as long as a label may be (63).
        const QString longDomain = QStringLiteral("b").repeated(61) + QStringLiteral(".")
            + QStringLiteral("c").repeated(63) + QStringLiteral(".")
            + QStringLiteral("d").repeated(63) + QStringLiteral(".") + QStringLiteral("e").repeated(62);
        // The labels of 61, 63, 63 and 62 letters with three dots make 252 characters, and a@
        // brings the total to 254. The next row adds one letter before the at sign, so the total
        // length is what tips it over.
        QTest::newRow("254 characters in all") << QStringLiteral("a@") + longDomain << true;
        QTest::newRow("255 characters in all") << QStringLiteral("ab@") + longDomain << false;
        QTest::newRow("letter outside a-z before the at sign")
            << QStringLiteral("jos\u00e9@mailer.com") << false;
        QTest::newRow("letter outside a-z in the domain")
            << QStringLiteral("jose@m\u00e4iler.com") << false;
        QTest::newRow("empty") << "" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(zunik_IsValidEmail(address), valid);
    }

    void cashMemo_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("design");
        QTest::newRow("blanks around") << "  Vantu "
                                       << "rcashmemo_vantu";
        QTest::newRow("small letters") << "vantu"
                                       << "";
        QTest::newRow("first name of a shared design") << "Dewlin"
                                                       << "rcashmemo_dewlin";
        QTest::newRow("second name of a design") << "Fennick"
                                                 << "rcashmemo_dewlin";
        // Blanks around the name are dropped but a tab is not, so replacing the trimming with
        // QString::trimmed, which strips both, would break this row.
        QTest::newRow("a tab is not trimmed") << "\tVantu"
                                              << "";
        QTest::newRow("last of the list") << "Hollom"
                                          << "rcashmemo_hollom";
        QTest::newRow("unknown") << "Other"
                                 << "";
    }
    void cashMemo()
    {
        QFETCH(QString, company);
        QFETCH(QString, design);
        gShopNameParts = QStringList {company, QStringLiteral("Dhanmondi")};
        // Filled beforehand so that a company without a design has to clear the old name. Leaving
        // it in place would fail the rows that expect an empty design.
        gCashMemoReport = QStringLiteral("previous");
        zunik_SelectCashMemo();
        QCOMPARE(gCashMemoReport, design);
    }

    void paintGridRow()
    {
        QTableWidget grid(5, 5);
        grid.setItem(3, 1, new QTableWidgetItem(QStringLiteral("x")));
        // Attached after the one item is in place, so that the count covers the painting alone.
        QSignalSpy edits(&grid, &QTableWidget::itemChanged);
        const QColor colour(224, 255, 224);
        zunik_PaintGridRow(&grid, 3, colour);
        QCOMPARE(grid.currentRow(), 3);
        QCOMPARE(grid.currentColumn(), 4);
        // Just column 1 had an item before the call. Reading the background of the other four
        // relies on the painting having created their items.
        for (int c = 0; c < 5; ++c)
            QCOMPARE(grid.item(3, c)->background().color(), colour);
        QCOMPARE(grid.item(3, 1)->text(), QStringLiteral("x"));
        QVERIFY(!grid.item(2, 0));
        // Changing an item's background normally emits itemChanged. Painting must keep that quiet,
        // or code listening for edits would take a coloured row for a changed one.
        QCOMPARE(edits.count(), 0);
    }

    void internetTestWritesTheFlagsBack()
    {
        // The probe replaces the real connection check, so the outcome does not depend on the
        // machine's network.
        kv::core::setInternetProbe([](std::int16_t &flags) {
            flags = 0x12;
            return true;
        });
        std::int16_t flags = 0;
        QVERIFY(zunik_IsInternetConnected(flags));
        QCOMPARE(flags, std::int16_t(0x12));
        // This probe reports no connection and yet sets new flags: they must reach the caller
        // whatever the answer is.
        kv::core::setInternetProbe([](std::int16_t &flags) {
            flags = 0x20;
            return false;
        });
        QVERIFY(!zunik_IsInternetConnected(flags));
        QCOMPARE(flags, std::int16_t(0x20));
    }
};

// The grid test creates a widget, which needs a QApplication, and QTEST_MAIN provides one when Qt
// Widgets is in use. The moc file is included below because the Q_OBJECT class lives in this
// source file.
QTEST_MAIN(TestZunik)
#include "tst_zunik.moc"
