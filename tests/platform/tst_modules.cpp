// The modules the program loads on first use: found through the seam, refused clearly when
// missing or of another version; and the address check that needs no network library.

#include "platform/modules.h"
#include "platform/net/ipaddress.h"
#include "platform/net/netprobe.h"
#include "platform/report/printmodule.h"

#include <QHostAddress>
#include <QPrinterInfo>
#include <QTcpServer>
#include <QTest>

#include <stdexcept>

namespace {

// A table type needs only these two constants to be asked for through get(), so a refusal can be
// provoked without a real function table.
struct MissingModule
{
    static constexpr const char *kModule = "kelvora_nosuch";
    static constexpr int kVersion = 1;
};

// Uses the name of the real network module with a version it doesn't have, so the refusal must
// come from the version check and not from a failed load.
struct NetOfAnotherVersion
{
    static constexpr const char *kModule = "kelvora_net";
    static constexpr int kVersion = 999;
};

// Asks for the module and hands back the text of the exception. An empty result means the module
// was accepted, which makes the contains() checks of the caller fail.
template <class Table>
QString refusal()
{
    try {
        kv::modules::get<Table>();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestModules : public QObject
{
    Q_OBJECT

private slots:
    void refusedModulesAreNamed()
    {
        const QString missing = refusal<MissingModule>();
        QVERIFY2(missing.contains(QLatin1String("kelvora_nosuch could not be loaded")), qPrintable(missing));
        const QString other = refusal<NetOfAnotherVersion>();
        QVERIFY2(other.contains(QLatin1String("kelvora_net belongs to another version")), qPrintable(other));
    }

    void networkWorkThroughItsModule()
    {
        QTcpServer server;
        // No port is given, so the system picks a free one, and parallel runs don't collide.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Read while the server listens, because serverPort() is 0 once it is closed and the
        // second probe needs the same number.
        const int port = server.serverPort();
        // The system completes the connection for a listening socket, so the server needs no event
        // loop or accept call here.
        QVERIFY(kv::net::acceptsConnection(QStringLiteral("127.0.0.1"), port, 5000));
        server.close();
        QVERIFY(!kv::net::acceptsConnection(QStringLiteral("127.0.0.1"), port, 5000));
    }

    void printerThroughItsModule()
    {
        // Both sides ask the same machine, so the test also holds where there is no default
        // printer and the name is empty.
        QCOMPARE(kv::report::printModule().defaultPrinter(), QPrinterInfo::defaultPrinterName());
    }

    void ipAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        // The refused rows sit close to good ones: a blank in front, brackets, a zone mark with no
        // zone after it, a zone with further text. A host name is no address either.
        const std::pair<const char *, bool> rows[] = {
            {"192.168.10.4", true}, {"::1", true}, {"fe80::1%eth0", true}, {"2001:db8::8a2e:370:7334", true},
            {"::ffff:10.0.0.1", true}, {"", false}, {"1.2.3", false}, {"256.1.1.1", false},
            {" 10.0.0.1", false}, {"[::1]", false}, {"fe80::1%", false}, {"fe80::1%eth0;x=1", false},
            {"SHOPSRV", false},
        };
        // The empty text gets a readable row name in place of an empty one.
        for (const auto &[text, ok] : rows)
            QTest::newRow(*text ? text : "(empty)") << QString::fromLatin1(text) << ok;
    }
    void ipAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(kv::net::isIpAddress(text), address);
    }
};

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
