#pragma once

// The head-office server address that the splash fetches from the exchange web server.

#include <QString>

namespace kv::core {

// The exchange web server's host (and port, when it has one): [Exchange] WebServer.
QString exchangeWebServer();

// True when the text is a host name or an IP address and nothing else.
bool isHostOrAddress(const QString &text);

// The address to use from the fetched text: the text itself when it is at most 15
// characters and a host name or address, otherwise "".
QString acceptHeadOfficeAddress(const QString &fetched);

// Fetches http://<webServer>/<hoInitial>/AppConfig.txt and returns the accepted address,
// or "" when there is none (no answer within the time-out, an error, or a text that is not
// accepted). Waits for the answer.
QString
fetchHeadOfficeAddress(const QString &webServer, const QString &hoInitial, int timeoutMs = 5000);

} // namespace kv::core
