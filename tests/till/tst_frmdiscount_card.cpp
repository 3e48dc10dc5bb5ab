// The discount card dialog: the card number's checks and messages, and what it writes into
// the screen that opened it (a sale screen or an exchange screen).

#include "support/shops/discount_fixture.h"

#include "till/frmdiscount_card.h"

#include "core/session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>

using kv::Money;
using namespace kv::till;
using namespace kv::test;
using kv::ui::Icon;

// Exercises the card rules at two levels: cardNumbers and the check-value test call receiveCard
// and expectedCheckValue directly, while the dialog tests type into the dialog and press its
// buttons. Those dialog tests share one order: fill m_screen, call setUpShop, then construct the
// dialog, which takes its starting values from the screen. Results are read back from m_screen,
// and messages from m_answers.
class TestDiscountCard : public QObject, kv::test::DiscountDialogFixture
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every test function and around each data row, so no row
    // sees a screen or message left by another.
    void init() { start(); }
    void cleanup() { finish(); }

    void cardNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message"); // "" when the card is applied
        QTest::addColumn<int>("percent");
        const QString invalid = QStringLiteral("Invalid barcode number.   ");
        const QString expired = QStringLiteral("This discount card's validity preiod finished.");
        // clang-format off
        QTest::newRow("valid, 10 %, 15 digits") << kTenPercentCard << "" << 10;
        // The rows fit percent = (X + 5) / 2: X 99 gives 52 and X 21 gives 13. The check value 07
        // takes two digits here, which is why both 15 and 16 digits are valid lengths.
        QTest::newRow("valid, 52 %, 16 digits") << "5099000603624207" << "" << 52; // X 99, C 07
        QTest::newRow("14 digits") << "50150006036242" << invalid << 0;
        QTest::newRow("wrong check value") << "501500060362422" << invalid << 0;
        QTest::newRow("wrong check character") << "511500060362421" << invalid << 0;
        // X is 16 here, and (16 + 5) / 2 = 10.5 is no whole percent, so an even code is refused as
        // invalid.
        QTest::newRow("even percent code") << "501600060362421" << invalid << 0;
        QTest::newRow("expires today") << "442100052361224" << "" << 13;        // 12 Dec 2026, 13 %
        // The expiry day itself still counts as valid: with today at 12 December the row above is
        // applied, and this one, a day older, is refused with the expiry message instead of the
        // invalid one.
        QTest::newRow("expired yesterday") << "432100052361134" << expired << 0; // 11 Dec 2026, K 3
        QTest::newRow("year code below 20") << "501500018362421" << expired << 0;
        // Only the month differs from the wrong-check rows' date digits: 35 in place of the 36
        // that the December rows carry. A date that can't be read counts as an invalid number, not
        // as an expired card.
        QTest::newRow("no calendar date") << "501500060352421" << invalid << 0;  // M 35
        // clang-format on
    }
    void cardNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(int, percent);
        // The day is passed in, so the two expiry rows hold whatever the real date is. Moving it
        // by a day would break one of them.
        const CardResult r = receiveCard(number, QStringLiteral("HK"), QDate(2026, 12, 12));
        if (message.isEmpty()) {
            // The description may be built even when the check passes, so the text is read only if
            // there is a message.
            QVERIFY2(!r.message, qPrintable(r.message ? r.message->text : QString()));
            QCOMPARE(r.outcome, CardResult::Outcome::Apply);
            QCOMPARE(r.percent, Money::whole(percent));
            QCOMPARE(r.number, number);
        } else {
            QCOMPARE(r.outcome, CardResult::Outcome::Refused);
            QCOMPARE(r.message->text, message);
        }
    }

    // The three samples agree with adding the digits of the percent: 10 gives 1 + 0 = 1, 52 gives
    // 5 + 2 = 7, 9 stays 9. The card used with the bad chain codes is the one cardNumbers accepts
    // for "HK" on a later day, so its expiry can't be the cause of the refusals.
    void cardCheckValuesAndChainCode()
    {
        QCOMPARE(expectedCheckValue(10), 1);
        QCOMPARE(expectedCheckValue(52), 7);
        QCOMPARE(expectedCheckValue(9), 9);
        // The check character is compared exactly: "hk" has no "K", a one-letter code none.
        QCOMPARE(receiveCard(kTenPercentCard, QStringLiteral("hk"), QDate(2026, 1, 1)).outcome,
                 CardResult::Outcome::Refused);
        QCOMPARE(receiveCard(kTenPercentCard, QStringLiteral("H"), QDate(2026, 1, 1)).outcome,
                 CardResult::Outcome::Refused);
    }

    void cardDialogAppliesThePercentAndHidesItsCaller()
    {
        // A quarter of 1250 is 312.5, which goes to the even 312; typed discounts are replaced.
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {1250, 400});
        m_screen->discounts = {7, 9};
        m_screen->reference = QStringLiteral("Guest@017@BOSS");
        setUpShop(0);

        auto *d = new frmdiscount_card(saleScreenCaption());
        // Constructing the dialog is enough to hide the calling screen; applying the card brings
        // it back.
        QVERIFY(!m_screen->visible);
        d->txtbarcode->setText(QStringLiteral("504500060362427")); // X 45: 25 %, C 7
        d->btndis_barcode_receive_Click();
        QVERIFY2(m_answers->messages.empty(), qPrintable(m_answers->lastText()));
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {312, 100}));
        QCOMPARE(m_screen->gross, Money::whole(1238));
        QCOMPARE(m_screen->card, QStringLiteral("504500060362427"));
        QVERIFY(m_screen->reference.isEmpty()); // a card replaces a reference
        QVERIFY(m_screen->visible);
    }

    // One dialog goes through three refusals and then a removal, so it also shows that a refusal
    // leaves the dialog usable. The screen starts with 10 % applied: 50 on 500 and 30 on 300.
    void cardDialogRefusalsAndRemoval()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        m_screen->card = kTenPercentCard;
        m_screen->discounts = {50, 30};
        setUpShop(0);

        frmdiscount_card d(saleScreenCaption());
        QCOMPARE(d.txtbarcode->text(), kTenPercentCard); // the card applied now

        d.txtbarcode->setText(QStringLiteral("   "));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->text, QStringLiteral("Please inset a discount card number.   "));
        QCOMPARE(m_answers->last()->title, QStringLiteral("Discount Card"));
        QCOMPARE(m_answers->last()->icon, Icon::Information);
        // A box holding only spaces is emptied, while a mistyped number further down stays in the
        // box and an expired one is cleared.
        QCOMPARE(d.txtbarcode->text(), QString());

        d.txtbarcode->setText(QStringLiteral("501500060362422"));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->title, QStringLiteral("Invalid Barcode"));
        QCOMPARE(m_answers->last()->icon, Icon::Critical);
        QCOMPARE(d.txtbarcode->text(), QStringLiteral("501500060362422")); // kept

        d.txtbarcode->setText(QStringLiteral("432100052361134")); // expired yesterday
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->icon, Icon::Exclamation);
        QCOMPARE(m_answers->last()->title, kv::ui::programTitle());
        QVERIFY(d.txtbarcode->text().isEmpty());
        // Checked after all three refusals, so it covers each of them.
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {50, 30})); // nothing changed
        QCOMPARE(m_screen->card, kTenPercentCard);

        // All zeros take the card discount off.
        d.txtbarcode->setText(QStringLiteral("0000000000000000"));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {0, 0}));
        QVERIFY(m_screen->card.isEmpty());
        QVERIFY(m_screen->reference.isEmpty());
    }

    // Before the card, goods of 1000 against a credit of 950 leave 50 to pay. Ten percent takes
    // off 100, and 900 - 950 turns that into 50 to give back. The expected balance reads amount,
    // refund flag, VAT, payable; the last two are zero for a refund.
    void cardOnTheExchangeScreenTurnsTheBalanceIntoARefund()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {1000});
        m_screen->exchange = true;
        m_screen->change = Money::whole(950);
        setUpShop(15, QStringLiteral("Change Goods"));
        frmdiscount_card d(QStringLiteral("Change Goods"));
        d.txtbarcode->setText(kTenPercentCard);
        d.btndis_barcode_receive_Click();
        QVERIFY(m_screen->balance);
        QCOMPARE(*m_screen->balance, (ExchangeBalance {Money::whole(50), true, Money(), Money()}));
    }

    // A valid number is typed first, so the test shows that typing alone applies nothing and that
    // Cancel drops it. The earlier discount of 20 stays and the screen is shown again.
    void cardCancelLeavesTheScreenAsItWas()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500});
        m_screen->discounts = {20};
        setUpShop(0);
        frmdiscount_card d(saleScreenCaption());
        d.txtbarcode->setText(kTenPercentCard);
        d.btndis_barcode_cancel_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {20}));
        QVERIFY(m_screen->card.isEmpty());
        QVERIFY(m_screen->visible);
    }
};

QTEST_MAIN(TestDiscountCard)
#include "tst_frmdiscount_card.moc"
