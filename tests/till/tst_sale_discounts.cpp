// The discount dialogs on the real sale screen: a reference discount spread over the lines,
// the screen's VAT and payable following it, and the reference stored by Finish; a member
// card replacing it.

#include "support/databases/fixture.h"
#include "support/screens/salescreen_fixture.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopgoods.h"

#include "core/screens.h"
#include "core/session.h"
#include "till/frmdiscount_card.h"
#include "till/frmdiscount_reference.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// The tests type these style numbers into the barcode field, not the piece barcodes A1 and B1.
// Style A costs 500 and style B 300, so a bill with both comes to 800.
const QString kStyleA = QStringLiteral("ST0000000001");
const QString kStyleB = QStringLiteral("ST0000000002");

} // namespace

// Drives the real sale screen and its two discount dialogs through their click handlers and
// compares the field texts and the stored rows. Each test opens a shop in the discount mode it
// needs, 1 for the reference dialog and 2 for the card dialog, and then puts pieces on a bill. The
// discount must first change the screen's amounts and reach the database only with Finish. The
// fixture is started and finished around every test.
class TestSaleDiscounts : public QObject
{
    Q_OBJECT

    kv::test::SaleScreenFixture m_fixture;

    // A shop at 15 % VAT in the given discount mode, with pieces at 500 and 300.
    void openShop(int discountMode)
    {
        m_fixture.openShop(kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                            .name = QStringLiteral("Shop-Main"),
                                            .initial = QStringLiteral("S"),
                                            .vatRate = 15,
                                            .commissionRate = 0,
                                            .discountType = discountMode});
        QVERIFY2(m_fixture.ok(), qPrintable(m_fixture.error()));
        // The rate is kept as a fraction, 15 / 100 = 0.15, so VAT on 640 is 96.
        gVatRate = kv::Money::whole(15) / 100;
        // Clears the table first, so the head office row inserted next is the only one.
        gShopConnection.exec(QStringLiteral("DELETE FROM sysinfo"));
        gShopConnection.exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
                             {QStringLiteral("Head Office"), QStringLiteral("HK")});
        kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("A1"), .styleNo = kStyleA,
                                             .unitPrice = QStringLiteral("500")});
        kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("B1"), .styleNo = kStyleB,
                                             .unitPrice = QStringLiteral("300")});
        kv::test::addStock(gShopConnection, kStyleA, QStringLiteral("500"), 1);
        kv::test::addStock(gShopConnection, kStyleB, QStringLiteral("300"), 1);
    }

    // Gives a bill of 500 + 300 = 800 with one line per style.
    static frmsaleproduct *saleWithTwoLines()
    {
        frmsaleproduct *s = frmsaleproduct::open();
        for (const QString &style : {kStyleA, kStyleB}) {
            s->txtbarcode->setText(style);
            // Two clicks still make a single line. In mode 1 the first click already adds the
            // piece, as the stock test shows, and the total of 800 proves that the second adds
            // nothing.
            s->sbuttoadd_Click();
            s->sbuttoadd_Click();
        }
        return s;
    }

