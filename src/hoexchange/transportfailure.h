#pragma once

// A failed transfer of a packet told in the program's words: which server, why as far as the
// one who set the exchange up can act on it (the password in Data Transfer Media Setup, the CA
// file setting, the port), that nothing was imported or sent and where the packet is, and the
// transport's own words last, as Details.

#include "platform/mail/transportfault.h"

#include <QString>

namespace kv::hoexchange {

// The goods mail read from the exchange mailbox (POP3), or the send packet's mail (SMTP).
enum class MailRoad { Receive, Send };

QString mailFailureMessage(MailRoad road, const QString &host, int port, const QString &user,
                           kv::mail::TransportFault fault, const QString &transportText);

// The goods archive's download from the exchange web server broke off before its end (`cut`),
// or failed otherwise.
QString downloadFailureMessage(const QString &server, const QString &url, bool cut,
                               const QString &transportText);

} // namespace kv::hoexchange
