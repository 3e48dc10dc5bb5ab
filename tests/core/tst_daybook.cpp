// The day book: VAT of cash sales and the deductions move the day's AccountRecord row,
// carrying the balances forward from an earlier day; the day sums.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/shops/shopsession.h"

#include "core/daybook.h"
#include "core/session.h"

#include <QTest>

using kv::Money;

namespace {

const QDate kDay(2024, 5, 15);

// A seeded row of the day book. Amounts are kept as text so that they become Money by parsing
// decimals, without passing through a double.
struct Row
{
    // Negative for an earlier day, positive for a later one, 0 for the day under test.
    int offset; // days from kDay
    QString rest;
    QString vat;
};

// The text must be a well-formed amount, because the parse result is dereferenced directly.
Money money(const QString &text)
{
    return *Money::parse(text);
}

// A fresh shop database that the session's shop connection points to, with the day book's
// rows.
class Shop : public kv::test::ShopSession
{
public:
    using ShopSession::ShopSession;

    // One rest value fills both PreviousAmount and RestAmount, so a seeded row starts with the two
    // equal. A deduction then shows up as a gap between them: 5000/5000 becomes 5000/3999.50 after
    // 1000.50 is taken out.
    void addRows(const QList<Row> &rows)
    {
        for (const Row &r : rows)
            gShopConnection.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, "
                                                "RestAmount, RecordDate, VatAmount) VALUES (?, ?, "
                                                "?, ?)"),
                                 {money(r.rest).toVariant(),
                                  money(r.rest).toVariant(),
                                  kDay.addDays(r.offset),
                                  money(r.vat).toVariant()});
    }
    // Counts the whole table, whatever the date, so a stray row on another day is noticed too.
    int rowCount() { return count(QStringLiteral("AccountRecord")); }
    // PreviousAmount, RestAmount, VatAmount of the day's rows.
    QList<QList<Money>> dayRows(const QDate &day)
    {
        // A list rather than a single row, so that a duplicate row for one day is visible. Callers
        // check that the size is 1 before they read at(0).
        QList<QList<Money>> out;
        kv::db::RecordSet rs = gShopConnection.query(
            QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM AccountRecord WHERE "
                           "RecordDate = ?"),
            {day});
        for (; !rs.eof(); rs.moveNext())
            out << QList<Money> {Money::fromVariant(rs.field(0)),
                                 Money::fromVariant(rs.field(1)),
                                 Money::fromVariant(rs.field(2))};
        return out;
    }
};

} // namespace

// Lets QList<Row> travel as a test table column, which QFETCH reads back by type. It has to stand
// at global scope, outside the namespace that holds Row.
Q_DECLARE_METATYPE(QList<Row>)
#define OPEN_SHOP(shop) KV_OPEN_SHOP_AS(Shop, shop)

