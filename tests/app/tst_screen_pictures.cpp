// The pictures of docs/screens a person looks at, taken on the shop's desktop platform:
// the sale screen with two lines, and with Finish as the cash received leaves it the focus,
// the daily expense and the account deposit in the frame, Options with the head office's
// calls kept (the notice read whole), a refusal over the login window,
// and a new shop opened with the head office's sample lists (the first-run set-up, Media Setup
// as SYSTEM and as another administrator sees it, the wholesale invoice's list of the
// delivered customers, the same list with customers of Bengali names drawn in letters, and the
// arrival of a delivered employee by card). A plain test run only checks they can be taken;
// scripts/screens.sh keeps them.

#include "support/databases/fixture.h"
#include "support/screens/cashbook_frame.h"
#include "support/screens/keeppicture.h"
#include "support/screens/salescreen_fixture.h"
#include "support/screens/signbound.h"
#include "support/shops/cleanslate.h"
#include "support/shops/samplelists.h"
#include "support/shops/shopgoods.h"

#include "admin/frmmail_setup.h"
#include "admin/frmoption.h"
#include "admin/register.h"
#include "cashbook/register.h"
#include "cashmemo/register.h"
#include "core/screens.h"
#include "core/shell/frminitialization.h"
#include "core/shell/frmlogin.h"
#include "payroll/frmemp_cardattendance.h"
#include "payroll/register.h"
#include "till/frmsaleproduct.h"
#include "wholesale/frmcus_sales.h"
#include "wholesale/frmproduct_sales.h"
#include "wholesale/register.h"

#include "platform/dialogs.h"
#include "platform/ui/boxes.h"
#include "platform/ui/captionfit.h"
#include "platform/ui/screen.h"

#include <QComboBox>
#include <QGlyphRun>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTableWidget>
#include <QTextLayout>
#include <QtTest>

namespace {

// The sample shop's first start as its manager makes it, on a program folder whose
// Help/Delivered/ holds the head office's sample lists: the first-run set-up, filled in as
// the shop's papers give it, the initial being its employees' prefix.
struct SampleShop
{
    kv::test::ProgramFolder folder;
    kv::test::CleanSlate slate; // made after the folder: gone (windows, connections) before it

    // The lists in Help/Delivered/ and the clock at `now`; false when the lists would not copy.
    bool deliver(const QDateTime &now) const
    {
        kv::clock::setFixed(now);
        return kv::test::copySampleLists(folder.file(QStringLiteral("Help/Delivered")));
    }

