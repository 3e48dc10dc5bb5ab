// Daily expenses: the checks of Save, the rights at save time and the save with its
// deduction from the day book, on both engines.

#include "support/shops/cashbook_seed.h"
#include "support/databases/refusewrites.h"

#include "cashbook/frmshopexpence_rules.h"

#include "core/session.h"

#include "platform/clock.h"

#include <QTest>

using namespace kv::cashbook;
using namespace kv::test::cashbook;
using kv::Money;

namespace {

// The tests work the expense rules without the form: entry() stands for what the user typed,
// checkExpense() and expenseNeedsConfirmation() judge it, and saveExpense() writes it to a seeded
// shop. A save gives back either a SavedExpense or a notice with its text and the field to focus,
// and it throws when the database refuses a write. The saving tests seed the account heads and the
// day's row first, because a save turns the head's name into its code and deducts from that row.
// This date is the business day, the seeded day and the expected expense date.
const QDate D(2024, 1, 5);
// The refusals compared below end in these five blanks, except the one that names the greatest
// amount, so the blanks are part of the match.
const QString kBlanks = QStringLiteral("     ");

// The defaults give a valid head and purpose, so a test spells out only the field it is about.
// ExpenseEntry is filled by position: head, purpose, amount, date.
ExpenseEntry entry(const char *amount, const char *head = "Office", const char *purpose = "Tea")
{
    return {QLatin1String(head), QLatin1String(purpose), QLatin1String(amount), D};
}

} // namespace

