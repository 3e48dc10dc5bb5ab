#pragma once

// A POP3 mailbox read through libcurl: the number of messages and a message's raw bytes.
// The connection is upgraded with STLS whenever the server offers it (or must be, when the
// account demands it) and the server's certificate is always verified. The password travels
// only to the server: no error text, log line or URL carries it.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kv::mail {

struct Pop3Account
{
    QString host;
    int port = 110;
    QString user;
    QString password;
    bool requireTls = false; // refuse a server that offers no STLS
    QString caFile;          // certificates to trust besides the system's; empty: the system's
    int timeoutSeconds = 30;
};

class Pop3Mailbox
{
public:
    explicit Pop3Mailbox(Pop3Account account);
    ~Pop3Mailbox();
    Pop3Mailbox(const Pop3Mailbox &) = delete;
    Pop3Mailbox &operator=(const Pop3Mailbox &) = delete;

    // The number of messages, or nothing (error() says why).
    std::optional<int> messageCount();
    // Message `number` (from 1) as sent, or nothing. The message stays on the server.
    std::optional<QByteArray> message(int number);

    QString error() const { return m_error; }

private:
    std::optional<QByteArray> run(const QString &path);

    Pop3Account m_account;
    QString m_error;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace kv::mail
