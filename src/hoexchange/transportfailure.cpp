/*
 * Builds the text shown when a packet's transfer fails, by mail or by web download. Both builders
 * put the message together in the same order: what failed and on which server, advice that fits
 * the cause, what became of the packet, and last the transport's own words through withDetails.
 * Nothing is sent, logged or stored here; the functions turn their arguments into a string and
 * keep no state between calls.
 */
#include "transportfailure.h"

#include "platform/outsidewords.h"

namespace kv::hoexchange {

namespace {

const QString kReceived = QStringLiteral(
    "Nothing was imported. The packet stays on the server; Receive Goods can be pressed again.");
const QString kSent
    = QStringLiteral("Nothing was sent. The packet is kept for the next send.");

// The transport's words last, at a readable length: they tell a server's own words.
QString withDetails(QString text, const QString &transportText)
{
    kv::appendDetails(text, transportText);
    return text;
}

} // namespace

// The road picks the wording and the fault picks the advice. A Certificate fault on the Receive
// road, for example, names the POP3 server and the Pop3CaFile setting; the same fault on the Send
// road names SMTP and SmtpCaFile.
QString mailFailureMessage(MailRoad road, const QString &host, int port, const QString &user,
                           kv::mail::TransportFault fault, const QString &transportText)
{
    using kv::mail::TransportFault;
    const bool receive = road == MailRoad::Receive;
    // Host and port are joined once here, so both roads name the server alike: mail.example and
    // 995 give "mail.example (port 995)".
    const QString server = QStringLiteral("%1 (port %2)").arg(host).arg(port);
    QString text = receive
        ? QStringLiteral("The goods packet could not be received from the exchange mailbox %1.")
              .arg(server)
        : QStringLiteral("The records could not be sent through the mail server %1.").arg(server);
    // The blank line before the advice is added here, so the texts in the switch begin without
    // one.
    text += QStringLiteral("\n\n");
    // There is no default: a fault value not listed would add no advice, yet the closing sentence
    // and the details would still follow. Values are filled into each new piece before it is
    // appended, so a percent sign in the text built so far is not taken for a placeholder.
    switch (fault) {
    case TransportFault::LoginDenied:
        text += receive ? QStringLiteral("The server refused the login %1. Check the Recipient "
                                         "address and the POP3 password in Data Transfer Media "
                                         "Setup.")
                              .arg(user)
                        : QStringLiteral("The server refused the login %1. Check the Sender "
                                         "address and the SMTP password in Data Transfer Media "
                                         "Setup.")
                              .arg(user);
        break;
    case TransportFault::Certificate:
        text += QStringLiteral("The server's certificate could not be verified, so the password "
                               "was not sent. Check that the %1 server in Data Transfer Media "
                               "Setup is named as on its certificate; a certificate of the chain's "
                               "own authority needs that authority's file in [Exchange] %2 of "
                               "Help/Kelvora.ini.")
                    .arg(receive ? QStringLiteral("POP3") : QStringLiteral("SMTP"),
                         receive ? QStringLiteral("Pop3CaFile") : QStringLiteral("SmtpCaFile"));
        break;
    // The advice differs by road because the receiving side has two workable ports, 995 with TLS
    // at once and 110 with STLS, while sending is told to use 465. A send set to port 587
    // therefore names 587 as the port that failed and host:465 as the cure.
    case TransportFault::NotTls:
        text += receive
            ? QStringLiteral("The server does not speak TLS from the first byte on port %1, as "
                             "the program does on port 995. Check the POP3 server's port in Data "
                             "Transfer Media Setup: host:995 for TLS from the first byte, "
                             "host:110 for TLS asked for with STLS.")
                  .arg(port)
            : QStringLiteral("The server does not speak TLS from the first byte on port %1 (a "
                             "port for STARTTLS, such as 587 or 25). The program sends mail over "
                             "TLS from the first byte: give the SMTP server in Data Transfer Media "
                             "Setup as host:465.")
                  .arg(port);
        break;
    case TransportFault::Unreachable:
        text += QStringLiteral("The server cannot be reached. Check the %1 server's name and port "
                               "in Data Transfer Media Setup and this computer's internet "
                               "connection.")
                    .arg(receive ? QStringLiteral("POP3") : QStringLiteral("SMTP"));
        break;
    case TransportFault::Cut:
        text += QStringLiteral("The connection broke off during the transfer. Check this "
                               "computer's internet connection and try again.");
        break;
    case TransportFault::Silent:
        text += QStringLiteral("The server stopped answering. Try again later.");
        break;
    // None shares the general advice with Other, so a failure reported without a known cause still
    // tells the user where to look.
    case TransportFault::None:
    case TransportFault::Other:
        text += QStringLiteral("Check the mail settings in Data Transfer Media Setup, or call "
                               "your administrator.");
        break;
    }
    text += QStringLiteral("\n\n") + (receive ? kReceived : kSent);
    return withDetails(text, transportText);
}

// The caller decides `cut`; every failure that is not a cut gets the advice about the WebServer
// setting. The address goes into the second paragraph and the server's name into the first.
QString downloadFailureMessage(const QString &server, const QString &url, bool cut,
                               const QString &transportText)
{
    QString text = QStringLiteral(
                       "The goods packet could not be received from the exchange web server %1.")
                       .arg(server);
    // Unlike the mail advice, both variants carry their own leading blank line.
    text += cut ? QStringLiteral("\n\nThe connection broke off before the whole of %1 had come. "
                                 "Check this computer's internet connection and try again.")
                      .arg(url)
                : QStringLiteral("\n\nThe download of %1 failed. Check [Exchange] WebServer in "
                                 "Help/Kelvora.ini and this computer's internet connection.")
                      .arg(url);
    text += QStringLiteral("\n\n") + kReceived;
    return withDetails(text, transportText);
}

} // namespace kv::hoexchange
