// The layers the head-office exchange rests on: archives read safely, a POP3 mailbox read over
// STLS with a verified certificate, mails parsed, volume serial numbers.

#include "support/pop3standin.h"

#include "platform/archive/archive.h"
#include "platform/drives/drives.h"
#include "platform/mail/mimemessage.h"
#include "platform/mail/pop3.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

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

    // STLS is taken when offered and the certificate is checked against the test's own CA;
    // a certificate the client does not trust, a server without STLS when TLS is demanded,
    // and a wrong password fail, none of them naming the password.
    void pop3_data()
    {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("offerStls");
        QTest::addColumn<bool>("requireTls");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reads");
        // clang-format off
        QTest::newRow("STLS, trusted")          << true  << true  << false << "secret" << true;
        QTest::newRow("STLS, untrusted")        << false << true  << false << "secret" << false;
        QTest::newRow("no STLS, TLS demanded")  << true  << false << true  << "secret" << false;
        QTest::newRow("wrong password")         << true  << true  << false << "hunter2" << false;
        // clang-format on
    }
    void pop3()
    {
        QFETCH(bool, trustCa);
        QFETCH(bool, offerStls);
        QFETCH(bool, requireTls);
        QFETCH(QString, password);
        QFETCH(bool, reads);
        test::Pop3StandIn box({test::goodsMail(QStringLiteral("one"), {}), test::goodsMail(QStringLiteral("two"), {})}, offerStls);
        QVERIFY2(box.ok(), qPrintable(box.error()));
        mail::Pop3Account account = box.account();
        account.password = password;
        account.requireTls = requireTls;
        if (!trustCa)
            account.caFile.clear();
        mail::Pop3Mailbox mailbox(account);
        const std::optional<int> count = mailbox.messageCount();
        QCOMPARE(bool(count), reads);
        if (!reads) {
            QVERIFY(!mailbox.error().isEmpty());
            QVERIFY(!mailbox.error().contains(password));
            return;
        }
        QCOMPARE(*count, 2);
        const std::optional<QByteArray> second = mailbox.message(2);
        QVERIFY(second);
        QCOMPARE(mail::parseMessage(*second)->subject, QStringLiteral("two"));
    }
};

QTEST_MAIN(tst_exchange_layers)
#include "tst_exchange_layers.moc"