class TestDayBook : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function, so the cases of a
    // table don't build on one another.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void addVat_data()
    {
        // Values are matched to columns by position, so the order of the addColumn calls below and
        // the order in which the callback streams its values must change together.
        kv::test::addEngineColumn();
        QTest::addColumn<QList<Row>>("before");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("vatAfter");
        QTest::addColumn<int>("rows");
        auto add = [](const char *name,
                      QList<Row> before,
                      const char *vat,
                      const char *prev,
                      const char *rest,
                      const char *vatAfter,
                      int rows) {
            // The callback holds references to the parameters of add, so it is valid only until
            // this call returns.
            kv::test::addEngineRows(name, [&](QTestData &d) {
                d << before << QString::fromLatin1(vat) << QString::fromLatin1(prev)
                  << QString::fromLatin1(rest) << QString::fromLatin1(vatAfter) << rows;
            });
        };
        // The day already has a row, so it is updated in place: 100 + 15.25 = 115.25, and the
        // count stays at 2.
        add("the day's row",
            {{0, "5000", "100"}, {-1, "4000", "90"}},
            "15.25",
            "5000",
            "5000",
            "115.25",
            2);
        // The row 3 days back supplies the opening balances and the one 20 days back is ignored:
        // VAT is 100 + 15 = 115, and the new row for the day makes 3.
        add("nearest earlier row 3 days back",
            {{-3, "5000", "100"}, {-20, "1", "1"}},
            "15",
            "5000",
            "5000",
            "115",
            3);
        add("11 days shut: carried forward all the same",
            {{-11, "5000", "100"}},
            "15",
            "5000",
            "5000",
            "115",
            2);
        // With nothing earlier to carry forward, the later row is the source: 7000 is copied and
        // VAT becomes 50 + 15 = 65. The later row's own VAT balance moves to 65 as well, which the
        // loop at the end of addVat checks.
        add("only a later row", {{2, "7000", "50"}}, "15", "7000", "7000", "65", 2);
        // With no row to copy from, the balances start at zero and the day still gets its row.
        add("empty day book", {}, "15", "0", "0", "15", 1);
    }
    void addVat()
    {
        QFETCH(QList<Row>, before);
        QFETCH(QString, vat);
        QFETCH(QString, previous);
        QFETCH(QString, rest);
        QFETCH(QString, vatAfter);
        QFETCH(int, rows);
        OPEN_SHOP(shop);
        shop.addRows(before);
        zunik_AddVatToDayBook(kv::Money::fromDouble(vat.toDouble()), kDay);
        const auto day = shop.dayRows(kDay);
        // Checked before at(0) below, which needs a row to exist; it also catches a second row
        // inserted for the same day.
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0), (QList<Money> {money(previous), money(rest), money(vatAfter)}));
        QCOMPARE(shop.rowCount(), rows);
        // The earlier rows are not touched; a later row's VAT balance, a running total, moves
        // with the day's.
        for (const Row &r : before)
            if (r.offset != 0)
                QCOMPARE(shop.dayRows(kDay.addDays(r.offset)).at(0).at(2),
                         r.offset < 0 ? money(r.vat) : money(r.vat) + money(vat));
    }

    // The account name decides which balance falls: "Vat Acc" lowers VatAmount, the other names
    // used here lower RestAmount. PreviousAmount keeps its value in every case.
    void deduct_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QList<Row>>("before");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("vatAfter");
        auto add = [](const char *name,
                      QList<Row> before,
                      const char *account,
                      const char *amount,
                      const char *prev,
                      const char *rest,
                      const char *vatAfter) {
            kv::test::addEngineRows(name, [&](QTestData &d) {
                d << before << QString::fromLatin1(account) << QString::fromLatin1(amount)
                  << QString::fromLatin1(prev) << QString::fromLatin1(rest)
                  << QString::fromLatin1(vatAfter);
            });
        };
        // The row of the day before is carried forward first, then the deposit comes off its VAT:
        // 800 - 500 = 300, with the rest still 5000.
        add("VAT deposit on a day without a row",
            {{-1, "5000", "800"}},
            "Vat Acc",
            "500",
            "5000",
            "5000",
            "300");
        // Taking 200 from the carried rest of 1 gives -199: a balance may go below zero and is
        // neither refused nor clamped.
        add("expense on a day without a row copies the row before it, not a later one",
            {{-1, "1", "1"}, {3, "4000", "10"}},
            "C.D Acc",
            "200",
            "1",
            "-199",
            "1");
        add("bank deposit on the day's row",
            {{0, "5000", "70"}},
            "Current",
            "1000.50",
            "5000",
            "3999.50",
            "70");
        // The account name is compared with case, so this one is treated as an ordinary account:
        // the rest falls to 5000 - 100 = 4900 and VAT stays at 70.
        add("small letters are not the VAT account",
            {{0, "5000", "70"}},
            "vat acc",
            "100",
            "5000",
            "4900",
            "70");
    }
    void deduct()
    {
        QFETCH(QList<Row>, before);
        QFETCH(QString, account);
        QFETCH(QString, amount);
        QFETCH(QString, previous);
        QFETCH(QString, rest);
        QFETCH(QString, vatAfter);
        OPEN_SHOP(shop);
        shop.addRows(before);
        korv_DeductFromDayBook(kDay, account, money(amount));
        const auto day = shop.dayRows(kDay);
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0), (QList<Money> {money(previous), money(rest), money(vatAfter)}));
    }

    // Supplies only the engine column, with a callback that adds no values, so tests that seed
    // their own rows can reuse it to run once per engine row.
    void currentBalance_data()
    {
        kv::test::addEngineColumn();
        kv::test::addEngineRows("latest row", [](QTestData &) {});
    }
    void currentBalance()
    {
        OPEN_SHOP(shop);
        QCOMPARE(korv_CurrentBalance(QStringLiteral("Vat Acc")), Money());
        // The latest date is inserted second of three, so neither the first nor the last row
        // inserted gives the right answer; the balance has to be picked by RecordDate.
        shop.addRows({{-5, "100", "1"}, {4, "2500.75", "310.5"}, {1, "9", "9"}});
        QCOMPARE(korv_CurrentBalance(QStringLiteral("Vat Acc")), money("310.5"));
        QCOMPARE(korv_CurrentBalance(QStringLiteral("C.D Acc")), money("2500.75"));
        QCOMPARE(korv_CurrentBalance(QStringLiteral("Savings")), money("2500.75"));
    }

    // Inside a caller's transaction the day book rolls back with the caller's other rows.
    void joinsTheCallersTransaction_data() { currentBalance_data(); }
    void joinsTheCallersTransaction()
    {
        OPEN_SHOP(shop);
        shop.addRows({{-2, "5000", "100"}});
        {
            // Leaves its scope without a commit, so the day's new row and the deduction made on it
            // are both undone.
            kv::db::Transaction tx(gShopConnection);
            zunik_AddVatToDayBook(kv::Money::whole(15), kDay);
            korv_DeductFromDayBook(kDay, QStringLiteral("C.D Acc"), money("200"));
            // Within the transaction the new row is already visible: the seeded one plus the
            // day's.
            QCOMPARE(shop.rowCount(), 2);
        }
        QCOMPARE(shop.rowCount(), 1);
        {
            kv::db::Transaction tx(gShopConnection);
            // The first call inserts the day's row and the second must find it before the commit:
            // 100 + 15 + 5 = 120. Anything left over from the rolled-back block would make the sum
            // larger.
            zunik_AddVatToDayBook(kv::Money::whole(15), kDay);
            zunik_AddVatToDayBook(kv::Money::whole(5), kDay);
            tx.commit();
        }
        QCOMPARE(shop.dayRows(kDay).at(0).at(2), money("120"));
    }

    // Tills sharing the database, each on its own connection, all adding to a day that has
    // no row yet: the day gets one row and every addition lands on it.
    void tillsAddingTheFirstRowOfADay_data() { currentBalance_data(); }
    void tillsAddingTheFirstRowOfADay()
    {
        // No rows are seeded, so every connection may try to create the day's row, and both
        // balances start from zero.
        OPEN_SHOP(shop);
        // Half the tills add VAT, half take cash out of the rest.
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), 4, 100, [](kv::db::Database &db, int till) {
                // These overloads take the connection as an argument, so each till works on its
                // own instead of the shared gShopConnection.
                if (till % 2 == 0)
                    kv::core::addVatToDayBook(db, kv::Money::fromDouble(0.25), kDay);
                else
                    kv::core::deductFromDayBook(db, kDay, QStringLiteral("C.D Acc"), money("1.5"));
            });
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 failed, first: %2")
                                .arg(failures.size())
                                .arg(failures.value(0))));
        // One row shows that the tills did not each insert their own; the exact totals show that
        // no addition was overwritten by another till.
        const auto day = shop.dayRows(kDay);
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0).at(1), money("-300")); // 2 tills x 100 x 1.5 taken out
        QCOMPARE(day.at(0).at(2), money("50")); // 2 tills x 100 x 0.25 added
    }

    void daySums_data() { currentBalance_data(); }
    void daySums()
    {
        OPEN_SHOP(shop);
        auto &db = gShopConnection;
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType) VALUES ('1', 'Vat Acc'), "
                               "('2', 'Current')"));
        const QString deposit = QStringLiteral(
            "INSERT INTO BankAccount (BankID, DepositAmount, DepositDate) VALUES (?, ?, ?)");
        // Two deposits must stay out of the sum: this one, paid into the VAT account, and the 999
        // dated a day later. What remains is 1200.5 + 300 = 1500.5.
        db.exec(deposit, {QStringLiteral("1"), 500.0, kDay});
        db.exec(deposit, {QStringLiteral("2"), 1200.5, kDay});
        db.exec(deposit, {QStringLiteral("2"), 300.0, kDay});
        db.exec(deposit, {QStringLiteral("2"), 999.0, kDay.addDays(1)});
        db.exec(QStringLiteral("INSERT INTO ShopExpense (ExpenseAmount, ExpDate) VALUES (?, ?), "
                               "(?, ?)"),
                {120.0, kDay, 30.25, kDay});
        db.exec(QStringLiteral("INSERT INTO EmployeeAdvance (AdvanceAmount, AdvanceDate) VALUES "
                               "(?, ?)"),
                {700.0, kDay});
        db.exec(QStringLiteral("INSERT INTO ReciveCardCash (Reciveamount, Recivedate) VALUES "
                               "(?, ?)"),
                {4321.75, kDay});

        QCOMPARE(zunik_DayBankDeposits(kDay).toDouble(), 1500.5);
        QCOMPARE(zunik_DayExpenses(kDay).toDouble(), 150.25);
        QCOMPARE(zunik_DayAdvances(kDay).toDouble(), 700.0);
        QCOMPARE(zunik_DayCardCashReceived(kDay).toDouble(), 4321.75);
        // A day without entries must sum to zero.
        const QDate quiet = kDay.addDays(-1);
        QCOMPARE(zunik_DayBankDeposits(quiet).toDouble(), 0.0);
        QCOMPARE(zunik_DayExpenses(quiet).toDouble(), 0.0);
        QCOMPARE(zunik_DayAdvances(quiet).toDouble(), 0.0);
        QCOMPARE(zunik_DayCardCashReceived(quiet).toDouble(), 0.0);

        // The same readings on a connection of their own, as currency.
        gShopConnection.close();
        // The session's connection is closed first, so these readings can only come from the
        // connection passed in.
        kv::db::Database own;
        QVERIFY(own.open(shop.spec()));
        QCOMPARE(kv::core::dayBankDeposits(own, kDay), money("1500.5"));
        QCOMPARE(kv::core::dayExpenses(own, kDay), money("150.25"));
        QVERIFY(kv::core::dayHasTransactions(own, kDay));
    }

    void dayHasTransactions_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("insert");
        // Five kinds of entry, each of which must by itself make the day count as having
        // transactions.
        const char *inserts[] = {
            "INSERT INTO SaleAccount (SBillNo, SaleDate) VALUES (1, ?)",
            "INSERT INTO ShopExpense (ExpenseAmount, ExpDate) VALUES (1, ?)",
            "INSERT INTO BankAccount (DepositAmount, DepositDate) VALUES (1, ?)",
            "INSERT INTO EmployeeAdvance (AdvanceAmount, AdvanceDate) VALUES (1, ?)",
            "INSERT INTO CustomerAccount (SBillno, InvoiceDate) VALUES ('W1', ?)",
        };
        // The third word of the statement, the table name, becomes the case name, so each
        // statement must keep the form "INSERT INTO table ...".
        for (const char *sql : inserts)
            kv::test::addEngineRows(QByteArray(sql).split(' ').at(2).constData(),
                       [&](QTestData &d) { d << QString::fromLatin1(sql); });
    }
    void dayHasTransactions()
    {
        QFETCH(QString, insert);
        OPEN_SHOP(shop);
        // Asked before the insert, so the later true can only come from the row under test; the
        // next day staying false shows that the date is matched.
        QVERIFY(!korv_DayHasTransactions(kDay));
        gShopConnection.exec(insert, {kDay});
        QVERIFY(korv_DayHasTransactions(kDay));
        QVERIFY(!korv_DayHasTransactions(kDay.addDays(1)));
    }
};

QTEST_MAIN(TestDayBook)
#include "tst_daybook.moc"
