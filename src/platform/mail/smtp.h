#pragma once

// Sending one mail with an attachment through an SMTP server over implicit TLS (libcurl).
// The server's certificate is always verified; the password travels only to the server: no
// error text, log line or URL carries it. The call blocks; run it off the window's thread, with
// a flag that stops it.

#include "transportfault.h"

#include <QString>

#include <atomic>

namespace kv::mail {

struct SmtpAccount
{
    QString host;
    int port = 465;
    QString user;
    QString password;
    QString caFile; // certificates to trust besides the system's; empty: the system's
    int connectSeconds = 15; // to reach the server (TLS included)
    int silenceSeconds = 30; // for each answer of the server, and between bytes sent
};

struct OutgoingMail
{
    QString from;
    QString to;
    QString subject;
    QString text;           // the plain-text body, sent as it is
    QString attachmentPath; // the file attached
    QString attachmentName; // its name in the mail
};

// True when the server took the mail; otherwise false with the transport's reason (and in
// *fault what it means for the user). A set `cancel` stops the sending (false, *cancelled
// true).
bool sendMail(const SmtpAccount &account, const OutgoingMail &mail, QString *error = nullptr,
              const std::atomic<bool> *cancel = nullptr, bool *cancelled = nullptr,
              TransportFault *fault = nullptr);

} // namespace kv::mail
