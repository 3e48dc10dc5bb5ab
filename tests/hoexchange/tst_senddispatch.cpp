// Taking the send packet away: the drive copy (never into a drive that went away), the staged
// archive, the upload request byte for byte against a local web server (and a silent one),
// and the mail through a local SMTP server over TLS.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/standins/pop3standin.h"
#include "support/shops/shopsession.h"

#include "uploadstandin.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/senddispatch.h"
#include "platform/archive/archive.h"
#include "platform/mail/mimemessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kv::hoexchange;

namespace {

// Opening with WriteOnly truncates, so a file already at the path is replaced whole. The local
// QFile closes as it leaves scope, so the bytes are on disk before the caller goes on. QVERIFY
// returns from this helper only: on a failed open the test is marked failed, but its body runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An absent or unreadable file gives the text "<missing>" instead of empty bytes, so a comparison
// can tell it from a file that exists and is empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_senddispatch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each data row of the functions that
    // have rows, so every row starts from the clean state.
    void init() { kv::test::CleanSlate::clean(); }

    void uploadRequestIsTheExactBytes()
    {
        // The length is given because the bytes hold a NUL, where a plain C string would end.
        // Eleven characters are written out and the twelfth is the literal's own terminating NUL.
        // The CRLF and two dashes inside look like the start of a boundary line, so the content
        // must pass through unscanned and unescaped.
        const QByteArray archive("PK\x03\x04\r\n--x\0y", 12);
        const QByteArray boundary = randomBoundary(32);
        QCOMPARE(boundary.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(QString::fromLatin1(boundary)).hasMatch());
        QVERIFY(randomBoundary(32) != boundary);

        // The doubled backslash is one byte on the wire: D:\Shop 1.rar. With the 12 archive bytes
        // the body comes to 141 bytes: 5 for the opening boundary line, 71 and 46 for the two
        // headers with the blank line, 12 for the archive and 7 for the closing boundary, which
        // has no CRLF after it.
        const QByteArray body = "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"D:\\Shop 1.rar\"\r\n"
                                "Content-Type: application/x-rar-compressed\r\n\r\n" + archive + "\r\n--B--";
        // Content-Length counts the body alone, from the first boundary dash to the last, so here
        // it reads 141.
        const QByteArray expected = "POST /ABC/uploader.php? HTTP/1.0\r\nHost: H\r\n"
                                    "Content-Type: multipart/form-data, boundary=B\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // The boundary is a parameter, which lets the test pass the fixed "B" and write the whole
        // expected request out; a random one could not be compared byte for byte.
        QCOMPARE(buildPostRequest(archive, QStringLiteral("H"), uploadPath(QStringLiteral("ABC")), QStringLiteral("file"),
                                  uploadFileName(QStringLiteral("Shop 1")), archiveContentType(), "B"),
                 expected);
    }

