// The bank list: the banks of each mode, the find by the beginning of a name (wildcards and
// apostrophes taken literally) and the choice; and the list's keys on the offscreen platform.

#include "support/screens/cashbook_frame.h"
#include "support/shops/cashbook_seed.h"

#include "cashbook/frmsupplier_list.h"
#include "cashbook/frmsupplier_list_rules.h"

#include "platform/ui/screen.h"

#include "core/session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kv::cashbook;
using namespace kv::test::cashbook;

namespace {

// The same small set of banks is read in three ways: as a whole list by mode, by the beginning of
// a name, and as one chosen bank. The last test then drives the real list window with key strokes
// and receives the choice through a callback. ids() cuts the rows down to their ids in the order
// received, so the comparisons check the sorting as well as the selection.
QStringList ids(const QList<BankRow> &rows)
{
    QStringList out;
    for (const BankRow &r : rows)
        out << r.id;
    return out;
}

// The card banks go in as 2, 1, 15, so a sorted result cannot come from the order of insertion.
// The names beginning with %, _ and O' are there for the find.
void seedBanks(kv::test::ShopSession &s)
{
    bank(s, "2", "Beta Cards", "Card Holder");
    bank(s, "1", "Alpha Cards", "Card Holder");
    bank(s, "15", "Gamma Cards", "Card Holder");
    // The last two values come back from chooseBank() as accTitle "Shop" and serviceType "ACC-9".
    bank(s, "B1", "Zeta", "Current", "Shop", "ACC-9");
    bank(s, "V1", "Vat Bank", "Vat Acc");
    bank(s, "B2", "O'Neil Bank", "Current");
    bank(s, "B3", "%Off Bank", "Current");
    bank(s, "B4", "_Under Bank", "Current");
}

} // namespace

class TestBankList : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(QDate(2024, 1, 5), QTime(12, 0)))

    void initTestCase() { setUpScreens(); }

    void listsAndFinds_data() { engines_data(); }
    void listsAndFinds()
    {
        KV_OPEN_SHOP(shop);
        seedBanks(shop);
        QCOMPARE(bankListMode(QStringLiteral("Deposit")), BankListMode::Deposit);
        QCOMPARE(bankListMode(QStringLiteral("Card Deposit")), BankListMode::CardDeposit);
        // A text that is neither of the two deposit modes falls back to CardReceive.
        QCOMPARE(bankListMode(QStringLiteral("anything")), BankListMode::CardReceive);

        // Ids sort as text here, so "15" comes before "2". The find with an empty text gives 1, 2,
        // 15 instead, the order of the names Alpha, Beta, Gamma.
        QCOMPARE(ids(listBanks(shop.db(), BankListMode::CardReceive)),
                 QStringList({"1", "15", "2"}));
        QCOMPARE(ids(listBanks(shop.db(), BankListMode::CardDeposit)),
                 QStringList({"B1", "B2", "B3", "B4", "V1"}));
        // clang-format off
        const struct { BankListMode mode; const char *find; QStringList ids; } finds[] = {
            {BankListMode::CardReceive, "",    {"1", "2", "15"}},
            {BankListMode::CardReceive, "be",  {"2"}},
            {BankListMode::Deposit,     "O'",  {"B2"}},
            {BankListMode::Deposit,     "%",   {"B3"}},
            {BankListMode::Deposit,     "_",   {"B4"}},
            {BankListMode::Deposit,     "\\",  {}},
            {BankListMode::Deposit,     " ",   {}},
        };
        // clang-format on
        for (const auto &f : finds)
            QCOMPARE(ids(findBanks(shop.db(), f.mode, QLatin1String(f.find))), f.ids);
    }

    void choice_data() { engines_data(); }
    void choice()
    {
        KV_OPEN_SHOP(shop);
        seedBanks(shop);
        // An empty id and an unknown id both give no bank.
        QVERIFY(!chooseBank(shop.db(), QString()));
        QVERIFY(!chooseBank(shop.db(), QStringLiteral("X9")));
        const auto b = chooseBank(shop.db(), QStringLiteral("B1"));
        QVERIFY(b);
        QCOMPARE(b->name, QStringLiteral("Zeta"));
        QCOMPARE(b->serviceType, QStringLiteral("ACC-9"));
        QCOMPARE(b->bankType, QStringLiteral("Current"));
        QCOMPARE(b->accTitle, QStringLiteral("Shop"));
    }

    void bankListKeys()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        bank(shop, "B2", "Beta", "Current");
        bank(shop, "B1", "O'Neil", "Vat Acc");
        std::optional<kv::cashbook::BankChoice> got;
        int answered = 0;
        // The counter shows that each window answers exactly once; the value alone would not
        // reveal a second call.
        const auto result = [&](const std::optional<kv::cashbook::BankChoice> &b) {
            got = b;
            ++answered;
        };

        frmsupplier_list *list = showBankList(QStringLiteral("Deposit"), result);
        QCOMPARE(list->fgd_list->rowCount(), 3); // two banks and the empty row
        // Return without moving first takes the top row, which is B1 although B2 was stored first.
        QTest::keyClick(list->fgd_list, Qt::Key_Return);
        QCOMPARE(answered, 1);
        QVERIFY(got && got->id == QLatin1String("B1"));
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));
        // Deferred deletes wait for the event loop, which does not run here, so they are sent by
        // hand. The old pointer must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the list is gone

        list = showBankList(QStringLiteral("Deposit"), result);
        // The keys go to the table, yet the text arrives in the find box. One match and the empty
        // row make 2 rows.
        QTest::keyClicks(list->fgd_list, QStringLiteral("O'"));
        QCOMPARE(list->txtfind->text(), QStringLiteral("O'"));
        QCOMPARE(list->fgd_list->rowCount(), 2);
        list->cmdcancel->click();
        QCOMPARE(answered, 2);
        // Cancel answers with no bank, replacing the earlier B1, while the remembered bank type
        // stays as it was.
        QVERIFY(!got);
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));
    }
};

QTEST_MAIN(TestBankList)
#include "tst_frmsupplier_list.moc"
