#include "support/standins/pop3standin.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace kv::test {

// The subject and file names go into the headers as plain UTF-8 with no encoding or quoting, so
// the caller supplies a subject already encoded if the test needs that. An empty attachment list
// still gives a complete multipart mail with its text part.
QByteArray goodsMail(const QString &subject, const QList<QPair<QString, QByteArray>> &attachments)
{
    QByteArray m = "From: ho@example.com\r\nTo: box@example.com\r\nSubject: " + subject.toUtf8()
                 + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
                   "--XX\r\nContent-Type: text/plain\r\n\r\nGoods.\r\n";
    // Base64 has no hyphen in its alphabet, so no attachment's content can be mistaken for the
    // "--XX" boundary.
    for (const auto &[name, bytes] : attachments)
        m += "--XX\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"" + name.toUtf8() + "\"\r\n\r\n"
           + bytes.toBase64() + "\r\n";
    return m + "--XX--\r\n";
}

namespace {

// A certificate for 127.0.0.1 made for the test, as cert.pem and key.pem in the folder.
bool makeCertificate(const QTemporaryDir &dir, QString *error)
{
    QProcess openssl;
    // What openssl prints stays in the process's own buffer instead of mixing with the test's
    // output.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key without a passphrase, which a server started unattended could not type
    // in. The address stands in subjectAltName as an IP entry because TLS clients match an IP
    // address against that, not against the common name.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"),
                   QStringLiteral("-x509"),
                   QStringLiteral("-newkey"),
                   QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"),
                   QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem")),
                   QStringLiteral("-days"),
                   QStringLiteral("1"),
                   QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished is also false when openssl could not be started at all, so a machine without
    // it ends here too.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl could not make the test certificate");
        return false;
    }
    return true;
}

// Starts the stand-in script; its first line is its port (0 when it did not start).
int startScript(QProcess &server, const char *script, QStringList args)
{
    // The script's path goes first: Python takes what follows it as the script's own arguments.
    args.prepend(QStringLiteral(KELVORA_SOURCE_DIR "/tests/support/standins/") + QLatin1String(script));
    // Errors from the script show up in the test's output, while its standard output stays
    // readable here for the port line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(KELVORA_TEST_PYTHON), args);
    // A loaded machine may take a while to start Python: wait for the whole first line.
    QDeadlineTimer deadline(60000);
    // One read may bring only part of the line, hence the loop. The turns share one deadline, so
    // slow pieces can not stretch the wait beyond 60 seconds, and a script that has ended is given
    // up at once.
    while (!server.canReadLine()) {
        if (server.state() == QProcess::NotRunning || deadline.hasExpired()
            || !server.waitForReadyRead(int(deadline.remainingTime())))
            return 0;
    }
    // toInt gives 0 for text that is no number, so an unexpected first line counts as a failed
    // start as well.
    return server.readLine().trimmed().toInt();
}

// Called from the destructors' bodies, while the members still live: the process is waited for
// before QTemporaryDir removes the folder it works in. For a server that was never started both
// calls do nothing.
void stop(QProcess &server)
{
    server.kill();
    server.waitForFinished(5000);
}

} // namespace

