// The layers the head-office exchange rests on: archives read safely (RAR ones too), a POP3
// mailbox read over TLS with a verified certificate, mails parsed, servers that never answer,
// work run off the window's thread, volume serial numbers.

#include "support/standins/pop3standin.h"

#include "platform/archive/archive.h"
#include "platform/drives/drives.h"
#include "platform/mail/mimemessage.h"
#include "platform/mail/pop3.h"
#include "platform/mail/smtp.h"
#include "platform/net/offthread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kv;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets the flag after `ms` milliseconds, from a thread of its own (the call under test holds
// the test's thread); never when it goes first.
struct LateStop
{
    std::atomic<bool> flag {false};
    std::atomic<bool> gone {false};
    std::thread setter;
    explicit LateStop(int ms)
        : setter([this, ms] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!gone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!gone)
                flag = true;
        })
    {}
    ~LateStop()
    {
        gone = true;
        setter.join();
    }
};

} // namespace

Q_DECLARE_METATYPE(kv::test::Pop3StandIn::Tls)

class tst_exchange_layers : public QObject
{
    Q_OBJECT

private slots:
    void extractOne_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<qint64>("maxEntry");
        QTest::addColumn<int>("status");
        using S = archive::ExtractStatus;
        // clang-format off
        QTest::newRow("either slash, any case") << QStringList {"a.txt", "Shop-1G\\recive product.DLL"} << "shop-1g/Recive Product.dll" << qint64(1000) << int(S::Extracted);
        QTest::newRow("no such entry") << QStringList {"Shop-2G/Recive Product.dll"} << "Shop-1G/Recive Product.dll" << qint64(1000) << int(S::NotFound);
        QTest::newRow("a .. step refuses the archive") << QStringList {"Shop-1G/Recive Product.dll", "../x"} << "Shop-1G/Recive Product.dll" << qint64(1000) << int(S::Unsafe);
        QTest::newRow("an absolute path refuses it") << QStringList {"/etc/x", "Shop-1G/Recive Product.dll"} << "Shop-1G/Recive Product.dll" << qint64(1000) << int(S::Unsafe);
        QTest::newRow("entry above its limit") << QStringList {"Shop-1G/Recive Product.dll"} << "Shop-1G/Recive Product.dll" << qint64(4) << int(S::TooLarge);
        // clang-format on
    }
    void extractOne()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, wanted);
        QFETCH(qint64, maxEntry);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString content = writeFile(dir, QStringLiteral("content"), "packet bytes");
        QList<archive::Entry> list;
        for (const QString &e : entries)
            list.append({e, content});
        const QString zip = dir.filePath(QStringLiteral("a.rar")); // named as it travels
        QVERIFY(archive::writeZip(zip, list));
        const QString target = dir.filePath(QStringLiteral("out"));
        const archive::ExtractResult r = archive::extractOne(zip, wanted, target, {1 << 20, maxEntry});
        QCOMPARE(int(r.status), status);
        QCOMPARE(QFile::exists(target), status == int(archive::ExtractStatus::Extracted));
        if (QFile::exists(target)) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("packet bytes"));
        }
    }

    void damagedArchives()
    {
        QTemporaryDir dir;
        // Bytes that do not compress: the cut falls inside the entry's data.
        QByteArray noise(70000, 0);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        const QString big = writeFile(dir, QStringLiteral("big"), noise);
        const QString zip = dir.filePath(QStringLiteral("a.zip"));
        QVERIFY(archive::writeZip(zip, {{QStringLiteral("p"), big}}));
        QVERIFY(QFile::resize(zip, 30000));
        QCOMPARE(archive::extractOne(zip, QStringLiteral("p"), dir.filePath(QStringLiteral("o1"))).status,
                 archive::ExtractStatus::Damaged);
        QCOMPARE(archive::extractOne(big, QStringLiteral("p"), dir.filePath(QStringLiteral("o2"))).status,
                 archive::ExtractStatus::Damaged);
        QCOMPARE(archive::extractOne(big, QStringLiteral("p"), dir.filePath(QStringLiteral("o3")), {100, 100}).status,
                 archive::ExtractStatus::TooLarge);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("o1"))));
    }

    // Archives made by RAR (libarchive's own samples, see tests/platform/data): a folder entry
    // is checked by its path and passed over; the packet's name standing for a folder is
    // refused.
    void rarArchives_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("content");
        using S = archive::ExtractStatus;
        // clang-format off
        QTest::newRow("RAR 5, folder entries beside the files") << "rar5-folder-entries.rar" << "readonly.txt" << int(S::Extracted) << QByteArray("12345678 \r\n");
        QTest::newRow("RAR 5, a folder asked for") << "rar5-folder-entries.rar" << "dir_readonly" << int(S::Unsafe) << QByteArray();
        QTest::newRow("RAR 4, the file in its folder") << "rar4-folder-entries.rar" << "TESTDIR\\test.txt" << int(S::Extracted) << QByteArray("test text file\r\n");
        QTest::newRow("RAR 4, another shop's packet") << "rar4-folder-entries.rar" << "Shop-1G/Recive Product.dll" << int(S::NotFound) << QByteArray();
        // clang-format on
    }
    void rarArchives()
    {
        QFETCH(QString, file);
        QFETCH(QString, wanted);
        QFETCH(int, status);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out"));
        const archive::ExtractResult r = archive::extractOne(
            QStringLiteral(KELVORA_SOURCE_DIR "/tests/platform/data/") + file, wanted, target);
        QVERIFY2(int(r.status) == status, qPrintable(r.detail));
        QCOMPARE(QFile::exists(target), status == int(archive::ExtractStatus::Extracted));
        if (!content.isEmpty())
            QCOMPARE(readFile(target), content);
    }

    // Entries that inflate far beyond the archive are a bomb, not a packet: refused as damaged
    // as soon as the inflated bytes pass the bound, whatever each entry's own limit. Bytes
    // that do not compress pass under the same limits.
    void inflationBounded_data()
    {
        QTest::addColumn<bool>("zeros");
        QTest::addColumn<int>("status");
        QTest::newRow("2 MiB of zeros, about 1000 to 1") << true << int(archive::ExtractStatus::Damaged);
        QTest::newRow("2 MiB of noise") << false << int(archive::ExtractStatus::Extracted);
    }
    void inflationBounded()
    {
        QFETCH(bool, zeros);
        QFETCH(int, status);
        QTemporaryDir dir;
        QByteArray bytes(2 << 20, 0);
        if (!zeros)
            QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString content = writeFile(dir, QStringLiteral("content"), bytes);
        const QString zip = dir.filePath(QStringLiteral("a.zip"));
        QVERIFY(archive::writeZip(zip, {{QStringLiteral("Shop-1G/Recive Product.dll"), content}}));
        archive::Limits limits;
        limits.maxArchiveBytes = 8 << 20;
        limits.maxEntryBytes = 64 << 20;
        limits.maxInflationRatio = 100;
        limits.inflationFloorBytes = 1 << 20;
        const QString target = dir.filePath(QStringLiteral("out"));
        QCOMPARE(int(archive::extractOne(zip, QStringLiteral("Shop-1G/Recive Product.dll"), target, limits).status), status);
        QCOMPARE(QFile::exists(target), !zeros);

        // A check asked to stop stops, and leaves nothing.
        QFile::remove(target);
        const std::atomic<bool> stop {true};
        QCOMPARE(archive::extractOne(zip, QStringLiteral("Shop-1G/Recive Product.dll"), target, limits, &stop).status,
                 archive::ExtractStatus::Cancelled);
        QVERIFY(!QFile::exists(target));
    }

    void serials_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("serial");
        // clang-format off
        QTest::newRow("FAT, positive") << "1234-ABCD" << "305441741";
        QTest::newRow("FAT, negative") << "ABCD-1234" << "-1412623820";
        QTest::newRow("NTFS, low 32 bits") << "0123456789ABCDEF" << "-1985229329";
        QTest::newRow("other UUID as it is") << "0b4f6c1e-aaaa-bbbb-cccc-0123456789ab" << "0b4f6c1e-aaaa-bbbb-cccc-0123456789ab";
        // clang-format on
    }
    void serials()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, serial);
        QCOMPARE(drives::serialFromUuid(uuid), serial);
    }

    void parsesSubjectAndAttachments()
    {
        const QByteArray raw = test::goodsMail(QStringLiteral("=?UTF-8?B?U2hvcC0xfkd+MjAyNC0wNS0xNA==?="),
                                               {{QStringLiteral("Shop-1G.rar"), QByteArray("\x00\x01rar", 5)},
                                                {QStringLiteral("note.txt"), "hello"}});
        const std::optional<mail::MimeMessage> m = mail::parseMessage(raw);
        QVERIFY(m);
        QCOMPARE(m->subject, QStringLiteral("Shop-1~G~2024-05-14"));
        QCOMPARE(m->attachments.size(), size_t(2));
        QCOMPARE(m->attachments[0].fileName, QStringLiteral("Shop-1G.rar"));
        QCOMPARE(m->attachments[0].content, QByteArray("\x00\x01rar", 5));
        QCOMPARE(m->attachments[1].content, QByteArray("hello"));
    }

    // The mailbox is read over TLS only: STLS, or TLS from the first byte; the certificate is
    // checked against the test's own CA. A server without STLS is refused before the login
    // goes out unless plain POP3 is allowed; an untrusted certificate and a wrong password
    // fail, none of them naming the password. The header lines come without the body.
    void pop3_data()
    {
        using Tls = test::Pop3StandIn::Tls;
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<Tls>("server");
        QTest::addColumn<bool>("requireTls");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reads");
        // clang-format off
        QTest::newRow("STLS, trusted")            << true  << Tls::Stls     << true  << "secret"  << true;
        QTest::newRow("STLS, untrusted")          << false << Tls::Stls     << true  << "secret"  << false;
        QTest::newRow("TLS from the first byte")  << true  << Tls::Implicit << true  << "secret"  << true;
        QTest::newRow("no STLS, TLS demanded")    << true  << Tls::None     << true  << "secret"  << false;
        QTest::newRow("no STLS, plain allowed")   << true  << Tls::None     << false << "secret"  << true;
        QTest::newRow("STLS taken though plain allowed") << true << Tls::Stls << false << "secret" << true;
        QTest::newRow("wrong password")           << true  << Tls::Stls     << true  << "hunter2" << false;
        // clang-format on
    }
    void pop3()
    {
        using Tls = test::Pop3StandIn::Tls;
        QFETCH(bool, trustCa);
        QFETCH(Tls, server);
        QFETCH(bool, requireTls);
        QFETCH(QString, password);
        QFETCH(bool, reads);
        const QByteArray second = test::goodsMail(QStringLiteral("two"), {});
        test::Pop3StandIn box({test::goodsMail(QStringLiteral("one"), {}), second}, server);
        QVERIFY2(box.ok(), qPrintable(box.error()));
        mail::Pop3Account account = box.account();
        account.password = password;
        account.requireTls = requireTls;
        account.implicitTls = server == Tls::Implicit;
        if (!trustCa)
            account.caFile.clear();
        mail::Pop3Mailbox mailbox(account);
        const std::optional<int> count = mailbox.messageCount();
        QCOMPARE(bool(count), reads);
        // The login went out over TLS, or in clear only where plain POP3 was allowed.
        for (const QString &c : box.commands())
            if (c.startsWith(QLatin1String("USER")) || c.startsWith(QLatin1String("PASS")))
                QVERIFY2(c.endsWith(QLatin1String(" tls")) || (server == Tls::None && !requireTls), qPrintable(c));
        if (!reads) {
            QVERIFY(!mailbox.error().isEmpty());
            QVERIFY(!mailbox.error().contains(password));
            if (server == Tls::None)
                QVERIFY(!box.commands().join(u' ').contains(QLatin1String("PASS")));
            return;
        }
        QCOMPARE(*count, 2);
        const std::optional<QByteArray> head = mailbox.headers(2);
        QVERIFY2(head, qPrintable(mailbox.error()));
        QCOMPARE(mail::parseMessage(*head)->subject, QStringLiteral("two"));
        QVERIFY(!head->contains("Goods."));
        const std::optional<QByteArray> whole = mailbox.message(2);
        QVERIFY(whole);
        QVERIFY(whole->contains("Goods."));
    }

    // A server that takes the connection and never answers: the mail transports give up at
    // their silence limit, or at once when asked to stop, and say which.
    void silentServers_data()
    {
        QTest::addColumn<bool>("pop3");
        QTest::addColumn<bool>("stop");
        QTest::newRow("POP3, silence limit") << true << false;
        QTest::newRow("POP3, stopped") << true << true;
        QTest::newRow("SMTP, silence limit") << false << false;
        QTest::newRow("SMTP, stopped") << false << true;
    }
    void silentServers()
    {
        QFETCH(bool, pop3);
        QFETCH(bool, stop);
        test::SilentStandIn silent;
        QVERIFY(silent.ok());
        // Stopped: limits far beyond the test's patience, the flag set after 300 ms.
        const int limit = stop ? 60 : 1;
        LateStop late(stop ? 300 : 60000);
        const std::atomic<bool> never {false};
        const std::atomic<bool> *flag = stop ? &late.flag : &never;
        QElapsedTimer t;
        t.start();
        bool ok = true;
        bool cancelled = false;
        QString error;
        if (pop3) {
            mail::Pop3Account a {QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("box"), QStringLiteral("secret")};
            a.connectSeconds = limit;
            a.silenceSeconds = limit;
            mail::Pop3Mailbox box(a, flag);
            ok = bool(box.messageCount());
            cancelled = box.cancelled();
            error = box.error();
        } else {
            QTemporaryDir dir;
            mail::SmtpAccount a {QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("shop"), QStringLiteral("secret")};
            a.connectSeconds = limit;
            a.silenceSeconds = limit;
            const mail::OutgoingMail m {QStringLiteral("a@b.c"), QStringLiteral("d@e.f"), QStringLiteral("s"), QStringLiteral("t"),
                                        writeFile(dir, QStringLiteral("p.rar"), "x"), QStringLiteral("p.rar")};
            ok = mail::sendMail(a, m, &error, flag, &cancelled);
        }
        QVERIFY(!ok);
        QCOMPARE(cancelled, stop);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!error.contains(QLatin1String("secret")));
    }

    // Work run off the caller's thread: what it says and its end arrive on the caller's
    // thread; a stop is seen by the work; one work at a time; an exception becomes the
    // failure's text; a runner that goes stops its work and waits for it.
    void offThread()
    {
        net::OffThread work;
        QSignalSpy said(&work, &net::OffThread::saying);
        QSignalSpy done(&work, &net::OffThread::finished);
        std::atomic<Qt::HANDLE> worker {nullptr};
        QVERIFY(work.start([&](const net::Job &job) {
            worker = QThread::currentThreadId();
            job.say(QStringLiteral("busy"));
            while (!job.cancelled())
                QThread::msleep(5);
        }));
        QVERIFY(!work.start([](const net::Job &) {}));
        QVERIFY(work.running());
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("busy"));
        QVERIFY(done.isEmpty());
        work.cancel();
        QVERIFY(done.wait(5000));
        QVERIFY(!work.running());
        QVERIFY(worker != QThread::currentThreadId());
        QVERIFY(work.failure().isEmpty());

        QVERIFY(work.start([](const net::Job &) { throw std::runtime_error("broken"); }));
        QVERIFY(done.wait(5000));
        QCOMPARE(work.failure(), QStringLiteral("broken"));

        std::atomic<bool> stopped {false};
        {
            net::OffThread going;
            going.start([&](const net::Job &job) {
                while (!job.cancelled())
                    QThread::msleep(5);
                stopped = true;
            });
        }
        QVERIFY(stopped);
    }
};

QTEST_MAIN(tst_exchange_layers)
#include "tst_exchange_layers.moc"
