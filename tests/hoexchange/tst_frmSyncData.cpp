// The live pull window in the main window's frame, on the head-office stand-in: the list
// behind the wait picture, ticking, the refusals, closing, the pull handed to the receiving
// window, a failed pull, and the preview through the challan print. The window in its
// choosing state is the picture scripts/screens.sh keeps.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/standins/headoffice_standin.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/frmSyncData.h"
#include "hoexchange/frmreciveproduct.h"
#include "hoexchange/register.h"
#include "stock/register.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/preview.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using kv::test::countRows;

namespace {

const QString kShopNo = QStringLiteral("042");
const QString kShop = QStringLiteral("Shop-1");
const QDate kToday(2024, 6, 20);

} // namespace

class tst_frmSyncData : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    std::unique_ptr<kv::test::HeadOfficeStandIn> m_ho;
    std::unique_ptr<kv::test::ShopSession> m_shop;

    // The shop with its profile, the stand-in as the open head-office link with challans
    // C1 (3 pieces), C2 (4) and C0, which the shop has received; the main window with its
    // challan button shown.
    bool setUpShop(kv::db::Database &shop)
    {
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        m_ho = std::make_unique<kv::test::HeadOfficeStandIn>();
        if (!m_ho->ok())
            return false;
        gAppConfig = kv::test::ShopProfile {.licence = kShopNo, .name = kShop}.insert(shop);
        m_ho->addChallan(kShopNo, QStringLiteral("C2"), QStringLiteral("P1"), 4, QStringLiteral("ST2"), kToday);
        m_ho->addChallan(kShopNo, QStringLiteral("C1"), QStringLiteral("P1"), 3, QStringLiteral("ST1"), kToday);
        m_ho->addChallan(kShopNo, QStringLiteral("C0"), QStringLiteral("P1"), 1, QStringLiteral("ST0"), kToday);
        shop.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, Pid) VALUES ('C0', 'P1')"));
        gHeadOfficeConnection.open(m_ho->spec());
        kv::clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        havrel_instance()->resize(1000, 700);
        havrel_instance()->show();
        havrel_instance()->showChallanButton();
        return gHeadOfficeConnection.isOpen();
    }

    // Button 18 opens the window; Timer1 brings up the wait picture, the first fetech_data
    // tick loads the list behind it, the second shows it.
    static frmSyncData *openAndList()
    {
        havrel_instance()->toolButton(18)->trigger();
        frmSyncData *w = kv::ui::openedOne<frmSyncData>();
        if (!w)
            return nullptr;
        w->Timer1_Timer();
        w->fetech_data_Timer();
        if (!w->data_sync->isVisible() || w->Frame1->isVisible())
            return nullptr;
        w->fetech_data_Timer();
        return w;
    }

    // The window listing C1 and C2 on a SQLite shop.
    frmSyncData *listOnSqliteShop()
    {
        m_shop = std::make_unique<kv::test::ShopSession>(kv::test::EngineUnderTest::Sqlite);
        return m_shop->ok() && setUpShop(m_shop->db()) ? openAndList() : nullptr;
    }

    static bool choosing(frmSyncData *w) { return w->Frame1->isVisible() && !w->data_sync->isVisible(); }

