// The wholesale invoice with the real area list and customer entry on the offscreen
// platform: the area picked for the invoice, a customer registered from the invoice (its area
// picked from the entry), the invoice shown again at Exit and still working, and a failed
// head-office call of the entry painting the invoice's indicator red.

#include "customers_seed.h"

#include "support/screens/gone.h"
#include "support/shops/cashbook_seed.h"
#include "support/shops/cleanslate.h"
#include "support/shops/headofficeshop.h"
#include "support/standins/headofficesent.h"

#include "customers/frmcustomer_info.h"
#include "customers/frmmarket_list.h"
#include "customers/register.h"

#include "wholesale/frmcus_sales.h"
#include "wholesale/frmproduct_sales.h"
#include "wholesale/register.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kv::test::customers;
using kv::test::ShopSession;

namespace {

const QDate D(2026, 12, 5);

void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

frmproduct_sales *openInvoice()
{
    kv::wholesale::registerScreens();
    kv::customers::registerScreens();
    kv::core::openScreen(QStringLiteral("frmproduct_sales"));
    return kv::ui::openedOne<frmproduct_sales>();
}

// Add on the invoice: the invoice hides behind the customer entry, whose Add opens the area
// list of every area; the area at `row` is picked.
frmcustomer_info *entryWithArea(frmproduct_sales *invoice, int row)
{
    invoice->cmdadd_cus->click();
    frmcustomer_info *entry = kv::ui::openedOne<frmcustomer_info>();
    if (!entry)
        return nullptr;
    entry->btnadd->click();
    frmmarket_list *areas = kv::ui::openedOne<frmmarket_list>();
    if (!areas)
        return nullptr;
    areas->fgd_list->setCurrentCell(row, 0);
    enter(areas->fgd_list);
    return entry;
}

void fillCustomer(frmcustomer_info *entry, const QString &code, const QString &name)
{
    entry->txtcustomer_code->setText(code);
    entry->txtcustomer_name->setText(name);
    entry->cmbcus_grade->setCurrentIndex(0);
    entry->txtcontract_person->setText(QStringLiteral("Rahim"));
    entry->txtcustomer_address->setText(QStringLiteral("5 Lake Road"));
}

} // namespace

class TestInvoiceCustomerEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    // Every window of a test closes with it.
    void init()
    {
        kv::test::CleanSlate::clean();
        kv::clock::setFixed(QDateTime(D, QTime(10, 0)));
    }
    void cleanup() { kv::test::CleanSlate::clean(); }
    void engines_data() { kv::test::engineRowsOnly(); }

    // Enter in the invoice's area code lists the areas with customers; the pick fills the
    // area boxes and hands the focus to the customer code. Add customer hides the invoice;
    // the entry's own area list offers every area; the customer is saved in the area picked
    // there; Exit shows the invoice again, enabled, with the keys in its customer code, whose
    // list finds the new one.
    void areaAndNewCustomer_data() { engines_data(); }
    void areaAndNewCustomer()
    {
        KV_OPEN_SHOP(shop);
        area(shop, QStringLiteral("M01"), QStringLiteral("Agrabad"));
        area(shop, QStringLiteral("M02"), QStringLiteral("Banani"));
        customer(shop, QStringLiteral("1700000001"), QStringLiteral("Old Traders"));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmproduct_sales> f = openInvoice();
        QVERIFY(f);

        f->txtterri_code->setFocus();
        enter(f->txtterri_code);
        QPointer<frmmarket_list> areas = kv::ui::openedOne<frmmarket_list>();
        QVERIFY(areas);
        QCOMPARE(gridCodes(areas->fgd_list), QStringList({"M01"}));
        enter(areas->fgd_list);
        QVERIFY(kv::test::gone(areas));
        QCOMPARE(f->txtterri_code->text(), QStringLiteral("M01"));
        QCOMPARE(f->txtteri->text(), QStringLiteral("Agrabad"));
        QCOMPARE(f->focusWidget(), f->txtcus_code);
        QVERIFY(answers.messages.empty());

        QPointer<frmcustomer_info> entry = entryWithArea(f, 1);
        QVERIFY(entry);
        QVERIFY(!f->isVisible());
        QCOMPARE(entry->txtmarket_code->text(), QStringLiteral("M02"));
        QCOMPARE(entry->lblmarket_name->text(), QStringLiteral("Banani"));
        QCOMPARE(entry->focusWidget(), entry->txtcustomer_code);
        // The invoice's boxes keep the invoice's own area.
        QCOMPARE(f->txtterri_code->text(), QStringLiteral("M01"));
        fillCustomer(entry, QStringLiteral("1712345678"), QStringLiteral("Rahim Traders"));
        entry->btnsave->click();
        QCOMPARE(shop.count(QStringLiteral("customer_info")), 2);
        QCOMPARE(shop.db()
                     .scalar(QStringLiteral("SELECT market_code FROM customer_info WHERE "
                                            "cus_code = ?"),
                             {QStringLiteral("1712345678")})
                     .toString(),
                 QStringLiteral("M02"));

        entry->btnexit->click();
        QVERIFY(kv::test::gone(entry));
        QVERIFY(f->isVisible());
        QVERIFY(f->isEnabled());
        QCOMPARE(f->focusWidget(), f->txtcus_code);
        enter(f->txtcus_code);
        QPointer<frmcus_sales> list = kv::ui::openedOne<frmcus_sales>();
        QVERIFY(list);
        QTest::keyClicks(list->fgd_list, QStringLiteral("1712"));
        enter(list->fgd_list);
        QVERIFY(kv::test::gone(list));
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("1712345678"));
        QCOMPARE(f->txtcus_name->text(), QStringLiteral("Rahim Traders"));
    }

    // An area code of four characters reaches the invoice's boxes, and the invoice asks for
    // another pick.
    void longAreaCodeIsPickedAgain_data() { engines_data(); }
    void longAreaCodeIsPickedAgain()
    {
        KV_OPEN_SHOP(shop);
        area(shop, QStringLiteral("ABCD"), QStringLiteral("Banani"));
        customer(shop, QStringLiteral("1700000001"), QStringLiteral("A"), QStringLiteral("ABCD"));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmproduct_sales> f = openInvoice();
        QVERIFY(f);
        enter(f->txtterri_code);
        enter(kv::ui::openedOne<frmmarket_list>()->fgd_list);
        QCOMPARE(f->txtterri_code->text(), QStringLiteral("ABCD"));
        QCOMPARE(f->txtteri->text(), QStringLiteral("Banani"));
        QCOMPARE(answers.lastText(), QStringLiteral("Please reselect the area name."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);
    }

    // The head office answers the invoice's ping, but its CustomerInfo call fails: the
    // customer is kept and the invoice's indicator turns red.
    void headOfficeDownTurnsTheInvoiceRed()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        area(linked.shop, QStringLiteral("M01"), QStringLiteral("Agrabad"));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmproduct_sales> f = openInvoice();
        QVERIFY(f);
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(f->link().shown() && f->link().green());
        QCOMPARE(f->HOServer->property("green").toBool(), true);
        linked.office.breakFunction(QStringLiteral("CustomerInfo"));

        QPointer<frmcustomer_info> entry = entryWithArea(f, 0);
        QVERIFY(entry);
        fillCustomer(entry, QStringLiteral("1712345678"), QStringLiteral("Rahim Traders"));
        entry->btnsave->click();
        QCOMPARE(linked.shop.count(QStringLiteral("customer_info")), 1);
        entry->btnexit->click();
        QVERIFY(kv::test::gone(entry));
        QVERIFY(f->isVisible());
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(!f->link().green());
        QCOMPARE(f->HOServer->property("green").toBool(), false);
        QVERIFY(!f->HOServer->isHidden());
        gHeadOfficeConnection.close();
    }
};

QTEST_MAIN(TestInvoiceCustomerEntry)
#include "tst_invoice_customer_entry.moc"
