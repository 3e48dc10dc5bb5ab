// The sending window on both engines, its timers ticked by hand: the gathering once, the
// dispatch by the medium from 54, the close at 99 with the exchange controls given back and
// the outgoing folder removed; a drive that went away written to never; the upload to a
// local web server and the mail through a local SMTP server off the window's thread, each
// with its failures keeping the staged archive for a retry; a silent server waited for and
// cancelled.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/standins/pop3standin.h"
#include "support/shops/shopsession.h"

#include "uploadstandin.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/frmreciveproduct.h"
#include "hoexchange/frmsendinformation.h"
#include "hoexchange/senddispatch.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "platform/archive/archive.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mail/mimemessage.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace kv::hoexchange;
using kv::test::ShopSession;

namespace {

const QDate Day(2024, 5, 14);
const QString Shop = QStringLiteral("Shop 1");

// One piece sold on the day, the range a few days up to it.
SendJob soldPieceJob(ShopSession &shop, const QString &medium, const QString &driveRoot = {})
{
    shop.insert(QStringLiteral("Barcode"), {QStringLiteral("Billno"), QStringLiteral("Barcodenum"), QStringLiteral("Status"), QStringLiteral("SaleDate")},
                {QStringLiteral("C1"), QStringLiteral("P1"), QStringLiteral("0"), Day});
    shop.db().exec(QStringLiteral("DELETE FROM sysinfo"));
    shop.db().exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
                   {QStringLiteral("Central"), QStringLiteral("ABC")});
    QDir().mkpath(outgoingFolder(Shop));
    return SendJob {Shop, {Day.addDays(-3), Day, QStringLiteral("17"), QStringLiteral("XY")}, medium, driveRoot};
}

// The four controls the range dialog takes from the main window while a send runs.
QList<QAction *> exchangeControls(havrel *main)
{
    return {main->toolButton(2), main->toolButton(5), main->menuItem(QStringLiteral("mSendInfomation")),
            main->menuItem(QStringLiteral("mRecieveProduct"))};
}

// Ticks the window as its timers would until it closes (a transfer still on its way at the
// full bar is waited for); the number of gatherings started.
int tickToClose(QPointer<frmsendinformation> &w)
{
    int gatherings = 0;
    for (int tick = 0; tick < 200 && w; ++tick) {
        w->timercopy_Timer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!w)
            break;
        if (w->startprocess->isActive()) {
            ++gatherings;
            w->startprocess_Timer();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!w)
                break;
        }
        if (w->startcopy->isActive()) {
            const bool due = w->ProgressBar1->value() >= 54;
            w->startcopy_Timer();
            if (w->dispatched() != due)
                return -1;
        }
    }
    if (!QTest::qWaitFor([&] { return w.isNull(); }, 15000))
        return -1;
    return gatherings;
}