    // The failure column is the exact text expected when a server is there. Where serverThere is
    // false, reply plays no part and failure is not compared.
    void uploadAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\n\r\nfine") << true << true << QString();
        // An answer too short to be a status line is not a delivery, and what did arrive is handed
        // back as the reason.
        QTest::newRow("one byte") << QByteArray("H") << true << false << QStringLiteral("H");
        // The reason is the status line without its CRLF and without the blank line after it.
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n") << true << false
                             << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::newRow("closed") << QByteArray() << true << false
                                << QStringLiteral("The server closed the connection without an answer.");
        QTest::newRow("no server") << QByteArray() << false << false << QString();
    }
    void uploadAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, serverThere);
        QFETCH(bool, delivered);
        QFETCH(QString, failure);
        kv::test::UploadStandIn web(reply);
        quint16 port = web.port();
        if (!serverThere) {
            // Listening without a port number makes the system pick a free one. The server closes
            // at the end of this block, so the port number kept from it has no listener when the
            // upload connects.
            QTcpServer gone;
            gone.listen(QHostAddress::LocalHost);
            port = gone.serverPort();
        }
        const QByteArray request = buildPostRequest("bytes", QStringLiteral("127.0.0.1"), uploadPath(QStringLiteral("ABC")),
                                                    QStringLiteral("file"), uploadFileName(QStringLiteral("S")),
                                                    archiveContentType(), randomBoundary(32));
        // The upload blocks its thread; the stand-in answers on this one.
        UploadOutcome outcome;
        // The lambda holds outcome, port and request by reference, so they must outlive the
        // thread. The result is read only after the thread has finished, which is what makes the
        // unlocked write to outcome sound.
        QThread *upload = QThread::create([&] { outcome = postUpload(QStringLiteral("127.0.0.1"), port, request); });
        upload->start();
        QVERIFY(QTest::qWaitFor([&] { return upload->isFinished(); }, 10000));
        delete upload;
        QCOMPARE(outcome.delivered, delivered);
        QVERIFY(!outcome.cancelled);
        if (serverThere) {
            QCOMPARE(web.request, request);
            QCOMPARE(outcome.failure, failure);
        } else {
            // With nobody listening some reason must be given, but its wording is left open.
            QVERIFY(!outcome.failure.isEmpty());
        }
    }

    // A server that takes the upload's connection and never answers: the upload gives up at
    // its silence limit with a reason, or at once when stopped.
    void uploadToASilentServer()
    {
        kv::test::SilentStandIn silent;
        QVERIFY(silent.ok());
        const QByteArray request = buildPostRequest("bytes", QStringLiteral("127.0.0.1"), uploadPath(QStringLiteral("ABC")),
                                                    QStringLiteral("file"), uploadFileName(QStringLiteral("S")),
                                                    archiveContentType(), randomBoundary(32));
        QElapsedTimer t;
        t.start();
        // Nothing has to be answered here, so the upload may block the test's own thread. Both
        // limits are cut to 1000 to keep the test short, and the 5000 ms check below leaves room
        // for a slow machine. Giving up on silence counts as a failure, not as a cancel.
        const UploadOutcome timedOut = postUpload(QStringLiteral("127.0.0.1"), silent.port(), request, nullptr, {1000, 1000});
        QVERIFY(!timedOut.delivered);
        QVERIFY(!timedOut.cancelled);
        QVERIFY(!timedOut.failure.isEmpty());
        QVERIFY(t.elapsed() < 5000);
        // The flag is already set when the upload starts, so this covers a stop asked for
        // beforehand; the outcome must be cancelled, with the limits left at their defaults.
        const std::atomic<bool> stop {true};
        t.restart();
        const UploadOutcome stopped = postUpload(QStringLiteral("127.0.0.1"), silent.port(), request, &stop);
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.delivered);
        QVERIFY(t.elapsed() < 2000);
    }

    void driveCopyAndStaging()
    {
        QTemporaryDir dir;
        const QString outgoing = dir.filePath(QStringLiteral("Shop 1"));
        QDir().mkpath(outgoing);
        writeFile(outgoing + QStringLiteral("/Send Data.dll"), "new packet");
        // The drive holds an older, read-only packet: it is replaced.
        const QString drive = dir.filePath(QStringLiteral("drive"));
        QDir().mkpath(drive + QStringLiteral("/Shop 1"));
        writeFile(drive + QStringLiteral("/Shop 1/Send Data.dll"), "old");
        // Only the owner's read permission remains, so simply opening the old packet for writing
        // would be refused to an ordinary user.
        QFile::setPermissions(drive + QStringLiteral("/Shop 1/Send Data.dll"), QFileDevice::ReadOwner);
        QString error;
        QVERIFY2(copyFolderInto(outgoing, drive, &error), qPrintable(error));
        QCOMPARE(readFile(drive + QStringLiteral("/Shop 1/Send Data.dll")), QByteArray("new packet"));
        QVERIFY(!copyFolderInto(dir.filePath(QStringLiteral("none")), drive, &error));
        QVERIFY(!error.isEmpty());
        // A drive that went away: its root is never made, nothing lands on this computer.
        const QString gone = dir.filePath(QStringLiteral("media/DRV"));
        QVERIFY(!copyFolderInto(outgoing, gone, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(gone));

        kv::test::ProgramFolder program;
        // The setting is written before stagingFolder() is called below, so that the archive is
        // staged inside the temporary directory.
        program.setSetting(QStringLiteral("Exchange/Staging"), dir.filePath(QStringLiteral("staging")));
        StagedPacket staged;
        QVERIFY2(stagePacket(outgoing, QStringLiteral("Shop 1"), stagingFolder(), &staged, &error), qPrintable(error));
        QVERIFY(staged.archive.endsWith(QStringLiteral("/Shop 1.rar")));
        const QString out = dir.filePath(QStringLiteral("out.dll"));
        // The entry is looked up with its folder name in front: the archive holds the folder Shop
        // 1, not just the loose file.
        QCOMPARE(kv::archive::extractOne(staged.archive, QStringLiteral("Shop 1/Send Data.dll"), out).status,
                 kv::archive::ExtractStatus::Extracted);
        QCOMPARE(readFile(out), QByteArray("new packet"));
        removeStaging(staged);
        QVERIFY(!QFile::exists(staged.archive));
        QVERIFY(!QDir(staged.folder).exists());
    }

    void packetMail_data() { kv::test::engineRowsOnly(); }
    void packetMail()
    {
        KV_OPEN_SHOP(shop);
        kv::test::SmtpStandIn smtp;
        QVERIFY2(smtp.ok(), qPrintable(smtp.error()));
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Shop-1 A.rar"));
        writeFile(archive, QByteArray("PK\x03\x04 archive", 12));
        // The table is emptied first, so the row inserted next is the only one the account can be
        // read from.
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        shop.insert(QStringLiteral("MediaSetup"), {QStringLiteral("SMTPHost"), QStringLiteral("SenderEmail"), QStringLiteral("RecipientEmail"), QStringLiteral("SMTPPassword")},
                    {QStringLiteral("smtp.example.com"), QStringLiteral("shop@example.com"), QStringLiteral("ho@example.com"), QStringLiteral("secret")});

        kv::mail::SmtpAccount account = packetMailAccount(shop.db());
        QCOMPARE(account.host, QStringLiteral("smtp.example.com"));
        // The inserted row names no port, so 465 is what the account gets without one.
        QCOMPARE(account.port, 465);
        QCOMPARE(account.user, QStringLiteral("shop@example.com"));
        // Only the host, port and certificate authority file are pointed at the local server; the
        // user and password still come from the shop's row, so the login tests what was read from
        // the database.
        account.host = smtp.account().host;
        account.port = smtp.account().port;
        account.caFile = smtp.account().caFile;
        // The full qualification is needed: inside this class the plain name packetMail finds the
        // test method and hides the function of the namespace.
        const kv::mail::OutgoingMail mail = ::kv::hoexchange::packetMail(
            shop.db(), QStringLiteral("Shop-1 A"), archive, QDate(2024, 5, 14), QStringLiteral("d/M/yyyy"));
        QString error;
        QVERIFY2(kv::mail::sendMail(account, mail, &error), qPrintable(error));

        QCOMPARE(smtp.mails().size(), 1);
        QCOMPARE(smtp.envelope(1), QStringList({QStringLiteral("<shop@example.com>"), QStringLiteral("<ho@example.com>")}));
        const std::optional<kv::mail::MimeMessage> got = kv::mail::parseMessage(smtp.mails().at(0));
        QVERIFY(got);
        // The subject is the shop name, a tilde and the date in the format passed in: 14 May 2024
        // under d/M/yyyy gives 14/5/2024, with no leading zero.
        QCOMPARE(got->subject, QStringLiteral("Shop-1 A~14/5/2024"));
        QCOMPARE(got->from, QStringLiteral("shop@example.com"));
        QCOMPARE(got->to, QStringLiteral("ho@example.com"));
        QCOMPARE(got->text, QByteArray("Hi,\r\nThis is a system genarated mail from your Shop-1 A software.\r\n\r\n"
                                       "Best Regards,\r\nTavrin"));
        QCOMPARE(got->attachments.size(), size_t(1));
        QCOMPARE(got->attachments[0].fileName, QStringLiteral("Shop-1 A.rar"));
        QCOMPARE(got->attachments[0].content, readFile(archive));

        // A refused login: the transport's reason, never the password, and no mail.
        account.password = QStringLiteral("wrong-one");
        QVERIFY(!kv::mail::sendMail(account, mail, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains(QStringLiteral("wrong-one")));
        // The count is still 1 from the first delivery, so the refused attempt added nothing.
        QCOMPARE(smtp.mails().size(), 1);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included after
// it.
QTEST_MAIN(tst_senddispatch)
#include "tst_senddispatch.moc"
