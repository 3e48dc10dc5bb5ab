/*
 * Sends a text message as a fixed run of AT commands over a serial port opened through the modem
 * module. OpenCOMPort has to succeed first; SendMessage then checks its settings and the number
 * before a byte is written. Each command waits for its answer before the next one goes out, and
 * the first failure ends the run. SendMessage returns nothing: the outcome is left in the error
 * number and text.
 */
#include "gsmmodem.h"

#include "modemmodule.h"

#include "platform/programfolder.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <exception>

namespace kv::modem {

GsmModem::GsmModem() = default;

GsmModem::~GsmModem() = default;

// Records success too: number 0 with an empty text clears what an earlier call left.
void GsmModem::fail(int number, const QString &text)
{
    m_errorNo = number;
    m_error = text;
}

bool GsmModem::OpenCOMPort()
{
    const QString port = kv::setting(QStringLiteral("Modem/Port")).toString().trimmed();
    bool ok = false;
    const int speed = kv::setting(QStringLiteral("Modem/Speed"), 9600).toInt(&ok);
    const int timeout = kv::setting(QStringLiteral("Modem/TimeoutMs"), 10000).toInt();
    m_timeoutMs = timeout > 0 ? timeout : 10000;
    if (port.isEmpty()) {
        fail(-1, QStringLiteral("No modem port is set ([Modem] Port in Help/Kelvora.ini)."));
        return false;
    }
    // The old port is let go first, since opening the same device again while it is still held
    // would be refused. It also leaves no port behind when the opening below fails.
    m_port.reset();
    QString error;
    // Reaching the module throws when it cannot be loaded; caught here, that becomes an ordinary
    // opening error with its reason in the text.
    try {
        m_port = modemModule().openPort(port, ok && speed > 0 ? speed : 9600, &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!m_port) {
        fail(-1, QStringLiteral("The modem port %1 cannot be opened: %2").arg(port, error));
        return false;
    }
    fail(0, QString());
    return true;
}

int GsmModem::validityByte(const QString &period)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)([HDW])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(period.trimmed());
    if (!m.hasMatch())
        return -1;
    // A number too large for an int comes out as 0, which no branch below accepts, so it ends as
    // -1.
    const int n = m.captured(1).toInt();
    const QChar unit = m.captured(2).at(0).toUpper();
    // Hours count in steps of five minutes, less one: "12H" gives 143. "1D" and "24H" both give
    // 167, "30D" gives 196 and "63W" gives 255. Values between the ranges, such as "13H", fall
    // through to -1.
    if (unit == QLatin1Char('H') && n >= 1 && n <= 12)
        return n * 12 - 1;
    if (unit == QLatin1Char('H') && n == 24)
        return 167;
    if (unit == QLatin1Char('D') && n == 1)
        return 167;
    if (unit == QLatin1Char('D') && n >= 2 && n <= 30)
        return 166 + n;
    if (unit == QLatin1Char('W') && n >= 5 && n <= 63)
        return 192 + n;
    return -1;
}

QByteArray GsmModem::toGsmText(const QString &text)
{
    // The printable ASCII characters GSM 7-bit shares with ASCII in text mode, and line ends.
    static const QString plain = QStringLiteral(
        " !\"#%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
        "@$_\r\n");
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(plain.contains(c) ? char(c.unicode()) : '?');
    return out;
}

// Writes a command line and reads until the expected answer, an error, or the timeout.
bool GsmModem::command(const QByteArray &line, const QByteArray &expect)
{
    m_port->write(line);
    modemModule().flush(m_port.get());
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    static const QRegularExpression cmsError(QStringLiteral("\\+CM[SE] ERROR: *(\\d+)"));
    // An answer may come in pieces, so the bytes are gathered and the whole is searched again
    // after each read. The clock covers the whole answer, not each piece.
    while (clock.elapsed() < m_timeoutMs) {
        if (m_port->bytesAvailable() == 0
            && !m_port->waitForReadyRead(int(m_timeoutMs - clock.elapsed())))
            break;
        answer += m_port->readAll();
        const QString text = QString::fromLatin1(answer);
        const QRegularExpressionMatch e = cmsError.match(text);
        if (e.hasMatch()) {
            // "+CMS ERROR: 500" leaves 500 as the error number and the whole phrase as the text.
            fail(e.captured(1).toInt(), e.captured(0));
            return false;
        }
        if (text.contains(QLatin1String("\r\nERROR")) || text.startsWith(QLatin1String("ERROR"))) {
            fail(-1, QStringLiteral("The modem refused %1").arg(QString::fromLatin1(line).trimmed()));
            return false;
        }
        if (answer.contains(expect))
            return true;
    }
    fail(-1, QStringLiteral("The modem did not answer %1").arg(QString::fromLatin1(line).trimmed()));
    return false;
}

void GsmModem::SendMessage(const QString &text, const QString &number, short, short)
{
    if (!m_port || !m_port->isOpen()) {
        fail(-1, QStringLiteral("The modem port is not open."));
        return;
    }
    if (CharEncoding.trimmed() != QLatin1String("7")) {
        fail(-1, QStringLiteral("Only 7-bit text is supported."));
        return;
    }
    const int validity = validityByte(ValidityPeriod);
    if (validity < 0) {
        fail(-1, QStringLiteral("'%1' is not a validity period.").arg(ValidityPeriod));
        return;
    }
    // Only digits and one leading plus get through, so the number cannot close the quotes or end
    // the command line it is put into below.
    static const QRegularExpression dialable(QStringLiteral("^\\+?[0-9]{3,20}$"));
    if (!dialable.match(number.trimmed()).hasMatch()) {
        fail(-1, QStringLiteral("'%1' is not a telephone number.").arg(number));
        return;
    }
    fail(0, QString());
    const QByteArray ok("\r\nOK\r\n");
    // The order matters: text mode and character set first, then the validity ("1D" sends
    // AT+CSMP=17,167,0,0), then the number. The modem takes the text only after its "> " prompt,
    // and Ctrl-Z (0x1A) ends and sends it. The chain stops at the first failure, whose error
    // command() has already recorded.
    if (!command("AT+CMGF=1\r", ok) || !command("AT+CSCS=\"GSM\"\r", ok)
        || !command(QByteArray("AT+CSMP=17,") + QByteArray::number(validity) + ",0,0\r", ok)
        || !command("AT+CMGS=\"" + number.trimmed().toLatin1() + "\"\r", "> ")
        || !command(toGsmText(text) + '\x1A', "+CMGS:"))
        return;
    fail(0, QString());
}

} // namespace kv::modem