private slots:
    void initTestCase()
    {
        kv::ui::installScreenKit();
    }
    void init()
    {
        kv::test::CleanSlate::clean();
        kv::hoexchange::registerScreens();
    }
    void cleanup()
    {
        delete havrel_instance(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::test::CleanSlate::clean();
        m_ho.reset();
        m_shop.reset();
        m_folder.reset();
    }

    // The list, Select All, the refusals, closing and a fresh reopening.
    void listTickAndClose_data() { kv::test::engineRowsOnly(); }
    void listTickAndClose()
    {
        KV_REQUIRE_PG(); // the head office stands in on PostgreSQL
        KV_OPEN_SHOP(shop);
        QVERIFY2(setUpShop(shop.db()), qPrintable(m_ho->error()));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmSyncData> w = openAndList();
        QVERIFY(w);
        QVERIFY(choosing(w));
        QVERIFY(!w->fetech_data->isActive());
        QCOMPARE(w->windowTitle(), QStringLiteral("Please Wait"));
        QCOMPARE(w->listed(), (QStringList {QStringLiteral("C1"), QStringLiteral("C2")}));

        w->btnselected_Click();
        QCOMPARE(w->btnselected->text(), QStringLiteral("Unselect &All"));
        QCOMPARE(w->tickedCount(), 2);
        w->btnselected_Click();
        QCOMPARE(w->btnselected->text(), QStringLiteral("Select &All"));
        QCOMPARE(w->tickedCount(), 0);
        for (QPushButton *b : {w->btnrecive, w->btnpreview}) {
            b->click();
            QCOMPARE(answers.lastText(), QStringLiteral("Please select a shop challan number."));
            QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);
            QVERIFY(choosing(w));
        }

        w->tick(QStringLiteral("C1"));
        w->tick(QStringLiteral("C2"));
        QCOMPARE(w->tickedCount(), 2);
        // A later tick of the loading timer does not list again.
        w->fetech_data_Timer();
        QCOMPARE(w->tickedCount(), 2);
        shop.db().exec(QStringLiteral("INSERT INTO temReceiveProduct (Billno, Pid) VALUES ('C1', 'P1')"));
        gChallanCheckDone = true;
        w->btncancel->click();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(shop.count(QStringLiteral("temReceiveProduct")), 0);
        QVERIFY(!gChallanCheckDone);
        QVERIFY(havrel_instance()->toolButton(18)->isVisible());

        w = openAndList();
        QVERIFY(w);
        QCOMPARE(w->tickedCount(), 0);
        QCOMPARE(w->listed().size(), 2);
        w->btnrecive_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a shop challan number."));
    }

    // Receive: the packet of both challans handed to the receiving window, this window gone.
    void receiveHandsThePacketOver()
    {
        KV_REQUIRE_PG();
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmSyncData> w = listOnSqliteShop();
        QVERIFY(w);
        QCoreApplication::processEvents();
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmSyncData"),
                                      qobject_cast<QMdiSubWindow *>(w->parentWidget())->grab().toImage()));
        w->btnselected_Click();
        w->btnrecive->click();
        QTRY_VERIFY(w.isNull());
        QVERIFY(answers.messages.empty());
        frmreciveproduct *r = kv::ui::openedOne<frmreciveproduct>();
        QVERIFY(r);
        QCOMPARE(r->session().pieceCount, 7.0);
        QCOMPARE(r->session().shopName, kShop);
        QVERIFY(gExchangeConnection.isOpen());
        // The lower item first.
        QCOMPARE(gExchangeConnection.scalar(QStringLiteral("SELECT Billno FROM ReceiveProduct ORDER BY rowid")).toString(),
                 QStringLiteral("C2"));
        QCOMPARE(gStartDate, QLocale().toString(kToday.addDays(-15), QLocale::ShortFormat));
        QCOMPARE(gEndDate, QLocale().toString(kToday.addDays(15), QLocale::ShortFormat));
        QCOMPARE(gExchangeDirection, QStringLiteral("0"));
        QVERIFY(!gPathExists);
        QVERIFY(!havrel_instance()->toolButton(2)->isEnabled());
        r->startcopy_Timer();
        QCOMPARE(m_shop->count(QStringLiteral("Barcode")), 7);
    }

    // A pull that fails: the message, nothing made, back to choosing with the ticks.
    void failedPullBackToChoosing()
    {
        KV_REQUIRE_PG();
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmSyncData> w = listOnSqliteShop();
        QVERIFY(w);
        m_ho->breakFunction(QStringLiteral("LedgerHead"));
        w->tick(QStringLiteral("C1"));
        w->btnrecive_Click();
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(
            answers.lastText().startsWith(QStringLiteral("Could not take the challans from the "
                                                         "head office: the database refused it."))
                && answers.lastText().contains(QStringLiteral("Nothing was received.")),
            qPrintable(answers.lastText()));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(w);
        QVERIFY(choosing(w));
        QCOMPARE(w->tickedCount(), 1);
        QVERIFY(!QFileInfo::exists(kv::hoexchange::incomingFolder(kShop)));
        QVERIFY(!gExchangeConnection.isOpen());
        QVERIFY(havrel_instance()->toolButton(2)->isEnabled());
        QVERIFY(!kv::ui::openedOne<frmreciveproduct>());
    }

    // Preview: the lines in temReceiveProduct, the print opened in mode SyncData; a line of
    // goods the shop does not know does not print; closing the print empties the lines and
    // shows the list again, nothing ticked.
    void previewThroughTheChallanPrint_data() { kv::test::engineRowsOnly(); }
    void previewThroughTheChallanPrint()
    {
        KV_REQUIRE_PG(); // the head office stands in on PostgreSQL
        KV_OPEN_SHOP(shop);
        QVERIFY2(setUpShop(shop.db()), qPrintable(m_ho->error()));
        kv::stock::registerDesigns();
        kv::test::addProduct(shop.db(), QStringLiteral("P1"), QStringLiteral("Shirt"));
        m_ho->addChallan(kShopNo, QStringLiteral("C3"), QStringLiteral("P7"), 2, QStringLiteral("ST7"), kToday);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmSyncData> w = openAndList();
        QVERIFY(w);
        w->tick(QStringLiteral("C1"));
        w->tick(QStringLiteral("C3"));
        w->btnpreview_Click();
        QCOMPARE(gReportMode, QStringLiteral("SyncData"));
        QCOMPARE(shop.count(QStringLiteral("temReceiveProduct")), 2);
        QCOMPARE(w->tickedCount(), 0);
        QVERIFY(!w->Frame1->isVisible());
        QTRY_COMPARE(kv::report::PreviewWindow::openWindows().size(), 1);
        kv::report::PreviewWindow *print = kv::report::PreviewWindow::openWindows().first();
        QStringList texts;
        for (const auto &page : print->report().renderedPages().pages)
            texts += page.texts();
        QVERIFY(texts.contains(QStringLiteral("C1")));
        QVERIFY(!texts.filter(QStringLiteral("ST1")).isEmpty());
        QVERIFY(texts.filter(QStringLiteral("ST7")).isEmpty());
        QVERIFY(print->closeFromCode());
        QCOMPARE(shop.count(QStringLiteral("temReceiveProduct")), 0);
        QVERIFY(choosing(w));
        QVERIFY(answers.messages.empty());
    }
};

QTEST_MAIN(tst_frmSyncData)
#include "tst_frmSyncData.moc"
