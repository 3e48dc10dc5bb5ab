#pragma once

// What the mail transports share on a libcurl handle: the login beside the URL, the server's
// certificate always verified, the time limits, a stop from another thread, and an error text
// that never carries the password.

#include <QString>

#include <atomic>

#include <curl/curl.h>

namespace kv::mail::detail {

CURL *newHandle();

struct Login
{
    QByteArray user;
    QByteArray password;
    QByteArray caFile;
};

// How long a transfer may wait: `connectSeconds` to reach the server (TLS included), then
// `silenceSeconds` for any answer of the server or for the next byte of a transfer. A set
// `cancel` stops the transfer at the next look (several times a second).
struct Timing
{
    int connectSeconds = 15;
    int silenceSeconds = 30;
    const std::atomic<bool> *cancel = nullptr;
};

void setLogin(CURL *c, const Login &login, const Timing &timing, char *errorBuffer);
// Forgets the password and the error buffer on the handle.
void clearLogin(CURL *c);
QString errorText(CURLcode rc, const char *errorBuffer, const QString &password);

} // namespace kv::mail::detail
