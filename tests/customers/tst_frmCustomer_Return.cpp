// The customer return window on the offscreen platform: the customer only through the
// customer list, the scan with its goods and total, Reset and Cancel/Finish through the
// dialog seam.

#include "support/shops/cashbook_seed.h"
#include "support/screens/gone.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/wholesale_seed.h"

#include "customers/frmCustomer_Return.h"
#include "customers/frmCustomer_Return_rules.h"
#include "customers/register.h"
#include "wholesale/frmcus_sales.h"
#include "wholesale/register.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using kv::test::ShopSession;

namespace {

const QDate kToday(2026, 5, 14);
const QDate kDay(2026, 5, 13);
const QString kCustomer = QStringLiteral("0100000001");
const QString kOther = QStringLiteral("0100000002");
const QString kStyle = QStringLiteral("KI0123456789");

// The shop at 15 % VAT; the customer bought 3 pieces of the style at 1000; another customer
// ("Abdul Stores", first in the list by name) bought nothing.
void seed(ShopSession &shop)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kToday, QTime(10, 30)));
    shop.insert(QStringLiteral("customer_info"), {"market_code", "cus_code", "cus_name"},
                {QStringLiteral("M1"), kOther, QStringLiteral("Abdul Stores")});
    kv::test::wholesale::receive(shop.db(), kStyle, 3, QDate(2026, 1, 1));
    kv::test::wholesale::sell(kCustomer,
                              {{QStringLiteral("P01"), kStyle, 3, 3,
                                kv::test::wholesale::money("1000"), kv::Money(), true}},
                              kDay);
}

QPointer<frmCustomer_Return> open()
{
    kv::core::openScreen(QStringLiteral("frmCustomer_Return"));
    return kv::ui::openedOne<frmCustomer_Return>();
}

// "c" in the code box, then the list's row-th customer (in name order) picked.
void choose(frmCustomer_Return *s, int row)
{
    QTest::keyClick(s->txtcus_code, 'c');
    frmcus_sales *list = kv::ui::openedOne<frmcus_sales>();
    QVERIFY(list);
    list->fgd_list->setCurrentCell(row, 0);
    list->pick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void scan(frmCustomer_Return *s, const QString &typed)
{
    s->txtbarcode->setText(typed);
    QTest::keyClick(s->txtbarcode, Qt::Key_Return);
}

int pending(ShopSession &shop)
{
    return shop.count(QStringLiteral("CusReturnScan"));
}

} // namespace

