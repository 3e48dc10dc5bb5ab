// The sale screen on the offscreen platform: a whole sale through its controls, the
// closing question, the business day, the barcode entry dialog, the clock and marquee.

#include "support/databases/fixture.h"
#include "support/databases/fulldisk.h"
#include "support/screens/captions.h"
#include "support/screens/mainframe.h"
#include "support/screens/salescreen_fixture.h"
#include "support/screens/typeahead.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "cashmemo/register.h"
#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "till/frmbarcodeentry.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"
#include "till/saleclock.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/twips.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"
#include "platform/ui/waitnotice.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kStyleA = QStringLiteral("ST0000000001");
const QString kStyleB = QStringLiteral("ST0000000002");

// Lets whatever the window system has queued (a list's popup being shown or hidden) happen;
// the lists themselves leave nothing for later.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

using Frame = kv::test::MainFrame;

} // namespace

class TestFrmSaleProduct : public QObject
{
    Q_OBJECT

    kv::test::SaleScreenFixture m_fixture;

    void openShop(int vat)
    {
        m_fixture.openShop(kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                            .name = QStringLiteral("Shop-Main"),
                                            .initial = QStringLiteral("S"),
                                            .vatRate = vat,
                                            .commissionRate = 0,
                                            .discountType = 0});
        QVERIFY2(m_fixture.ok(), qPrintable(m_fixture.error()));
        kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
        for (int i = 1; i <= 3; ++i) {
            kv::test::addPiece(gShopConnection,
                               {.barcodeNum = QStringLiteral("A%1").arg(i), .styleNo = kStyleA});
            kv::test::addPiece(gShopConnection,
                               {.barcodeNum = QStringLiteral("B%1").arg(i),
                                .styleNo = kStyleB,
                                .unitPrice = QStringLiteral("250")});
        }
        kv::test::addStock(gShopConnection, kStyleA, QStringLiteral("1000"), 3);
        kv::test::addStock(gShopConnection, kStyleB, QStringLiteral("250"), 3);
    }

    static void scan(frmsaleproduct &s, const QString &style, const QString &discount = QString())
    {
        s.txtbarcode->setText(style);
        s.sbuttoadd_Click();
        QCOMPARE(s.sbuttoadd->text(), QStringLiteral("A&dd"));
        QVERIFY(!s.txtdiscount->isReadOnly());
        s.txtdiscount->setText(discount);
        s.sbuttoadd_Click();
        QCOMPARE(s.sbuttoadd->text(), QStringLiteral("Add"));
    }

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    void init() { m_fixture.start(QDateTime(QDate(2024, 5, 30), QTime(10, 0))); }
    void cleanup() { m_fixture.finish(); }

    // Two styles, a unit discount, cash at 15 % VAT, Finish: stored, printed, next bill.
    void wholeCashSale_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("memo"); // the printed title
        QTest::newRow("the shop's own memo") << "Pintrov"
                                             << "Shop Cash Memo";
        QTest::newRow("no memo of its own") << "Shop" << QString();
    }
    void wholeCashSale()
    {
        QFETCH(QString, company);
        QFETCH(QString, memo);
        kv::cashmemo::registerDesigns();
        openShop(15);
        gShopNameParts = QStringList {company, QStringLiteral("Main")};
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = frmsaleproduct::open();
        QCOMPARE(s->windowTitle(), QStringLiteral("Sale Goods"));
        QCOMPARE(s->salebillno->text(), QStringLiteral("S0000001"));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Cash"));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));

        scan(*s, kStyleA, QStringLiteral("10%"));
        scan(*s, kStyleB);
        QCOMPARE(s->selectedproduct->item(0, 0)->text(), QStringLiteral("01"));
        QCOMPARE(s->selectedproduct->item(0, 5)->text(), QStringLiteral("100"));
        QCOMPARE(s->selectedproduct->item(0, 6)->text(), QStringLiteral("900.00"));
        QCOMPARE(s->selectedproduct->item(1, 7)->text(), QStringLiteral("C000001B1"));
        QCOMPARE(s->lbltotalamount->text(), QStringLiteral("1250"));
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("100"));
        QCOMPARE(s->lblgrossamount->text(), QStringLiteral("1150"));
        QCOMPARE(s->txttotal_vat->text(), QStringLiteral("173"));
        QCOMPARE(s->lblamount_payble->text(), QStringLiteral("1323"));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));
        QCOMPARE(kv::test::countRows(gShopConnection,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'QUE'")),
                 2);

        s->txtgsreceiveamount->setText(QStringLiteral("1000"));
        QCOMPARE(s->txtgsgetback->text(), QString());
        s->sbuttonfinish_Click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Received amount may not be less then total amount."));
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount")), 0);

        s->txtgsreceiveamount->setText(QStringLiteral("1500"));
        QCOMPARE(s->txtgsgetback->text(), QStringLiteral("177"));
        s->sbuttonfinish_Click();
        QCOMPARE(kv::test::countRows(
                     gShopConnection, QStringLiteral("SaleAccount"), QStringLiteral("SBillNo = 1")),
                 1);
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleDetail")), 2);
        QCOMPARE(kv::test::countRows(
                     gShopConnection, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
                 2);
        // The shop's memo at once, or one message and no memo; the sale is stored either way.
        if (memo.isEmpty()) {
            QVERIFY(prints.jobs.empty());
            QVERIFY(answers.lastText().startsWith(QLatin1String("No cash memo design matches")));
        } else {
            QCOMPARE(prints.jobs.size(), size_t(1));
            QCOMPARE(prints.jobs[0].pages.title, memo);
        }
        // Reloaded for the next bill.
        QCOMPARE(s->salebillno->text(), QStringLiteral("S0000002"));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));
        QVERIFY(s->bill().isEmpty());
        QCOMPARE(s->lbltotalamount->text(), QStringLiteral("0"));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));
        QVERIFY(s->txtgsreceiveamount->isEnabled());
    }

    void deleteClearAndClose()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmsaleproduct> s = frmsaleproduct::open();
        scan(*s, kStyleA);
        scan(*s, kStyleA);
        scan(*s, kStyleB);
        s->selectedproduct->setCurrentCell(1, 0);
        QVERIFY(kv::core::runAction(QStringLiteral("frmsaleproduct.Select_Product_delete")));
        QCOMPARE(s->selectedproduct->item(1, 0)->text(), QStringLiteral("02"));
        QCOMPARE(s->selectedproduct->item(1, 7)->text(), QStringLiteral("C000001B1"));
        QVERIFY(!s->selectedproduct->item(2, 0)
                || s->selectedproduct->item(2, 0)->text().isEmpty());
        QCOMPARE(s->lbltotalamount->text(), QStringLiteral("1250"));
        QCOMPARE(s->display->text(), QStringLiteral(" One Thousand Two Hundred Fifty Only"));

        s->btnsclearall_Click();
        QVERIFY(s->bill().isEmpty());
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));
        QCOMPARE(kv::test::countRows(gShopConnection,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'Clear'")),
                 3);
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));

        // Closing with a line: No drops the lines, nothing is stored.
        scan(*s, kStyleA);
        answers.queue(kv::ui::Answer::No);
        s->close();
        QCOMPARE(answers.lastText(), QStringLiteral("Do you want to sale the selected product."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount")), 0);
    }

    void businessDayAndRights()
    {
        openShop(0);
        struct Row
        {
            QTime at;
            std::int16_t userStatus;
            QDate date;
            bool changeable;
        };
        // clang-format off
        const Row rows[] = {
            {.at = QTime(9, 0, 59), .userStatus = 0, .date = QDate(2024, 5, 29), .changeable = false},
            {.at = QTime(9, 1),     .userStatus = 1, .date = QDate(2024, 5, 30), .changeable = true},
            {.at = QTime(0, 30),    .userStatus = 2, .date = QDate(2024, 5, 29), .changeable = true},
        };
        // clang-format on
        for (const Row &r : rows) {
            kv::clock::setFixed(QDateTime(QDate(2024, 5, 30), r.at));
            gUserStatus = r.userStatus;
            frmsaleproduct s;
            QCOMPARE(s.saledate->date(), r.date);
            QCOMPARE(s.saledate->isEnabled(), r.changeable);
        }
    }

    void stockOutAndRefusals()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        s->sbuttoadd_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please inset a barcode number.   "));
        s->txtbarcode->setText(QStringLiteral("ST00000000"));
        s->sbuttoadd_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Invalid barcode number.   "));
        QVERIFY(s->txtbarcode->text().isEmpty());
        for (int i = 0; i < 3; ++i)
            scan(*s, kStyleB);
        s->txtbarcode->setText(kStyleB);
        s->sbuttoadd_Click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("This barcode holder's goods stock is not sufficient."));
        QCOMPARE(s->goods_found, std::int16_t(-1));
        QCOMPARE(s->serialnum, std::int16_t(4));

        // A discount above the price is refused and the piece keeps waiting for another.
        s->txtbarcode->setText(kStyleA);
        s->sbuttoadd_Click();
        s->txtdiscount->setText(QStringLiteral("150%"));
        s->sbuttoadd_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Discount may not be more than 100%."));
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("A&dd"));
        s->txtdiscount->setText(QStringLiteral("50%"));
        s->sbuttoadd_Click();
        QCOMPARE(s->serialnum, std::int16_t(5));
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("500"));
    }

    // The code box swallows c and n; the input boxes come back until an answer is accepted.
    void keysAndInputBoxes()
    {
        openShop(15);
        gShopConnection.exec(QStringLiteral(
            "INSERT INTO CreditorsInfo (emp_code, emp_name) VALUES ('AB0001', 'Debtor')"));
        int entryDialogs = 0;
        kv::core::registerScreen(QStringLiteral("frmbarcodeentry"), [&] { ++entryDialogs; });
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        QTest::keyClicks(s->txtbarcode, QStringLiteral("cCnN"));
        QCOMPARE(s->txtbarcode->text(), QStringLiteral("N"));
        QCOMPARE(entryDialogs, 1);

        scan(*s, kStyleA);
        scan(*s, kStyleB);
        answers.queueInput(QStringLiteral("100%"));
        answers.queueInput(QStringLiteral("2000"));
        answers.queueInput(QStringLiteral("10%"));
        s->lbltotaldis_DblClick();
        QCOMPARE(answers.inputs.size(), size_t(3));
        QCOMPARE(answers.inputs[0].title, QStringLiteral("Total Discount"));
        QCOMPARE(s->lbltotaldis->text(), QStringLiteral("125"));
        QCOMPARE(s->txttotal_vat->text(), QStringLiteral("169"));
        QCOMPARE(s->lblamount_payble->text(), QStringLiteral("1294"));

        answers.clear();
        answers.queueInput(QStringLiteral("AB001"));
        answers.queueInput(QStringLiteral("ZZ0001"));
        answers.queueInput(QStringLiteral("ab0001"));
        s->pamenttype->setCurrentIndex(2);
        s->pamenttype_Click();
        QCOMPARE(answers.inputs.size(), size_t(3));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("AB0001"));
        QVERIFY(!s->txtgsreceiveamount->isEnabled());
        s->sbuttonfinish_Click();
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT PaymentType FROM SaleAccount"))
                     .toString(),
                 QStringLiteral("Credit"));
    }

    // Credit chosen, its debtor's box cancelled, then Cash: Currency is BDT again, as at the
    // sale's start, and Finish stores the cash bill.
    void cashAfterACancelledCredit()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        scan(*s, kStyleA);
        const auto choose = [s](kv::core::PaymentKind kind) {
            const int at = kv::core::paymentIndexOf(kv::core::salePaymentKinds(), kind);
            s->pamenttype->setCurrentIndex(at);
            emit s->pamenttype->activated(at);
        };
        answers.queueInput(std::nullopt);
        choose(kv::core::PaymentKind::Credit);
        QCOMPARE(answers.inputs.size(), size_t(1));
        QCOMPARE(s->cmbptname->currentText(), QString());
        choose(kv::core::PaymentKind::Cash);
        QCOMPARE(s->lblpayment_type->text(), QStringLiteral("Currency"));
        QCOMPARE(s->cmbptname->currentText(), QStringLiteral("BDT"));
        QVERIFY(s->txtgsreceiveamount->isEnabled());
        s->txtgsreceiveamount->setText(QStringLiteral("1000"));
        answers.clear();
        s->sbuttonfinish_Click();
        QVERIFY2(!answers.lastText().startsWith(QLatin1String("Please select")), qPrintable(answers.lastText()));
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount"),
                                     QStringLiteral("PaymentType = 'Cash' AND CardName = 'BDT'")),
                 1);
    }

    // Green at opening: the stored sale is mirrored. A failed ping at Finish skips every
    // call and turns the indicator red; the bill is stored all the same.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        openShop(0);
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(m_fixture.folder());
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = frmsaleproduct::open();
        QVERIFY(s->HOServer->isVisibleTo(s));
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(s->HOServer->styleSheet().contains(kv::core::headOfficeGreen().name()));

        const auto sell = [&] {
            scan(*s, kStyleA);
            s->txtgsreceiveamount->setText(QStringLiteral("1000"));
            s->sbuttonfinish_Click();
            return kv::test::headOfficeSent();
        };
        QVERIFY(sell());
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 1);

        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const int port = closed.serverPort();
        closed.close();
        m_fixture.folder().setSetting(QStringLiteral("HeadOffice/Port"), port);
        QVERIFY(sell());
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount")), 2);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 1);
        QVERIFY(s->HOServer->styleSheet().contains(kv::core::headOfficeRed().name()));
        gHeadOfficeConnection.close();
    }

    // The dialog hands twelve characters to the sale screen and presses its Add.
    void barcodeEntryDialog()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        QPointer<frmbarcodeentry> d = new frmbarcodeentry(s);
        QCOMPARE(gCurrentScreen, QStringLiteral("Sale Goods"));
        QVERIFY(s->isHidden());
        d->txmbillnumber->setText(QStringLiteral("ST000000000"));
        QVERIFY(!d->btnmbeins->isEnabled());
        d->txmbillnumber->setText(QStringLiteral("            "));
        QVERIFY(d->btnmbeins->isEnabled());
        d->btnmbeins_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please enter a barcode number."));
        QVERIFY(d->txmbillnumber->text().isEmpty());
        d->txmbillnumber->setText(kStyleA);
        d->btnmbeins_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.isNull());
        QVERIFY(!s->isHidden());
        QCOMPARE(s->sbuttoadd->text(),
                 QStringLiteral("A&dd")); // looked up, waiting for its discount
        QCOMPARE(s->lblbarcodenum->text(), QStringLiteral("A1"));

        // Cancel brings the caller back and writes nothing.
        QPointer<frmbarcodeentry> c = new frmbarcodeentry(s);
        c->txmbillnumber->setText(kStyleB);
        c->btnmbecancel_Click();
        QVERIFY(!s->isHidden());
        QCOMPARE(s->lblbarcodenum->text(), QStringLiteral("A1"));
    }

    // Paid By and Name are picked with the mouse alone: a pick closes the list for good and
    // moves on in the keyboard's order, as Enter does. Escape only closes the list.
    void mousePicksInThePaymentLists()
    {
        openShop(0);
        gShopConnection.exec(
            QStringLiteral("INSERT INTO Bank (BankID, AccTitle, BankType, ServiceType, BankName) "
                           "VALUES ('1', 'Shop', 'Card Holder', 'VISA', 'First Bank')"));
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        QVERIFY(QTest::qWaitForWindowActive(s));
        scan(*s, kStyleA);

        s->pamenttype->setFocus(); // as "c" in the code box does: the list drops down
        settle();
        QAbstractItemView *types = s->pamenttype->view();
        QVERIFY(types->isVisible());
        const QModelIndex card = types->model()->index(kv::core::paymentIndexOf(kv::core::salePaymentKinds(), kv::core::PaymentKind::Card), 0);
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualRect(card).center());
        settle();
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Card"));
        QCOMPARE(s->bill().paymentType, kv::core::PaymentKind::Card);
        QCOMPARE(s->cmbptname->count(), 1); // the card names, as a click on Card fills them
        QCOMPARE(s->cmbptname->itemText(0), QStringLiteral("VISA"));
        QVERIFY(!s->txtgsreceiveamount->isEnabled());
        QVERIFY(!types->isVisible());
        // The focus went on to Name, whose list dropped down as it came.
        QAbstractItemView *names = s->cmbptname->view();
        QVERIFY(names->isVisible());
        QCOMPARE(QApplication::focusWidget(), names);

        // Escape closes it for good and leaves the focus in Name: no jump to Finish before a
        // card name is taken. Enter there opens it again, with the card current; Enter takes
        // it and goes on to Finish (no cash to receive on a card).
        QTest::keyClick(names, Qt::Key_Escape);
        settle();
        QVERIFY(!names->isVisible());
        QVERIFY(!types->isVisible());
        QVERIFY(s->cmbptname->hasFocus());
        QCOMPARE(s->cmbptname->currentIndex(), -1);
        QTest::keyClick(s->cmbptname, Qt::Key_Return);
        QVERIFY(names->isVisible());
        QCOMPARE(names->currentIndex().row(), 0);
        QTest::keyClick(names, Qt::Key_Return);
        QVERIFY(s->sbuttonfinish->hasFocus());
        QCOMPARE(s->bill().paymentName, QStringLiteral("VISA"));

        // A click outside an open list closes it, and it stays closed.
        s->pamenttype->setFocus();
        settle();
        QVERIFY(types->isVisible());
        // The open list has the mouse: a press beside it reaches it from outside.
        QTest::mouseClick(types->window(), Qt::LeftButton, {}, QPoint(-20, -20));
        settle();
        QVERIFY(!types->isVisible());
        QCOMPARE(s->pamenttype->currentText(), QStringLiteral("Card"));
    }

    // Enter in an open list takes the row shown current and moves on; Enter on a closed list
    // opens it: Paid By to Name, Name to the cash received on a cash sale, else to Finish.
    // Choosing Cash chooses BDT, as the sale starts; its list opens on it.
    void enterMovesOnFromTheLists()
    {
        openShop(0);
        frmsaleproduct *s = frmsaleproduct::open();
        QVERIFY(QTest::qWaitForWindowActive(s));
        scan(*s, kStyleA);
        s->pamenttype->setFocus();
        QVERIFY(s->pamenttype->view()->isVisible()); // at once, as the focus comes
        QCOMPARE(s->pamenttype->view()->currentIndex().row(), kv::core::paymentIndexOf(kv::core::salePaymentKinds(), kv::core::PaymentKind::Cash));
        QTest::keyClick(s->pamenttype->view(), Qt::Key_Return);
        QVERIFY(!s->pamenttype->view()->isVisible());
        QCOMPARE(s->cmbptname->currentIndex(), 0);
        QVERIFY(s->cmbptname->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), s->cmbptname->view());
        const QModelIndex bdt = s->cmbptname->view()->currentIndex();
        QCOMPARE(bdt.row(), 0);
        QVERIFY(s->cmbptname->view()->selectionModel()->isSelected(bdt)); // highlighted
        QTest::keyClick(s->cmbptname->view(), Qt::Key_Return);
        QVERIFY(s->txtgsreceiveamount->hasFocus());
        QCOMPARE(s->bill().paymentName, QStringLiteral("BDT"));

        // Closed by Escape, Enter opens the list again; Enter there takes its row.
        const auto enterIn = [&](QComboBox *box) {
            box->setFocus();
            QTest::keyClick(box->view(), Qt::Key_Escape);
            QVERIFY(!box->view()->isVisible());
            QVERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(box->view()->isVisible());
            QTest::keyClick(box->view(), Qt::Key_Return);
        };
        enterIn(s->pamenttype);
        QVERIFY(s->cmbptname->view()->isVisible()); // the focus came: its list dropped down
        enterIn(s->cmbptname);
        QVERIFY(s->txtgsreceiveamount->hasFocus());

        // Tab leaves an open list as Escape closes it: nothing taken.
        s->pamenttype->setFocus();
        QTest::keyClick(s->pamenttype->view(), Qt::Key_Down);
        QTest::keyClick(s->pamenttype->view(), Qt::Key_Tab);
        QVERIFY(!s->pamenttype->view()->isVisible());
        QVERIFY(!s->pamenttype->hasFocus());
        QCOMPARE(s->pamenttype->currentIndex(), kv::core::paymentIndexOf(kv::core::salePaymentKinds(), kv::core::PaymentKind::Cash));

        s->pamenttype->setCurrentIndex(kv::core::paymentIndexOf(kv::core::salePaymentKinds(), kv::core::PaymentKind::Card));
        s->pamenttype_Click();
        s->cmbptname->setFocus();
        QTest::keyClick(s->cmbptname, Qt::Key_Return); // no card names: nothing to open
        QVERIFY(s->sbuttonfinish->hasFocus());
    }

    // The received amount sends the focus to Finish, which shows it has it: it draws as the
    // default button, in Add's place. Back in a box, Add is the default again.
    void finishShowsItHasTheFocus()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        QVERIFY(QTest::qWaitForWindowActive(s));
        scan(*s, kStyleA);
        QVERIFY(s->sbuttoadd->isDefault());
        QVERIFY(!s->sbuttonfinish->isDefault());

        s->txtgsreceiveamount->setFocus();
        QTest::keyClicks(s->txtgsreceiveamount, QStringLiteral("500"));
        QTest::keyClick(s->txtgsreceiveamount, Qt::Key_Return);
        QVERIFY(s->sbuttonfinish->hasFocus());
        QVERIFY(s->sbuttonfinish->isDefault());
        QVERIFY(!s->sbuttoadd->isDefault());
        QVERIFY(answers.messages.empty());

        s->txtbarcode->setFocus();
        QVERIFY(s->sbuttoadd->isDefault());
        QVERIFY(!s->sbuttonfinish->isDefault());
    }

    // The keys of a cash sale typed ahead of the till (the style, Enter, Enter; "c", Enter
    // for Cash, Enter for BDT, the cash, Enter on Finish) store the bill the same keys store
    // typed slowly, however they arrive: one after the other with no wait, or queued while
    // the till was busy, in bursts of any size.
    static QString saleKeys()
    {
        const auto spelt = [](const QString &style) {
            QStringList keys;
            for (const QChar c : style)
                keys << QString(c);
            return keys.join(QLatin1Char(' '));
        };
        return spelt(kStyleA) + QStringLiteral(" Return Return ") + spelt(kStyleB)
             + QStringLiteral(" Return Return c Return Return 1 5 0 0 Return");
    }
    void keysTypedAheadMakeTheSameBill_data()
    {
        kv::test::typeAheadRows(int(kv::test::keysOf(saleKeys()).size()), QStringLiteral("till"));
    }
    void keysTypedAheadMakeTheSameBill()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = frmsaleproduct::open();
        QVERIFY(QTest::qWaitForWindowActive(s));
        QVERIFY(s->txtbarcode->hasFocus());
        kv::test::typeRow(s, saleKeys(), from, count);
        QCOMPARE(kv::test::countRows(gShopConnection,
                                     QStringLiteral("SaleAccount"),
                                     QStringLiteral("PaymentType = 'Cash' AND CardName = 'BDT' AND "
                                                    "GrossAmount = 1250 AND ReceiveAmount = 1500 "
                                                    "AND ChangeAmount = 250")),
                 1);
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleDetail")), 2);
        QCOMPARE(s->salebillno->text(), QStringLiteral("S0000002"));
        for (const auto &m : answers.messages)
            QVERIFY2(!m.text.contains(QLatin1String("select")), qPrintable(m.text));
    }

    // Every caption of the screen is whole in the font it is shown in, the grid's headers and
    // the marquee's copyright line too.
    void captionsAreWhole_data()
    {
        QTest::addColumn<int>("vat");
        QTest::newRow("VAT") << 15;
        QTest::newRow("no VAT") << 0;
    }
    void captionsAreWhole()
    {
        QFETCH(int, vat);
        openShop(vat);
        gDisplayMessage = kv::core::displayMessage(kv::core::mainWindowCaption(
            {QStringLiteral("Pintrov"), QStringLiteral("Main")}, QStringLiteral("R")));
        frmsaleproduct *s = frmsaleproduct::open();
        const QStringList cut = kv::test::cutCaptions(s);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // In the main window's frame: Cancel on an empty bill takes the screen and its frame away;
    // a dialog opened afterwards has its own size and place.
    void cancelLeavesNoFrameBehind()
    {
        openShop(0);
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QPointer<frmsaleproduct> s = frmsaleproduct::open();
        QPointer<QMdiSubWindow> sub = kv::ui::childOf(s);
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->windowTitle(), QStringLiteral("Sale Goods"));

        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QVERIFY(!sub->isVisible()); // at once: no empty frame waits for the clean-up
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.isNull());
        QVERIFY(frame.area->subWindowList().isEmpty());
        QVERIFY(answers.messages.empty());

        // The frame stays as it was for the next window.
        QVERIFY(kv::core::openScreen(QStringLiteral("frmbarcodeentry")));
        const QList<QMdiSubWindow *> subs = frame.area->subWindowList();
        QCOMPARE(subs.size(), 1);
        QMdiSubWindow *dialog = subs.first();
        QVERIFY(!dialog->isMaximized());
        QCOMPARE(dialog->widget()->size(), kv::pxSize(4305, 1485) - QSize(0, 25));
        QVERIFY(frame.area->viewport()->rect().contains(dialog->geometry()));
        QVERIFY(dialog->geometry().width() < frame.area->viewport()->width() / 2);
        QVERIFY(frame.window.isVisible()); // the dialog hides only a screen that opened it
        const QStringList cut = kv::test::cutCaptions(dialog->widget());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        kv::ui::closeWhole(dialog->widget());
    }

    // Another program holds the shop file when Finish is pressed: within a second the busy
    // pointer and a line saying what the program waits for. A file that comes free lets the
    // bill through; one held past the limit gives one message, nothing stored, the bill still
    // on the screen, and Finish pressed again once the file is free stores it.
    void heldFileIsToldWhileTheTillWaits_data()
    {
        QTest::addColumn<bool>("comesFree");
        QTest::newRow("comes free") << true;
        QTest::newRow("held past the limit") << false;
    }
    void heldFileIsToldWhileTheTillWaits()
    {
        QFETCH(bool, comesFree);
        openShop(0);
        Frame frame;
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        scan(*s, kStyleA);
        s->cmbptname->setCurrentIndex(s->cmbptname->findText(QStringLiteral("BDT")));
        s->txtgsreceiveamount->setText(QStringLiteral("2000"));
        s->chkcashmemo->setChecked(false);
        answers.clear();

        kv::db::Database other; // another program, holding the file
        QVERIFY(other.open(m_fixture.spec()));
        other.beginTransaction();
        struct Seen
        {
            int waitedMs;
            QString line;
            bool busyPointer;
        };
        std::vector<Seen> seen;
        kv::db::setBusyWaitLimitMs(comesFree ? 0 : 1500);
        std::shared_ptr<kv::db::BusyWaitObserver> kit
            = std::make_shared<kv::db::BusyWaitObserver>();
        *kit = kv::db::setBusyWaitObserver([&, kit](const kv::db::BusyWait &w) {
            (*kit)(w);
            if (w.over)
                return;
            const QCursor *pointer = QApplication::overrideCursor();
            seen.push_back({w.waitedMs,
                            kv::ui::waitNoticeShown(),
                            pointer && pointer->shape() == Qt::WaitCursor});
            if (comesFree && other.inTransaction())
                other.rollback();
        });
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        kv::db::setBusyWaitObserver(*kit);
        kv::db::setBusyWaitLimitMs(0);
        if (other.inTransaction())
            other.rollback();

        QVERIFY(!seen.empty());
        QVERIFY2(seen.front().waitedMs < 1000, qPrintable(QString::number(seen.front().waitedMs)));
        QVERIFY(seen.front().busyPointer);
        QVERIFY2(
            seen.front().line.contains(QStringLiteral("in use by another program"))
                && seen.front().line.contains(QDir::toNativeSeparators(m_fixture.spec().database)),
            qPrintable(seen.front().line));
        // The wait is over: the line and the pointer are gone.
        QVERIFY(kv::ui::waitNoticeShown().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        const int bills = kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount"));
        if (comesFree) {
            QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
            QCOMPARE(bills, 1);
            return;
        }
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->title, QStringLiteral("Process Error"));
        QVERIFY2(
            answers.lastText().startsWith(
                QStringLiteral("The sale could not be finished: the file '"))
                && answers.lastText().contains(QStringLiteral("is held by another program"))
                && answers.lastText().contains(QStringLiteral("Nothing of this bill was stored")),
            qPrintable(answers.lastText()));
        QCOMPARE(bills, 0);
        QCOMPARE(kv::test::countRows(
                     gShopConnection, QStringLiteral("Barcode"), QStringLiteral("Status = '1'")),
                 6);
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));
        QCOMPARE(s->selectedproduct->item(0, 7)->text(), QStringLiteral("C000001A1"));
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount")), 1);
    }

    // The disk that holds the shop file fills while the clerk scans: the piece whose scan-log
    // row could not be written is not on the bill, and the one message says so; the pieces
    // scanned before stay, and the scan once there is room adds the piece once.
    void scanOnAFullDisk()
    {
        openShop(0);
        Frame frame;
        kv::ui::ScriptedAnswerer answers;
        frmsaleproduct *s = frmsaleproduct::open();
        scan(*s, kStyleA);
        const QString file = m_fixture.spec().database;
        gShopConnection.close();
        std::optional<kv::test::FullDisk> disk(std::in_place, QFileInfo(file).absolutePath());
        KV_REQUIRE_FULL_DISK(*disk);
        QVERIFY(gShopConnection.open(m_fixture.spec()));
        disk->fill();
        answers.clear();

        s->txtbarcode->setText(kStyleB);
        s->sbuttoadd_Click();
        s->sbuttoadd_Click();
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(answers.lastText().startsWith(
                     QStringLiteral("The piece could not be added to the bill: the disk that "
                                    "holds the file '"))
                     && answers.lastText().contains(
                         QStringLiteral("The piece is not on the bill: scan it again")),
                 qPrintable(answers.lastText()));
        QCOMPARE(s->bill().lines().size(), size_t(1));
        const QTableWidgetItem *second = s->selectedproduct->item(1, 7);
        QVERIFY(!second || second->text().isEmpty());
        QCOMPARE(s->sbuttoadd->text(), QStringLiteral("Add"));

        // Room again: the same scan adds the piece, with its one scan-log row.
        gShopConnection.close();
        disk.reset();
        QVERIFY(gShopConnection.open(m_fixture.spec()));
        answers.clear();
        scan(*s, kStyleB);
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(s->bill().lines().size(), size_t(2));
        QCOMPARE(kv::test::countRows(gShopConnection, QStringLiteral("GoodsScan")), 2);
    }

    void clockFaces()
    {
        struct Row
        {
            QTime at;
            const char *shown;
        };
        // clang-format off
        const Row rows[] = {
            {.at = QTime(0, 5, 9),    .shown = "12:05:09 AM"},
            {.at = QTime(9, 30, 0),   .shown = "09:30:00 AM"},
            {.at = QTime(12, 0, 30),  .shown = "12:00:30 AM"},
            {.at = QTime(12, 1, 0),   .shown = "12:01:00 PM"},
            {.at = QTime(12, 59, 59), .shown = "12:59:59 PM"},
            {.at = QTime(13, 0, 0),   .shown = "01:00:00 PM"},
            {.at = QTime(23, 59, 59), .shown = "11:59:59 PM"},
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(kv::till::clockFace(r.at).text(), QLatin1String(r.shown));
        QCOMPARE(kv::till::clockFace(QTime(13, 0, 0)).pictures(),
                 (QStringList {"Image/c0.gif",
                               "Image/c1.gif",
                               "Image/colon.gif",
                               "Image/c0.gif",
                               "Image/c0.gif",
                               "Image/colon.gif",
                               "Image/c0.gif",
                               "Image/c0.gif",
                               "Image/cpm.gif"}));
        QVERIFY(kv::till::challanCheckDue(QTime(10, 17), 17, false));
        QVERIFY(!kv::till::challanCheckDue(QTime(11, 17), 17, true));
        QVERIFY(!kv::till::challanCheckDue(QTime(10, 18), 17, false));

        openShop(0);
        frmsaleproduct s;
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 30), QTime(12, 1, 0)));
        s.frmsaleproduct_tick_clock();
        QCOMPARE(s.clockText(), QStringLiteral("12:01:00 PM"));
        s.lblshow->setText(QStringLiteral("ABC"));
        for (const char *expected : {"BCA", "CAB", "ABC"}) {
            s.Timer1_Timer();
            QCOMPARE(s.lblshow->text(), QLatin1String(expected));
        }
    }
};

QTEST_MAIN(TestFrmSaleProduct)
#include "tst_frmsaleproduct.moc"