private slots:
    void init() { m_fixture.start(QDateTime(QDate(2026, 12, 12), QTime(10, 0))); }
    void cleanup() { m_fixture.finish(); }

    // Without a unit discount to type the piece goes on the bill in the action that found it,
    // and its stock test is the one read with it: a style whose stock ran out is refused.
    void pieceAddedAtOnceIsCheckedAgainstStock()
    {
        openShop(1);
        kv::ui::ScriptedAnswerer answers;
        // The stock row stays and only its quantity drops to 0, so the refusal comes from the
        // quantity and not from a missing row.
        gShopConnection.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 0 WHERE "
                                            "StyleNo = ?"),
                             {kStyleB});
        frmsaleproduct *s = frmsaleproduct::open();
        s->txtbarcode->setText(kStyleB);
        s->sbuttoadd_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("This barcode holder's goods style number not "
                                                    "found into shop stock."));
        QCOMPARE(s->lineCount(), 0);
        // Drops the refusal, so that the check for no messages below sees only the second attempt.
        // The same screen is used on, which shows that a refused piece does not block the next
        // one.
        answers.clear();
        s->txtbarcode->setText(kStyleA);
        s->sbuttoadd_Click();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(s->lineCount(), 1);
    }

    void referenceDiscountIsStoredAtFinish()
    {
        openShop(1);
        kv::ui::ScriptedAnswerer answers;
        // Created before the sale, so it is already in place when Finish runs.
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = saleWithTwoLines();
        QCOMPARE(s->lbltotalamount->text(), QStringLiteral("800"));

        // A double-click on the total discount of the active sale screen opens the reference
        // dialog by its name.
        s->show();
        QApplication::setActiveWindow(s);
        s->lbltotaldis_DblClick();
        frmdiscount_reference *d = nullptr;
        // The double-click handler hands back no dialog, so it is looked up among the top-level
        // windows. Hidden instances are skipped.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<frmdiscount_reference *>(w); r && r->isVisible())
                d = r;
        QVERIFY(d);
        // The apostrophe is deliberate test data: it has to come back unchanged from the database,
        // which would fail if the name were put into the SQL text unquoted.
        d->txtdiscount_name->setText(QStringLiteral("Rahim O'Neil"));
        d->txtdiscount_contact->setText(QStringLiteral("01711"));
        d->txtapproved_by->setText(QStringLiteral("DUTY OFFICER"));
        // The percent sign makes this a rate, not an amount: 20 % of 500 is 100 and 20 % of 300 is
        // 60.
        d->txtref_discount->setText(QStringLiteral("20%"));
        d->btnsave_data_Click();

        // Column 5 holds the discount of the line and column 6 what is left of it: 300 - 60 =
        // 240.00.
        QCOMPARE(s->selectedproduct->item(0, 5)->text(), QStringLiteral("100"));
        QCOMPARE(s->selectedproduct->item(1, 5)->text(), QStringLiteral("60"));
        QCOMPARE(s->selectedproduct->item(1, 6)->text(), QStringLiteral("240.00"));
        // The line discounts add up to 100 + 60 = 160, which leaves 800 - 160 = 640.
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("160"));
        QCOMPARE(s->lblgrossamount->text(), QStringLiteral("640"));
        // VAT is taken after the discount: 15 % of 640 is 96, where the full 800 would give 120.
        // The payable amount is 640 + 96 = 736.
        QCOMPARE(s->txttotal_vat->text(), QStringLiteral("96"));
        QCOMPARE(s->lblamount_payble->text(), QStringLiteral("736"));

        s->txtgsreceiveamount->setText(QStringLiteral("736"));
        s->sbuttonfinish_Click();
        // Reads the table without a condition, so a count of one also rules out a second row from
        // the same Finish.
        const auto row = gShopConnection.query(
            QStringLiteral("SELECT Name, contact_no, SBillno, PurchaseAmount, DiscountAmount, "
                           "PurchaseDate, ApproveBy, Status FROM DiscountReference"));
        QCOMPARE(row.recordCount(), 1);
        QCOMPARE(row.field(0).toString(), QStringLiteral("Rahim O'Neil"));
        QCOMPARE(row.field(1).toString(), QStringLiteral("01711"));
        QCOMPARE(row.field(2).toString(), QStringLiteral("S0000001"));
        // The stored purchase amount is the 800 before discount and VAT, not the 736 paid. Both
        // amounts are compared as Money, so the check does not depend on how the database writes
        // decimals.
        QCOMPARE(kv::Money::fromVariant(row.field(3)), kv::Money::whole(800));
        QCOMPARE(kv::Money::fromVariant(row.field(4)), kv::Money::whole(160));
        QCOMPARE(row.field(6).toString(), QStringLiteral("DUTY OFFICER"));
        // A finished sale stores status 1, one of those the discount report counts in its totals.
        QCOMPARE(row.field(7).toString(), QStringLiteral("1"));
    }

    void cardDiscountHidesTheScreenAndIsStoredAtFinish()
    {
        openShop(2);
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = saleWithTwoLines();
        // The screen must be visible first, otherwise the check that the dialog hides it would
        // prove nothing.
        s->show();
        // Constructing the dialog is enough to hide the sale screen. Receiving the card brings it
        // back, with the discount already applied.
        frmdiscount_card d(kv::till::saleScreenCaption());
        QVERIFY(!s->isVisible());
        d.txtbarcode->setText(QStringLiteral("501500060362421")); // 10 %
        d.btndis_barcode_receive_Click();
        QVERIFY(s->isVisible());
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("80"));
        // The card takes 10 % of 800, which is 80. VAT follows on the remaining 720 and comes to
        // 108.
        QCOMPARE(s->lblamount_payble->text(), QStringLiteral("828")); // 720 + 108
        // The card number is now on the sale screen, and Finish must store it in DiscountCard
        // exactly once.
        QCOMPARE(s->txtdiscount_card->text(), QStringLiteral("501500060362421"));

        s->txtgsreceiveamount->setText(QStringLiteral("828"));
        s->sbuttonfinish_Click();
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("DiscountCard"),
                                     QStringLiteral("CardNo = ?"), {QStringLiteral("501500060362421")}),
                 1);
    }
};

QTEST_MAIN(TestSaleDiscounts)
#include "tst_sale_discounts.moc"
