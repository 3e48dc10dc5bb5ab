// The day's sale figures, items sold and exchange refund: ordinary bills, exchanges on the
// same day and on a later day, wholesale invoices and customer payments.

#include "support/databases/fixture.h"
#include "support/shops/cleanslate.h"
#include "support/shops/dayfigures.h"
#include "support/shops/salesfortnight.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/session.h"

#include <QTest>

#include <functional>
#include <random>

using kv::test::EngineUnderTest;

namespace {

// Two neighbouring days. Where a scenario exchanges a bill of kDay1 on kDay2, it is an exchange on
// a later day, which is counted by different rules from one made within kDay2 alone.
const QDate kDay1(2024, 5, 14);
const QDate kDay2(2024, 5, 15);

// Writes one retail bill and its lines. gross is the sum after the discount, so bill(1, kDay2,
// 900, 100, ...) stores a TotalAmount of 1000, a TotalDiscount of 100 and a GrossAmount of 900.
// Expected totals therefore include the discount, while expected cash and card do not. The number
// must be new for each bill, since exchange() and the lines find a bill by it alone.
void bill(int no,
          const QDate &date,
          double gross,
          double discount,
          const char *type,
          const char *status,
          int pieces)
{
    // The values are bound by position, so their order must follow the column list: TotalAmount
    // comes before TotalDiscount and GrossAmount, unlike the order of this function's parameters.
    gShopConnection.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, "
                                        "TotalDiscount, GrossAmount, PaymentType, Status, "
                                        "SaleDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {no,
                          gross + discount,
                          discount,
                          gross,
                          QString::fromLatin1(type),
                          QString::fromLatin1(status),
                          date});
    // Each piece is a row of its own with a Quantity of 2. The expected item counts equal the
    // number of rows, so a reader that summed Quantity would give twice the figure and fail.
    for (int i = 0; i < pieces; ++i)
        gShopConnection.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Pid, Quantity, "
                                            "SaleDate) VALUES (?, ?, ?, ?)"),
                             {no, QStringLiteral("P%1-%2").arg(no).arg(i), 2, date});
}

// P exchanged for N on the date: P becomes "0", N is made with "2".
void exchange(int prev, int cur, const QDate &date)
{
    // Only the status changes; the old bill keeps its date, amounts and lines, from which the
    // differences to the new bill are worked out. The bill must already be written, or this update
    // touches no row.
    gShopConnection.exec(QStringLiteral("UPDATE SaleAccount SET Status = '0' WHERE SBillNo = ?"),
                         {prev});
    // The date given here is the day the exchange belongs to. The scenarios pass the new bill's
    // own date, so the link and the new bill fall on one day.
    gShopConnection.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, "
                                        "ChangeDate) VALUES (?, ?, ?)"),
                         {prev, cur, date});
}

// Writes one customer payment. The amount is expected under cash or card by its type, the less
// under the discount, and neither is part of the day's total sale.
void payment(double amount, double less, const char *type, const QDate &date)
{
    gShopConnection.exec(QStringLiteral("INSERT INTO money_received (amount, lessamount, "
                                        "payment_type, m_date) VALUES (?, ?, ?, ?)"),
                         {amount, less, QString::fromLatin1(type), date});
}

// What a day's readers give.
struct Figures
{
    // Money is held as plain doubles for easy writing of the table below; the tests turn the
    // computed Money to double before comparing.
    double total = 0, cash = 0, card = 0, discount = 0;
    // Pieces sold at retail plus wholesale quantities; widened to qint64 where it is compared with
    // the day's quantity.
    int items = 0;
    double refund = 0;
};

// One case of the table: the rows to write, the day to read afterwards and the figures worked out
// by hand for it.
struct Scenario
{
    // Becomes part of the test's row name, so it should stay unique and say what the case shows.
    const char *name;
    // Writes through gShopConnection, so it may run only once openShop() has succeeded.
    std::function<void()> fill;
    // The day the expected figures are for. It may be the earlier day, to show what a later
    // exchange does to a day already past.
    QDate day;
    Figures expected;
};

