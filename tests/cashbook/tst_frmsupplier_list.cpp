// The bank list: the banks of each mode, the find by the beginning of a name (wildcards and
// apostrophes taken literally) and the choice.

#include "support/cashbook_seed.h"

#include "cashbook/frmsupplier_list_rules.h"

#include "core/session.h"

#include <QTest>

using namespace kv::cashbook;
using namespace kv::test::cashbook;

namespace {

QStringList ids(const QList<BankRow> &rows)
{
    QStringList out;
    for (const BankRow &r : rows)
        out << r.id;
    return out;
}

void seedBanks(kv::test::ShopSession &s)
{
    bank(s, "2", "Beta Cards", "Card Holder");
    bank(s, "1", "Alpha Cards", "Card Holder");
    bank(s, "15", "Gamma Cards", "Card Holder");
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
    KV_CASHBOOK_TEST_SLOTS(QDateTime(QDate(2024, 1, 5), QTime(12, 0)))

    void listsAndFinds_data() { engines_data(); }
    void listsAndFinds()
    {
        KV_OPEN_SHOP(shop);
        seedBanks(shop);
        QCOMPARE(bankListMode(QStringLiteral("Deposit")), BankListMode::Deposit);
        QCOMPARE(bankListMode(QStringLiteral("Card Deposit")), BankListMode::CardDeposit);
        QCOMPARE(bankListMode(QStringLiteral("anything")), BankListMode::CardReceive);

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
        QVERIFY(!chooseBank(shop.db(), QString()));
        QVERIFY(!chooseBank(shop.db(), QStringLiteral("X9")));
        const auto b = chooseBank(shop.db(), QStringLiteral("B1"));
        QVERIFY(b);
        QCOMPARE(b->name, QStringLiteral("Zeta"));
        QCOMPARE(b->serviceType, QStringLiteral("ACC-9"));
        QCOMPARE(b->bankType, QStringLiteral("Current"));
        QCOMPARE(b->accTitle, QStringLiteral("Shop"));
    }
};

QTEST_MAIN(TestBankList)
#include "tst_frmsupplier_list.moc"
