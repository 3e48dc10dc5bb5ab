// The key derivation under the stored password hashes: the published PBKDF2-HMAC-SHA256
// answers, and the same keys as Qt's own digestor, which wrote the hashes shops hold.

#include "core/passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QTest>

// Checks kv::core::pbkdf2Sha256 against two references: keys written out as hex, and what
// QPasswordDigestor derives from the same input. Each test is a pair of slots: the _data slot
// fills a table, then Qt Test runs the slot of the same name once per row. QFETCH finds a value by
// column name, so its name and type must match the addColumn line.
class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void publishedKeys_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("key");
        // Two blocks of output each.
        QTest::newRow("one round") << QByteArray("passwd") << QByteArray("salt") << 1
                                   << QByteArray::fromHex(
                                          "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                          "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("80000 rounds") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                      << QByteArray::fromHex(
                                             "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                             "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }
    void publishedKeys()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, key);
        // The expected key sets the length asked for: 128 hex digits decode to 64 bytes, two
        // SHA-256 digests of 32.
        QCOMPARE(kv::core::pbkdf2Sha256(password, salt, iterations, int(key.size())).toHex(),
                 key.toHex());
    }

    void sameAsQtDigestor_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("length");
        QTest::newRow("stored hash") << QByteArray("Boss#9") << 1000 << 32;
        // Shorter than one 32-byte digest, so the block must be cut to 20 bytes.
        QTest::newRow("part of a block") << QByteArray("x") << 3 << 20;
        // 70 bytes are 32 + 32 + 6, so the third block is cut. The password is five bytes of
        // UTF-8, not three characters.
        QTest::newRow("three blocks") << QByteArray("\xc3\xa9t\xc3\xa9") << 7 << 70;
        QTest::newRow("empty password") << QByteArray() << 2 << 32;
    }
    void sameAsQtDigestor()
    {
        QFETCH(QByteArray, password);
        QFETCH(int, iterations);
        QFETCH(int, length);
        // Sixteen bytes starting with a zero: a salt read as a C string would come out empty.
        const QByteArray salt = QByteArray::fromHex("00ff10203040506070800a0b0c0d0e0f");
        QCOMPARE(kv::core::pbkdf2Sha256(password, salt, iterations, length).toHex(),
                 QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                                   iterations, length)
                     .toHex());
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
