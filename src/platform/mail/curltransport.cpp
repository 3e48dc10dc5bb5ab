#include "curltransport.h"

namespace kv::mail::detail {

namespace {

// libcurl asks several times a second, also while it waits for the server; a non-zero
// answer ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int stopWhenCancelled(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(cancel)->load() ? 1 : 0;
}

} // namespace

CURL *newHandle()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
    return curl_easy_init();
}

void setLogin(CURL *c, const Login &login, const Timing &timing, char *errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_USERNAME, login.user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!login.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, login.caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timing.connectSeconds));
    // A silent server: no answer to a command, or no byte of a transfer, for that long.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timing.silenceSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timing.silenceSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (timing.cancel) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(timing.cancel));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    }
}

void clearLogin(CURL *c)
{
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_PASSWORD, "");
}

QString errorText(CURLcode rc, const char *errorBuffer, const QString &password)
{
    const QString detail = QString::fromLocal8Bit(errorBuffer).trimmed();
    QString text = detail.isEmpty() ? QString::fromLatin1(curl_easy_strerror(rc)) : detail;
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("****"));
    return text;
}

TransportFault faultOf(CURLcode rc, const char *errorBuffer)
{
    switch (rc) {
    case CURLE_OK:
        return TransportFault::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return TransportFault::Unreachable;
    case CURLE_LOGIN_DENIED:
        return TransportFault::LoginDenied;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return TransportFault::Certificate;
    case CURLE_SSL_CONNECT_ERROR: {
        // A server that answers a TLS greeting in plain text (a STARTTLS port): OpenSSL reads
        // its first line as a record of an unknown version.
        const QByteArray said = QByteArray(errorBuffer).toLower();
        if (said.contains("wrong version number") || said.contains("packet length too long")
            || said.contains("record layer failure") || said.contains("unknown protocol"))
            return TransportFault::NotTls;
        return TransportFault::Other;
    }
    case CURLE_WEIRD_SERVER_REPLY:
        return TransportFault::Other;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return TransportFault::Cut;
    case CURLE_OPERATION_TIMEDOUT:
        return TransportFault::Silent;
    default:
        return TransportFault::Other;
    }
}

} // namespace kv::mail::detail
