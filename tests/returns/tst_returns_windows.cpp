// The central return and branch transfer windows on the offscreen platform: rights, the type
// list and counters, the barcode entry dialog's hand-over, the head-office indicator of a
// save whose ping fails, and the transfer's Finish, Reset and dates.

#include "support/shops/cashbook_seed.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "returns/frmbranch_change.h"
#include "returns/frmfactoryreturn.h"
#include "returns/register.h"

#include "core/headoffice.h"
#include "core/screens.h"
#include "till/frmbarcodeentry.h"

#include "platform/dialogs.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using kv::test::ShopSession;

namespace {

const QDate D(2016, 12, 4);
const QString A = QStringLiteral("AB0000000001");
const QString B = QStringLiteral("AB0000000002");

void seed(ShopSession &shop, int userStatus = 1)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S007"),
                                        .name = QStringLiteral("Pintrov-Main Road"),
                                        .initial = QStringLiteral("K")}
                     .insert(gShopConnection);
    gUserStatus = userStatus;
    kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
    for (const QString &style : {A, B}) {
        for (int i = 1; i <= 5; ++i) {
            kv::test::GoodsPiece p;
            p.barcodeNum = QString::number(i);
            p.styleNo = style;
            kv::test::addPiece(shop.db(), p);
        }
        kv::test::addStock(shop.db(), style, QStringLiteral("1000"), 5);
    }
    for (auto [no, name] : {std::pair {"S007", "Main"}, {"S011", "North"}})
        shop.insert(QStringLiteral("Shop"), {"Slicensesno", "Sname", "Saddress", "Status"},
                    {QLatin1String(no), QLatin1String(name), QStringLiteral("1 Road"),
                     QStringLiteral("1")});
}

int inStatus(ShopSession &shop, const char *status)
{
    return kv::test::countRows(shop.db(), QStringLiteral("Barcode"), QStringLiteral("Status = ?"),
                               {QLatin1String(status)});
}

void chooseType(frmfactoryreturn &s, const char *type)
{
    s.cmbreturn_type->setCurrentText(QLatin1String(type));
    s.cmbreturn_type_Click();
}

} // namespace