    static frminitialization *fillSetUp()
    {
        auto *w = new frminitialization;
        w->Form_Load(); // makes the shop database, the delivered lists in it
        w->show();
        w->Label7_Click();
        w->txtlincencenumber->setText(QStringLiteral("KVDH0010"));
        w->txtshopinitial->setText(QStringLiteral("DH"));
        w->txtshopname->setText(QStringLiteral("Pintrov-Dhanmondi"));
        w->txtopening_amount->setText(QStringLiteral("5000"));
        w->txtphone->setText(QStringLiteral("02-9660010"));
        w->txtchangedate->setText(QStringLiteral("7"));
        w->cmbmark->setCurrentIndex(0);
        w->txtemail->setText(QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd"));
        w->txtsystempassword->setText(QStringLiteral("Sys#2024"));
        w->txtsystemconfirm->setText(QStringLiteral("Sys#2024"));
        w->txtaddress->setPlainText(QStringLiteral("House 8, Road 27\nDhanmondi, Dhaka"));
        w->dtpstartdate->setDate(QDate(2026, 3, 1));
        // Each box read from its start, as after Home.
        for (QLineEdit *box : w->findChildren<QLineEdit *>())
            box->setCursorPosition(0);
        return w;
    }

    // Save: the session goes on as SYSTEM; the splash it opens is closed before its timers run.
    static void save(frminitialization *w)
    {
        w->btnshopsave->click();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmSplash"))
                delete top;
    }
    static void open() { save(fillSetUp()); }
};

// The letters of `text` that `font`, with the faces Qt falls back on, draws as empty boxes:
// no installed face has them (Qt then draws with a face of boxes, which has no tables).
QStringList drawnAsBoxes(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList boxes;
    int at = 0;
    for (const uint letter : text.toUcs4()) {
        const int length = QChar::requiresSurrogates(letter) ? 2 : 1;
        bool drawn = false;
        for (const QGlyphRun &run : layout.glyphRuns(at, length)) {
            const QRawFont face = run.rawFont();
            drawn = drawn
                 || (face.isValid() && !face.fontTable("cmap").isEmpty() && face.supportsCharacter(letter));
        }
        if (!drawn && QChar::isPrint(letter) && !QChar::isSpace(letter))
            boxes << QStringLiteral("U+%1").arg(letter, 4, 16, QLatin1Char('0')).toUpper();
        at += length;
    }
    return boxes;
}

// The wholesale invoice opened in the frame, and its customer list opened by Enter in its
// customer code box; nullptr when either did not open.
frmcus_sales *invoiceCustomerList()
{
    kv::wholesale::registerScreens();
    if (!kv::core::openScreen(QStringLiteral("frmproduct_sales")))
        return nullptr;
    auto *invoice = kv::ui::openedOne<frmproduct_sales>();
    if (!invoice)
        return nullptr;
    invoice->txtcus_code->setFocus();
    QTest::keyClick(invoice->txtcus_code, Qt::Key_Return);
    return kv::ui::openedOne<frmcus_sales>();
}

} // namespace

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
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), kv::test::kSignBound));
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

    // Options as an administrator sees it while head-office calls are kept: the notice beside
    // "View Scan log" reads whole, as wide as its words and clear of the Apply row below it.
    void optionsWithTheHeadOfficeNotice()
    {
        openFrame();
        kv::ui::ScriptedAnswerer answers;
        kv::admin::registerScreens();
        gCurrentUser = QStringLiteral("RANA");
        gUserStatus = 1;
        for (int i = 1; i <= 3; ++i)
            gShopConnection.exec(QStringLiteral("INSERT INTO HeadOfficeQueue (procedure_name, "
                                                "record_key, queued_at, refusals, refusal) VALUES "
                                                "('CustomAccount', ?, ?, ?, ?)"),
                                 {QStringLiteral("0703000%1").arg(i),
                                  QDateTime(QDate(2026, 3, 12), QTime(9, i)), i == 1 ? 2 : 0,
                                  i == 1 ? QVariant(QStringLiteral("Invoice 07030001 is closed."))
                                         : QVariant()});
        QVERIFY(kv::core::openScreen(QStringLiteral("frmoption")));
        auto *w = kv::ui::openedOne<frmoption>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), kv::test::kSignBound));
        QCoreApplication::processEvents();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        const QLabel *notice = w->lblho_kept;
        const QString words = QStringLiteral("Head office: 3 calls kept, 1 refused");
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QLatin1Char('>') + words + QLatin1Char('<')),
                 qPrintable(notice->text()));
        const int need = QFontMetrics(notice->font()).horizontalAdvance(words);
        QVERIFY2(notice->width() >= need && notice->height() >= QFontMetrics(notice->font()).height(),
                 qPrintable(QStringLiteral("%1 x %2 pixels for words %3 wide")
                                .arg(notice->width())
                                .arg(notice->height())
                                .arg(need)));
        QVERIFY(kv::ui::captionFits(notice));
        const auto *apply = w->findChild<QPushButton *>(QStringLiteral("cmdapply"));
        QVERIFY(apply && !notice->geometry().intersects(apply->geometry()));
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        keep(QStringLiteral("frmoption"), sub->grab().toImage());
        w->closeWindow();
    }

    // A refusal over the login: the box keeps the desktop's colours.
    void loginRefusal()
    {
        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login, kv::test::kSignBound));
        login.activateWindow();
        const auto box = kv::ui::messageBoxFor(
            {QStringLiteral("Invalid User name and password. Access Denied !!"),
             QStringLiteral("Kelvora"), kv::ui::Icon::Critical, kv::ui::Buttons::Ok});
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get(), kv::test::kSignBound));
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

    // The first start with the sample lists: the set-up with the initial and SYSTEM's password
    // boxes, and the lists in the shop database once it is saved.
    void newShopSetUp()
    {
        SampleShop shop;
        QVERIFY(shop.deliver(QDateTime(QDate(2026, 3, 1), QTime(9, 30))));
        kv::ui::ScriptedAnswerer answers;
        frminitialization *w = SampleShop::fillSetUp();
        QVERIFY(QTest::qWaitForWindowExposed(w, kv::test::kSignBound));
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        keep(QStringLiteral("frminitialization"), w->grab().toImage());
        SampleShop::save(w);
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(gCurrentUser, QStringLiteral("SYSTEM"));
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_info")).toInt(), 3);
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM EmployeeInfo")).toInt(), 3);
    }

    // Media Setup with the chain's mail settings, whole: as SYSTEM types them, and locked and
    // grey as another administrator sees them.
    void newShopMediaSetup()
    {
        SampleShop shop;
        QVERIFY(shop.deliver(QDateTime(QDate(2026, 3, 1), QTime(9, 45))));
        kv::ui::ScriptedAnswerer answers;
        SampleShop::open();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        kv::admin::registerScreens();
        kv::test::cashbook::Frame frame;

        QVERIFY(kv::core::openScreen(QStringLiteral("frmmail_setup")));
        auto *w = kv::ui::openedOne<frmmail_setup>();
        QVERIFY(w);
        w->cmbtransfer_media->setCurrentIndex(w->cmbtransfer_media->findText(QStringLiteral("By E-mail")));
        emit w->cmbtransfer_media->activated(w->cmbtransfer_media->currentIndex());
        const auto boxes = [](frmmail_setup *m) {
            return QList<QLineEdit *> {m->txtsms_host, m->txtpopHost, m->txtSMTPHost, m->txtSender,
                                       m->txtRecipient, m->txtrecepoient_password, m->txtsenderpassword};
        };
        const QStringList typed {QStringLiteral("01711000010"),
                                 QStringLiteral("pop.mail.kelvora-retail.com.bd:995"),
                                 QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"),
                                 QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd"),
                                 QStringLiteral("exchange.dhanmondi@kelvora-retail.com.bd"),
                                 QStringLiteral("Pop-2026-dh"),
                                 QStringLiteral("Smtp-2026-dh")};
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QLineEdit *box = boxes(w)[i];
            const QString &text = typed[i];
            QVERIFY2(!box->isReadOnly(), qPrintable(box->objectName()));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QCOMPARE(box->text(), text);
            QTest::keyClick(box, Qt::Key_Home);
        }
        QCoreApplication::processEvents();
        keep(QStringLiteral("frmmail_setup"), w->grab().toImage());
        w->btnmailsave->click();
        QVERIFY(answers.lastText().startsWith(QStringLiteral("Record updated successfully.")));
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT SMTPHost FROM MediaSetup")).toString(),
                 QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        gCurrentUser = QStringLiteral("SHIRIN");
        gUserStatus = 1;
        QVERIFY(kv::core::openScreen(QStringLiteral("frmmail_setup")));
        w = kv::ui::openedOne<frmmail_setup>();
        QVERIFY(w);
        QCOMPARE(w->txtSender->text(), QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd"));
        for (QLineEdit *box : boxes(w)) {
            QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
            // A stored value longer than its box shows its start.
            QVERIFY2(box->cursorPosition() == 0, qPrintable(box->objectName()));
        }
        QCoreApplication::processEvents();
        keep(QStringLiteral("frmmail_setup-readonly"), w->grab().toImage());
        w->btnmailclose->click();
    }

    // The wholesale invoice's customer list shows the customers the head office delivered.
    void newShopCustomerList()
    {
        SampleShop shop;
        QVERIFY(shop.deliver(QDateTime(QDate(2026, 3, 2), QTime(11, 0))));
        kv::ui::ScriptedAnswerer answers;
        SampleShop::open();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        kv::test::cashbook::Frame frame;
        auto *list = invoiceCustomerList();
        QVERIFY(list);
        QCOMPARE(list->fgd_list->rowCount(), 3 + 1); // the three customers and the grid's empty last row
        QVERIFY(!list->fgd_list->findItems(QStringLiteral("Nadia Fashion House"), Qt::MatchExactly).isEmpty());
        QCoreApplication::processEvents();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        keep(QStringLiteral("frmcus_sales"), frame.area()->window()->grab().toImage());
    }

    // Customers with Bengali names, as many of a chain's customers are written: the customer
    // list draws every letter of them in the font it shows them in (through the faces Qt falls
    // back on for letters its own face lacks), none as an empty box.
    void bengaliCustomerNames()
    {
        SampleShop shop;
        QVERIFY(shop.deliver(QDateTime(QDate(2026, 3, 2), QTime(11, 30))));
        kv::ui::ScriptedAnswerer answers;
        SampleShop::open();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        const QStringList names {QStringLiteral("রহিম বস্ত্রালয়"), QStringLiteral("সুমাইয়া ফ্যাশন হাউস"),
                                 QStringLiteral("নিউ মার্কেট ক্লথ স্টোর")};
        for (int i = 0; i < names.size(); ++i)
            gShopConnection.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, "
                                                "cus_name, cus_address, openbalance) VALUES (?, ?, ?, ?, 0)"),
                                 {QStringLiteral("M01"), QStringLiteral("010000001%1").arg(i),
                                  names.at(i), QStringLiteral("ধানমন্ডি, ঢাকা")});
        kv::test::cashbook::Frame frame;
        auto *list = invoiceCustomerList();
        QVERIFY(list);
        QTableWidget *grid = list->fgd_list;
        for (const QString &name : names) {
            const auto found = grid->findItems(name, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(name));
            QTableWidgetItem *item = found.first();
            QFont shown = grid->font();
            if (item->data(Qt::FontRole).isValid())
                shown = item->font().resolve(shown);
            const QStringList boxes = drawnAsBoxes(name, shown);
            QVERIFY2(boxes.isEmpty(), qPrintable(name + QStringLiteral(": ") + boxes.join(QStringLiteral(", "))));
        }
        QCoreApplication::processEvents();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        keep(QStringLiteral("frmcus_sales-bengali"), frame.area()->window()->grab().toImage());
    }

    // A delivered employee's card at the arrival screen of the new shop: the chain code came
    // with the lists, so the card is taken and the employee shown with the post delivered for
    // him.
    void newShopArrival()
    {
        SampleShop shop;
        QVERIFY(shop.deliver(QDateTime(QDate(2026, 3, 2), QTime(9, 40))));
        kv::ui::ScriptedAnswerer answers;
        SampleShop::open();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        kv::payroll::registerScreens();
        kv::test::cashbook::Frame frame;

        QVERIFY(kv::core::openScreen(QStringLiteral("frmemp_atten_barcode")));
        auto *arrival = kv::ui::openedOne<frmemp_atten_barcode>();
        QVERIFY(arrival);
        QTest::keyClicks(arrival->txtemp_id, QStringLiteral("DH0001"));
        QTest::keyClick(arrival->txtemp_id, Qt::Key_Return);
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(arrival->lblemployename->text(), QStringLiteral("Shirin Akter"));
        QCOMPARE(arrival->lbldesgnation->text(), QStringLiteral("Shop Manager"));
        QCoreApplication::processEvents();
        keep(QStringLiteral("frmemp_atten_barcode-delivered"), frame.area()->window()->grab().toImage());
    }
};

QTEST_MAIN(ScreenPicturesTest)
#include "tst_screen_pictures.moc"
