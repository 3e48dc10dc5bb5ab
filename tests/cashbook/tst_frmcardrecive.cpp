// Card amounts received: the due amount guards the card account, the optional deposit
// chain, the write order and the head-office calls, and a save failing half-way.

#include "support/shops/cashbook_seed.h"
#include "support/databases/refusewrites.h"

#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "cashbook/frmcardrecive_rules.h"

#include "core/session.h"

#include "platform/clock.h"

#include <QTest>

using namespace kv::cashbook;
using namespace kv::test::cashbook;
using kv::Money;

namespace {

// Day 5 and month 1 differ, so the head-office text 05/01/2024 checked below also shows that the
// day is written before the month.
const QDate D(2024, 1, 5);

// The reference is given in small letters on purpose: the tests expect it back as REF-9 in the
// stored row and in the head-office calls. Without a depositBank the entry asks for no deposit.
CardReceiptEntry entry(const char *amount, const char *depositBank = "")
{
    return {QStringLiteral("C1"), QStringLiteral("Visa"), QStringLiteral("ref-9"),
            QLatin1String(amount), D, QLatin1String(depositBank)};
}

// Seeds a card account with nothing paid and the whole sum due, so a receipt of x should leave x
// paid and due - x open. A test that leaves this out gets the refusal for a missing card account.
void cardAccount(kv::test::ShopSession &s, const char *due)
{
    s.insert(QStringLiteral("CardAccount"), {"BankID", "PaidAmount", "DueAmount", "Status"},
             {QStringLiteral("C1"), m("0"), m(due), QStringLiteral("1")});
}

// Flattens each row into paid, then due. Comparing with a list of two therefore also proves that
// the table holds exactly one row. The query has no ORDER BY, so with several rows the order would
// be open.
QStringList card(kv::test::ShopSession &s)
{
    kv::db::RecordSet rs =
        s.db().query(QStringLiteral("SELECT PaidAmount, DueAmount FROM CardAccount"));
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << Money::fromVariant(rs.field(0)).toPlainString()
            << Money::fromVariant(rs.field(1)).toPlainString();
    return out;
}

} // namespace

