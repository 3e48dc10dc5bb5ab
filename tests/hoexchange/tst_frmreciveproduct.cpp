// The receiving window on both engines: it runs the import once when the bar passes 8,
// closes when the bar is full and removes the incoming packet; a packet of too many pieces,
// or one the import refuses, leaves nothing. The window in the frame mid-count is the picture
// scripts/screens.sh keeps.

#include "goodspacketfixture.h"
#include "framearea.h"

#include "support/cleanslate.h"
#include "support/fixture.h"
#include "support/keeppicture.h"
#include "support/refusewrites.h"
#include "support/shopgoods.h"
#include "support/shopsession.h"

#include "hoexchange/frmreciveproduct.h"

#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTimer>
#include <QTest>

using namespace kv::hoexchange;
using kv::test::countRows;

namespace {

const QString kShop = QStringLiteral("Shop-1");

// The shop's packet of `pieces` pieces in its incoming folder, open on gExchangeConnection.
ReceiveSession packetInPlace(int pieces)
{
    {
        kv::test::GoodsPacketFile p(incomingPacket(kShop));
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), pieces, 900, QStringLiteral("ST1"), QStringLiteral("D1"), QDate(2024, 5, 14));
        p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), pieces, QStringLiteral("900"), QStringLiteral("ST1"), QDate(2024, 5, 14), QStringLiteral("B"));
    }
    openPacket(gExchangeConnection, incomingPacket(kShop));
    return {kShop, incomingFolder(kShop), double(pieces)};
}

} // namespace

class tst_frmreciveproduct : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }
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
        if (importFails)
            kv::test::refuseWrites(shop.db(), QStringLiteral("Barcode"));
        QPointer<frmreciveproduct> w = openReceivingWindow(packetInPlace(3));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Receiving..."));
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("10 Seceond Remaining"));
        QVERIFY(w->lblcopyfile->text().endsWith(QStringLiteral("' To 'Shop-1'")));

        w->timercopy_Timer(); // 10: past 8
        QVERIFY(w->startcopy->isActive());
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 0);
        w->startcopy_Timer();
        QVERIFY(importStartedThisRun());
        if (importFails) {
            QVERIFY(answers.lastText().startsWith(QStringLiteral("The received goods could not be stored: ")));
            QTRY_VERIFY(w.isNull());
            QCOMPARE(countRows(shop.db(), QStringLiteral("ReceiveProduct")), 0);
        } else {
            QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 3);
            QCOMPARE(countRows(shop.db(), QStringLiteral("ShopStock")), 1);
            QVERIFY(!gExchangeConnection.isOpen());
            for (int i = 0; i < 9; ++i)
                w->timercopy_Timer();
            QCOMPARE(w->ProgressBar1->value(), 100);
            w->timercopy_Timer();
            QTRY_VERIFY(w.isNull());
            QVERIFY(answers.messages.empty());
        }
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
        for (int i = 0; i < 5; ++i)
            w->timercopy_Timer();
        QVERIFY(w->startcopy->isActive());
        w->startcopy_Timer();
        QVERIFY(w->importDone());
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 1500);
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
        QCoreApplication::processEvents();
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmreciveproduct"), sub->grab().toImage()));

        kv::ui::closeWhole(w);
        QTRY_VERIFY(w.isNull());
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
    }

    void tooManyPiecesRefused()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        ReceiveSession session = packetInPlace(1);
        session.pieceCount = 10001;
        QVERIFY(!openReceivingWindow(session));
        QCOMPARE(answers.lastText(), QStringLiteral("Cann't receive data.your selected file size exceed the maxium size limit."));
        QCOMPARE(answers.last()->title, QStringLiteral("Receive Error"));
        QVERIFY(!gExchangeConnection.isOpen());
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
        QVERIFY(!kv::ui::openedOne<frmreciveproduct>());
    }
};

QTEST_MAIN(tst_frmreciveproduct)
#include "tst_frmreciveproduct.moc"
