#pragma once

// A POP3 mailbox read through libcurl: the number of messages, a message's header lines and
// a message's raw bytes. The connection is TLS: implicit on the POP3S port, else upgraded
// with STLS; a server that offers no STLS is refused unless the account allows plain POP3
// (then STLS is still taken whenever it is offered). The server's certificate is always
// verified. The password travels only to the server: no error text, log line or URL carries
// it. Calls block; run them off the window's thread, with a flag that stops them.

#include "transportfault.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace kv::mail {

struct Pop3Account
{
    QString host;
    int port = 110;
    QString user;
    QString password;
    bool requireTls = true;   // false: plain POP3 when the server offers no STLS
    bool implicitTls = false; // TLS from the first byte (POP3S, port 995)
    QString caFile;           // certificates to trust besides the system's; empty: the system's
    int connectSeconds = 15;  // to reach the server
    int silenceSeconds = 30;  // for each answer of the server, and between bytes of a message
};

class Pop3Mailbox
{
public:
    // `cancel`, when given, stops a call in progress once it is set (the call then fails
    // and cancelled() is true).
    explicit Pop3Mailbox(Pop3Account account, const std::atomic<bool> *cancel = nullptr);
    ~Pop3Mailbox();
    Pop3Mailbox(const Pop3Mailbox &) = delete;
    Pop3Mailbox &operator=(const Pop3Mailbox &) = delete;

    // The number of messages, or nothing (error() says why).
    std::optional<int> messageCount();
    // The header lines of message `number` (from 1), without its body (TOP n 0), or nothing.
    std::optional<QByteArray> headers(int number);
    // Message `number` (from 1) as sent, or nothing. The message stays on the server.
    std::optional<QByteArray> message(int number);

    QString error() const { return m_error; }
    // What the last call's failure means for the user.
    TransportFault fault() const { return m_fault; }
    bool cancelled() const { return m_cancelled; }
    // The last call failed because the server offers no TLS while the account demands it
    // (nothing, the login least of all, was sent in clear).
    bool tlsRefused() const { return m_tlsRefused; }

private:
    std::optional<QByteArray> run(const QString &path, const QByteArray &command = {});

    Pop3Account m_account;
    const std::atomic<bool> *m_cancel = nullptr;
    QString m_error;
    bool m_cancelled = false;
    bool m_tlsRefused = false;
    TransportFault m_fault = TransportFault::None;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace kv::mail
