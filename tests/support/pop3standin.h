#pragma once

// A POP3 mailbox on 127.0.0.1 (pop3server.py, Python's standard library) serving the mails it
// is given, with STLS under a certificate made for the test (openssl), ended when the object
// goes or after a minute. And an SMTP server on 127.0.0.1 (smtpserver.py) over TLS from the
// first byte, keeping the mails it takes.

#include "platform/mail/pop3.h"
#include "platform/mail/smtp.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// A mail with the subject (as it stands in the header) and attachments (name, bytes).
QByteArray goodsMail(const QString &subject, const QList<QPair<QString, QByteArray>> &attachments);

class Pop3StandIn
{
public:
    explicit Pop3StandIn(const QList<QByteArray> &mails, bool offerStls = true);
    ~Pop3StandIn();
    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    // The account that reads it: user "box", password "secret", the test's CA trusted.
    kv::mail::Pop3Account account() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
};

class SmtpStandIn
{
public:
    SmtpStandIn();
    ~SmtpStandIn();
    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    // The account that sends through it: user "shop@example.com", password "secret", the
    // test's CA trusted.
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
};

} // namespace kv::test
