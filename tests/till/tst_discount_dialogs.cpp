// The discount reference and discount card dialogs: their checks and messages, and what they
// write into the screen that opened them (a sale screen or an exchange screen, here a small
// stand-in that keeps its lines and totals the way the screens do).

#include "support/captions.h"
#include "support/fixture.h"
#include "support/shopprofile.h"

#include "core/session.h"
#include "till/frmdiscount_card.h"
#include "till/frmdiscount_reference.h"

#include "platform/clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>

using kv::Money;
using namespace kv::till;
using kv::ui::Icon;

namespace {

// A screen with goods lines: the gross follows the lines; with VAT the payable is the gross
// and its VAT raised to a whole number, as the sale screen reacts to a new gross.
class StandInScreen : public DiscountTarget
{
public:
    // Prices and discounts run in parallel, one entry per goods line, and are indexed without a
    // range check. A test that assigns discounts itself has to give as many entries as there are
    // prices.
    std::vector<Money> prices;
    std::vector<std::int64_t> discounts;
    Money vatRate; // 0: no VAT
    QString card;
    QString reference;
    // The card dialog hides the screen that opened it and shows it again later; this flag is what
    // the tests look at for that.
    bool visible = true;
    // Filled only by discountsApplied(), so right values here also show that the dialog announced
    // its changes after setting them.
    Money gross, vat, payable;

    // exchange screen
    bool exchange = false;
    // The credit for returned goods, which is set against the new goods.
    Money change;
    bool payableState = true;
    Money currentReturn;
    // Empty until the dialog calls showBalance(), which lets a test tell "not reported" from a
    // balance of zero.
    std::optional<ExchangeBalance> balance;

    explicit StandInScreen(std::vector<int> linePrices)
    {
        for (int p : linePrices)
            prices.push_back(Money::whole(p));
        // Each line starts with a discount of 0, so an index valid for prices is valid here too.
        discounts.assign(prices.size(), 0);
    }

    int lineCount() const override { return int(prices.size()); }
    Money unitPrice(int line) const override { return prices[size_t(line)]; }
    void setUnitDiscount(int line, std::int64_t amount) override { discounts[size_t(line)] = amount; }
    // Each line counts once at its unit price, as there are no quantities here: prices of 500 and
    // 300 make 800.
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
    // The order matters: the VAT is taken on the gross after discount. With 800 less 160 at 15 %,
    // the gross is 640, the VAT 96 and the payable 736. A rate of 0 leaves the payable equal to
    // the gross.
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

    bool isExchange() const override { return exchange; }
    Money changeAmount() const override { return change; }
    bool balancePayable() const override { return payableState; }
    Money returnAmount() const override { return currentReturn; }
    void showBalance(const ExchangeBalance &b) override { balance = b; }
};

// Chain code "HK": a card's check character must be "K" (75).
// B 50, X 15 (10 %), Y 60 (2030), M 36 (December), D 24, K 2 (2 x 50 - 1 - 24 = 75), C 1.
const QString kTenPercentCard = QStringLiteral("501500060362421");

} // namespace

// Drives the two dialogs through their text boxes and click handlers, and calls their checking
// functions directly where no window is needed. A dialog test first makes m_screen, then calls
// setUpShop(), and only then creates the dialog, because the dialog looks for its screen and
// settings from its constructor on.
class TestDiscountDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopDb> m_shop;
    std::unique_ptr<StandInScreen> m_screen;
    // Collects the messages the dialogs raise, so that a test can read them and no box waits for a
    // click. Made in init() and deleted in cleanup().
    kv::ui::ScriptedAnswerer *m_answers = nullptr;

    // A shop profile with a VAT percent, the chain code, and the screen as the caller.
    void setUpShop(int vatPercent, const QString &caption = saleScreenCaption())
    {
        // A test may call this more than once; emptying the table first keeps sysinfo at a single
        // row.
        gShopConnection.exec(QStringLiteral("DELETE FROM sysinfo"));
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("1001"),
                                            .name = QStringLiteral("Vantu-Mirpur"),
                                            .vatRate = vatPercent,
                                            .discountType = 1}
                         .insert(gShopConnection);
        // The profile holds the rate as a percent, the session as a fraction: 15 becomes 0.15.
        gVatRate = Money::whole(vatPercent) / 100;
        gShopConnection.exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
                             {QStringLiteral("Head Office"), QStringLiteral("HK")});
        // Any caption other than the sale screen's is registered as an empty one, and the dialogs
        // opened as "Change Goods" still reach their screen through it. The lambda looks at
        // m_screen when it is called, so a test may replace the screen after registering.
        registerDiscountTarget(caption == saleScreenCaption() ? caption : QString(),
                               [this] { return m_screen.get(); });
    }

