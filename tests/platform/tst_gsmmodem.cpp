// The GSM modem on a pseudo-terminal: the AT conversation of one message, the modem's
// error, and a port that cannot be opened.

#include "support/databases/fixture.h"
#include "support/standins/scriptedmodem.h"

#include "platform/modem/gsmmodem.h"

#include <QTest>

using kv::modem::GsmModem;

// Each test builds its own fixture folder, since the modem's port is read from settings. No
// physical modem is needed: what the class writes is compared with the scripted modem's record.
class TestGsmModem : public QObject
{
    Q_OBJECT

private slots:
    // A whole send: settings first, then the port, the message properties, and SendMessage, after
    // which ErrorNo() must be 0.
    void sendsOneMessage()
    {
        kv::test::ProgramFolder folder;
        kv::test::ScriptedModem modem;
        QVERIFY(modem.ok());
        folder.setSetting(QStringLiteral("Modem/Port"), modem.portName());
        folder.setSetting(QStringLiteral("Modem/Speed"), 115200);
        // The reply is set up before the port opens, so it is ready when the first command
        // arrives.
        modem.play(kv::test::ScriptedModem::answers("\r\n+CMGS: 1\r\n\r\nOK\r\n"));

        GsmModem gsm;
        QVERIFY2(gsm.OpenCOMPort(), qPrintable(gsm.errorDescription()));
        gsm.CharEncoding = QStringLiteral("7");
        // "1D" must come out as 167, the second number of the AT+CSMP command below;
        // validityAndText checks that conversion alone.
        gsm.ValidityPeriod = QStringLiteral("1D");
        gsm.SendMessage(QStringLiteral("Tsl: 15000\r\nRst:  9450"), QStringLiteral("01712345678"));
        QVERIFY2(gsm.ErrorNo() == 0, qPrintable(gsm.errorDescription()));
        // The list fixes the order as well as the bytes: text mode, character set, parameters,
        // recipient, then the text. Commands end in a carriage return, while the text ends in 0x1A
        // (Ctrl+Z), which tells the modem to send.
        QCOMPARE(modem.received(),
                 QList<QByteArray>({"AT+CMGF=1\r", "AT+CSCS=\"GSM\"\r", "AT+CSMP=17,167,0,0\r",
                                    "AT+CMGS=\"01712345678\"\r",
                                    "Tsl: 15000\r\nRst:  9450\x1A"}));
    }

    void modemError()
    {
        kv::test::ProgramFolder folder;
        kv::test::ScriptedModem modem;
        QVERIFY(modem.ok());
        folder.setSetting(QStringLiteral("Modem/Port"), modem.portName());
        // The number after "CMS ERROR:" becomes ErrorNo(), and the line itself, without its line
        // ends, becomes the description.
        modem.play(kv::test::ScriptedModem::answers("\r\n+CMS ERROR: 500\r\n"));
        GsmModem gsm;
        QVERIFY(gsm.OpenCOMPort());
        gsm.SendMessage(QStringLiteral("x"), QStringLiteral("01712345678"));
        QVERIFY2(gsm.ErrorNo() == 500, qPrintable(gsm.errorDescription()));
        QCOMPARE(gsm.errorDescription(), QStringLiteral("+CMS ERROR: 500"));
    }

    void portCannotOpen()
    {
        // Two ways to fail: with no port set the description has to name the setting, and with a
        // path that doesn't exist it only has to say something.
        kv::test::ProgramFolder folder;
        GsmModem unset;
        QVERIFY(!unset.OpenCOMPort());
        QVERIFY(unset.errorDescription().contains(QLatin1String("[Modem] Port")));
        folder.setSetting(QStringLiteral("Modem/Port"), folder.file(QStringLiteral("no-such-port")));
        GsmModem missing;
        QVERIFY(!missing.OpenCOMPort());
        QVERIFY(!missing.errorDescription().isEmpty());
    }

    void validityAndText()
    {
        // Up to a day the byte counts half hours above 143, which is 12 hours: 24 hours is 143 +
        // 24 = 167. Beyond a day it is the days plus 166, so 3 days is 169. Text that can't be
        // read gives -1.
        QCOMPARE(GsmModem::validityByte(QStringLiteral("1D")), 167);
        QCOMPARE(GsmModem::validityByte(QStringLiteral("12H")), 143);
        QCOMPARE(GsmModem::validityByte(QStringLiteral("3D")), 169);
        QCOMPARE(GsmModem::validityByte(QStringLiteral("soon")), -1);
        // The euro sign becomes a question mark, one character for one, instead of being dropped.
        QCOMPARE(GsmModem::toGsmText(QStringLiteral("Rst: 9\u20AC")), QByteArray("Rst: 9?"));
    }
};

QTEST_MAIN(TestGsmModem)
#include "tst_gsmmodem.moc"