// Puts the mails on disk first, then makes the certificate, then starts the server, since the
// script is given the paths of both. When a step fails the object still exists, with ok() false
// and error() telling which step it was.
Pop3StandIn::Pop3StandIn(const QList<QByteArray> &mails, Tls tls, StandInLogin login)
    : m_login(std::move(login))
{
    const QString mailDir = m_dir.filePath(QStringLiteral("mails"));
    QDir().mkpath(mailDir);
    for (int i = 0; i < mails.size(); ++i) {
        // The number is padded to four digits (0001.eml, 0002.eml), so sorting by name keeps the
        // list's order up to 9999 mails. The file is closed at the end of each turn, so its
        // content is written out before the server starts.
        QFile f(mailDir + QStringLiteral("/%1.eml").arg(i + 1, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(mails.at(i));
    }
    if (!makeCertificate(m_dir, &m_error))
        return;
    QStringList args {QStringLiteral("--mails"), mailDir, QStringLiteral("--log"),
                      m_dir.filePath(QStringLiteral("commands.log")), QStringLiteral("--user"),
                      m_login.user, QStringLiteral("--password"), m_login.password};
    // Stls and Implicit both pass the certificate and differ only in --implicit; None passes
    // neither, though the certificate is still made and named in the account.
    if (tls != Tls::None)
        args << QStringLiteral("--cert") << m_dir.filePath(QStringLiteral("cert.pem"))
             << QStringLiteral("--key") << m_dir.filePath(QStringLiteral("key.pem"));
    if (tls == Tls::Implicit)
        args << QStringLiteral("--implicit");
    m_port = startScript(m_server, "pop3server.py", args);
    if (m_port <= 0)
        m_error = QStringLiteral("the POP3 stand-in did not start");
}

Pop3StandIn::~Pop3StandIn()
{
    stop(m_server);
}

namespace {

// The account of a stand-in: on 127.0.0.1, its login, its test certificate trusted.
template<class Account>
Account standInAccount(int port, const StandInLogin &login, const QTemporaryDir &dir)
{
    // One template serves POP3 and SMTP because both account types have these same fields.
    Account a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.user = login.user;
    a.password = login.password;
    // The certificate is self-signed, so it is its own authority and serves as the CA file too.
    a.caFile = dir.filePath(QStringLiteral("cert.pem"));
    a.connectSeconds = 10;
    a.silenceSeconds = 10;
    return a;
}

} // namespace

kv::mail::Pop3Account Pop3StandIn::account() const
{
    return standInAccount<kv::mail::Pop3Account>(m_port, m_login, m_dir);
}

QStringList Pop3StandIn::commands() const
{
    QFile f(m_dir.filePath(QStringLiteral("commands.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The newline that ends the log would otherwise add an empty last entry.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// There is no plain variant here: the script is given the certificate each time, so without one it
// is not started.
SmtpStandIn::SmtpStandIn(StandInLogin login)
    : m_login(std::move(login))
{
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    if (!makeCertificate(m_dir, &m_error))
        return;
    m_port = startScript(m_server, "smtpserver.py",
                         {QStringLiteral("--out"), out, QStringLiteral("--cert"),
                          m_dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("--key"),
                          m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("--user"),
                          m_login.user, QStringLiteral("--password"), m_login.password});
    if (m_port <= 0)
        m_error = QStringLiteral("the SMTP stand-in did not start");
}

SmtpStandIn::~SmtpStandIn()
{
    stop(m_server);
}

kv::mail::SmtpAccount SmtpStandIn::account() const
{
    return standInAccount<kv::mail::SmtpAccount>(m_port, m_login, m_dir);
}

QList<QByteArray> SmtpStandIn::mails() const
{
    QList<QByteArray> out;
    // The mails are numbered from 1 without padding, and the first number that can not be opened
    // ends the list.
    for (int n = 1;; ++n) {
        QFile f(m_dir.filePath(QStringLiteral("out/%1.eml").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        out << f.readAll();
    }
}

// Mail n here is mails().at(n - 1). A number with no envelope file gives an empty list, not an
// error.
QStringList SmtpStandIn::envelope(int n) const
{
    QFile f(m_dir.filePath(QStringLiteral("out/%1.env").arg(n)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

SilentStandIn::SilentStandIn()
{
    // No error text is kept for this one; a failed start shows only in ok().
    m_port = startScript(m_server, "silentserver.py", {QStringLiteral("--out"), m_dir.path()});
}

SilentStandIn::~SilentStandIn()
{
    stop(m_server);
}

QString SilentStandIn::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

namespace {

// Counts line ends, so a line still being written is left out until its newline is there. A file
// that can not be opened counts as 0.
int lines(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

} // namespace

int SilentStandIn::taken() const
{
    return lines(m_dir.filePath(QStringLiteral("taken")));
}

int SilentStandIn::closed() const
{
    return lines(m_dir.filePath(QStringLiteral("closed")));
}

} // namespace kv::test