// A test with a _data twin takes its rows from engines_data and opens its shop with KV_OPEN_SHOP;
// depositedReceiptMirrored has no twin and opens a Postgres session itself.
class TestCardReceipt : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(10, 0)))

    void dueAmountGuards_data() { engines_data(); }
    void dueAmountGuards()
    {
        KV_OPEN_SHOP(shop);
        cardAccount(shop, "1365");
        // clang-format off
        // Each refusal puts the focus into the amount box.
        const struct { const char *amount; QString refusal; } refused[] = {
            {"1366", QStringLiteral("Card receive amount may not be grater than due amount.")},
            {"..5",  QStringLiteral("Please insert valid receive amount")},
            {".",    QStringLiteral("Please insert valid receive amount")},
            {"",     QStringLiteral("Please insert receive amount")},
        };
        // clang-format on
        for (const auto &c : refused) {
            // The refusals run first and on one shop, so the zero count after the loop covers all
            // four. 1366 is one above the 1365 due.
            const auto r = saveCardReceipt(shop.db(), entry(c.amount), 0, kv::clock::now());
            QVERIFY(std::holds_alternative<kv::ui::Notice>(r));
            QCOMPARE(std::get<kv::ui::Notice>(r).text, c.refusal);
            QCOMPARE(std::get<kv::ui::Notice>(r).focus, QStringLiteral("txtrcamount"));
        }
        QCOMPARE(shop.count(QStringLiteral("ReciveCardCash")), 0);

        // A typed zero is accepted, unlike an empty box or a lone point. Each of the two writes a
        // receipt row but leaves 1365 due, so the full amount still fits afterwards.
        for (const char *nothing : {"0", "0."})
            QVERIFY(std::holds_alternative<SavedCardReceipt>(
                saveCardReceipt(shop.db(), entry(nothing), 0, kv::clock::now())));
        // An amount equal to the due is allowed: 1365 - 1365 leaves 0. With the two zero receipts
        // this makes the three rows counted below.
        QVERIFY(std::holds_alternative<SavedCardReceipt>(
            saveCardReceipt(shop.db(), entry("1365"), 0, kv::clock::now())));
        QCOMPARE(card(shop), QStringList({"1365", "0"})); // changed in place
        QCOMPARE(shop.count(QStringLiteral("ReciveCardCash")), 3);
        // No row is picked out, which does no harm here: the three receipts were saved with the
        // same reference.
        QCOMPARE(shop.value(QStringLiteral("SELECT RefenceNo FROM ReciveCardCash")).toString(),
                 QStringLiteral("REF-9"));
    }

    // The amount is rounded to two decimals as it is read: the row, the card account and the
    // head office get the same amount.
    void amountRoundedAtEntry_data() { engines_data(); }
    void amountRoundedAtEntry()
    {
        KV_OPEN_SHOP(shop);
        cardAccount(shop, "1365");
        const auto r = saveCardReceipt(shop.db(), entry("12.345678"), 0, kv::clock::now());
        QVERIFY(std::holds_alternative<SavedCardReceipt>(r));
        QCOMPARE(std::get<SavedCardReceipt>(r).amount, QStringLiteral("12.35"));
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT Reciveamount FROM "
                                                              "ReciveCardCash"))),
                 *Money::parse(QStringLiteral("12.35")));
        // 1365 - 12.35 = 1352.65; subtracting the amount as typed would leave 1352.654322.
        QCOMPARE(card(shop), QStringList({"12.35", "1352.65"}));
    }

    void noRunningCardAccount_data() { engines_data(); }
    void noRunningCardAccount()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "B1", "Zeta", "Current");
        const auto r = saveCardReceipt(shop.db(), entry("10", "B1"), 0, kv::clock::now());
        QVERIFY(std::holds_alternative<kv::ui::Notice>(r));
        QCOMPARE(std::get<kv::ui::Notice>(r).text,
                 QStringLiteral("Your inserted card hoder bank has no tranction."));
        QCOMPARE(std::get<kv::ui::Notice>(r).focus, QString()); // the focus stays
        // The entry names a deposit bank, so this count shows that the refusal leaves no deposit
        // behind, not just no receipt.
        QCOMPARE(shop.count(QStringLiteral("BankAccount")), 0);
        QCOMPARE(shop.count(QStringLiteral("ReciveCardCash")), 0);
    }

    void failedReceiptUndoesTheDeposit_data() { engines_data(); }
    void failedReceiptUndoesTheDeposit()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "B1", "Zeta", "Current");
        cardAccount(shop, "1365");
        deposit(shop, "B1", "5000", D.addDays(-1));
        // Set only after the seeding, so that the save is what meets the refused table.
        kv::test::refuseWrites(shop.db(), QStringLiteral("ReciveCardCash"));
        // A database failure comes out as an exception, whereas a refused entry comes back as a
        // Notice.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveCardReceipt(shop.db(), entry("1000", "B1"), 0, kv::clock::now()));
        // The one row left is the seeded 5000. Its Status must be 1 again as well, because that
        // marks the row holding the bank's running total; removing the new deposit alone would not
        // be enough.
        QCOMPARE(shop.count(QStringLiteral("BankAccount")), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM BankAccount")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(card(shop), QStringList({"0", "1365"}));
    }

    // With a deposit bank: the chain moves, the card account and the receipt are written, and
    // the head office gets the EFT deposit, then the receipt.
    void depositedReceiptMirrored()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        office.useAsHeadOffice(folder);
        bank(shop, "B1", "Zeta", "Current");
        cardAccount(shop, "1365");
        deposit(shop, "B1", "5000", D.addDays(-1));

        const auto r = saveCardReceipt(shop.db(), entry("1000", "B1"), 0, kv::clock::now());
        QVERIFY(std::holds_alternative<SavedCardReceipt>(r));
        // The save is given no link. Mirroring is a separate step that works from the
        // SavedCardReceipt the save returned.
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.green());
        mirrorCardReceipt(link, std::get<SavedCardReceipt>(r), QStringLiteral("S01"),
                          QStringLiteral("Zeta -North"));
        QVERIFY(kv::test::headOfficeSent());

        // The row with Status 1 carries the running total: the seeded 5000 plus 1000 gives 6000.
        QCOMPARE(shop.value(QStringLiteral("SELECT TotalDeposit FROM BankAccount WHERE Status = "
                                           "'1'"))
                     .toDouble(),
                 6000.0);
        QCOMPARE(card(shop), QStringList({"1000", "365"}));
        const QList<QStringList> deposits = office.calls(QStringLiteral("BankDeposit"));
        // QCOMPARE leaves the test when it fails, so first() below is not reached with an empty
        // list.
        QCOMPARE(deposits.size(), 1);
        // Only the first seven arguments are compared; the receipt call below is compared whole,
        // which also fixes the number of its calls at one.
        QCOMPARE(deposits.first().mid(0, 7),
                 QStringList({"B1", "EFT", "None", "Zeta -North", "REF-9", "1000", "05/01/2024"}));
        QCOMPARE(office.calls(QStringLiteral("ReciveCard")),
                 QList<QStringList>({{"S01", "C1", "Visa", "REF-9", "1000", "05/01/2024"}}));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestCardReceipt)
#include "tst_frmcardrecive.moc"