// A slot with a _data twin runs once for each row the twin adds, so those slots open and seed
// their own shop on every run.
class TestDailyExpense : public QObject
{
    Q_OBJECT

private slots:
    // The time given here comes back through kv::clock::now() as the "14:05" among the head office
    // arguments.
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(14, 5)))

    void checks_data() { engines_data(); }
    void checks()
    {
        KV_OPEN_SHOP(shop);
        // The limit is inclusive: against this 9000 an expense of 9001 is refused and one of 9000
        // passes. checkExpense() is not handed the shop, so the row has to be there before the
        // loop.
        dayRow(shop, D, "9000");
        struct Case
        {
            ExpenseEntry entry;
            QString refusal; // empty: passes
            const char *focus;
        };
        // clang-format off
        const Case cases[] = {
            {entry("100", ""),        QStringLiteral("Please select a account head.") + kBlanks,      "cmbaccount_head"},
            {entry("100", "Office", "  "), QStringLiteral("Please enter a purpose name.") + kBlanks,  "txtpurpose"},
            {entry(" "),              QStringLiteral("Please enter expense amount.") + kBlanks,       "txtexamount"},
            {entry("."),              QStringLiteral("Please enter valid expense amount.") + kBlanks, "txtexamount"},
            {entry("0"),              QStringLiteral("Please enter valid expense amount.") + kBlanks, "txtexamount"},
            {entry("0."),             QStringLiteral("Please enter valid expense amount.") + kBlanks, "txtexamount"},
            {entry("..5"),            QStringLiteral("Please enter valid expense amount.") + kBlanks, "txtexamount"},
            {entry("9001"),           QStringLiteral("Expense amount may not be greater than : 9000"), "txtexamount"},
            {entry("9000"),           QString(),                                                      ""},
        };
        // clang-format on
        for (const Case &c : cases) {
            // A passing entry yields no refusal, which is turned into an empty text and an empty
            // focus so that it compares like the other cases.
            const auto refusal = checkExpense(c.entry);
            QCOMPARE(refusal ? refusal->text : QString(), c.refusal);
            QCOMPARE(refusal ? refusal->focus : QString(), QLatin1String(c.focus));
        }
    }

    // The question starts above 10000, not at it: 10000.5 asks and 10000 does not. The second
    // argument is the kind of user, and 1 is not asked for the same amount.
    void largeAmountAsksOrdinaryUsers()
    {
        QVERIFY(expenseNeedsConfirmation(entry("10000.5"), 0));
        QVERIFY(!expenseNeedsConfirmation(entry("10000"), 0));
        QVERIFY(!expenseNeedsConfirmation(entry("10000.5"), 1));
    }

    void saveDeductsFromTheDayBook_data() { engines_data(); }
    void saveDeductsFromTheDayBook()
    {
        KV_OPEN_SHOP(shop);
        // The save has to find code 7 from the name "Office"; it turns up again in the arguments
        // and in AccountsCode.
        head(shop, 7, "Office", 1);
        dayRow(shop, D, "9000");
        ExpenseEntry e = entry("500", "Office", "office TEA bill");
        e.date = D.addDays(-5); // an ordinary user's date is the business day
        const auto saved = saveExpense(shop.db(), e, 0, kv::clock::now());
        QVERIFY(std::holds_alternative<SavedExpense>(saved));
        const SavedExpense &s = std::get<SavedExpense>(saved);
        // The list is compared by position: shop, head code, purpose, amount, date, time. The date
        // is written day first, so 05/01/2024 is 5 January.
        QCOMPARE(s.headOfficeArguments(QStringLiteral("S01")),
                 QVariantList({"S01", "7", "Office Tea Bill", "500", "05/01/2024", "14:05"}));
        kv::db::RecordSet rs = shop.db().query(QStringLiteral(
            "SELECT AccountsCode, Purpose, ExpenseAmount, ExpDate FROM ShopExpense"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.field(0).toInt(), 7);
        QCOMPARE(rs.field(1).toString(), QStringLiteral("Office Tea Bill"));
        QCOMPARE(Money::fromVariant(rs.field(2)), Money::whole(500));
        QCOMPARE(rs.field(3).toDate(), D);
        // 9000 less 500 leaves 8500 on the business day's row, although the entry carried a date
        // five days earlier.
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT RestAmount FROM "
                                                              "AccountRecord WHERE RecordDate = ?"),
                                               {D})),
                 Money::whole(8500));
    }

    // An amount is rounded to two decimals once, as it is read from the box: the row and the
    // head office get the same amount.
    void amountRoundedAtEntry_data() { engines_data(); }
    void amountRoundedAtEntry()
    {
        KV_OPEN_SHOP(shop);
        head(shop, 7, "Office", 1);
        dayRow(shop, D, "9000");
        // clang-format off
        const struct { const char *typed; const char *sent; } cases[] = {
            {"12.345678", "12.35"},
            {"12.344",    "12.34"},
            {"0.005",     "0.01"},
            {"7.",        "7"},
        };
        // clang-format on
        for (const auto &c : cases) {
            // The four amounts come to 31.70 together, so the 9000 of the day row covers them all
            // even as the deductions add up.
            const auto saved = saveExpense(shop.db(), entry(c.typed), 0, kv::clock::now());
            QVERIFY2(std::holds_alternative<SavedExpense>(saved), c.typed);
            QCOMPARE(std::get<SavedExpense>(saved).amount, QLatin1String(c.sent));
            QCOMPARE(Money::fromVariant(
                         shop.value(QStringLiteral("SELECT ExpenseAmount FROM ShopExpense"))),
                     *Money::parse(QLatin1String(c.sent)));
            // The query above has no WHERE and reads one value, so each pass must leave the table
            // empty for the next.
            shop.db().exec(QStringLiteral("DELETE FROM ShopExpense"));
        }
        // A third decimal below a half cent is no amount.
        QCOMPARE(checkExpense(entry("0.004"))->text,
                 QStringLiteral("Please enter valid expense amount.") + kBlanks);
    }

    void headRightsAtSave_data() { engines_data(); }
    void headRightsAtSave()
    {
        KV_OPEN_SHOP(shop);
        head(shop, 1, "Office", 1);
        head(shop, 2, "Owner", 2);
        dayRow(shop, D, "9000");
        QCOMPARE(ledgerHeads(shop.db(), 0), QStringList({"Office"}));
        QCOMPARE(ledgerHeads(shop.db(), 1), QStringList({"Office", "Owner"}));

        const QString noHead = QStringLiteral("Please select a account head.") + kBlanks;
        // Two ways to have no usable head: "Owner" exists but is not listed for user 0, and "Gone"
        // was not seeded at all. Both get the same notice as an empty head.
        for (const auto &[name, user] : {std::pair {"Owner", 0}, std::pair {"Gone", 1}}) {
            const auto r = saveExpense(shop.db(), entry("10", name), std::int16_t(user), kv::clock::now());
            QVERIFY(std::holds_alternative<kv::ui::Notice>(r));
            QCOMPARE(std::get<kv::ui::Notice>(r).text, noHead);
            QCOMPARE(std::get<kv::ui::Notice>(r).focus, QStringLiteral("cmbaccount_head"));
        }
        // Counted before the last save, which does add a row.
        QCOMPARE(shop.count(QStringLiteral("ShopExpense")), 0);
        // The same head passes for user 1, so it was the user's right and not the head that caused
        // the refusal.
        QVERIFY(std::holds_alternative<SavedExpense>(saveExpense(shop.db(), entry("10", "Owner"), 1, kv::clock::now())));
    }

    void failedDeductionLeavesNoRow_data() { engines_data(); }
    // The expense row and the deduction stand or fall together: when the day book cannot be
    // written, the save throws and no expense row stays behind.
    void failedDeductionLeavesNoRow()
    {
        KV_OPEN_SHOP(shop);
        head(shop, 1, "Office", 1);
        dayRow(shop, D, "9000");
        // This comes after dayRow(), which itself has to write the day's row.
        kv::test::refuseWrites(shop.db(), QStringLiteral("AccountRecord"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, saveExpense(shop.db(), entry("100"), 0, kv::clock::now()));
        QCOMPARE(shop.count(QStringLiteral("ShopExpense")), 0);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code is included below under
// this file's own name.
QTEST_MAIN(TestDailyExpense)
#include "tst_frmshopexpence.moc"