// The table is built once and lives to the end of the program, so references into it stay valid.
// The data functions pass on an index into it, and the tests look up the same entry by that index.
const std::vector<Scenario> &scenarios()
{
    // clang-format off
    static const std::vector<Scenario> list = {
        {"a day without business",
         [] { bill(1, kDay1, 500, 0, "Cash", "1", 1); },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 0}},
        {"ordinary bills",
         [] {
             // Total is 1000 + 450.5 + 320 = 1770.5, the sums before discount. Cash is 900, card
             // is 450.5 + 300 = 750.5 after discount, with the credit bill counted as card, and
             // the items are 3 + 1 + 1.
             bill(1, kDay2, 900, 100, "Cash", "1", 3);
             bill(2, kDay2, 450.5, 0, "Card", "1", 1);
             bill(3, kDay2, 300, 20, "Credit", "1", 1);
             // A bill of the day before, which must add nothing to the figures of kDay2.
             bill(4, kDay1, 999, 1, "Cash", "1", 1);
         },
         kDay2, {.total = 1770.5, .cash = 900, .card = 750.5, .discount = 120, .items = 5, .refund = 0}},
        {"same day, card to cash",
         [] {
             // In a same-day exchange the new bill alone gives the total (1000 + 50), the discount
             // and the three items. The money is split between both: the 800 already paid stays
             // under card, and only the 200 on top comes in as cash.
             bill(1, kDay2, 800, 0, "Card", "1", 2);
             bill(2, kDay2, 1000, 50, "Cash", "2", 3);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 1050, .cash = 200, .card = 800, .discount = 50, .items = 3, .refund = 0}},
        {"same day, cash to card",
         [] {
             // The same split the other way round: the 800 of the replaced bill stays in cash, and
             // the 200 on top is card.
             bill(1, kDay2, 800, 0, "Cash", "1", 1);
             bill(2, kDay2, 1000, 0, "Card", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 1000, .cash = 800, .card = 200, .discount = 0, .items = 1, .refund = 0}},
        {"same day, credit counts as card",
         [] {
             // A cheaper exchange within the day: card falls to the new bill's 600 and the total
             // is 600 + 10. The 200 less is no refund, as the old bill is no longer counted in the
             // day's total.
             bill(1, kDay2, 800, 0, "Credit", "1", 1);
             bill(2, kDay2, 600, 10, "Credit", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 610, .cash = 0, .card = 600, .discount = 10, .items = 1, .refund = 0}},
        // Neither bill's money came into the drawer: all of it is card, none of it cash.
        {"same day, credit to card",
         [] {
             // The 800 of the first bill and the 200 on top both count as card, giving the whole
             // 1000.
             bill(1, kDay2, 800, 0, "Credit", "1", 1);
             bill(2, kDay2, 1000, 0, "Card", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 1000, .cash = 0, .card = 1000, .discount = 0, .items = 1, .refund = 0}},
        // A bill of a type the shop does not know counts as card, as any type but the
        // drawer's does.
        {"a type the shop does not know",
         [] {
             bill(1, kDay2, 500, 0, "Bkash", "1", 1);
             // The type is matched letter for letter: "CASH" is not "Cash", so this 300 joins the
             // 500 under card.
             bill(2, kDay2, 300, 0, "CASH", "1", 1);
         },
         kDay2, {.total = 800, .cash = 0, .card = 800, .discount = 0, .items = 2, .refund = 0}},
        {"earlier day, cash, dearer, smaller discount: the new day",
         [] {
             // On a later day only what the exchange adds is counted: 900 - 800 = 100 in cash. The
             // discount went down from 100 to 40, which counts as 0 and not as -60, so the total
             // is 100 + 0 and not the 40 by which the sums before discount differ.
             bill(1, kDay1, 800, 100, "Card", "1", 1);
             bill(2, kDay2, 900, 40, "Cash", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 100, .cash = 100, .card = 0, .discount = 0, .items = 0, .refund = 0}},
        {"earlier day, cash, dearer, smaller discount: the old day unchanged",
         [] {
             // The same rows read for the old day: the replaced bill, now of status "0", still
             // gives its total of 900, its 800 in card, its discount and its piece.
             bill(1, kDay1, 800, 100, "Card", "1", 1);
             bill(2, kDay2, 900, 40, "Cash", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay1, {.total = 900, .cash = 0, .card = 800, .discount = 100, .items = 1, .refund = 0}},
        {"earlier day, card, dearer, larger discount",
         [] {
             // Both differences are positive here: 1000 - 800 = 200 and 30 - 10 = 20, so the total
             // is 220. The 200 goes to card by the new bill's type, though the old bill was paid
             // in cash.
             bill(1, kDay1, 800, 10, "Cash", "1", 1);
             bill(2, kDay2, 1000, 30, "Card", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 220, .cash = 0, .card = 200, .discount = 20, .items = 0, .refund = 0}},
        {"earlier day, cheaper cash, same discount: only the refund",
         [] {
             // A negative difference leaves the sale figures at 0 and shows as a refund instead:
             // 1000 - 700 = 300.
             bill(1, kDay1, 1000, 0, "Cash", "1", 1);
             bill(2, kDay2, 700, 0, "Cash", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 300}},
        {"earlier day, cheaper cash, larger discount, a lower total: only the cash paid back",
         [] {
             // The refund is the difference of the sums after discount, 1000 - 700 = 300, and not
             // 1000 - 750. The discount of 50 is not counted either, as the exchange brought in no
             // money.
             bill(1, kDay1, 1000, 0, "Cash", "1", 1);
             bill(2, kDay2, 700, 50, "Cash", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 300}},
        {"earlier day, cheaper card: nothing paid back from the drawer",
         [] {
             // As the new bill is paid by card, the 400 less is not a refund from the drawer, and
             // the larger discount of 80 is left out as well.
             bill(1, kDay1, 1000, 0, "Card", "1", 1);
             bill(2, kDay2, 600, 80, "Card", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 0}},
        {"earlier day, cheaper on credit: nothing paid back from the drawer",
         [] {
             // Credit follows the card rule here too: the 400 less appears in no figure.
             bill(1, kDay1, 1000, 0, "Credit", "1", 1);
             bill(2, kDay2, 600, 0, "Credit", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 0}},
        {"earlier day, on credit: the difference in card",
         [] {
             // The new bill's type decides where the 900 - 500 = 400 goes, so a bill first paid in
             // cash gives a difference in card.
             bill(1, kDay1, 500, 0, "Cash", "1", 1);
             bill(2, kDay2, 900, 0, "Credit", "2", 1);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 400, .cash = 0, .card = 400, .discount = 0, .items = 0, .refund = 0}},
        {"earlier day, 3 pieces become 5: two items",
         [] {
             // Items follow the same idea as money: 5 - 3 = 2 pieces are new on the later day,
             // beside 500 - 300 = 200 in cash.
             bill(1, kDay1, 300, 0, "Cash", "1", 3);
             bill(2, kDay2, 500, 0, "Cash", "2", 5);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 200, .cash = 200, .card = 0, .discount = 0, .items = 2, .refund = 0}},
        {"earlier day, 4 pieces become 2: no item",
         [] {
             // 2 - 4 would be -2; the count stops at 0, so a day's items never fall because of an
             // exchange for fewer pieces.
             bill(1, kDay1, 400, 0, "Cash", "1", 4);
             bill(2, kDay2, 400, 0, "Cash", "2", 2);
             exchange(1, 2, kDay2);
         },
         kDay2, {.total = 0, .cash = 0, .card = 0, .discount = 0, .items = 0, .refund = 0}},
        {"the replaced bill still counts on its day after a later exchange",
         [] {
             // Bill 1 is replaced on the next day and bill 5 is not. Both count on kDay1: 400 +
             // 100 in cash and 4 + 1 pieces.
             bill(1, kDay1, 400, 0, "Cash", "1", 4);
             bill(5, kDay1, 100, 0, "Cash", "1", 1);
             bill(2, kDay2, 400, 0, "Cash", "2", 2);
             exchange(1, 2, kDay2);
         },
         kDay1, {.total = 500, .cash = 500, .card = 0, .discount = 0, .items = 5, .refund = 0}},
        {"wholesale and customer payments",
         [] {
             // For wholesale the TotalAmount is taken as it stands: 5000 + 1000.25 gives the total
             // of 6000.25. The 250 is only added to the discount, where the payment's 5 makes it
             // 255.
             gShopConnection.exec(QStringLiteral("INSERT INTO CustomerAccount (SBillno, "
                                                 "TotalAmount, TotalDiscount, InvoiceDate) VALUES "
                                                 "('W1', 5000, 250, ?), ('W2', 1000.25, 0, ?)"),
                                  {kDay2, kDay2});
             // Wholesale items are the sum of the quantities, 12 + 3 = 15, whereas retail items
             // are counted by rows.
             gShopConnection.exec(QStringLiteral("INSERT INTO product_sales (invoice_no, "
                                                 "invoice_qnty, invoice_date) VALUES ('W1', 12, "
                                                 "?), ('W2', 3, ?)"),
                                  {kDay2, kDay2});
             // The drawer's money (cash, a condition's cash) counts as cash; a cheque, a
             // card and a type the shop does not know ("card") as card.
             payment(700, 5, "Cheque", kDay2);
             // Together with the cheque and the "card" below, card comes to 700 + 300 + 100 =
             // 1100; the two payments into the drawer give 150 + 250 = 400.
             payment(300, 0, "Card", kDay2);
             payment(100, 0, "card", kDay2);
             payment(150, 0, "Cash", kDay2);
             payment(250, 0, "Condition", kDay2);
             // A payment of the day before, which must stay out of the 1100.
             payment(50, 0, "Card", kDay1);
         },
         kDay2, {.total = 6000.25, .cash = 400, .card = 1100, .discount = 255, .items = 15, .refund = 0}},
    };
    // clang-format on
    return list;
}

} // namespace

// Each test opens a shop of its own, fills it through the global gShopConnection and reads it
// back. Two kinds of check complement each other: figures worked out by hand, and different
// readers of the same rows held against one another.
class TestDaySales : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopDb> m_shop;

    // Makes a new shop database on the engine and points gShopConnection at it. It returns false
    // if either step fails, so callers wrap it in QVERIFY and stop there.
    bool openShop(EngineUnderTest engine)
    {
        // The new database is made before the assignment destroys the one held so far, if any.
        m_shop = std::make_unique<kv::test::ShopDb>(engine);
        return m_shop->ok() && gShopConnection.open(m_shop->spec());
    }

private slots:
    // Qt Test runs this before each data row as well as each test, so no row starts with the
    // global state of the one before.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup()
    {
        // The global state is cleaned while the database still exists; only then is the database
        // dropped. Qt Test calls this after a failed test too.
        kv::test::CleanSlate::clean();
        m_shop.reset();
    }

    // Adds the scenarios for the engines, each row carrying the engine and the scenario's index.
    // The range test below uses the same rows.
    void figures_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("scenario");
        // The index is cast to int because the column was added as int, and QFETCH must ask for
        // that same type.
        for (size_t i = 0; i < scenarios().size(); ++i)
            kv::test::addEngineRows(scenarios()[i].name, [&](QTestData &d) { d << int(i); });
    }
    // Reads the scenario's day on its own and compares all six figures with those worked out by
    // hand.
    void figures()
    {
        // Supplies the local variable engine that openShop() takes.
        KV_FETCH_ENGINE();
        QFETCH(int, scenario);
        QVERIFY(openShop(engine));
        const Scenario &s = scenarios()[size_t(scenario)];
        s.fill();

        const kv::core::DaySummary f = kv::test::dayFigures(gShopConnection, s.day);
        // QCOMPARE on doubles allows a tiny relative difference, so these lines check the amounts
        // but not exact currency; figuresOnAConnectionOfTheirOwnAreExactCurrency() does that.
        QCOMPARE(f.totalSale.toDouble(), s.expected.total);
        QCOMPARE(f.cash.toDouble(), s.expected.cash);
        QCOMPARE(f.card.toDouble(), s.expected.card);
        QCOMPARE(f.discount.toDouble(), s.expected.discount);
        QCOMPARE(f.quantity, qint64(s.expected.items));
        QCOMPARE(f.refund.toDouble(), s.expected.refund);
    }

    // Every scenario's days read as one range give each day's own figures, the scenario's day
    // its expected ones, and no day outside the range.
    void rangeGivesEachDaysFigures_data() { figures_data(); }
    // Works on sales, cash, card and discount only; items and refunds have range readers of their
    // own, tested further down.
    void rangeGivesEachDaysFigures()
    {
        KV_FETCH_ENGINE();
        QFETCH(int, scenario);
        QVERIFY(openShop(engine));
        const Scenario &s = scenarios()[size_t(scenario)];
        s.fill();

        // One empty day on either side, so the range runs from 13 to 16 May and days without
        // business are read as well.
        const QDate first = kDay1.addDays(-1), last = kDay2.addDays(1);
        const auto range = kv::core::computeDaySalesRange(gShopConnection, first, last);
        for (const auto &[day, f] : range)
            QVERIFY2(day >= first && day <= last, qPrintable(day.toString()));
        // A day without business may be missing from the result; it then stands for a day of
        // default figures.
        const auto ofDay = [&](const QDate &day) {
            const auto found = range.find(day);
            return found == range.end() ? kv::core::DayFigures() : found->second;
        };
        // Compared as Money and not as double, so the two readers must agree exactly.
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            const kv::core::DaySummary one = kv::test::dayFigures(gShopConnection, day);
            const kv::core::DayFigures ranged = ofDay(day);
            QCOMPARE(ranged.total, one.totalSale);
            QCOMPARE(ranged.cash, one.cash);
            QCOMPARE(ranged.card, one.card);
            QCOMPARE(ranged.discount, one.discount);
        }
        // Agreement alone would also pass if both readers made the same mistake, so the scenario's
        // day is held against the figures worked out by hand too.
        const kv::core::DayFigures f = ofDay(s.day);
        QCOMPARE(f.total.toDouble(), s.expected.total);
        QCOMPARE(f.cash.toDouble(), s.expected.cash);
        QCOMPARE(f.card.toDouble(), s.expected.card);
        QCOMPARE(f.discount.toDouble(), s.expected.discount);
    }

    // A seeded month of business read as one period, by each of the period's readers, gives
    // every day what the day read on its own gives: sales, items, refunds and the day book's
    // sums.
    void rangeMatchesDayByDay_data() { kv::test::engineRowsOnly(); }
    void rangeMatchesDayByDay()
    {
        KV_FETCH_ENGINE();
        QVERIFY(openShop(engine));
        const QDate first(2024, 3, 1), last(2024, 3, 28);
        // The seed is fixed, so a failing run can be repeated with the same build.
        std::mt19937 rnd(42);
        // Gives a number from 0 to n - 1; n must be above 0.
        const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
        const char *const types[] = {"Cash", "Card", "Credit"};
        gShopConnection.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType) VALUES ('V', "
                                            "'Vat Acc'), ('B', 'Current')"));
        // Numbers are handed out in the order of writing, not of date: a bill made by an exchange
        // three days ahead gets a lower number than the bills of the days between.
        int no = 0;
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            if (pick(5) == 0)
                continue; // a shut day
            // From 0 to 5 bills, so an open day may have none.
            for (int b = pick(6); b > 0; --b) {
                const int prev = ++no;
                const double gross = 100 * (1 + pick(20));
                const char *type = types[pick(3)];
                // now and then a status written with a blank, still an ordinary bill
                bill(prev, day, gross, 5 * pick(4), type, pick(15) == 0 ? " 1" : "1",
                     1 + pick(4));
                // About one bill in three goes on to be exchanged.
                if (pick(3) != 0)
                    continue;
                // exchanged the same day or up to three days later, dearer or cheaper, with
                // more or fewer pieces
                const QDate when = day.addDays(pick(4));
                const int cur = ++no;
                // The new sum differs from the old by -150 to +150 in steps of 50, so dearer,
                // equal and cheaper exchanges all come up, with payment types drawn anew.
                bill(cur, when, gross + 50 * (pick(7) - 3), 5 * pick(4), types[pick(3)], "2",
                     1 + pick(5));
                exchange(prev, cur, when);
            }
            // Only the quantity is written, without a wholesale account, so this adds to the day's
            // items and not to its sales.
            if (pick(2) == 0)
                gShopConnection.exec(QStringLiteral("INSERT INTO product_sales (invoice_no, "
                                                    "invoice_qnty, invoice_date) VALUES (?, ?, ?)"),
                                     {QStringLiteral("W%1").arg(no), 1 + pick(9), day});
            // The picks range from 0 to 8, so a deposit may be 0. The two accounts made above have
            // different bank types, and deposits fall on both.
            gShopConnection.exec(QStringLiteral("INSERT INTO BankAccount (BankID, DepositAmount, "
                                                "DepositDate) VALUES (?, ?, ?)"),
                                 {pick(2) ? QStringLiteral("B") : QStringLiteral("V"),
                                  100.25 * pick(9), day});
            gShopConnection.exec(QStringLiteral("INSERT INTO ShopExpense (ExpenseAmount, ExpDate) "
                                                "VALUES (?, ?)"),
                                 {12.5 * pick(9), day});
            // Advances, like the card money below, are written on some days only, so the day
            // book's sums also meet days that lack a row of one kind.
            if (pick(3) == 0)
                gShopConnection.exec(QStringLiteral("INSERT INTO EmployeeAdvance (AdvanceAmount, "
                                                    "AdvanceDate) VALUES (?, ?)"),
                                     {300.0, day});
            if (pick(2) == 0)
                gShopConnection.exec(QStringLiteral("INSERT INTO ReciveCardCash (Reciveamount, "
                                                    "Recivedate) VALUES (?, ?)"),
                                     {99.75 * pick(9), day});
        }

        auto &db = gShopConnection;
        // the period read by both its readers: its grouped statements, and one reading of its
        // bills (the operation summary's)
        const auto sales = kv::core::computeDaySalesRange(db, first, last);
        const auto items = kv::core::countItemsSoldRange(db, first, last);
        const auto refunds = kv::core::exchangeExtraAmountRange(db, first, last);
        // The second way to the same figures: one call that returns sales, items and refunds
        // together, to be held against the three results above.
        const kv::core::PeriodFigures period = kv::core::periodSalesAndItems(db, first, last);
        const auto book = kv::core::dayBookSumsRange(db, first, last);
        // Looks a day up in any of the result maps and gives an empty value if it is missing. The
        // decay strips const and the reference from the map's type so that its mapped_type can be
        // named.
        const auto of = [](const auto &map, const QDate &day) {
            const auto found = map.find(day);
            return found == map.end() ? typename std::decay_t<decltype(map)>::mapped_type {}
                                      : found->second;
        };
        // Count the days that really show an exchange or a refund, as the comparisons alone would
        // also pass on data without any.
        int exchangeDays = 0, refundDays = 0;
        for (QDate day = first.addDays(-1); day <= last.addDays(4); day = day.addDays(1)) {
            const QByteArray when = day.toString(Qt::ISODate).toLatin1();
            const bool inRange = day >= first && day <= last;
            // the day read on its own: its figures as every reader gives them, its items from
            // its bills read once as the Show reads them
            const kv::core::DaySummary one = kv::test::dayFigures(db, day);
            for (const auto *range : {&sales, &period.sales}) {
                const kv::core::DayFigures f = inRange ? of(*range, day) : kv::core::DayFigures();
                QVERIFY2(inRange || !range->count(day), when);
                QVERIFY2(f.total == one.totalSale && f.cash == one.cash && f.card == one.card
                             && f.discount == one.discount,
                         when);
            }

            // Carries the day's last exchange bill as well as its items, which the day's summary
            // is not asked for here.
            const kv::core::DayItems own
                = kv::core::countItemsSoldOf(db, kv::core::readDayBills(db, day));
            for (const auto *range : {&items, &period.items}) {
                const kv::core::DayItems i = inRange ? of(*range, day) : kv::core::DayItems();
                QVERIFY2(inRange || !range->count(day), when);
                QCOMPARE(i.items, own.items);
                QCOMPARE(i.lastExchangeBill, own.lastExchangeBill);
            }
            exchangeDays += own.lastExchangeBill != 0;

            const kv::Money refund = one.refund;
            QCOMPARE(inRange ? of(refunds, day) : kv::Money(), refund);
            QCOMPARE(inRange ? of(period.refunds, day) : kv::Money(), refund);
            refundDays += !refund.isZero();

            // The period's four day book sums are each held against the reader that works out that
            // sum for a single day.
            const kv::core::DayBookSums b = inRange ? of(book, day) : kv::core::DayBookSums();
            QCOMPARE(b.deposits, kv::core::dayBankDeposits(db, day));
            QCOMPARE(b.expenses, kv::core::dayExpenses(db, day));
            QCOMPARE(b.advances, kv::core::dayAdvances(db, day));
            QCOMPARE(b.cardReceived, kv::core::dayCardCashReceived(db, day));
        }
        // the period has what it is meant to show
        QVERIFY(exchangeDays > 2);
        QVERIFY(refundDays > 2);
    }

    // The period's figures have two bodies for its exchanges and refunds: worked out from the
    // period's bills its one pass reads anyway (the operation summary's, the send packet's),
    // where they are kept in the common forms, and the grouped statements for any rows. Over a
    // fortnight of every kind of bill (salesfortnight.h) both give the same: parts of it read
    // the first way, the whole fortnight (a day's bills out of the order of their numbers) the
    // second, each against the period's statements.
    void periodFromItsBillsGivesWhatItsStatementsGive_data() { kv::test::engineRowsOnly(); }
    void periodFromItsBillsGivesWhatItsStatementsGive()
    {
        KV_FETCH_ENGINE();
        QVERIFY(openShop(engine));
        auto &db = gShopConnection;
        // Writes the fortnight and returns its first and last day, from which the stretches below
        // are measured.
        const auto [first, last] = kv::test::seedSalesFortnight(db, QDate(2024, 1, 5));
        int exchangeDays = 0;
        // Three stretches: a middle part that leaves out three days at the start and two at the
        // end, a single day (from equals to, so the day loop runs once), and the whole fortnight.
        for (const auto &[from, to] : {std::pair {first.addDays(3), last.addDays(-2)},
                                       std::pair {first.addDays(4), first.addDays(4)},
                                       std::pair {first, last}}) {
            const kv::core::PeriodFigures period = kv::core::periodSalesAndItems(db, from, to);
            const auto sales = kv::core::computeDaySalesRange(db, from, to);
            const auto items = kv::core::countItemsSoldRange(db, from, to);
            // The two results are compared as a whole, so they must hold the same days as well as
            // the same amounts.
            QCOMPARE(period.refunds, kv::core::exchangeExtraAmountRange(db, from, to));
            for (QDate day = from; day <= to; day = day.addDays(1)) {
                const QByteArray when = day.toString(Qt::ISODate).toLatin1();
                const auto f = period.sales.find(day), e = sales.find(day);
                // A day missing from one result counts as equal to a day of default figures in the
                // other.
                const kv::core::DayFigures a
                    = f == period.sales.end() ? kv::core::DayFigures() : f->second,
                    b = e == sales.end() ? kv::core::DayFigures() : e->second;
                QVERIFY2(a.total == b.total && a.cash == b.cash && a.card == b.card
                             && a.discount == b.discount,
                         when);
                const auto i = period.items.find(day), j = items.find(day);
                const kv::core::DayItems c
                    = i == period.items.end() ? kv::core::DayItems() : i->second,
                    d = j == items.end() ? kv::core::DayItems() : j->second;
                QVERIFY2(c.items == d.items && c.lastExchangeBill == d.lastExchangeBill, when);
                // Counted for the whole fortnight only; the shorter stretches lie inside it and
                // would count the same days again.
                exchangeDays += from == first && to == last && c.lastExchangeBill != 0;
            }
        }
        QVERIFY(exchangeDays > 2); // the fortnight has what it is meant to show
    }

    // The first question for a bill gives 5 - 3 = 2 and leaves its number in gLastExchangeBill;
    // asking for the same bill again gives an invalid value. The order of the checks matters, as
    // each depends on what the call before it left behind.
    void itemDifferenceOncePerBill()
    {
        QVERIFY(openShop(EngineUnderTest::Sqlite));
        bill(1, kDay1, 300, 0, "Cash", "1", 3);
        bill(2, kDay2, 500, 0, "Cash", "2", 5);
        exchange(1, 2, kDay2);
        QCOMPARE(zunik_ExchangeItemDifference(2).toInt(), 2);
        QCOMPARE(gLastExchangeBill, 2);
        QVERIFY(!zunik_ExchangeItemDifference(2).isValid());
        // The day's count is its own, whatever bill was asked last, and leaves the bill last
        // asked alone: still the two items.
        QCOMPARE(kv::test::dayFigures(gShopConnection, kDay2).quantity, qint64(2));
        // With the remembered bill cleared, the day's count must still be 2 and must not write the
        // global again.
        gLastExchangeBill = 0;
        QCOMPARE(kv::test::dayFigures(gShopConnection, kDay2).quantity, qint64(2));
        QCOMPARE(gLastExchangeBill, 0);
    }

    void figuresOnAConnectionOfTheirOwnAreExactCurrency()
    {
        QVERIFY(openShop(EngineUnderTest::Sqlite));
        // These sums have no exact binary form: as doubles 0.1 + 0.7 gives slightly less than 0.8.
        // The comparisons below are on Money and would show such a loss.
        bill(1, kDay1, 0.1, 0.05, "Cash", "1", 1);
        bill(2, kDay1, 0.2, 0, "Card", "1", 1);
        bill(3, kDay1, 0.7, 0.05, "Cash", "1", 1);
        gShopConnection.close(); // the routine must not need the shop connection

        // A local connection, so it is gone when the test returns, before cleanup() drops the
        // database it is opened on.
        kv::db::Database own;
        QVERIFY(own.open(m_shop->spec()));
        const kv::core::DaySummary f = kv::test::dayFigures(own, kDay1);
        // 0.15 + 0.2 + 0.75 = 1.10, which is 11000 units at 10000 to the whole; the other three
        // follow the same scale.
        QCOMPARE(f.totalSale, kv::Money::fromUnits(11000));
        QCOMPARE(f.cash, kv::Money::fromUnits(8000));
        QCOMPARE(f.card, kv::Money::fromUnits(2000));
        QCOMPARE(f.discount, kv::Money::fromUnits(1000));
        QCOMPARE(f.quantity, qint64(3));
    }

    // A line whose day is kept in another form is a piece of no bill's day, wherever it falls
    // among the period's lines, and a line whose bill is named by a word sends the period the
    // long way: either way the period gives each day what the day's own reading gives.
    void periodPassesLinesOfNoBillsDay()
    {
        // The first pass has only the lines with a time in their date; the second adds the line
        // whose bill is a word.
        for (const bool word : {false, true}) {
            // The second pass begins with the connection of the first still in use, so the state
            // is cleaned before a new shop is opened.
            kv::test::CleanSlate::clean();
            QVERIFY(openShop(EngineUnderTest::Sqlite));
            bill(1, kDay1, 500, 0, "Cash", "1", 2);
            bill(2, kDay1, 300, 0, "Card", "1", 1);
            bill(3, kDay2, 400, 0, "Cash", "1", 3);
            bill(4, kDay2, 450, 0, "Cash", "2", 2);
            // Bill 4 has two pieces against the one of bill 2, so on kDay2 it adds one item to the
            // three of bill 3.
            exchange(2, 4, kDay2);
            const QString line = QStringLiteral("INSERT INTO SaleDetail (SBillno, Pid, Quantity, "
                                                "SaleDate) VALUES (?, ?, 1, ?)");
            // kept between the two days' lines, for a bill of the first and of the second
            const QString timed = kDay1.toString(Qt::ISODate) + QStringLiteral(" 10:00");
            // As text, "2024-05-14 10:00" sorts after "2024-05-14" and before "2024-05-15", so
            // these lines lie between those of the two days.
            gShopConnection.exec(line, {1, QStringLiteral("P-timed1"), timed});
            gShopConnection.exec(line, {3, QStringLiteral("P-timed3"), timed});
            // SQLite keeps a word even in a column meant for numbers, which is what makes this row
            // possible.
            if (word)
                gShopConnection.exec(line, {QStringLiteral("x"), QStringLiteral("P-word"), kDay1});

            auto &db = gShopConnection;
            const auto items = kv::core::countItemsSoldRange(db, kDay1, kDay2);
            const kv::core::PeriodFigures period = kv::core::periodSalesAndItems(db, kDay1, kDay2);
            const auto sales = kv::core::computeDaySalesRange(db, kDay1, kDay2);
            for (const QDate &day : {kDay1, kDay2}) {
                const kv::core::DaySummary f = kv::test::dayFigures(db, day);
                const std::int32_t lastExchange
                    = kv::core::countItemsSoldOf(db, kv::core::readDayBills(db, day))
                          .lastExchangeBill;
                // at() throws for a missing day, so both days must be present in the results.
                QCOMPARE(qint64(items.at(day).items), f.quantity);
                QCOMPARE(items.at(day).lastExchangeBill, lastExchange);
                QCOMPARE(qint64(period.items.at(day).items), f.quantity);
                QCOMPARE(period.items.at(day).lastExchangeBill, lastExchange);
                for (const auto *range : {&period.sales, &sales}) {
                    const kv::core::DayFigures &r = range->at(day);
                    QVERIFY(r.total == f.totalSale && r.cash == f.cash && r.card == f.card
                            && r.discount == f.discount);
                }
            }
            // Two pieces of bill 1 and one of bill 2; neither the timed lines nor the line of the
            // word adds to them.
            QCOMPARE(items.at(kDay1).items, 3);
        }
    }

    // The day's lines are counted by the day's bills alone: not a line of another day, nor a
    // line of the day whose bill is another day's (in a gap of the day's numbers) or no bill
    // at all; each bill not of status "1" keeps its own count, a bill without a number none.
    void dayBillsCountTheirOwnLines_data() { kv::test::engineRowsOnly(); }
    // Checks readDayBills() itself, before any figure is worked out from it: the joint count of
    // the bills of status "1" and the separate counts of the others.
    void dayBillsCountTheirOwnLines()
    {
        KV_FETCH_ENGINE();
        QVERIFY(openShop(engine));
        bill(10, kDay1, 100, 0, "Cash", "1", 2);
        bill(11, kDay1, 100, 0, "Cash", "2", 3);
        bill(12, kDay2, 100, 0, "Cash", "1", 1);
        bill(13, kDay1, 100, 0, "Card", "1", 1);
        bill(14, kDay1, 100, 0, "Cash", " 1", 2);
        bill(20, kDay1, 100, 0, "Cash", "0", 0);
        // A bill without a number; it comes back as bill 0 in the expected list.
        gShopConnection.exec(QStringLiteral("INSERT INTO SaleAccount (GrossAmount, PaymentType, "
                                            "Status, SaleDate) VALUES (100, 'Cash', '1', ?)"),
                             {kDay1});
        // Stray lines, none of which may be counted: bill 10's own but on the other day, two for
        // bill 12 of kDay2, whose number lies between 11 and 13, one below and one above the day's
        // numbers, and one with a null bill, which must not be given to the bill without a number.
        for (const auto &[no, day] : {std::pair {QVariant(10), kDay2}, std::pair {QVariant(12), kDay1},
                                      std::pair {QVariant(12), kDay1}, std::pair {QVariant(9), kDay1},
                                      std::pair {QVariant(500), kDay1},
                                      std::pair {QVariant(QMetaType::fromType<int>()), kDay1}})
            gShopConnection.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Pid, SaleDate) "
                                                "VALUES (?, 'X', ?)"),
                                 {no, day});
        const kv::core::DayBills day = kv::core::readDayBills(gShopConnection, kDay1);
        QCOMPARE(day.keptPieces, 3); // bills 10 and 13
        std::vector<std::pair<int, qint64>> pieces;
        for (const kv::core::DayBill &b : day.bills)
            pieces.emplace_back(b.bill, b.pieces);
        // In the order of the bill numbers. Bills 10 and 13 show 0 because their pieces are in
        // keptPieces; bill 14, whose status has a blank before the 1, keeps its own 2; bill 20 has
        // no lines at all.
        const std::vector<std::pair<int, qint64>> expected {{0, 0},  {10, 0}, {11, 3}, {13, 0},
                                                            {14, 2}, {20, 0}};
        QCOMPARE(pieces, expected);
    }

    // The link names bill 77, which was never written, so there is nothing to take a difference
    // from. Bill 2 then adds neither its 500 nor its two pieces, and the day shows bill 1 alone.
    void missingReplacedBillIsSkipped()
    {
        QVERIFY(openShop(EngineUnderTest::Sqlite));
        bill(1, kDay2, 200, 0, "Cash", "1", 1);
        bill(2, kDay2, 500, 0, "Cash", "2", 2);
        gShopConnection.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, "
                                            "ChangeDate) VALUES (77, 2, ?)"),
                             {kDay2});
        const kv::core::DaySummary f = kv::test::dayFigures(gShopConnection, kDay2);
        QCOMPARE(f.totalSale.toDouble(), 200.0);
        QCOMPARE(f.cash.toDouble(), 200.0);
        QCOMPARE(f.quantity, qint64(1));
        QCOMPARE(f.refund.toDouble(), 0.0);
    }
};

// Makes the program's main(). The moc output is included below because a class with Q_OBJECT
// defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestDaySales)
#include "tst_daysales.moc"
