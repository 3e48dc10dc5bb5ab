// The receiving window on both engines: it runs the import once when the bar passes 8,
// closes when the bar is full and removes the incoming packet; a packet of too many pieces,
// or one the import refuses, leaves nothing. By HTTP it waits for the packet off its thread,
// says for what, and stops on Escape. The window in the frame mid-count is the picture
// scripts/screens.sh keeps.

#include "goodspacketfixture.h"
#include "framearea.h"

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/screens/keeppicture.h"
#include "support/standins/pop3standin.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"

#include "hoexchange/frmreciveproduct.h"
#include "hoexchange/receivecommand.h"

#include "core/session.h"
#include "core/shell/havrel.h"
#include "platform/dialogs.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using namespace kv::hoexchange;
using kv::test::countRows;

namespace {

// Drives the receiving window by calling its timer handlers directly, so the bar and countdown
// values follow from the number of calls and not from real time. A tick of timercopy moves the bar
// and, past 8, arms startcopy, whose own handler does the import; a tick on a full bar closes the
// window. The tests either put a packet into the incoming folder and open it on the shared
// gExchangeConnection, or let the window fetch it from a local server. Windows are held in a
// QPointer because they delete themselves, and its turning null is how a close is seen.
const QString kShop = QStringLiteral("Shop-1");

// The shop's packet of `pieces` pieces in its incoming folder, open on gExchangeConnection.
ReceiveSession packetInPlace(int pieces)
{
    {
        // The block ends the writer's life before openPacket opens the same file below.
        kv::test::GoodsPacketFile p(incomingPacket(kShop));
        // One goods line and `pieces` single pieces of it: a packet of 3 gives 3 rows in Barcode
        // but 1 in ShopStock.
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), pieces, 900, QStringLiteral("ST1"), QStringLiteral("D1"), QDate(2024, 5, 14));
        p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), pieces, QStringLiteral("900"), QStringLiteral("ST1"), QDate(2024, 5, 14), QStringLiteral("B"));
    }
    openPacket(gExchangeConnection, incomingPacket(kShop));
    // The count travels in the session beside the packet, which lets a test change it without
    // building a bigger file.
    return {kShop, incomingFolder(kShop), double(pieces)};
}

} // namespace

