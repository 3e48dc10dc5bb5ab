#pragma once

// What the mail transports share on a libcurl handle: the login beside the URL, the server's
// certificate always verified, the time limits, a stop from another thread, and an error text
// that never carries the password.

#include <QString>

#include <atomic>

// libcurl's functions are named below, loaded with the library on first use.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/lazylib.h"
#include "transportfault.h"

#define KV_CURL(name) KV_LAZY("libcurl.so.4", name)
#define curl_global_init KV_CURL(curl_global_init)
#define curl_easy_init KV_CURL(curl_easy_init)
// curl.h names this one itself (as a plain call): the loaded function replaces it.
#undef curl_easy_setopt
#define curl_easy_setopt KV_CURL(curl_easy_setopt)
#define curl_easy_perform KV_CURL(curl_easy_perform)
#define curl_easy_cleanup KV_CURL(curl_easy_cleanup)
#define curl_easy_strerror KV_CURL(curl_easy_strerror)
#define curl_slist_append KV_CURL(curl_slist_append)
#define curl_slist_free_all KV_CURL(curl_slist_free_all)
#define curl_mime_init KV_CURL(curl_mime_init)
#define curl_mime_free KV_CURL(curl_mime_free)
#define curl_mime_addpart KV_CURL(curl_mime_addpart)
#define curl_mime_data KV_CURL(curl_mime_data)
#define curl_mime_filedata KV_CURL(curl_mime_filedata)
#define curl_mime_filename KV_CURL(curl_mime_filename)
#define curl_mime_type KV_CURL(curl_mime_type)
#define curl_mime_encoder KV_CURL(curl_mime_encoder)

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
// What the failure `rc` (with libcurl's words in `errorBuffer`) means for the user.
TransportFault faultOf(CURLcode rc, const char *errorBuffer);

} // namespace kv::mail::detail
