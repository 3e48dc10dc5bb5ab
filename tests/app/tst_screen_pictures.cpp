// The pictures of docs/screens a person looks at, taken on the shop's desktop platform:
// the sale screen with two lines, and with Finish as the cash received leaves it the focus,
// the daily expense and the account deposit in the frame, and a refusal over the login
// window. A plain test run only checks they can be taken; scripts/screens.sh keeps them.

#include "support/databases/fixture.h"
#include "support/screens/keeppicture.h"
#include "support/screens/salescreen_fixture.h"
#include "support/shops/shopgoods.h"

#include "cashbook/register.h"
#include "cashmemo/register.h"
#include "core/screens.h"
#include "core/shell/frmlogin.h"
#include "till/frmsaleproduct.h"

#include "platform/dialogs.h"
#include "platform/ui/boxes.h"
#include "platform/ui/screen.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class ScreenPicturesTest : public QObject
{
    Q_OBJECT

    kv::test::SaleScreenFixture m_fixture;
    std::unique_ptr<QMainWindow> m_main;
    QMdiArea *m_area = nullptr;

    // The frame of a main window as the counter has it, with the shop's goods.
    void openFrame()
    {
        m_fixture.openShop(kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                                  .name = QStringLiteral("Pintrov-Main"),
                                                  .initial = QStringLiteral("P"),
                                                  .vatRate = 15,
                                                  .commissionRate = 0,
                                                  .discountType = 0});
        QVERIFY2(m_fixture.ok(), qPrintable(m_fixture.error()));
        kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addProduct(gShopConnection, QStringLiteral("P02"), QStringLiteral("Trouser"), QStringLiteral("32"));
        for (int i = 1; i <= 2; ++i) {
            kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("A%1").arg(i),
                                                 .styleNo = QStringLiteral("ST0000123401")});
            kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("B%1").arg(i),
                                                 .styleNo = QStringLiteral("ST0000567802"),
                                                 .unitPrice = QStringLiteral("1450"),
                                                 .pid = QStringLiteral("P02")});
        }
        kv::test::addStock(gShopConnection, QStringLiteral("ST0000123401"), QStringLiteral("1000"), 2);
        kv::test::addStock(gShopConnection, QStringLiteral("ST0000567802"), QStringLiteral("1450"), 2,
                           QStringLiteral("P02"));
        kv::cashmemo::registerDesigns();
        kv::cashbook::registerScreens();
        m_main = std::make_unique<QMainWindow>();
        m_main->setWindowTitle(QStringLiteral("Pintrov\u00AE Kelvora"));
        m_area = new QMdiArea;
        m_area->setBackground(QColor(160, 160, 255));
        m_main->setCentralWidget(m_area);
        m_main->resize(1280, 960);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        kv::ui::setFrameArea(m_area);
    }

    void keep(const QString &name, const QImage &picture)
    {
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 100 && picture.height() > 100);
        kv::test::keepPicture(name, picture);
    }

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    void init() { m_fixture.start(QDateTime(QDate(2026, 3, 14), QTime(11, 5))); }
    void cleanup()
    {
        kv::ui::setFrameArea(nullptr);
        m_main.reset();
        m_fixture.finish();
    }

    void saleGoods()
    {
        openFrame();
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(kv::core::openScreen(QStringLiteral("frmsaleproduct")));
        frmsaleproduct *s = frmsaleproduct::instance();
        QVERIFY(s);
        for (const char *style : {"ST0000123401", "ST0000567802"}) {
            s->txtbarcode->setText(QLatin1String(style));
            s->sbuttoadd_Click();
            s->txtdiscount->setText(QString());
            s->sbuttoadd_Click();
        }
        QCoreApplication::processEvents();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        keep(QStringLiteral("frmsaleproduct"), m_main->grab().toImage());

        // The cash received sends the focus to Finish, drawn with the default button's frame.
        s->txtgsreceiveamount->setFocus();
        QTest::keyClicks(s->txtgsreceiveamount, QStringLiteral("3000"));
        QVERIFY(s->sbuttonfinish->hasFocus());
        QVERIFY(s->sbuttonfinish->isDefault());
        QCoreApplication::processEvents();
        keep(QStringLiteral("frmsaleproduct-finish"), m_main->grab().toImage());
    }

    void dailyExpenseAndDeposit_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("daily expense") << "frmshopexpence";
        QTest::newRow("account deposit") << "frmbank_deposit";
    }

    void dailyExpenseAndDeposit()
    {
        QFETCH(QString, screen);
        openFrame();
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(kv::core::openScreen(screen));
        QCoreApplication::processEvents();
        QCOMPARE(m_area->subWindowList().size(), 1);
        QVERIFY(!m_area->subWindowList().first()->isMaximized());
        keep(screen, m_main->grab().toImage());
    }

    // A refusal over the login: the box keeps the desktop's colours.
    void loginRefusal()
    {
        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        login.activateWindow();
        const auto box = kv::ui::messageBoxFor(
            {QStringLiteral("Invalid User name and password. Access Denied !!"),
             QStringLiteral("Kelvora"), kv::ui::Icon::Critical, kv::ui::Buttons::Ok});
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCoreApplication::processEvents();
        const QRect both = login.frameGeometry().united(box->frameGeometry()).adjusted(-20, -20, 20, 20);
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(both);
        if (shot.isNull() || shot.width() < 100) {
            // Without a window system's screen copy: the two windows drawn one over the other.
            shot = QImage(both.size(), QImage::Format_RGB32);
            shot.fill(Qt::darkGray);
            QPainter p(&shot);
            p.drawImage(login.geometry().topLeft() - both.topLeft(), login.grab().toImage());
            p.drawImage(box->geometry().topLeft() - both.topLeft(), box->grab().toImage());
        }
        keep(QStringLiteral("frmlogin-refusal"), shot);
        box->close();
    }
};

QTEST_MAIN(ScreenPicturesTest)
#include "tst_screen_pictures.moc"
