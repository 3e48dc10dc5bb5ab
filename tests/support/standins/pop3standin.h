#pragma once

// A POP3 mailbox on 127.0.0.1 (pop3server.py, Python's standard library) serving the mails it
// is given, with STLS under a certificate made for the test (openssl), or TLS from the first
// byte, or plain; it notes the commands it took. Ended when the object goes, or with the
// test's process however that ends (never by a clock: a road may take minutes on a busy
// machine before it reaches the mailbox). An SMTP server on 127.0.0.1 (smtpserver.py) over TLS from the first byte, keeping
// the mails it takes. And a server that takes connections and never answers (silentserver.py).

#include "platform/mail/pop3.h"
#include "platform/mail/smtp.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// The one login a mail stand-in takes; it refuses any other user or password.
struct StandInLogin
{
    QString user;
    QString password = QStringLiteral("secret");
};

// A mail with the subject (as it stands in the header) and attachments (name, bytes).
QByteArray goodsMail(const QString &subject, const QList<QPair<QString, QByteArray>> &attachments);

class Pop3StandIn
{
public:
    enum class Tls {
        Stls,     // offers STLS
        None,     // plain POP3 only
        Implicit  // TLS from the first byte, as on port 995
    };
    explicit Pop3StandIn(const QList<QByteArray> &mails, Tls tls = Tls::Stls,
                         StandInLogin login = {QStringLiteral("box")});
    ~Pop3StandIn();
    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    // The account that reads it: its login (user "box", password "secret" unless given), the
    // test's CA trusted.
    kv::mail::Pop3Account account() const;
    // The commands taken so far, each as its name and "tls" or "plain" ("PASS tls").
    QStringList commands() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
    StandInLogin m_login;
};

class SmtpStandIn
{
public:
    explicit SmtpStandIn(StandInLogin login = {QStringLiteral("shop@example.com")});
    ~SmtpStandIn();
    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    // The account that sends through it: its login (user "shop@example.com", password
    // "secret" unless given), the test's CA trusted.
    kv::mail::SmtpAccount account() const;
    // The mails taken so far, as they came.
    QList<QByteArray> mails() const;
    // The envelope of mail n (from 1): the sender, then the recipients.
    QStringList envelope(int n) const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
    StandInLogin m_login;
};

// A server that takes connections and never answers.
class SilentStandIn
{
public:
    SilentStandIn();
    ~SilentStandIn();
    bool ok() const { return m_port > 0; }
    quint16 port() const { return quint16(m_port); }
    QString hostAndPort() const;
    // Connections taken so far, and those the client has closed again.
    int taken() const;
    int closed() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
};

} // namespace kv::test
