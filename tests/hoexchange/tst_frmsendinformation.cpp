// The sending window on both engines, its timers ticked by hand: the gathering once, the
// dispatch by the medium from 54, the close at 99 with the outgoing folder removed.

#include "support/cleanslate.h"
#include "support/fixture.h"
#include "support/shopsession.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/frmsendinformation.h"
#include "core/session.h"
#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace kv::hoexchange;

class tst_frmsendinformation : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void sendsByMedium_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("medium");
        kv::test::addEngineRows("pen drive", [](QTestData &d) { d << QStringLiteral("By Pen Drive"); });
        kv::test::addEngineRows("ftp", [](QTestData &d) { d << QStringLiteral("By FTP"); });
    }
    void sendsByMedium()
    {
        QFETCH(QString, medium);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir drive;
        const QDate day(2024, 5, 14);
        shop.insert(QStringLiteral("Barcode"), {QStringLiteral("Billno"), QStringLiteral("Barcodenum"), QStringLiteral("Status"), QStringLiteral("SaleDate")},
                    {QStringLiteral("C1"), QStringLiteral("P1"), QStringLiteral("0"), day});
        const QString shopName = QStringLiteral("Shop 1");
        QDir().mkpath(outgoingFolder(shopName));

        SendJob job {shopName, {day.addDays(-3), day, QStringLiteral("17"), QStringLiteral("XY")}, medium, drive.path()};
        QPointer<frmsendinformation> w = openSendingWindow(job);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sending..."));
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("55 Seceond Remaining"));

        int gatherings = 0;
        for (int tick = 0; tick < 60 && w; ++tick) {
            w->timercopy_Timer();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!w)
                break;
            if (w->startprocess->isActive()) {
                ++gatherings;
                w->startprocess_Timer();
            }
            if (w->startcopy->isActive()) {
                const bool due = w->ProgressBar1->value() >= 54;
                w->startcopy_Timer();
                QCOMPARE(w->dispatched(), due);
            }
        }
        QVERIFY(!w);
        QCOMPARE(gatherings, 1);
        QVERIFY(!QDir(outgoingFolder(shopName)).exists());

        const QString sent = drive.filePath(QStringLiteral("Shop 1/Send Data.dll"));
        if (medium == QLatin1String("By FTP")) {
            QCOMPARE(answers.lastText(), gNotReadyMessage);
            QVERIFY(!QFile::exists(sent));
            return;
        }
        QVERIFY(answers.messages.empty());
        kv::db::Database packet;
        QVERIFY(openPacket(packet, sent));
        QCOMPARE(packet.scalar(QStringLiteral("SELECT Barcodenum FROM Barcode")).toString(), QStringLiteral("P1"));
    }
};

QTEST_MAIN(tst_frmsendinformation)
#include "tst_frmsendinformation.moc"
