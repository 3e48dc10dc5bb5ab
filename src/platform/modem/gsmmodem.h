#pragma once

// A GSM modem on a serial port, sending one text message at a time with AT commands in
// text mode. The port and its speed come from [Modem] Port and Speed in Help/Kelvora.ini;
// [Modem] TimeoutMs bounds the wait for each answer.

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace kv::modem {

class GsmModem
{
public:
    GsmModem();
    ~GsmModem();
    GsmModem(const GsmModem &) = delete;
    GsmModem &operator=(const GsmModem &) = delete;

    // Opens the configured port; false with errorDescription() when it cannot be opened.
    bool OpenCOMPort();
    // "7": GSM 7-bit text (the only encoding spoken).
    QString CharEncoding = QStringLiteral("7");
    // Relative validity: "1D" one day; also "<n>H" (1-12), "<n>D" (2-30), "<n>W" (5-63).
    QString ValidityPeriod = QStringLiteral("1D");
    // Sends the text to the number and returns when the modem has answered. The two last
    // arguments are kept for callers that pass them; they are not used.
    void SendMessage(const QString &text, const QString &number, short = 0, short = 0);
    // 0 after a successful send; the modem's CMS/CME error number, or -1 for any other
    // failure.
    int ErrorNo() const { return m_errorNo; }
    QString errorDescription() const { return m_error; }

    // The validity byte of AT+CSMP for a period text; -1 for a text that is not a period.
    static int validityByte(const QString &period);
    // Text as GSM 7-bit characters travel in text mode; others become '?'.
    static QByteArray toGsmText(const QString &text);

private:
    bool command(const QByteArray &line, const QByteArray &expect);
    void fail(int number, const QString &text);

    std::unique_ptr<QIODevice> m_port; // the open port
    int m_timeoutMs = 10000;
    int m_errorNo = 0;
    QString m_error;
};

} // namespace kv::modem
