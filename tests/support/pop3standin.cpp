/*
 * Runs a POP3 server as a child process on mails written to a temporary folder, and builds the
 * mails to put there. The constructor writes the mails, has openssl make a certificate, starts the
 * server and reads its port from the first line it prints. That port and certificate go into
 * account(), so ok() must hold before the account is used.
 */
#include "pop3standin.h"

#include <QDir>
#include <QFile>

namespace kv::test {

QByteArray goodsMail(const QString &subject, const QList<QPair<QString, QByteArray>> &attachments)
{
    // The subject goes into the header unencoded, so a test can pass one already in encoded form.
    QByteArray m = "From: ho@example.com\r\nTo: box@example.com\r\nSubject: " + subject.toUtf8()
                 + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
                   "--XX\r\nContent-Type: text/plain\r\n\r\nGoods.\r\n";
    for (const auto &[name, bytes] : attachments)
        m += "--XX\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"" + name.toUtf8() + "\"\r\n\r\n"
           + bytes.toBase64() + "\r\n";
    // The final boundary ends the multipart body; with no attachments the mail has just its text
    // part.
    return m + "--XX--\r\n";
}

Pop3StandIn::Pop3StandIn(const QList<QByteArray> &mails, bool offerStls)
{
    const QString mailDir = m_dir.filePath(QStringLiteral("mails"));
    QDir().mkpath(mailDir);
    for (int i = 0; i < mails.size(); ++i) {
        // Padding to four digits makes name order follow list order: the first mail is 0001.eml,
        // and 0010.eml sorts after 0002.eml.
        QFile f(mailDir + QStringLiteral("/%1.eml").arg(i + 1, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(mails.at(i));
    }
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
         QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make the test certificate");
        return;
    }
    QStringList args {QStringLiteral(KELVORA_SOURCE_DIR "/tests/support/pop3server.py"),
                      QStringLiteral("--mails"), mailDir};
    if (offerStls)
        args << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
    // Error output goes to the test's own, which leaves standard output for the port line.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("python3"), args);
    if (!m_server.waitForReadyRead(10000)) {
        m_error = QStringLiteral("the POP3 stand-in did not start");
        return;
    }
    // Text that is not a number gives 0, which ok() reports as a failure.
    m_port = m_server.readLine().trimmed().toInt();
}

Pop3StandIn::~Pop3StandIn()
{
    m_server.kill();
    m_server.waitForFinished(5000);
}

kv::mail::Pop3Account Pop3StandIn::account() const
{
    kv::mail::Pop3Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = m_port;
    a.user = QStringLiteral("box");
    a.password = QStringLiteral("secret");
    a.caFile = m_dir.filePath(QStringLiteral("cert.pem"));
    a.timeoutSeconds = 10;
    return a;
}

} // namespace kv::test