class TestReturnsWindows : public QObject
{
    Q_OBJECT

private slots:
    // As in the program: Enter presses the window's buttons through the screen kit.
    void initTestCase() { kv::ui::installScreenKit(); }

    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void ordinaryUserIsRefused_data() { engines_data(); }
    void ordinaryUserIsRefused()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 0);
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!frmfactoryreturn::open());
        QCOMPARE(answers.lastText(), QStringLiteral("Only administator user can access this option. "));
    }

    // Each type shows its own counter (red for Reject); a commit adds the pieces changed and
    // clears the entry; the screen keeps the date it was opened on.
    void typesCountersAndCommit_data() { engines_data(); }
    void typesCountersAndCommit()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmfactoryreturn> s = frmfactoryreturn::open();
        QVERIFY(s);
        QCOMPARE(s->cmbreturn_type->count(), 4);
        QCOMPARE(s->cmbreturn_type->currentIndex(), -1);
        s->buttonbarok_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a return type"));
        chooseType(*s, "Reject");
        QCOMPARE(s->lblbnumber->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
        chooseType(*s, "Gift");
        QCOMPARE(s->buttonbarok->text(), QStringLiteral("Gift"));
        QCOMPARE(s->lblshowbrinfo->text(), QStringLiteral("Total Gift Goods ="));
        QVERIFY(s->lblbnumber->palette().color(QPalette::WindowText) != QColor(0xFF, 0x00, 0x00));

        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(0, 5))); // past midnight
        s->txtbarcode->setText(A);
        s->buttonbarok_Click();
        QCOMPARE(s->sproname->text(), QStringLiteral("Shirt"));
        QTest::keyClicks(s->txtquantity, QStringLiteral("7"));
        QCOMPARE(s->txtquantity->text(), QString()); // 5 in stock
        QTest::keyClicks(s->txtquantity, QStringLiteral("12"));
        QCOMPARE(s->txtquantity->text(), QStringLiteral("1"));
        QTest::keyClick(s->txtquantity, Qt::Key_Backspace);
        QTest::keyClicks(s->txtquantity, QStringLiteral("3"));
        s->buttonbarok_Click();
        QCOMPARE(s->lblbnumber->text(), QStringLiteral("3"));
        QVERIFY(s->txtbarcode->text().isEmpty());
        QVERIFY(s->sproname->text().isEmpty());
        QCOMPARE(inStatus(shop, "8"), 3);
        QCOMPARE(shop.value(QStringLiteral("SELECT MAX(SaleDate) FROM Barcode")).toDate(), D);
        chooseType(*s, "Return");
        QCOMPARE(s->lblbnumber->text(), QStringLiteral("0"));
        chooseType(*s, "Gift");
        QCOMPARE(s->lblbnumber->text(), QStringLiteral("3"));
        kv::ui::closeWhole(s);
    }

    // "n" opens the barcode entry dialog without being typed, "N" is typed, an apostrophe is
    // not; the dialog's code goes into the style box and presses the button. A code handed
    // over while a style is shown clears the entry, and the press reports the empty box.
    void barcodeEntryDialog_data() { engines_data(); }
    void barcodeEntryDialog()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::returns::registerScreens();
        kv::ui::ScriptedAnswerer answers;
        int opened = 0;
        kv::core::registerScreen(QStringLiteral("frmbarcodeentry"), [&] { ++opened; });
        QPointer<frmfactoryreturn> s = frmfactoryreturn::open();
        chooseType(*s, "Return");
        QTest::keyClicks(s->txtbarcode, QStringLiteral("n'N"));
        QCOMPARE(opened, 1);
        QCOMPARE(s->txtbarcode->text(), QStringLiteral("N"));
        s->txtbarcode->clear();

        QPointer<frmbarcodeentry> d = new frmbarcodeentry(s);
        QCOMPARE(gCurrentScreen, QStringLiteral("Central Return Goods"));
        d->txmbillnumber->setText(A);
        d->btnmbeins_Click();
        QCOMPARE(s->sproname->text(), QStringLiteral("Shirt"));
        QVERIFY(s->txtquantity->hasFocus() || !s->isActiveWindow());

        d = new frmbarcodeentry(s);
        d->txmbillnumber->setText(B);
        d->btnmbeins_Click();
        QVERIFY(s->sproname->text().isEmpty());
        QCOMPARE(answers.lastText(), QStringLiteral("Please inset a barcode number.   "));
        kv::ui::closeWhole(s);
    }

    // Green at opening: a return is mirrored piece by piece, then the style. A commit whose
    // ping fails stores its rows, calls nothing and turns the indicator red.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        seed(shop);
        office.useAsHeadOffice(folder);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmfactoryreturn> s = frmfactoryreturn::open();
        QVERIFY(s->HOServer->isVisibleTo(s));
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(s->HOServer->property("green").toBool(), true);
        chooseType(*s, "Return");
        const auto returnOf = [&](const QString &style, const char *n) {
            s->txtbarcode->setText(style);
            s->buttonbarok_Click();
            s->txtquantity->setText(QLatin1String(n));
            s->buttonbarok_Click();
            return kv::test::headOfficeSent();
        };
        QVERIFY(returnOf(A, "2"));
        QCOMPARE(office.calls(QStringLiteral("CenteralReturn")),
                 QList<QStringList>({{"C000001", "1", "3", "HO00077", A, "2016-12-04"},
                                     {"C000001", "2", "3", "HO00077", A, "2016-12-04"}}));
        QCOMPARE(office.calls(QStringLiteral("HOReturn")), QList<QStringList>({{A, "2"}}));

        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const int port = closed.serverPort();
        closed.close();
        folder.setSetting(QStringLiteral("HeadOffice/Port"), port);
        QVERIFY(returnOf(B, "1"));
        QCOMPARE(inStatus(shop, "3"), 3);
        QCOMPARE(office.calls(QStringLiteral("CenteralReturn")).size(), 2);
        QCOMPARE(s->HOServer->property("green").toBool(), false);
        kv::ui::closeWhole(s);
        gHeadOfficeConnection.close();
    }

    // Rows left in the list show their total and Finish at the next opening; Finish wants a
    // receiving shop, then stores the transfer dated by the business day and closes. At 08:30
    // the reference carries the day, the send date the day before.
    void transferFinish_data() { engines_data(); }
    void transferFinish()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::clock::setFixed(QDateTime(D, QTime(8, 30)));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmbranch_change> w = frmbranch_change::openModal();
        QCOMPARE(w->lblbox_no->text(), QStringLiteral("1607120401"));
        QCOMPARE(w->Command2->text(), QStringLiteral("&Cancel"));
        QCOMPARE(w->cmb_shop_name->count(), 1);
        QTest::keyClicks(w->txtbarcode, A.toLower());
        QTest::keyClick(w->txtbarcode, Qt::Key_Return);
        QCOMPARE(w->lblproductname->text(), QStringLiteral("Shirt"));
        QCOMPARE(w->Command2->text(), QStringLiteral("&Finish"));
        w->close();
        QTRY_VERIFY(!w);

        w = frmbranch_change::openModal();
        QCOMPARE(w->lblquantity->text(), QStringLiteral("1"));
        QCOMPARE(w->Command2->text(), QStringLiteral("&Finish"));
        w->txtbarcode->setText(B);
        w->Command1_Click();
        w->Command2_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a shop name."));
        QVERIFY(w);
        w->cmb_shop_name->setCurrentText(QStringLiteral("North"));
        w->cmb_shop_name_Click();
        QCOMPARE(w->eraddress->text(), QStringLiteral("1 Road"));
        w->Command2_Click();
        QTRY_VERIFY(!w);
        QCOMPARE(kv::test::countRows(shop.db(), QStringLiteral("BranchChange"),
                                     QStringLiteral("Billno = '1607120401' AND Slicensesno = "
                                                    "'S011' AND SendDate = ?"),
                                     {D.addDays(-1)}),
                 2);
        QCOMPARE(inStatus(shop, "3"), 2);
        QCOMPARE(shop.count(QStringLiteral("BranchScanData")), 0);
    }

    // Reset asks first; No keeps the list, Yes empties it and the button reads Cancel again.
    void transferReset_data() { engines_data(); }
    void transferReset()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmbranch_change> w = frmbranch_change::openModal();
        w->Command3_Click(); // nothing pending: nothing asked
        QVERIFY(answers.lastText().isEmpty());
        w->txtbarcode->setText(A);
        w->Command1_Click();
        answers.queue(kv::ui::Answer::No);
        w->Command3_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about reset stock"));
        QCOMPARE(shop.count(QStringLiteral("BranchScanData")), 1);
        answers.queue(kv::ui::Answer::Yes);
        w->Command3_Click();
        QCOMPARE(shop.count(QStringLiteral("BranchScanData")), 0);
        QCOMPARE(w->lblquantity->text(), QStringLiteral("0"));
        QCOMPARE(w->Command2->text(), QStringLiteral("&Cancel"));
        w->Command2_Click();
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(TestReturnsWindows)
#include "tst_returns_windows.moc"
