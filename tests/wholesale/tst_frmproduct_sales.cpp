// The wholesale invoice on the offscreen platform with its look-ups: a customer from the
// customer list, a line from the goods list entered by the keyboard, the scan dialog's own
// counts, the payment types, the look-ups of other screens opened by name with their caller,
// the dates of the business day, Revert and Exit.

#include "support/shops/cleanslate.h"
#include "support/screens/keeppicture.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"
#include "support/screens/mainframe.h"
#include "support/screens/typeahead.h"

#include "wholesale/accounts.h"
#include "wholesale/frmScanBarcode.h"
#include "wholesale/frmcus_sales.h"
#include "wholesale/frmproduct_list.h"
#include "wholesale/frmproduct_sales.h"
#include "wholesale/register.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using kv::test::ShopSession;

namespace {

const QString Style1 = QStringLiteral("AB1200000001");
const QString Style2 = QStringLiteral("CD3400000002");

void seedShop(ShopSession &shop)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("00000107"),
                                        .name = QStringLiteral("Pintrov-Main Road"),
                                        .vatRate = 15}
                     .insert(gShopConnection);
    gVatRate = *kv::Money::parse(QStringLiteral("0.15"));
    kv::db::Database &db = shop.db();
    db.exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES (?, ?)"),
            {QStringLiteral("M1"), QStringLiteral("North")});
    db.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                           "cus_address) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("M1"),
             QStringLiteral("0100000001"),
             QStringLiteral("Rivo Traders"),
             QStringLiteral("Road 1\r\nTown")});
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::test::addProduct(db, QStringLiteral("P02"), QStringLiteral("Trouser"));
    kv::test::addStock(db, Style1, QStringLiteral("1255"), 6, QStringLiteral("P01"));
    kv::test::addStock(db, Style2, QStringLiteral("995"), 2, QStringLiteral("P02"));
    db.exec(QStringLiteral("INSERT INTO Bank (BankID, ServiceType, BankType) VALUES (?, ?, ?)"),
            {QStringLiteral("2"), QStringLiteral("VISA"), QStringLiteral("Card Holder")});
    db.exec(QStringLiteral("INSERT INTO Bank (BankID, ServiceType, BankType) VALUES (?, ?, ?)"),
            {QStringLiteral("1"), QStringLiteral("AMEX"), QStringLiteral("Card Holder")});
}

void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

frmproduct_sales *openInvoice()
{
    kv::core::openScreen(QStringLiteral("frmproduct_sales"));
    return kv::ui::openedOne<frmproduct_sales>();
}

// The screen with a customer picked from the customer list.
frmproduct_sales *invoiceWithCustomer()
{
    frmproduct_sales *f = openInvoice();
    enter(f->txtcus_code);
    frmcus_sales *list = kv::ui::openedOne<frmcus_sales>();
    if (list)
        enter(list->fgd_list);
    return f;
}

// The scan button's dialog, shown over the screen.
frmScanBarcode *openScan(frmproduct_sales *f)
{
    f->btnscanbarcode->click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *scan = qobject_cast<frmScanBarcode *>(w); scan && scan->isVisible())
            return scan;
    return nullptr;
}

} // namespace