class tst_frmreciveproduct : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }
    // A failed QVERIFY leaves the slot at once, so the clearing up cannot be left to the end of a
    // test body; Qt Test calls this after each row either way.
    void cleanup() { kv::test::CleanSlate::clean(); }

    void importsOnceAndCloses_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("importFails");
        kv::test::addEngineRows("imported", [](QTestData &d) { d << false; });
        kv::test::addEngineRows("import fails", [](QTestData &d) { d << true; });
    }
    void importsOnceAndCloses()
    {
        QFETCH(bool, importFails);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        // Set before the window opens, so the import meets the refusal at its first write to
        // Barcode.
        if (importFails)
            kv::test::refuseWrites(shop.db(), QStringLiteral("Barcode"));
        QPointer<frmreciveproduct> w = openReceivingWindow(packetInPlace(3));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Receiving..."));
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("10 Seceond Remaining"));
        QVERIFY(w->lblcopyfile->text().endsWith(QStringLiteral("' To 'Shop-1'")));

        // Three pieces get the fastest pace, 10 per tick, so the first tick already passes 8. It
        // only arms startcopy; the Barcode table is still empty until that handler runs.
        w->timercopy_Timer(); // 10: past 8
        QVERIFY(w->startcopy->isActive());
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 0);
        w->startcopy_Timer();
        QVERIFY(importStartedThisRun());
        if (importFails) {
            QVERIFY(answers.lastText().startsWith(QStringLiteral("The received goods could not be stored: ")));
            // The window goes without the bar having filled: a failed import closes it by itself.
            QTRY_VERIFY(w.isNull());
            // The refusal sits on Barcode, but ReceiveProduct is counted: no part of the import
            // may stay behind in another table.
            QCOMPARE(countRows(shop.db(), QStringLiteral("ReceiveProduct")), 0);
        } else {
            QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 3);
            QCOMPARE(countRows(shop.db(), QStringLiteral("ShopStock")), 1);
            QVERIFY(!gExchangeConnection.isOpen());
            // The bar stands at 10, and nine more steps of 10 bring it to exactly 100. The window
            // is still there then; the tick after that closes it.
            for (int i = 0; i < 9; ++i)
                w->timercopy_Timer();
            QCOMPARE(w->ProgressBar1->value(), 100);
            w->timercopy_Timer();
            QTRY_VERIFY(w.isNull());
            QVERIFY(answers.messages.empty());
        }
        // Holds for both rows: the incoming folder goes after a failed import as well as after a
        // good one.
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
    }

    // A packet of 1,500 pieces: the 55-second pace, the goods stored early, the bar and the
    // countdown still going.
    void midCount()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        kv::test::FrameArea frame;
        QVERIFY(frame.exposed());

        QPointer<frmreciveproduct> w = openReceivingWindow(packetInPlace(1500));
        QVERIFY(w);
        QCOMPARE(w->lblcopyfile->text(), QStringLiteral("From 'Head Office Central' To 'Shop-1'"));
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("55 Seceond Remaining"));
        // At 1,500 pieces the step is 2, so the bar reads 2, 4, 6, 8, 10 and only the fifth tick
        // is past 8.
        for (int i = 0; i < 5; ++i)
            w->timercopy_Timer();
        QVERIFY(w->startcopy->isActive());
        w->startcopy_Timer();
        QVERIFY(w->importDone());
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 1500);
        // Three countdown ticks of 5 seconds take 55 to 40; twelve bar ticks of 2 take 10 to 34.
        for (int i = 0; i < 3; ++i) {
            w->Timer1_Timer();
            for (int j = 0; j < 4; ++j)
                w->timercopy_Timer();
        }
        QCOMPARE(w->ProgressBar1->value(), 34);
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("40 Seceond Remaining"));
        QVERIFY(answers.messages.empty());
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        // Lets pending layout and paint events run, so the grabbed picture shows the values just
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmreciveproduct"), sub->grab().toImage()));

        // Closed at 34 of 100, before the bar could do it; the incoming folder has to go on this
        // way out too.
        kv::ui::closeWhole(w);
        QTRY_VERIFY(w.isNull());
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
    }

    // Receive Goods by HTTP: the window opens at once and waits for the packet, saying for
    // what, with its Cancel shown, while the download and the archive check run off its
    // thread; a packet served is then paced and imported as from the drive, a refusal is told
    // and the window closes, and Escape stops a server that never answers. Nothing stays in
    // the staging or the incoming folder, and the exchange controls come back.
    void receivesByHttp_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::newRow("packet served") << "packet" << "";
        QTest::newRow("no packet for the shop") << "none" << "There is no data for Shop-1.";
        QTest::newRow("silent server, Escape") << "silent" << "";
    }
    void receivesByHttp()
    {
        QFETCH(QString, server);
        QFETCH(QString, message);
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir dir;
        const QString staging = dir.filePath(QStringLiteral("staging"));
        kv::test::WebStandIn web;
        kv::test::SilentStandIn silent;
        QVERIFY(web.ok() && silent.ok());
        if (server == QLatin1String("packet")) {
            kv::test::GoodsPacketFile p(dir.filePath(QStringLiteral("src/p.dll")));
            p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 3, 900, QStringLiteral("ST1"), QStringLiteral("D1"), QDate(2024, 5, 14));
            p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 3, QStringLiteral("900"), QStringLiteral("ST1"), QDate(2024, 5, 14), QStringLiteral("B"));
            // The packet must be closed before it is zipped, or the archive could miss what is not
            // yet written out.
            p.close();
            const QString archive = dir.filePath(QStringLiteral("a.zip"));
            QVERIFY(kv::test::zipPacket(archive, p.path(), QStringLiteral("Shop-1G/Recive Product.dll")));
            QFile zip(archive);
            QVERIFY(zip.open(QIODevice::ReadOnly));
            // The bytes are a ZIP archive although the address ends in .rar. In the "none" row
            // nothing is served here, so the same request finds no packet.
            web.serve(QStringLiteral("/HO/Shop-1G.rar"), zip.readAll());
        }
        const QString address = server == QLatin1String("silent") ? silent.hostAndPort() : web.hostAndPort();
        kv::test::receiveByHttpFrom(shop.db(), folder, kShop, address, staging);
        havrel *main = havrel_instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        // The main window's exchange controls, checked as disabled while the receiving window is
        // open and as enabled again at the end.
        const QList<QAction *> controls {main->toolButton(2), main->toolButton(5), main->menuItem(QStringLiteral("mSendInfomation")),
                                         main->menuItem(QStringLiteral("mRecieveProduct"))};

        havrel_mRecieveProduct_Click();
        QPointer<frmreciveproduct> w = kv::ui::openedOne<frmreciveproduct>();
        QVERIFY(w);
        // Checked straight after the click, before any waiting for events, so the row with a
        // packet has to pass through the waiting state too.
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("Waiting for the exchange web server %1...").arg(address));
        QVERIFY(w->waiting());
        QVERIFY(w->cmdCancel->isVisible());
        for (QAction *a : controls)
            QVERIFY(!a->isEnabled());

        if (server == QLatin1String("silent")) {
            // Escape is pressed only once the server has taken the connection, so it stops a
            // transfer under way and not one yet to start. The closed() count below then shows
            // that the connection was really dropped.
            QTRY_COMPARE(silent.taken(), 1);
            QVERIFY(w->waiting());
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(w.isNull());
            QVERIFY(answers.messages.empty());
            QTRY_COMPARE(silent.closed(), 1);
        } else if (!message.isEmpty()) {
            QTRY_VERIFY(w.isNull());
            // the message names what was looked for
            QVERIFY2(answers.lastText().startsWith(message), qPrintable(answers.lastText()));
            QVERIFY2(answers.lastText().contains(QStringLiteral("http://%1/HO/Shop-1G.rar").arg(address)),
                     qPrintable(answers.lastText()));
        } else {
            // The end of the waiting is what starts the pacing: the caption changes from the
            // server's address to the countdown, and Cancel is no longer offered.
            QTRY_VERIFY(!w->waiting());
            QCOMPARE(w->lblctdisplay->text(), QStringLiteral("10 Seceond Remaining"));
            QVERIFY(w->cmdCancel->isHidden());
            w->timercopy_Timer();
            w->startcopy_Timer();
            QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 3);
            // The bar is at 10 after the tick above: nine ticks fill it and the tenth closes the
            // window. The test on w ends the loop if the window is gone sooner.
            for (int i = 0; i < 10 && w; ++i)
                w->timercopy_Timer();
            QTRY_VERIFY(w.isNull());
            QVERIFY(answers.messages.empty());
        }
        // From here the checks apply to all three endings: imported, refused and cancelled.
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
        QCOMPARE(QDir(staging).entryList(QDir::Files), QStringList());
        for (QAction *a : controls)
            QVERIFY(a->isEnabled());
        main->hide();
    }

    void tooManyPiecesRefused()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        ReceiveSession session = packetInPlace(1);
        // The packet holds a single piece, so the refusal rests on the count in the session alone.
        // 10,001 is one above the largest count that still has a pace.
        session.pieceCount = 10001;
        QVERIFY(!openReceivingWindow(session));
        QCOMPARE(answers.lastText(), QStringLiteral("Cann't receive data.your selected file size exceed the maxium size limit."));
        QCOMPARE(answers.last()->title, QStringLiteral("Receive Error"));
        // packetInPlace had opened the packet on this connection, so the refusal itself has to
        // close it as well as remove the folder.
        QVERIFY(!gExchangeConnection.isOpen());
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
        QVERIFY(!kv::ui::openedOne<frmreciveproduct>());
    }
};

// The tests show real widgets and send key presses, so they need the full QApplication this macro
// creates here.
QTEST_MAIN(tst_frmreciveproduct)
#include "tst_frmreciveproduct.moc"
