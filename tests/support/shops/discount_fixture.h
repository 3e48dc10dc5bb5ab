#pragma once

// What the discount dialog tests share: a stand-in for the screen that opened the dialog (a
// sale screen or an exchange screen keeping its lines and totals the way the screens do), a
// valid card number, and a SQLite shop on the shop connection with the clock fixed.

#include "support/databases/fixture.h"
#include "support/shops/shopprofile.h"

#include "core/session.h"
#include "till/discounttarget.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/money.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace kv::test {

using kv::Money;
using kv::till::DiscountTarget;
using kv::till::ExchangeBalance;

// A screen with goods lines: the gross follows the lines; with VAT the payable is the gross
// and its VAT raised to a whole number, as the sale screen reacts to a new gross.
class StandInScreen : public DiscountTarget
{
public:
    std::vector<Money> prices;
    std::vector<std::int64_t> discounts;
    Money vatRate; // 0: no VAT
    QString card;
    QString reference;
    bool visible = true;
    Money gross, vat, payable;

    // exchange screen
    bool exchange = false;
    int keptLines = 0; // the old bill's lines kept: a percent leaves them
    Money change;
    bool payableState = true;
    Money currentReturn;
    std::optional<ExchangeBalance> balance;

    explicit StandInScreen(std::vector<int> linePrices)
    {
        for (int p : linePrices)
            prices.push_back(Money::whole(p));
        discounts.assign(prices.size(), 0);
    }

    int lineCount() const override { return int(prices.size()); }
    Money unitPrice(int line) const override { return prices[size_t(line)]; }
    void setUnitDiscount(int line, std::int64_t amount) override { discounts[size_t(line)] = amount; }
    Money totalAmount() const override
    {
        Money t;
        for (const Money &p : prices)
            t += p;
        return t;
    }
    Money totalDiscount() const override
    {
        Money t;
        for (auto d : discounts)
            t += Money::whole(d);
        return t;
    }
    void discountsApplied() override
    {
        gross = totalAmount() - totalDiscount();
        vat = (vatRate * gross).roundUp();
        payable = gross + vat;
    }
    QString discountCard() const override { return card; }
    void setDiscountCard(const QString &n) override { card = n; }
    QString discountReference() const override { return reference; }
    void setDiscountReference(const QString &t) override { reference = t; }
    void setScreenVisible(bool v) override { visible = v; }

    int firstDiscountLine() const override { return keptLines; }
    Money discountableTotal() const override
    {
        Money t;
        for (size_t i = size_t(keptLines); i < prices.size(); ++i)
            t += prices[i];
        return t;
    }
    Money discountableDiscount() const override
    {
        Money t;
        for (size_t i = size_t(keptLines); i < discounts.size(); ++i)
            t += Money::whole(discounts[i]);
        return t;
    }
    bool isExchange() const override { return exchange; }
    Money changeAmount() const override { return change; }
    bool balancePayable() const override { return payableState; }
    Money returnAmount() const override { return currentReturn; }
    void showBalance(const ExchangeBalance &b) override { balance = b; }
};

// Chain code "HK": a card's check character must be "K" (75).
// B 50, X 15 (10 %), Y 60 (2030), M 36 (December), D 24, K 2 (2 x 50 - 1 - 24 = 75), C 1.
inline const QString kTenPercentCard = QStringLiteral("501500060362421");

class DiscountDialogFixture
{
protected:
    std::unique_ptr<kv::test::ShopDb> m_shop;
    std::unique_ptr<StandInScreen> m_screen;
    kv::ui::ScriptedAnswerer *m_answers = nullptr;

    // For init(): a SQLite shop open as the shop connection, the dialogs answered by script.
    void start()
    {
        kv::core::resetSession();
        m_shop = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(m_shop->ok());
        QVERIFY(gShopConnection.open(m_shop->spec()));
        m_answers = new kv::ui::ScriptedAnswerer;
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    }
    // For cleanup().
    void finish()
    {
        delete m_answers;
        kv::till::clearDiscountTargets();
        kv::clock::reset();
        kv::core::resetSession();
        m_screen.reset();
        m_shop.reset();
    }

    // A shop profile with a VAT percent, the chain code, and the screen as the caller.
    void setUpShop(int vatPercent, const QString &caption = kv::till::saleScreenCaption())
    {
        gShopConnection.exec(QStringLiteral("DELETE FROM sysinfo"));
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("1001"),
                                            .name = QStringLiteral("Vantu-Mirpur"),
                                            .vatRate = vatPercent,
                                            .discountType = 1}
                         .insert(gShopConnection);
        gVatRate = Money::whole(vatPercent) / 100;
        gShopConnection.exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
                             {QStringLiteral("Head Office"), QStringLiteral("HK")});
        kv::till::registerDiscountTarget(caption == kv::till::saleScreenCaption() ? caption : QString(),
                               [this] { return m_screen.get(); });
    }
};

} // namespace kv::test