class TestProductSales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    void init()
    {
        kv::test::CleanSlate::clean();
        kv::clock::setFixed(QDateTime(QDate(2026, 5, 14), QTime(12, 0)));
        kv::wholesale::registerScreens();
    }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void customerAndLineByKeyboard()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        kv::ui::ScriptedAnswerer answers;
        frmproduct_sales *f = openInvoice();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Invoice Creation"));
        QVERIFY(!f->cmdsave_next_cus->isEnabled());

        // Typing in the customer code is dropped; Enter opens the list and disables the screen.
        QTest::keyClicks(f->txtcus_code, QStringLiteral("01"));
        QCOMPARE(f->txtcus_code->text(), QString());
        enter(f->txtcus_code);
        frmcus_sales *list = kv::ui::openedOne<frmcus_sales>();
        QVERIFY(list);
        QVERIFY(!f->isEnabled());
        QCOMPARE(gCurrentScreen, QStringLiteral("Invoice Creation"));
        QCOMPARE(list->fgd_list->rowCount(), 2);
        QTest::keyClicks(list->fgd_list, QStringLiteral("9"));
        QCOMPARE(list->fgd_list->rowCount(), 1);
        QTest::keyClick(list->fgd_list, Qt::Key_Backspace);
        enter(list->fgd_list);
        QVERIFY(f->isEnabled());
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("0100000001"));
        QCOMPARE(f->txtcus_name->text(), QStringLiteral("Rivo Traders"));
        QCOMPARE(f->txtcus_address->text(), QStringLiteral("Road 1 Town"));
        QCOMPARE(f->txtterri_code->text(), QStringLiteral("M1"));
        QCOMPARE(f->txtteri->text(), QStringLiteral("North"));
        QVERIFY(f->cmdsave_next_cus->isEnabled());

        // The goods list: found by part of the style, picked by Enter.
        enter(f->txtpro_code);
        frmproduct_list *goods = kv::ui::openedOne<frmproduct_list>();
        QVERIFY(goods);
        QVERIFY(!f->isEnabled());
        QTest::keyClicks(goods->fgd_list, QStringLiteral("12"));
        QCOMPARE(goods->txtfind->text(), QStringLiteral("12"));
        QCOMPARE(goods->fgd_list->rowCount(), 2);
        enter(goods->fgd_list);
        QVERIFY(f->isEnabled());
        QCOMPARE(f->txtpro_code->text(), QStringLiteral("P01"));
        QCOMPARE(f->txtrate->text(), QStringLiteral("1255"));
        QCOMPARE(f->txtstock_qnty->text(), QStringLiteral("6"));

        // Order 10 against 6 in stock proposes 6; the cap of 377 cuts 378 to 37.
        QTest::keyClicks(f->txtorder_qnty, QStringLiteral("010"));
        QCOMPARE(f->txtorder_qnty->text(), QStringLiteral("10"));
        enter(f->txtorder_qnty);
        QCOMPARE(f->txtinvoice_qnty->text(), QStringLiteral("6"));
        QCOMPARE(f->txtinvoice_qnty->selectedText(), QStringLiteral("6"));
        enter(f->txtinvoice_qnty);
        QCOMPARE(f->maxUnitDiscount(), kv::Money::whole(377));
        QTest::keyClicks(f->txtdis_per, QStringLiteral("35"));
        QTest::keyClick(f->txtdis_per, Qt::Key_Percent, Qt::ShiftModifier);
        QCOMPARE(answers.lastText(), QStringLiteral("Discount amount may not be more than 30%."));
        QCOMPARE(f->txtdis_per->text(), QStringLiteral("35"));
        f->txtdis_per->clear();
        QTest::keyClicks(f->txtdis_per, QStringLiteral("378"));
        QCOMPARE(f->txtdis_per->text(), QStringLiteral("37"));
        enter(f->txtdis_per);

        QCOMPARE(f->frggrd->rowCount(), 2);
        QCOMPARE(f->frggrd->item(0, 5)->text(), Style1);
        QCOMPARE(f->frggrd->item(0, 10)->text(), QStringLiteral("7530"));
        QCOMPARE(f->txttp_val->text(), QStringLiteral("7530"));
        QCOMPARE(f->lbldiscount->text(), QStringLiteral("222"));
        QCOMPARE(f->txtnet_val->text(), QStringLiteral("7308"));
        QCOMPARE(f->txttotal_vat->text(), QStringLiteral("1098")); // 0.15 x 1218 = 182.7 -> 183
        QCOMPARE(f->txt_net_payable->text(), QStringLiteral("8406"));
        QVERIFY(f->txtpro_code->text().isEmpty());
        QVERIFY(f->txtstock_qnty->text().isEmpty());

        // The payment types.
        f->pamenttype->setCurrentText(QStringLiteral("Cash"));
        f->pamenttype_Click();
        QCOMPARE(f->lblpayment_type->text(), QStringLiteral("Currency"));
        QCOMPARE(f->cmbptname->currentText(), QStringLiteral("BDT"));
        QCOMPARE(f->txtpaidamount->text(), QStringLiteral("8406"));
        f->pamenttype->setCurrentText(QStringLiteral("Card"));
        f->pamenttype_Click();
        QCOMPARE(f->cmbptname->count(), 2);
        QCOMPARE(f->cmbptname->itemText(0), QStringLiteral("AMEX"));
        QCOMPARE(f->cmbptname->currentIndex(), -1);
        f->pamenttype->setCurrentText(QStringLiteral("Condition"));
        f->pamenttype_Click();
        QCOMPARE(f->txtpaidamount->text(), QStringLiteral("0"));
        QCOMPARE(f->cmbptname->count(), 1);

        // The picture: a second line, paid in cash.
        gSelectedStyleNo = Style2;
        f->goodsPicked({QStringLiteral("P02"),
                        QStringLiteral("Trouser Trouser desc D1"),
                        QStringLiteral("2"),
                        Style2,
                        kv::Money::whole(995)});
        QTest::keyClicks(f->txtorder_qnty, QStringLiteral("2"));
        enter(f->txtorder_qnty);
        enter(f->txtinvoice_qnty);
        enter(f->txtdis_per);
        QCOMPARE(f->frggrd->rowCount(), 3);
        f->pamenttype->setCurrentText(QStringLiteral("Cash"));
        f->pamenttype_Click();
        kv::test::keepPicture(QStringLiteral("frmproduct_sales"), f->grab().toImage());

        // Exit drops the invoice without a question.
        const auto asked = answers.messages.size();
        f->cmdexit->click();
        QCOMPARE(answers.messages.size(), asked);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kv::ui::openedOne<frmproduct_sales>());
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("product_sales")), 0);
    }

    // Save hands the screen's invoice to the book and shows what it refuses with.
    void saveRefusalsReachTheScreen()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        kv::ui::ScriptedAnswerer answers;
        frmproduct_sales *f = invoiceWithCustomer();
        f->cmdsave_next_cus->click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("LIST is EMPTY.\nPlease Select Requite Information"));
        gSelectedStyleNo = Style1;
        f->goodsPicked({QStringLiteral("P01"),
                        QStringLiteral("Shirt"),
                        QStringLiteral("6"),
                        Style1,
                        kv::Money::whole(1000)});
        f->txtorder_qnty->setText(QStringLiteral("2"));
        f->txtinvoice_qnty->setText(QStringLiteral("2"));
        f->cmdadd_pro->click();
        f->cmdsave_next_cus->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a payment type."));
        QCOMPARE(answers.last()->title, QStringLiteral("Payment Type"));
        f->pamenttype->setCurrentText(QStringLiteral("Cash"));
        f->pamenttype_Click();
        f->txtpaidamount->setText(QStringLiteral("300"));
        f->cmdsave_next_cus->click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Condition sale paid amount should be more than : 300"));
        QCOMPARE(f->sheet().lines().size(), std::size_t(1));
    }

    // A saved invoice recalled from the list of its day: a saved line taken back by a double
    // click, a line added and the invoice saved again.
    void saveRecallReturnAndResave()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        for (const auto &[style, pid, barcodes] :
             {std::tuple {Style1, "P01", QStringList {"11", "12", "13"}},
              std::tuple {Style2, "P02", QStringList {"21", "22"}}})
            for (const QString &b : barcodes)
                kv::test::addPiece(shop.db(),
                                   {.barcodeNum = b, .styleNo = style, .pid = QLatin1String(pid)});
        kv::ui::ScriptedAnswerer answers;
        frmproduct_sales *f = invoiceWithCustomer();
        const auto addLine = [&](const QString &style, const char *pid, int price) {
            gSelectedStyleNo = style;
            f->goodsPicked({QLatin1String(pid),
                            QString(),
                            QStringLiteral("2"),
                            style,
                            kv::Money::whole(price)});
            f->txtorder_qnty->setText(QStringLiteral("2"));
            f->txtinvoice_qnty->setText(QStringLiteral("2"));
            f->cmdadd_pro->click();
        };
        addLine(Style1, "P01", 1255);
        f->pamenttype->setCurrentText(QStringLiteral("Cash"));
        f->pamenttype_Click();

        // A save the database refuses: one message in the save's words, nothing stored, the
        // invoice still on the screen to be saved again.
        kv::test::refuseWrites(shop.db(), QStringLiteral("product_sales"));
        f->cmdsave_next_cus->click();
        QCOMPARE(answers.messages.size(), std::size_t(1));
        QVERIFY2(answers.lastText().startsWith(
                     QStringLiteral("The invoice could not be saved: the database refused it.\n\n"
                                    "Nothing of this invoice was stored. The invoice is still on "
                                    "the screen and can be saved again.")),
                 qPrintable(answers.lastText()));
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("CustomerAccount")), 0);
        QCOMPARE(f->sheet().lines().size(), std::size_t(1));
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("0100000001"));
        shop.db().exec(QStringLiteral("DROP TRIGGER kv_refuse_INSERT_product_sales"));
        shop.db().exec(QStringLiteral("DROP TRIGGER kv_refuse_UPDATE_product_sales"));
        shop.db().exec(QStringLiteral("DROP TRIGGER kv_refuse_DELETE_product_sales"));
        answers.clear();

        f->cmdsave_next_cus->click();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("CustomerAccount")), 1);
        QVERIFY(f->sheet().lines().empty());
        QCOMPARE(f->txtreference->text(), QStringLiteral("None"));

        // The day's list holds the invoice at once; choosing it recalls it.
        QCOMPARE(f->cmborder_no->count(), 2);
        // A number typed into the list and Enter recalls it too, the keys going on to the
        // product code.
        const QString number = f->cmborder_no->itemText(1);
        f->cmborder_no->setEditText(number);
        QTest::keyClick(f->cmborder_no->lineEdit(), Qt::Key_Return);
        QVERIFY(f->editInvoice());
        QCOMPARE(f->focusWidget(), f->txtpro_code);
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("0100000001"));
        QCOMPARE(f->frggrd->item(0, 5)->text(), Style1);
        // The balance shows in the plain form of the totals beside it, as the list shows it.
        QCOMPARE(f->txtamount_due->text(), QStringLiteral("0"));
        QCOMPARE(f->txttp_val->text(), QStringLiteral("2510"));
        QVERIFY(!f->cmdsave_next_cus->isEnabled());
        QVERIFY(!f->txtpaidamount->isEnabled());

        // The screen comes back to the front after the goods list: the invoice stays chosen.
        f->Form_Activate();
        QCOMPARE(f->cmborder_no->currentText(), f->cmborder_no->itemText(1));
        addLine(Style2, "P02", 995);
        QCOMPARE(f->frggrd->item(1, 11)->text(), QStringLiteral("1"));
        QVERIFY(f->cmdsave_next_cus->isEnabled());
        QVERIFY(!f->txtinvoice_date->isEnabled());

        // The saved line goes back at once; the added one moves up.
        f->frggrd->setCurrentCell(0, 0);
        f->frggrd_DblClick();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("product_sales")), 0);
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("CustomerReturn")), 1);
        QCOMPARE(f->frggrd->item(0, 5)->text(), Style2);
        QCOMPARE(f->txttp_val->text(), QStringLiteral("1990"));
        QCOMPARE(f->txtamount_due->text(),
                 korv_CustomerOutstanding(QStringLiteral("0100000001")).toPlainString());

        f->cmdsave_next_cus->click();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(kv::test::countRows(shop.db(),
                                     QStringLiteral("product_sales"),
                                     QStringLiteral("StyleNo = ?"),
                                     {Style2}),
                 1);
        QVERIFY(!f->editInvoice());
        QVERIFY(f->sheet().lines().empty());
    }

    void lookupsCloseBackToTheirCaller()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        frmproduct_sales *f = invoiceWithCustomer();
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("0100000001"));

        // Cancel empties the code, name and address; the area stays.
        enter(f->txtcus_code);
        f->customerPicked({QStringLiteral("0100000001"),
                           QStringLiteral("Rivo Traders"),
                           QString(),
                           QStringLiteral("M1"),
                           QStringLiteral("North")});
        kv::ui::openedOne<frmcus_sales>()->cmdcancel->click();
        QVERIFY(f->isEnabled());
        QVERIFY(f->txtcus_code->text().isEmpty());
        QVERIFY(f->txtcus_name->text().isEmpty());
        QCOMPARE(f->txtteri->text(), QStringLiteral("North"));

        // The close box of either list writes nothing and enables the screen again.
        f = invoiceWithCustomer();
        enter(f->txtcus_code);
        kv::ui::openedOne<frmcus_sales>()->close();
        QVERIFY(f->isEnabled());
        f->txtcus_code->setText(QStringLiteral("0100000001"));
        enter(f->txtpro_code);
        kv::ui::openedOne<frmproduct_list>()->close();
        QVERIFY(f->isEnabled());
        QVERIFY(f->txtpro_code->text().isEmpty());

        // Another screen opening the open list takes it over: the invoice is enabled again
        // and the pick goes to the other screen only.
        struct OtherScreen : QObject, kv::wholesale::CustomerListCaller
        {
            QWidget window;
            QString picked;
            QWidget *callerWindow() override { return &window; }
            void customerPicked(const kv::wholesale::CustomerPick &p) override { picked = p.code; }
            void customerCancelled() override { }
        } other;
        f->txtcus_code->clear();
        enter(f->txtcus_code);
        QVERIFY(!f->isEnabled());
        kv::core::openScreen(QStringLiteral("frmcus_sales"), kv::wholesale::callerArgument(&other));
        QVERIFY(f->isEnabled());
        QVERIFY(!other.window.isEnabled());
        enter(kv::ui::openedOne<frmcus_sales>()->fgd_list);
        QCOMPARE(other.picked, QStringLiteral("0100000001"));
        QVERIFY(other.window.isEnabled());
        QVERIFY(f->txtcus_code->text().isEmpty());

        // Enter in the product code without a customer does nothing.
        f->txtcus_code->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        enter(f->txtpro_code);
        QVERIFY(!kv::ui::openedOne<frmproduct_list>());
        QVERIFY(f->isEnabled());
    }

    void otherScreensOpenByNameWithTheirCaller()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        kv::ui::ScriptedAnswerer answers;
        QVariant areaCaller;
        kv::core::registerScreen(QStringLiteral("frmmarket_list"),
                                 [&](const QVariant &caller) { areaCaller = caller; });
        frmproduct_sales *f = openInvoice();
        enter(f->txtterri_code);
        QCOMPARE(areaCaller.value<QObject *>(), static_cast<QObject *>(f));
        QVERIFY(f->isEnabled());
        auto *area = kv::wholesale::callerOf<kv::wholesale::AreaListCaller>(areaCaller);
        QVERIFY(area);
        area->areaPicked(QStringLiteral("M7"), QStringLiteral("South"));
        QCOMPARE(f->txtterri_code->text(), QStringLiteral("M7"));
        QCOMPARE(f->txtteri->text(), QStringLiteral("South"));

        // The customer entry is not there yet: the screen says so and stays.
        answers.clear();
        f->cmdadd_cus->click();
        QCOMPARE(answers.messages.size(), std::size_t(1));
        QCOMPARE(gCurrentScreen, QStringLiteral("Product Sale"));
        QVERIFY(f->isVisible());

        // Once it is there, the screen hides behind it until its Exit shows the screen again.
        QVariant entryCaller;
        kv::core::registerScreen(QStringLiteral("frmcustomer_info"),
                                 [&](const QVariant &caller) { entryCaller = caller; });
        f->cmdadd_cus->click();
        QVERIFY(!f->isVisible());
        auto *entry = kv::wholesale::callerOf<kv::wholesale::CustomerEntryCaller>(entryCaller);
        QVERIFY(entry);
        entry->customerEntryClosed();
        QVERIFY(f->isVisible());
    }

    void scanCountsStayWithTheScreen()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        kv::ui::ScriptedAnswerer answers;
        frmproduct_sales *f = invoiceWithCustomer();
        frmScanBarcode *scan = openScan(f);
        QVERIFY(scan);
        QVERIFY(scan->isModal());
        QCOMPARE(scan->windowTitle(), QStringLiteral("Scean Barcode"));
        QTest::keyClicks(scan->txtbarcode, Style2.toLower());
        enter(scan->txtbarcode);
        QTest::keyClicks(scan->txtbarcode, Style2);
        enter(scan->txtbarcode);
        QCOMPARE(scan->lblquantity->text(), QStringLiteral("2"));
        QCOMPARE(scan->Command2->text(), QStringLiteral("&Process"));
        // The close box keeps the counts for the next opening.
        scan->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f->scanList().total(), qint64(2));
        scan = openScan(f);
        QCOMPARE(scan->lblquantity->text(), QStringLiteral("2"));
        // Reset asks; No keeps the counts.
        answers.queue(kv::ui::Answer::No);
        scan->btnreset->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about reset stock"));
        QCOMPARE(scan->lblquantity->text(), QStringLiteral("2"));
        scan->Command2->click();
        QCOMPARE(f->scanList().total(), qint64(0));
        QCOMPARE(f->frggrd->item(0, 5)->text(), Style2);
        QCOMPARE(f->frggrd->item(0, 9)->text(), QStringLiteral("298.5"));
        QCOMPARE(f->lbldiscount->text(), QStringLiteral("597"));
        QCOMPARE(f->txttotal_vat->text(), QStringLiteral("210"));
    }

    // An invoice typed ahead of the screen inside the main window's frame (Enter, Enter: the
    // customer from its list; Enter, Enter: the first goods of the goods list; 2, Enter,
    // Enter, Enter: the line; on to Paid By, Down, Enter: Cash; on to Save) is saved as the
    // same keys typed slowly save it, however they arrive: one after the other with no wait,
    // or queued while the screen was busy, in bursts of any size.
    static QString invoiceKeys()
    {
        return QStringLiteral("Return Return Return Return 2 Return Return Return "
                              "Tab Tab Tab Tab Tab Tab Tab Tab Down Return Tab Tab space");
    }
    void keysTypedAheadMakeTheSameInvoice_data()
    {
        kv::test::typeAheadRows(int(kv::test::keysOf(invoiceKeys()).size()), QStringLiteral("screen"));
    }
    void keysTypedAheadMakeTheSameInvoice()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        for (const char *piece : {"A1", "A2"})
            kv::test::addPiece(shop.db(), {.barcodeNum = QLatin1String(piece), .styleNo = Style1,
                                           .unitPrice = QStringLiteral("1255")});
        kv::ui::ScriptedAnswerer answers;
        kv::test::MainFrame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.window));
        frmproduct_sales *f = openInvoice();
        QVERIFY(f);
        QVERIFY(f->txtcus_code->hasFocus());
        kv::test::typeRow(f, invoiceKeys(), from, count);
        QCOMPARE(kv::test::countRows(shop.db(),
                                     QStringLiteral("CustomerAccount"),
                                     QStringLiteral("cus_code = '0100000001' AND PaymentType = "
                                                    "'Cash' AND CardName = 'BDT'")),
                 1);
        QCOMPARE(kv::test::countRows(shop.db(),
                                     QStringLiteral("product_sales"),
                                     QStringLiteral("StyleNo = ? AND invoice_qnty = 2"),
                                     {Style1}),
                 1);
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("product_sales")), 1);
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2);
        QVERIFY(answers.messages.empty());
    }

    void datesOfTheBusinessDay()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        seedShop(shop);
        shop.db().exec(
            QStringLiteral("INSERT INTO CustomerAccount (SBillno, cus_code, "
                           "InvoiceDate) VALUES (?, ?, ?)"),
            {QStringLiteral("0726050001"), QStringLiteral("0100000001"), QDate(2026, 5, 13)});
        kv::clock::setFixed(QDateTime(QDate(2026, 5, 14), QTime(9, 0)));
        frmproduct_sales *f = openInvoice();
        QCOMPARE(f->txtinvoice_date->date(), QDate(2026, 5, 13));
        QCOMPARE(f->cmborder_no->count(), 2);
        QCOMPARE(f->cmborder_no->itemText(1), QStringLiteral("0726050001"));
        // A new invoice starts on the calendar day until the screen comes to the front again.
        invoiceWithCustomer();
        QCOMPARE(f->txtinvoice_date->date(), QDate(2026, 5, 14));
        // Coming back to the front keeps the customer and sets the day again.
        kv::clock::setFixed(QDateTime(QDate(2026, 5, 14), QTime(9, 1)));
        f->Form_Activate();
        QCOMPARE(f->txtinvoice_date->date(), QDate(2026, 5, 14));
        QCOMPARE(f->txtcus_code->text(), QStringLiteral("0100000001"));
        QCOMPARE(f->cmborder_no->count(), 1);
        // A date the user changes clears the screen.
        f->txtinvoice_date->setDate(QDate(2026, 5, 13));
        QVERIFY(f->txtcus_code->text().isEmpty());
        QCOMPARE(f->cmborder_no->count(), 2);

        f->cmdrevert->click();
        QVERIFY(!f->cmdsave_next_cus->isEnabled());
        QVERIFY(!f->txtpro_code->isEnabled());
        QVERIFY(f->txtcus_code->isEnabled());
        QCOMPARE(f->txtreference->text(), QStringLiteral("None"));
        QCOMPARE(f->txtinvoice_date->date(), QDate(2026, 5, 14));
    }
};

QTEST_MAIN(TestProductSales)
#include "tst_frmproduct_sales.moc"