// The packet inside a ZIP archive's bytes, opened: the Barcodenum of its pieces.
QStringList piecesInArchive(const QByteArray &zip)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly))
        return {QStringLiteral("<no archive>")};
    f.write(zip);
    f.close();
    const QString out = dir.filePath(QStringLiteral("Send Data.dll"));
    if (kv::archive::extractOne(archive, Shop + QStringLiteral("/Send Data.dll"), out).status
        != kv::archive::ExtractStatus::Extracted)
        return {QStringLiteral("<not in the archive>")};
    kv::db::Database packet;
    if (!openPacket(packet, out))
        return {QStringLiteral("<no packet>")};
    QStringList pieces;
    for (kv::db::RecordSet r = packet.query(QStringLiteral("SELECT Barcodenum FROM Barcode"));
         !r.eof();
         r.moveNext()) {
        pieces << r.field(0).toString();
    }
    return pieces;
}

} // namespace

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
        folder.setSetting(QStringLiteral("Exchange/TransferDrive"), drive.path());
        havrel *main = havrel_instance();
        setExchangeControlsEnabled(false);

        QPointer<frmsendinformation> w = openSendingWindow(soldPieceJob(shop, medium, drive.path()));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sending..."));
        QCOMPARE(w->lblcopyfile->text(), QStringLiteral("From 'Shop 1' To 'Central HQ'"));
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("55 Seceond Remaining"));
        QCOMPARE(tickToClose(w), 1);
        QVERIFY(!w);
        QVERIFY(!QDir(outgoingFolder(Shop)).exists());
        for (QAction *a : exchangeControls(main))
            QVERIFY2(a && a->isEnabled(), qPrintable(a ? a->text() : QStringLiteral("<missing>")));

        const QString sent = drive.filePath(QStringLiteral("Shop 1/Send Data.dll"));
        if (medium == QLatin1String("By FTP")) {
            QCOMPARE(answers.lastText(), gNotReadyMessage);
            QVERIFY(!QFile::exists(sent));
            return;
        }
        // the finished send is told once the window has gone, naming the packet on the drive
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        QCOMPARE(answers.lastText(), driveSentMessage(Day.addDays(-3), Day, sent));
        QVERIFY2(answers.lastText().contains(QDir::toNativeSeparators(sent)), qPrintable(answers.lastText()));
        kv::db::Database packet;
        QVERIFY(openPacket(packet, sent));
        QCOMPARE(packet.scalar(QStringLiteral("SELECT Barcodenum FROM Barcode")).toString(), QStringLiteral("P1"));
    }

    // The drive the range dialog found is gone by the dispatch (the stick pulled, its mount
    // point left behind): nothing is written there, the clerk is told, and the packet stays
    // beside the program.
    void driveGoneBeforeDispatch()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir media;
        const QString drive = media.filePath(QStringLiteral("DRV"));
        QVERIFY(QDir().mkpath(drive));
        folder.setSetting(QStringLiteral("Exchange/TransferDrive"), drive);
        havrel *main = havrel_instance();
        setExchangeControlsEnabled(false);

        QPointer<frmsendinformation> w = openSendingWindow(soldPieceJob(shop, QStringLiteral("By Pen Drive"), drive));
        QVERIFY(w);
        QVERIFY(QDir(drive).removeRecursively());
        QCOMPARE(tickToClose(w), 1);
        QVERIFY(!w);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), QStringLiteral("There is no removale device conected."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(!QFileInfo::exists(drive));
        QVERIFY(QFile::exists(outgoingPacket(Shop)));
        for (QAction *a : exchangeControls(main))
            QVERIFY(a->isEnabled());
    }

    // A packet that cannot be gathered whole is never dispatched: the step named, the window
    // closed, the controls given back, nothing on the drive.
    void failedGatheringSendsNothing()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir drive;
        folder.setSetting(QStringLiteral("Exchange/TransferDrive"), drive.path());
        havrel *main = havrel_instance();
        setExchangeControlsEnabled(false);
        const SendJob job = soldPieceJob(shop, QStringLiteral("By Pen Drive"), drive.path());
        shop.db().exec(QStringLiteral("DROP TABLE CreditSale"));

        QPointer<frmsendinformation> w = openSendingWindow(job);
        QCOMPARE(tickToClose(w), 1);
        QVERIFY(!w);
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(answers.lastText().contains(QStringLiteral("step 22 (CreditSale)")));
        QVERIFY(!QDir(drive.filePath(Shop)).exists());
        QVERIFY(!QDir(outgoingFolder(Shop)).exists());
        for (QAction *a : exchangeControls(main))
            QVERIFY(a->isEnabled());
    }

    // The upload of the staged archive: the request as the upload script expects it, the
    // staging removed once the server says 2xx; any other answer or no server is an "ERROR",
    // a head-office initial that cannot be read the net's message; the archive stays.
    void uploadByHttp_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("sysinfoGone");
        const QByteArray ok("HTTP/1.1 200 OK\r\n\r\nstored");
        kv::test::addEngineRows("200", [&](QTestData &d) { d << ok << true << QString() << false; });
        kv::test::addEngineRows("500", [](QTestData &d) {
            d << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n") << true << QStringLiteral("HTTP/1.1 500 Internal Server Error") << false;
        });
        kv::test::addEngineRows("no server", [](QTestData &d) { d << QByteArray() << false << QString() << false; });
        kv::test::addEngineRows("sysinfo unreadable", [&](QTestData &d) { d << ok << true << QString() << true; });
    }
    void uploadByHttp()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, serverThere);
        QFETCH(QString, failure);
        QFETCH(bool, sysinfoGone);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir staging;
        kv::test::UploadStandIn web(reply);
        QVERIFY(web.ok());
        QString server = web.hostAndPort();
        if (!serverThere) {
            QTcpServer gone;
            gone.listen(QHostAddress::LocalHost);
            server = QStringLiteral("127.0.0.1:%1").arg(gone.serverPort());
        }
        folder.setSetting(QStringLiteral("Exchange/WebServer"), server);
        folder.setSetting(QStringLiteral("Exchange/Staging"), staging.path());
        const QString archive = staging.filePath(QStringLiteral("Shop 1.rar"));

        QPointer<frmsendinformation> w = openSendingWindow(soldPieceJob(shop, QStringLiteral("By HTTP")));
        if (sysinfoGone)
            shop.db().exec(QStringLiteral("DROP TABLE sysinfo"));
        QCOMPARE(tickToClose(w), 1);
        QVERIFY(!w);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.messages.empty() || !QFile::exists(archive), 10000);

        if (!serverThere || !failure.isEmpty() || sysinfoGone) {
            QCOMPARE(answers.messages.size(), size_t(1));
            // A shop database that cannot be read is the net's to tell, in its words.
            if (sysinfoGone)
                QVERIFY2(answers.lastText().startsWith(QStringLiteral("The packet could not be sent: "
                                                                      "the database refused it."))
                             && answers.lastText().contains(QStringLiteral("The packet is kept")),
                         qPrintable(answers.lastText()));
            else
                QCOMPARE(answers.last()->title, QStringLiteral("ERROR"));
            if (!failure.isEmpty())
                QCOMPARE(answers.lastText(), failure);
            QVERIFY(!answers.lastText().isEmpty());
            QVERIFY(QFile::exists(archive));
            QVERIFY(QDir(staging.filePath(Shop)).exists());
            if (sysinfoGone)
                QVERIFY(web.request.isEmpty());
            return;
        }
        QTRY_COMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        QCOMPARE(answers.lastText(), uploadSentMessage(Day.addDays(-3), Day, server));
        QVERIFY(!QDir(staging.filePath(Shop)).exists());
        const kv::test::UploadParts up = kv::test::splitUpload(web.request);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(QString::fromLatin1(up.boundary)).hasMatch());
        QCOMPARE(up.head, "POST /ABC/uploader.php? HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: multipart/form-data, boundary=" + up.boundary + "\r\n"
                          "Content-Length: " + QByteArray::number(up.body.size()));
        QVERIFY(up.body.startsWith("--" + up.boundary + "\r\nContent-Disposition: form-data; name=\"file\"; "
                                   "filename=\"D:\\Shop 1.rar\"\r\nContent-Type: application/x-rar-compressed\r\n\r\n"));
        QVERIFY(up.body.endsWith("\r\n--" + up.boundary + "--"));
        QCOMPARE(piecesInArchive(up.archive), QStringList {QStringLiteral("P1")});
    }

    // A web server that never answers: the bar fills, then the window waits for the upload,
    // saying for what, with its Cancel shown; Escape stops the upload, closes the window with
    // no message, gives the controls back and keeps the staged archive for the next send.
    void uploadWaitedForAndCancelled()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir staging;
        kv::test::SilentStandIn silent;
        QVERIFY(silent.ok());
        folder.setSetting(QStringLiteral("Exchange/WebServer"), silent.hostAndPort());
        folder.setSetting(QStringLiteral("Exchange/Staging"), staging.path());
        havrel *main = havrel_instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        setExchangeControlsEnabled(false);

        QPointer<frmsendinformation> w = openSendingWindow(soldPieceJob(shop, QStringLiteral("By HTTP")));
        for (int tick = 0; tick < 60 && !w->sending(); ++tick) {
            w->timercopy_Timer();
            if (w->startprocess->isActive())
                w->startprocess_Timer();
            if (w->startcopy->isActive())
                w->startcopy_Timer();
        }
        QVERIFY(w->sending());
        QVERIFY(w->cmdCancel->isVisible());
        for (int tick = 0; tick < 60; ++tick)
            w->timercopy_Timer();
        QVERIFY(w);
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("Waiting for the exchange web server %1...").arg(silent.hostAndPort()));
        QTRY_COMPARE(silent.taken(), 1);
        QVERIFY(w->sending());

        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 5000);
        QVERIFY(answers.messages.empty());
        QTRY_COMPARE(silent.closed(), 1);
        QVERIFY(QFile::exists(staging.filePath(QStringLiteral("Shop 1.rar"))));
        QVERIFY(!QDir(outgoingFolder(Shop)).exists());
        for (QAction *a : exchangeControls(main))
            QVERIFY(a->isEnabled());
        main->hide();
    }

    // The mail of the staged archive from the shop's mailbox to the head office's: the
    // staging removed after "Sending mail successfully."; a refused login says why and keeps
    // the staging for a retry.
    // A mail the server took is told; each failure names the server and what to check, says
    // nothing was sent and the packet is kept, the transport's words last as Details (never
    // the password).
    void mailBySmtp_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("says");
        kv::test::addEngineRows("sent", [](QTestData &d) { d << QStringLiteral("secret") << QString() << QStringList(); });
        kv::test::addEngineRows("login refused", [](QTestData &d) {
            d << QStringLiteral("wrong-one") << QString()
              << QStringList {"refused the login shop@example.com", "SMTP password in Data Transfer Media Setup"};
        });
        kv::test::addEngineRows("certificate not trusted", [](QTestData &d) {
            d << QStringLiteral("secret") << QStringLiteral("no ca")
              << QStringList {"certificate could not be verified", "[Exchange] SmtpCaFile"};
        });
        kv::test::addEngineRows("plain server on the port", [](QTestData &d) {
            d << QStringLiteral("secret") << QStringLiteral("starttls port")
              << QStringList {"does not speak TLS from the first byte", "host:465"};
        });
    }
    void mailBySmtp()
    {
        QFETCH(QString, password);
        QFETCH(QString, road);
        QFETCH(QStringList, says);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir staging;
        kv::test::SmtpStandIn smtp;
        QVERIFY2(smtp.ok(), qPrintable(smtp.error()));
        // a server that greets in plain text, waiting for STARTTLS
        kv::test::Pop3StandIn plain({}, kv::test::Pop3StandIn::Tls::Stls);
        QVERIFY2(plain.ok(), qPrintable(plain.error()));
        const kv::mail::SmtpAccount server = smtp.account();
        const int port = road == QLatin1String("starttls port") ? plain.account().port : server.port;
        folder.setSetting(QStringLiteral("Exchange/Staging"), staging.path());
        if (road != QLatin1String("no ca"))
            folder.setSetting(QStringLiteral("Exchange/SmtpCaFile"), server.caFile);
        folder.setSetting(QStringLiteral("Exchange/MailDateFormat"), QStringLiteral("dd-MM-yyyy"));
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(18, 0)));
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        shop.insert(QStringLiteral("MediaSetup"), {QStringLiteral("SMTPHost"), QStringLiteral("SenderEmail"), QStringLiteral("RecipientEmail"), QStringLiteral("SMTPPassword")},
                    {QStringLiteral("%1:%2").arg(server.host).arg(port), server.user, QStringLiteral("ho@example.com"), password});
        const QString archive = staging.filePath(QStringLiteral("Shop 1.rar"));

        QPointer<frmsendinformation> w = openSendingWindow(soldPieceJob(shop, QStringLiteral("By E-mail")));
        QCOMPARE(tickToClose(w), 1);
        QVERIFY(!w);
        QCOMPARE(answers.messages.size(), size_t(1));

        if (!says.isEmpty()) {
            const QString text = answers.lastText();
            QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
            QVERIFY2(text.startsWith(QStringLiteral("The records could not be sent through the mail server %1 (port %2).")
                                         .arg(server.host).arg(port)),
                     qPrintable(text));
            for (const QString &words : says + QStringList {"Nothing was sent. The packet is kept for the next send.", "\n\nDetails: "})
                QVERIFY2(text.contains(words), qPrintable(text));
            QVERIFY(!text.contains(password));
            QVERIFY(smtp.mails().isEmpty());
            QVERIFY(QFile::exists(archive));
            return;
        }
        QCOMPARE(answers.lastText(), QStringLiteral("Sending mail successfully."));
        QVERIFY(!QFile::exists(archive));
        QVERIFY(!QDir(staging.filePath(Shop)).exists());
        QCOMPARE(smtp.mails().size(), 1);
        QCOMPARE(smtp.envelope(1), QStringList({QStringLiteral("<shop@example.com>"), QStringLiteral("<ho@example.com>")}));
        const std::optional<kv::mail::MimeMessage> got = kv::mail::parseMessage(smtp.mails().at(0));
        QVERIFY(got);
        QCOMPARE(got->subject, QStringLiteral("Shop 1~20-05-2024"));
        QCOMPARE(got->attachments.size(), size_t(1));
        QCOMPARE(got->attachments[0].fileName, QStringLiteral("Shop 1.rar"));
        QCOMPARE(piecesInArchive(got->attachments[0].content), QStringList {QStringLiteral("P1")});
    }
};

QTEST_MAIN(tst_frmsendinformation)
#include "tst_frmsendinformation.moc"
