#pragma once

// What the mail transports share on a libcurl handle: the login beside the URL, the server's
// certificate always verified, the time limits, and an error text that never carries the
// password.

#include <QString>

#include <curl/curl.h>

namespace kv::mail::detail {

CURL *newHandle();

struct Login
{
    QByteArray user;
    QByteArray password;
    QByteArray caFile;
};

void setLogin(CURL *c, const Login &login, int timeoutSeconds, char *errorBuffer);
// Forgets the password and the error buffer on the handle.
void clearLogin(CURL *c);
QString errorText(CURLcode rc, const char *errorBuffer, const QString &password);

} // namespace kv::mail::detail
