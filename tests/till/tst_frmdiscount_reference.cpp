// The discount reference dialog: its checks and messages, and what it writes into the screen
// that opened it (a sale screen or an exchange screen); and the two discount dialogs opened
// as the screens open them.

#include "support/shops/discount_fixture.h"
#include "support/screens/captions.h"

#include "till/frmdiscount_card.h"
#include "till/frmdiscount_reference.h"

#include "core/session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>

using kv::Money;
using namespace kv::till;
using namespace kv::test;
using kv::ui::Icon;

// Checks the reference discount from its pure rules up to the open dialog. checkReference,
// referenceKeyAccepted, trimReferenceDiscount and exchangeBalance are called directly, while the
// other tests fill the boxes, press Save and read the result from m_screen. As with the card
// dialog, m_screen has to be filled and setUpShop called before a dialog is constructed.
// gDiscountReference carries an earlier reference into the dialog, so it too is set before
// construction.
class TestDiscountReference : public QObject, kv::test::DiscountDialogFixture
{
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // Follows one percentage through all the totals: 20 % of 500 and 300 is 100 and 60, the gross
    // becomes 800 - 160 = 640, VAT at 15 % is 96 and the payable sum 736. VAT is therefore taken
    // after the discount.
    void referencePercentSpreadsOverTheLinesWithVat()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        // The rate is kept as a fraction, 0.15, not as the number 15.
        m_screen->vatRate = Money::whole(15) / 100;
        m_screen->card = kTenPercentCard; // a reference replaces a card
        setUpShop(15);

