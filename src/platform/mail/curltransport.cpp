#include "curltransport.h"

namespace kv::mail::detail {

CURL *newHandle()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
    return curl_easy_init();
}

void setLogin(CURL *c, const Login &login, int timeoutSeconds, char *errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_USERNAME, login.user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!login.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, login.caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeoutSeconds * 4));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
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

} // namespace kv::mail::detail