class TestCustomerReturnWindow : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(kToday, QTime(10, 30)))

    void initTestCase()
    {
        kv::customers::registerScreens();
        kv::wholesale::registerScreens();
    }

    // Only "c" or "C" reaches the customer list, which keeps the screen disabled; a pick
    // writes the customer and shows the customer's pending pieces with Finish; a customer
    // without pieces shows 0 and leaves Finish; the list's Cancel empties code, name and
    // address only.
    void customerThroughTheList_data() { engines_data(); }
    void customerThroughTheList()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::customers::scanReturn(gShopConnection, kCustomer, kStyle, kv::Money());
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmCustomer_Return> s = open();
        QVERIFY(s);
        QVERIFY(s->HOServer->isHidden()); // no head office known
        QCOMPARE(s->lblquantity->text(), QStringLiteral("0"));
        QCOMPARE(s->btncrcancel->text(), QStringLiteral("&Cancel"));

        QTest::keyClicks(s->txtcus_code, QStringLiteral("x1"));
        QVERIFY(!kv::ui::openedOne<frmcus_sales>());
        QVERIFY(s->txtcus_code->text().isEmpty());
        QTest::keyClick(s->txtcus_code, 'C');
        QCOMPARE(gCurrentScreen, QStringLiteral("Customer Return"));
        QVERIFY(kv::ui::openedOne<frmcus_sales>());
        QVERIFY(!s->isEnabled());
        kv::ui::openedOne<frmcus_sales>()->fgd_list->setCurrentCell(1, 0);
        kv::ui::openedOne<frmcus_sales>()->pick();
        QVERIFY(s->isEnabled());
        QCOMPARE((QStringList {s->txtcus_code->text(), s->txtcus_name->text(), s->txtcus_address->toPlainText(),
                               s->txtterri_code->text(), s->txtteri->text()}),
                 (QStringList {kCustomer, "Rahim Traders", "2 Hill St", "M1", "Lake Area"}));
        QCOMPARE(s->lblquantity->text(), QStringLiteral("1"));
        QCOMPARE(s->btncrcancel->text(), QStringLiteral("&Finish"));

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        choose(s, 0);
        QCOMPARE(s->txtcus_code->text(), kOther);
        QCOMPARE(s->lblquantity->text(), QStringLiteral("0"));
        QCOMPARE(s->btncrcancel->text(), QStringLiteral("&Finish"));

        QTest::keyClick(s->txtcus_code, 'c');
        kv::ui::openedOne<frmcus_sales>()->cmdcancel_Click();
        QVERIFY(s->isEnabled());
        QVERIFY(s->txtcus_code->text().isEmpty() && s->txtcus_name->text().isEmpty()
                && s->txtcus_address->toPlainText().isEmpty());
        QCOMPARE(s->txtterri_code->text(), QStringLiteral("M1"));

        // Finish without a name stays; the close box keeps the pending rows.
        s->btncrcancel_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please insert a customer name."));
        QCOMPARE(answers.last()->title, QStringLiteral("customer Name"));
        QVERIFY(s);
        kv::ui::closeWhole(s);
        QCOMPARE(pending(shop), 1);
    }

    // A scan shows the line's goods, its price with VAT and the customer's total and turns
    // Cancel into Finish; Reset at 0 asks nothing, No keeps the list, Yes empties every
    // customer's rows and the screen; Finish at 0 closes and keeps others' rows; Finish with
    // pieces takes them back and closes.
    void scanResetFinish_data() { engines_data(); }
    void scanResetFinish()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmCustomer_Return> s = open();
        s->Command3_Click();
        QVERIFY(answers.messages.empty());

        choose(s, 1);
        scan(s, QStringLiteral("k0123456789"));
        QCOMPARE((QStringList {s->lblproductname->text(), s->lbldiscription->text(), s->lbldesign->text(), s->lblprice->text()}),
                 (QStringList {"Shirt", "Shirt desc", "0726050001", "1150"}));
        QVERIFY(s->txtbarcode->text().isEmpty());
        QCOMPARE(s->lblquantity->text(), QStringLiteral("1"));
        QCOMPARE(s->btncrcancel->text(), QStringLiteral("&Finish"));
        kv::test::keepPicture(QStringLiteral("frmCustomer_Return"), s->grab().toImage());
        scan(s, QStringLiteral("K012345678"));
        QCOMPARE(answers.lastText(), QStringLiteral("Invalid barcode number.   "));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QCOMPARE(s->lblquantity->text(), QStringLiteral("1"));

        // Another customer's pending row (another till's).
        shop.insert(QStringLiteral("CusReturnScan"), {"StyleNo", "invoice_no", "cus_code", "Quantity", "Status"},
                    {QStringLiteral("XX0000000001"), QStringLiteral("0726050099"), kOther, 1, QStringLiteral("1")});
        answers.queue(kv::ui::Answer::No);
        s->Command3_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about reset customer return"));
        QCOMPARE(answers.last()->buttons, kv::ui::Buttons::YesNo);
        QCOMPARE(pending(shop), 2);
        s->Command3_Click();
        QCOMPARE(pending(shop), 0);
        QVERIFY(s->txtcus_code->text().isEmpty() && s->txtterri_code->text().isEmpty() && s->lblproductname->text().isEmpty());
        QCOMPARE(s->lblquantity->text(), QStringLiteral("0"));
        QCOMPARE(s->btncrcancel->text(), QStringLiteral("&Cancel"));

        // Finish at 0: closed, another customer's row kept.
        choose(s, 0);
        shop.insert(QStringLiteral("CusReturnScan"), {"StyleNo", "invoice_no", "cus_code", "Quantity", "Status"},
                    {QStringLiteral("XX0000000001"), QStringLiteral("0726050099"), kCustomer, 1, QStringLiteral("1")});
        s->btncrcancel_Click();
        QVERIFY(kv::test::gone(s));
        QCOMPARE(pending(shop), 1);

        // Finish with pieces: the customer's two pieces back; the other row, without its
        // invoice, stays and is named.
        s = open();
        choose(s, 1);
        scan(s, kStyle);
        scan(s, kStyle);
        QCOMPARE(s->lblquantity->text(), QStringLiteral("3"));
        answers.clear();
        s->btncrcancel_Click();
        QVERIFY(kv::test::gone(s));
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(answers.lastText().contains(QStringLiteral("XX0000000001")));
        QVERIFY(answers.lastText().contains(QStringLiteral("0726050099")));
        QCOMPARE(pending(shop), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT invoice_qnty FROM product_sales")).toInt(), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT return_qnty FROM CustomerReturn")).toInt(), 2);
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("Barcode"), QStringLiteral("Status = '1'")), 2);
    }
};

QTEST_MAIN(TestCustomerReturnWindow)
#include "tst_frmCustomer_Return.moc"