        // The dialog deletes itself, so it is made with new and watched through a QPointer, which
        // turns null on deletion.
        QPointer<frmdiscount_reference> d = new frmdiscount_reference(saleScreenCaption());
        // Shown on purpose: without this the later check that the dialog is no longer visible
        // would pass even if Save never closed it.
        d->show();
        // The apostrophe has to reach the stored reference unchanged.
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
        QCOMPARE(m_screen->reference, QStringLiteral("Rahim O'Neil@01711-000000@DUTY OFFICER"));
        QVERIFY(m_screen->card.isEmpty());
        // Must come before the deferred deletes are run, because after them d is null and can't be
        // asked anything.
        QVERIFY(!d->isVisible()); // the dialog unloaded itself
        // Deferred deletes normally wait for the event loop, which this test doesn't enter, so
        // they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.isNull());
    }

    // A plain amount is turned into a percentage of the total: 80 of 800 is 10 %, which gives 50
    // on the line of 500 and 30 on the line of 300.
    void referenceAmountBecomesAPercentAndReopensWithThePreviousReference()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        setUpShop(0);
        {
            frmdiscount_reference d(saleScreenCaption());
            d.txtdiscount_name->setText(QStringLiteral("First Guest"));
            d.txtdiscount_contact->setText(QStringLiteral("017"));
            d.txtapproved_by->setText(QStringLiteral("BOSS"));
            d.txtref_discount->setText(QStringLiteral("80"));
            d.btnsave_data_Click();
        }
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {50, 30})); // p = 10

        // Opened again: the previous three fields and the current total discount.
        gDiscountReference = m_screen->reference;
        // The constructor reads gDiscountReference, so the assignment above has to come first. The
        // name, contact and approver are taken from its parts between the @ signs.
        frmdiscount_reference again(saleScreenCaption());
        QCOMPARE(again.txtdiscount_name->text(), QStringLiteral("First Guest"));
        QCOMPARE(again.txtdiscount_contact->text(), QStringLiteral("017"));
        QCOMPARE(again.txtapproved_by->text(), QStringLiteral("BOSS"));
        // The box shows the total discount, 50 + 30 = 80, as an amount, even though it was spread
        // as a percentage.
        QCOMPARE(again.txtref_discount->text(), QStringLiteral("80"));
        // On a sale screen the earlier reference may be edited; on the exchange screen the same
        // field is read-only.
        QVERIFY(!again.txtdiscount_name->isReadOnly());

        // A discount of 0 takes every line's discount and the reference off.
        again.txtref_discount->setText(QStringLiteral("0"));
        // Zero is a valid entry that removes the discount, unlike an empty box, which is refused.
        again.btnsave_data_Click();
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {0, 0}));
        QVERIFY(m_screen->reference.isEmpty());
    }

    // Three guards are covered: the box's own trimming on setText, the key filter, and the
    // trimming rule called by itself. The amount must stay below the total of 800, so 800 itself
    // loses its last digit.
    void referenceDiscountBoxKeysAndAmountLimit()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        setUpShop(0);
        frmdiscount_reference d(saleScreenCaption());
        d.txtref_discount->setText(QStringLiteral("800")); // equal to the total
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("80"));
        d.txtref_discount->setText(QStringLiteral("9999"));
        // Digits are dropped from the end until the amount is below the total: 9999, then 999,
        // then 99.
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("99"));

        QVERIFY(referenceKeyAccepted(QLatin1Char('7'), QStringLiteral("12")));
        QVERIFY(referenceKeyAccepted(QLatin1Char('%'), QStringLiteral("12")));
        // The text already in the box decides whether a percent sign is let in: it may follow 12
        // but not 100.
        QVERIFY(!referenceKeyAccepted(QLatin1Char('%'), QStringLiteral("100")));
        QVERIFY(!referenceKeyAccepted(QLatin1Char('a'), QString()));
        QVERIFY(!referenceKeyAccepted(QLatin1Char('n'), QString()));
        // With a percent sign the text is not an amount, so it isn't compared with the total of
        // 800 and stays whole. Percentages that are too high are left to checkReference.
        QCOMPARE(trimReferenceDiscount(QStringLiteral("900%"), Money::whole(800)),
                 QStringLiteral("900%"));
    }

    // Each row breaks one rule and leaves the other fields acceptable, so the expected message can
    // only come from that rule. The last column names the box that should get the focus.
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
        // Icons travel through the table as int, so the enum needs no registration as a Qt meta
        // type.
        const int info = int(Icon::Information), excl = int(Icon::Exclamation);
        // clang-format off
        QTest::newRow("no name") << "" << "017" << "BOSS" << "10" << "Please insert a beneficiary name." << "Beneficiary Name" << info << "txtdiscount_name";
        QTest::newRow("no contact") << "Guest" << "" << "BOSS" << "10" << "Please insert beneficiary contact number." << "Contact Number" << info << "txtdiscount_contact";
        // Spaces count as empty for the approver, though they pass as a name in
        // referenceRefusalChangesNothingOnTheScreen.
        QTest::newRow("approver of spaces") << "Guest" << "017" << "   " << "10" << "Please insert approve by name." << "Received Amount" << info << "txtapproved_by";
        QTest::newRow("no discount") << "Guest" << "017" << "BOSS" << "  " << "Please insert discount amount." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("percent above 100") << "Guest" << "017" << "BOSS" << "1000%" << "A discount can not be more than 100%." << "Discount Amount" << excl << "txtref_discount";
        // The percent sign is allowed only after the digits; this row has it between them and the
        // next has no digits at all.
        QTest::newRow("percent sign inside") << "Guest" << "017" << "BOSS" << "1%0" << "Please insert the discount as a whole amount or a percentage like 10%." << "Discount Amount" << excl << "txtref_discount";
        QTest::newRow("percent sign alone") << "Guest" << "017" << "BOSS" << "%" << "Please insert the discount as a whole amount or a percentage like 10%." << "Discount Amount" << excl << "txtref_discount";
        // The dialog's box would already cut 801 to 80, so this rule is reached here by calling
        // the check directly.
        QTest::newRow("amount above the total") << "Guest" << "017" << "BOSS" << "801" << "A discount can not be more than the total amount." << "Discount Amount" << excl << "txtref_discount";
        // The stored reference joins its three parts with @, so one inside the contact would make
        // the parts impossible to tell apart on reopening.
        QTest::newRow("@ in the contact") << "Guest" << "a@b" << "BOSS" << "10" << "Please do not use @ in the name, contact number or approver." << "Contact Number" << info << "txtdiscount_contact";
        // clang-format on
    }
    void referenceRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, approver);
        QFETCH(QString, discount);
        const ReferenceResult r = checkReference({name, contact, approver, discount}, Money::whole(800));
        // Everything below reads through refusal, and a failed QVERIFY returns from the function,
        // so an accepted input fails here instead of being dereferenced.
        QVERIFY(r.refusal);
        QTEST(r.refusal->text, "message");
        QTEST(r.refusal->title, "title");
        QTEST(int(r.refusal->icon), "icon");
        QTEST(r.refusal->focus, "focus");
    }

    // The name of spaces is accepted and the contact is filled, so the approver is the first field
    // to fail. The earlier discount of 25 stays, and so does the typed 10%, ready for another try.
    void referenceRefusalChangesNothingOnTheScreen()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500, 300});
        m_screen->discounts = {25, 0};
        setUpShop(0);
        frmdiscount_reference d(saleScreenCaption());
        d.txtdiscount_name->setText(QStringLiteral("   ")); // spaces pass as a name
        d.txtdiscount_contact->setText(QStringLiteral("017"));
        d.txtapproved_by->setText(QStringLiteral("  "));
        d.txtref_discount->setText(QStringLiteral("10%"));
        d.btnsave_data_Click();
        QCOMPARE(m_answers->lastText(), QStringLiteral("Please insert approve by name."));
        QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {25, 0}));
        QCOMPARE(d.txtref_discount->text(), QStringLiteral("10%"));
    }

    void referenceOnTheExchangeScreen()
    {
        // A kept line of 600 sold with 30 off, new goods 1000 against a credit of 600: 10 %
        // goes on the new goods only (100) and 300 is payable; against a credit of 950 the
        // balance turns into a refund of 50. The kept line keeps its 30.
        for (const auto &[credit, refund, amount] :
             {std::tuple {600, false, 300}, std::tuple {950, true, 50}}) {
            m_screen = std::make_unique<StandInScreen>(std::vector<int> {600, 1000});
            m_screen->discounts = {30, 0};
            m_screen->exchange = true;
            // Marks the first line as kept goods. Without it the line of 600 would be discounted
            // like the new one, and its 30 would change.
            m_screen->keptLines = 1;
            m_screen->change = Money::whole(credit);
            // init and cleanup run once for the whole function, not for each pass of the loop, so
            // what the pass before left in the discount targets is cleared before the shop is set
            // up again.
            clearDiscountTargets();
            setUpShop(0, QStringLiteral("Change Goods"));

            gDiscountReference = QStringLiteral("Guest@017@BOSS");
            frmdiscount_reference d(QStringLiteral("Change Goods"));
            QVERIFY(d.txtdiscount_name->isReadOnly()); // the earlier bill's reference
            d.txtref_discount->setText(QStringLiteral("10%"));
            d.btnsave_data_Click();
            QCOMPARE(m_screen->discounts, (std::vector<std::int64_t> {30, 100}));
            QVERIFY(m_screen->balance);
            QCOMPARE(m_screen->balance->refund, refund);
            QCOMPARE(m_screen->balance->returnAmount, Money::whole(amount));
            // A refund leaves nothing payable; otherwise, with no VAT here, the payable sum equals
            // the amount, 1000 - 100 - 600 = 300.
            QCOMPARE(m_screen->balance->payable, refund ? Money() : Money::whole(amount));
            QCOMPARE(m_screen->reference, QStringLiteral("Guest@017@BOSS"));
        }
    }

    // VAT is rounded up, not to the nearest: 85.05 would otherwise give 85. The first amount of
    // the balance is the sum before VAT, and 567 + 86 = 653 is payable.
    void exchangeBalanceWithVat()
    {
        VatSettings vat {true, Money::whole(15) / 100};
        // 10 % of 1000 is 100; VAT on 1000 - 100 - 333 = 567 is 85.05, raised to 86.
        const ExchangeBalance b = exchangeBalance(
            Money::whole(100), Money::whole(1000), Money::whole(333), true, Money(), vat);
        QCOMPARE(b, (ExchangeBalance {Money::whole(567), false, Money::whole(86), Money::whole(653)}));
    }

    // Opened as the screens open them: one of each at a time, every caption whole.
    void dialogsOneAtATimeWithWholeCaptions()
    {
        m_screen = std::make_unique<StandInScreen>(std::vector<int> {500});
        setUpShop(0);
        QPointer<frmdiscount_reference> reference = frmdiscount_reference::showOverActiveScreen();
        // A second call while the dialog is open must return the same dialog, not put another on
        // top of it.
        QCOMPARE(frmdiscount_reference::showOverActiveScreen(), reference.data());
        QVERIFY(reference->isModal());
        QStringList cut = kv::test::cutCaptions(reference);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Closed before the card dialog is opened. Its deletion is only pending until the deferred
        // deletes are run at the end, where both pointers are checked together.
        reference->btncancel_Click();

        QPointer<frmdiscount_card> card = frmdiscount_card::showOverActiveScreen();
        QCOMPARE(frmdiscount_card::showOverActiveScreen(), card.data());
        QVERIFY(card->isModal());
        cut = kv::test::cutCaptions(card);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        card->btndis_barcode_cancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reference.isNull());
        QVERIFY(card.isNull());
    }
};

QTEST_MAIN(TestDiscountReference)
#include "tst_frmdiscount_reference.moc"