private slots:
    void init()
    {
        // The session's globals outlive a test, so what an earlier one left in them is cleared
        // before the new database is opened.
        kv::core::resetSession();
        m_shop = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(m_shop->ok());
        QVERIFY(gShopConnection.open(m_shop->spec()));
        m_answers = new kv::ui::ScriptedAnswerer;
        // A fixed day keeps card expiry from depending on when the tests run: a card that ended on
        // 11 December 2026 is one day too old for the dialog.
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    }
    // QtTest runs this after a failed test too, so nothing has to be tidied at the end of a test.
    // The registered targets go before the screen, since they hand out a bare pointer to it.
    void cleanup()
    {
        delete m_answers;
        clearDiscountTargets();
        kv::clock::reset();
        kv::core::resetSession();
        m_screen.reset();
        m_shop.reset();
    }

    // ---------------------------------------------------------------- reference

    void referencePercentSpreadsOverTheLinesWithVat()
    {
        // 20 % of 500 and of 300 gives 100 and 60, rounded line by line and not as one sum spread
        // afterwards.
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        m_screen->vatRate = Money::whole(15) / 100;
        m_screen->card = kTenPercentCard; // a reference replaces a card
        setUpShop(15);

        // The dialog is on the heap because it deletes itself after saving; the QPointer turns
        // null when that has happened.
        QPointer<frmdiscount_reference> d = new frmdiscount_reference(saleScreenCaption());
        d->show();
        d->txtdiscount_name->setText(QStringLiteral("Rahim O'Neil"));
        d->txtdiscount_contact->setText(QStringLiteral("01711-000000"));
        d->txtapproved_by->setText(QStringLiteral("DUTY OFFICER"));
        d->txtref_discount->setText(QStringLiteral("20%"));
        d->btnsave_data_Click();

        QVERIFY(m_answers->messages.empty());
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {100, 60}));
        QCOMPARE(m_screen->totalDiscount(), Money::whole(160));
        QCOMPARE(m_screen->gross, Money::whole(640));
        QCOMPARE(m_screen->vat, Money::whole(96));
        QCOMPARE(m_screen->payable, Money::whole(736));
        // The three boxes are stored as one text joined by @, which is why the checks refuse an @
        // inside any of them.
        QCOMPARE(m_screen->reference, QStringLiteral("Rahim O'Neil@01711-000000@DUTY OFFICER"));
        QVERIFY(m_screen->card.isEmpty());
        QVERIFY(!d->isVisible()); // the dialog unloaded itself
        // deleteLater() only posts an event, and no event loop runs in this test, so the deletion
        // is carried out here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.isNull());
    }

    void referenceAmountBecomesAPercentAndReopensWithThePreviousReference()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        setUpShop(0);
        {
            // The block ends the first dialog before the second is made, so the second can only
            // know what the screen and the session kept.
            frmdiscount_reference d(saleScreenCaption());
            d.txtdiscount_name->setText(QStringLiteral("First Guest"));
            d.txtdiscount_contact->setText(QStringLiteral("017"));
            d.txtapproved_by->setText(QStringLiteral("BOSS"));
            // 80 of a total of 800 is 10 %, and that percent is then taken from each line: 50 and
            // 30, together the 80 typed.
            d.txtref_discount->setText(QStringLiteral("80"));
            d.btnsave_data_Click();
        }
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {50, 30})); // p = 10

        // Opened again: the previous three fields and the current total discount.
        gDiscountReference = m_screen->reference;
        frmdiscount_reference again(saleScreenCaption());
        QCOMPARE(again.txtdiscount_name->text(), QStringLiteral("First Guest"));
        QCOMPARE(again.txtdiscount_contact->text(), QStringLiteral("017"));
        QCOMPARE(again.txtapproved_by->text(), QStringLiteral("BOSS"));
        // The box comes back as the sum of the line discounts, 50 + 30, without a percent sign
        // even though a percent was worked out in between.
        QCOMPARE(again.txtref_discount->text(), QStringLiteral("80"));
        // On the sale screen the old reference may be corrected; on the exchange screen the same
        // boxes are locked.
        QVERIFY(!again.txtdiscount_name->isReadOnly());

        // A discount of 0 takes every line's discount and the reference off.
        again.txtref_discount->setText(QStringLiteral("0"));
        again.btnsave_data_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {0, 0}));
        QVERIFY(m_screen->reference.isEmpty());
    }

    void referenceDiscountBoxKeysAndAmountLimit()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        setUpShop(0);
        frmdiscount_reference d(saleScreenCaption());
        // An amount that reaches the total of 800 loses its last digit while it is being entered,
        // so 800 becomes 80.
        d.txtref_discount->setText(QStringLiteral("800")); // equal to the total
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("80"));
        // One digit less is not enough here: 9999 becomes 999, still above 800, and then 99.
        d.txtref_discount->setText(QStringLiteral("9999"));
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("99"));

        // The first argument is the key pressed, the second what the box already holds. A percent
        // sign is taken after 12 but not after 100, and letters are refused even in an empty box.
        QVERIFY(referenceKeyAccepted(QLatin1Char('7'), QStringLiteral("12")));
        QVERIFY(referenceKeyAccepted(QLatin1Char('%'), QStringLiteral("12")));
        QVERIFY(!referenceKeyAccepted(QLatin1Char('%'), QStringLiteral("100")));
        QVERIFY(!referenceKeyAccepted(QLatin1Char('a'), QString()));
        QVERIFY(!referenceKeyAccepted(QLatin1Char('n'), QString()));
        // The limit is for amounts only: a text with a percent sign is not measured against the
        // total and comes back unchanged.
        QCOMPARE(trimReferenceDiscount(QStringLiteral("900%"), Money::whole(800)),
                 QStringLiteral("900%"));
    }

    // Each row has one wrong field and good values in the others, so the message can only come
    // from that field. The last column names the box that should get the focus.
    void referenceRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        const int info = int(Icon::Information), excl = int(Icon::Exclamation);
        // clang-format off
        QTest::newRow("no name") << "" << "017" << "BOSS" << "10" << "Please insert a beneficiary name." << "Beneficiary Name" << info << "txtdiscount_name";
        QTest::newRow("no contact") << "Guest" << "" << "BOSS" << "10" << "Please insert beneficiary contact number." << "Contact Number" << info << "txtdiscount_contact";
        QTest::newRow("approver of spaces") << "Guest" << "017" << "   " << "10" << "Please insert approve by name." << "Received Amount" << info << "txtapproved_by";
        QTest::newRow("no discount") << "Guest" << "017" << "BOSS" << "  " << "Please insert discount amount." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("percent above 100") << "Guest" << "017" << "BOSS" << "1000%" << "A discount can not be more than 100%." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("percent sign inside") << "Guest" << "017" << "BOSS" << "1%0" << "Please insert the discount as a whole amount or a percentage like 10%." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("percent sign alone") << "Guest" << "017" << "BOSS" << "%" << "Please insert the discount as a whole amount or a percentage like 10%." << "Discount Amount" << excl << "txtref_discount";
        // One more than the total of 800 that the test function passes in.
        QTest::newRow("amount above the total") << "Guest" << "017" << "BOSS" << "801" << "A discount can not be more than the total amount." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("@ in the contact") << "Guest" << "a@b" << "BOSS" << "10" << "Please do not use @ in the name, contact number or approver." << "Contact Number" << info << "txtdiscount_contact";
        // clang-format on
    }
    void referenceRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, approver);
        QFETCH(QString, discount);
        // The check is a plain function of the four texts and the total, so these rows need no
        // dialog, screen or shop profile.
        const ReferenceResult r = checkReference({name, contact, approver, discount}, Money::whole(800));
        // QVERIFY leaves the function when it fails, so the lines below never read a refusal that
        // is not there.
        QVERIFY(r.refusal);
        QTEST(r.refusal->text, "message");
        QTEST(r.refusal->title, "title");
        QTEST(int(r.refusal->icon), "icon");
        QTEST(r.refusal->focus, "focus");
    }

    void referenceRefusalChangesNothingOnTheScreen()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        // A discount that stands already, so that a reset to zero would be noticed as well as a
        // new value.
        m_screen->discounts = {25, 0};
        setUpShop(0);
        frmdiscount_reference d(saleScreenCaption());
        // A name of spaces is let through while an approver of spaces is refused, so the message
        // about the approver shows that the check got past the name.
        d.txtdiscount_name->setText(QStringLiteral("   ")); // spaces pass as a name
        d.txtdiscount_contact->setText(QStringLiteral("017"));
        d.txtapproved_by->setText(QStringLiteral("  "));
        d.txtref_discount->setText(QStringLiteral("10%"));
        d.btnsave_data_Click();
        QCOMPARE(m_answers->lastText(), QStringLiteral("Please insert approve by name."));
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {25, 0}));
        // The typed discount stays in the box, so the user corrects one field and saves again.
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("10%"));
    }

    void referenceOnTheExchangeScreen()
    {
        // New goods 1000 against a credit of 600: 10 % gives d = 100 and 300 payable; against
        // a credit of 950 the balance turns into a refund of 50.
        for (const auto &[credit, refund, amount] :
             {std::tuple {600, false, 300}, std::tuple {950, true, 50}}) {
            // The lines add up to 1600, but the balance is reckoned on gExchangeNewTotal: 1000 -
            // 100 - 600 = 300 to pay, and 1000 - 100 - 950 = -50, a refund. The percent still goes
            // to both lines, 100 and 60.
            m_screen = std::make_unique<StandInScreen>(std::vector<int> {1000, 600});
            m_screen->exchange = true;
            m_screen->change = Money::whole(credit);
            gExchangeNewTotal = Money::whole(1000);
            // The second round registers its screen again, so the first round's entry is taken
            // away before that.
            clearDiscountTargets();
            setUpShop(0, QStringLiteral("Change Goods"));

            // Has to be set before the dialog is made: the constructor fills the boxes from it
            // and, on the exchange screen, locks them.
            gDiscountReference = QStringLiteral("Guest@017@BOSS");
            frmdiscount_reference d(QStringLiteral("Change Goods"));
            QVERIFY(d.txtdiscount_name->isReadOnly()); // the earlier bill's reference
            d.txtref_discount->setText(QStringLiteral("10%"));
            d.btnsave_data_Click();
            QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {100, 60}));
            QVERIFY(m_screen->balance);
            QCOMPARE(m_screen->balance->refund, refund);
            QCOMPARE(m_screen->balance->returnAmount, Money::whole(amount));
            // A refund leaves nothing to pay; the sum owed to the customer stands in returnAmount
            // alone.
            QCOMPARE(m_screen->balance->payable, refund ? Money() : Money::whole(amount));
            QCOMPARE(m_screen->reference, QStringLiteral("Guest@017@BOSS"));
        }
    }

    void exchangeBalanceWithVat()
    {
        VatSettings vat {true, Money::whole(15) / 100};
        // 10 % of 1000 is 100; VAT on 1000 - 100 - 333 = 567 is 85.05, raised to 86.
        const ExchangeBalance b = exchangeBalance(Money::whole(10), Money::whole(1000),
                                                  Money::whole(333), true, Money(), vat);
        // 653 is the 567 left after discount and credit plus the raised VAT of 86.
        QCOMPARE(b, (ExchangeBalance {Money::whole(567), false, Money::whole(86), Money::whole(653)}));
    }

    // ---------------------------------------------------------------- card

    void cardNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message"); // "" when the card is applied
        QTest::addColumn<int>("percent");
        const QString invalid = QStringLiteral("Invalid barcode number.   ");
        const QString expired = QStringLiteral("This discount card's validity preiod finished.");
        // clang-format off
        QTest::newRow("valid, 10 %, 15 digits") << kTenPercentCard << "" << 10;
        // X 99 stands for 52 %, as X 15 stands for 10 %: add 5 and halve. With a two-digit check
        // value the number has 16 digits instead of 15.
        QTest::newRow("valid, 52 %, 16 digits") << "5099000603624207" << "" << 52; // X 99, C 07
        QTest::newRow("14 digits") << "50150006036242" << invalid << 0;
        // The same card as the first row but for its last digit: 10 % calls for check value 1, and
        // this says 2.
        QTest::newRow("wrong check value") << "501500060362422" << invalid << 0;
        // B is 51 here, so the sum gives 2 x 51 - 1 - 24 = 77, an "M", which is not in the chain
        // code "HK".
        QTest::newRow("wrong check character") << "511500060362421" << invalid << 0;
        // X 16 would be 10.5 %; only odd codes lead to a whole percent.
        QTest::newRow("even percent code") << "501600060362421" << invalid << 0;
        // Y 52 is 2026, M 36 December and D 12 the very day passed in, so the last day of validity
        // still counts. X 21 gives (21 + 5) / 2 = 13 %.
        QTest::newRow("expires today") << "442100052361224" << "" << 13;        // 12 Dec 2026, 13 %
        QTest::newRow("expired yesterday") << "432100052361134" << expired << 0; // 11 Dec 2026, K 3
        // The low year code is answered as an expired card, not as an invalid number.
        QTest::newRow("year code below 20") << "501500018362421" << expired << 0;
        // Month codes are three times the month, 36 for December, so 35 belongs to no month and
        // the number is invalid, not expired.
        QTest::newRow("no calendar date") << "501500060352421" << invalid << 0;  // M 35
        // clang-format on
    }
    void cardNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(int, percent);
        // Chain code and day are arguments, so these rows depend on neither the session nor the
        // fixed clock.
        const CardResult r = receiveCard(number, QStringLiteral("HK"), QDate(2026, 12, 12));
        if (message.isEmpty()) {
            // The text after the condition is worked out even when the check passes, hence the
            // test for a message inside it.
            QVERIFY2(!r.message, qPrintable(r.message ? r.message->text : QString()));
            QCOMPARE(r.outcome, CardResult::Outcome::Apply);
            QCOMPARE(r.percent, Money::whole(percent));
            QCOMPARE(r.number, number);
        } else {
            QCOMPARE(r.outcome, CardResult::Outcome::Refused);
            QCOMPARE(r.message->text, message);
        }
    }

    void cardCheckValuesAndChainCode()
    {
        // The check value in these cases is the sum of the percent's digits: 1 + 0 = 1, 5 + 2 = 7,
        // and 9 stays 9.
        QCOMPARE(expectedCheckValue(10), 1);
        QCOMPARE(expectedCheckValue(52), 7);
        QCOMPARE(expectedCheckValue(9), 9);
        // The check character is compared exactly: "hk" has no "K", a one-letter code none.
        QCOMPARE(receiveCard(kTenPercentCard, QStringLiteral("hk"), QDate(2026, 1, 1)).outcome,
                 CardResult::Outcome::Refused);
        // The day lies years before the card's end in December 2030, so only the chain code can be
        // the reason for refusing it.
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
        // Making the dialog is enough to hide the screen; show() has not been called.
        QVERIFY(!m_screen->visible);
        d->txtbarcode->setText(QStringLiteral("504500060362427")); // X 45: 25 %, C 7
        d->btndis_barcode_receive_Click();
        QVERIFY2(m_answers->messages.empty(), qPrintable(m_answers->lastText()));
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {312, 100}));
        // 1250 + 400 is 1650, less 312 and 100 leaves 1238. The old discounts of 7 and 9 no longer
        // count.
        QCOMPARE(m_screen->gross, Money::whole(1238));
        QCOMPARE(m_screen->card, QStringLiteral("504500060362427"));
        QVERIFY(m_screen->reference.isEmpty()); // a card replaces a reference
        QVERIFY(m_screen->visible);
    }

    void cardDialogRefusalsAndRemoval()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        m_screen->card = kTenPercentCard;
        m_screen->discounts = {50, 30};
        setUpShop(0);

        // One dialog takes all the entries in turn, as a refusal leaves it usable for the next
        // number.
        frmdiscount_card d(saleScreenCaption());
        QCOMPARE(d.txtbarcode->text(), kTenPercentCard); // the card applied now

        // Spaces count as no number: the box is emptied and the user is asked for one.
        d.txtbarcode->setText(QStringLiteral("   "));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->text, QStringLiteral("Please inset a discount card number.   "));
        QCOMPARE(m_answers->last()->title, QStringLiteral("Discount Card"));
        QCOMPARE(m_answers->last()->icon, Icon::Information);
        QCOMPARE(d.txtbarcode->text(), QString());

        d.txtbarcode->setText(QStringLiteral("501500060362422"));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->title, QStringLiteral("Invalid Barcode"));
        QCOMPARE(m_answers->last()->icon, Icon::Critical);
        // An invalid number stays in the box so that a mistyped digit can be corrected; an expired
        // one, tried next, is cleared, since no correction would help.
        QCOMPARE(d.txtbarcode->text(), QStringLiteral("501500060362422")); // kept

        d.txtbarcode->setText(QStringLiteral("432100052361134")); // expired yesterday
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_answers->last()->icon, Icon::Exclamation);
        QCOMPARE(m_answers->last()->title, kv::ui::programTitle());
        QVERIFY(d.txtbarcode->text().isEmpty());
        // After three refusals the screen still has the discounts and the card it started with.
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {50, 30})); // nothing changed
        QCOMPARE(m_screen->card, kTenPercentCard);

        // All zeros take the card discount off.
        d.txtbarcode->setText(QStringLiteral("0000000000000000"));
        d.btndis_barcode_receive_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {0, 0}));
        QVERIFY(m_screen->card.isEmpty());
        QVERIFY(m_screen->reference.isEmpty());
    }

    void cardOnTheExchangeScreenTurnsTheBalanceIntoARefund()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {1000});
        m_screen->exchange = true;
        m_screen->change = Money::whole(950);
        gExchangeNewTotal = Money::whole(1000);
        // VAT is set to 15 % on purpose: 1000 - 100 - 950 is -50, and a refund carries no VAT, so
        // both the VAT and the payable are expected to be zero.
        setUpShop(15, QStringLiteral("Change Goods"));
        frmdiscount_card d(QStringLiteral("Change Goods"));
        d.txtbarcode->setText(kTenPercentCard);
        d.btndis_barcode_receive_Click();
        QVERIFY(m_screen->balance);
        QCOMPARE(*m_screen->balance, (ExchangeBalance {Money::whole(50), true, Money(), Money()}));
    }

    // Opened as the screens open them: one of each at a time, every caption whole.
    void dialogsOneAtATimeWithWholeCaptions()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500});
        setUpShop(0);
        QPointer<frmdiscount_reference> reference = frmdiscount_reference::showOverActiveScreen();
        // A second request while the dialog is open returns the same window, so two of them can
        // not write to one screen.
        QCOMPARE(frmdiscount_reference::showOverActiveScreen(), reference.data());
        QVERIFY(reference->isModal());
        // Lists the captions that do not fit their controls; joined into the failure text, they
        // show which ones to widen.
        QStringList cut = kv::test::cutCaptions(reference);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        reference->btncancel_Click();

        QPointer<frmdiscount_card> card = frmdiscount_card::showOverActiveScreen();
        QCOMPARE(frmdiscount_card::showOverActiveScreen(), card.data());
        QVERIFY(card->isModal());
        cut = kv::test::cutCaptions(card);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        card->btndis_barcode_cancel_Click();
        // Both cancelled dialogs are only marked for deletion until now; this one call removes the
        // two of them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reference.isNull());
        QVERIFY(card.isNull());
    }

    void cardCancelLeavesTheScreenAsItWas()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500});
        m_screen->discounts = {20};
        setUpShop(0);
        frmdiscount_card d(saleScreenCaption());
        // A valid number typed but not received must have no effect, so the check is that cancel
        // ignores the box.
        d.txtbarcode->setText(kTenPercentCard);
        d.btndis_barcode_cancel_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {20}));
        QVERIFY(m_screen->card.isEmpty());
        // The constructor hid the screen, so cancel has to bring it back just as an applied card
        // does.
        QVERIFY(m_screen->visible);
    }
};

// Supplies main() with the application object that widgets need before the first one is made. The
// .moc file is included below because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestDiscountDialogs)
#include "tst_discount_dialogs.moc"
