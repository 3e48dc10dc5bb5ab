#include "pop3.h"

#include "curltransport.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace kv::mail {

namespace {

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

struct Pop3Mailbox::Handle
{
    CURL *curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

Pop3Mailbox::Pop3Mailbox(Pop3Account account)
    : m_account(std::move(account))
    , m_handle(std::make_unique<Handle>())
{
    m_handle->curl = detail::newHandle();
}

Pop3Mailbox::~Pop3Mailbox() = default;

std::optional<QByteArray> Pop3Mailbox::run(const QString &path)
{
    CURL *c = m_handle->curl;
    if (!c) {
        m_error = QStringLiteral("The mail transport could not start.");
        return std::nullopt;
    }
    // The host goes through the URL's own encoding; the login travels beside it.
    QUrl url;
    url.setScheme(QStringLiteral("pop3"));
    url.setHost(m_account.host);
    url.setPort(m_account.port);
    url.setPath(QLatin1Char('/') + path);
    const QByteArray urlBytes = url.toEncoded();
    const detail::Login login {m_account.user.toUtf8(), m_account.password.toUtf8(),
                               QFile::encodeName(m_account.caFile)};

    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(m_account.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    detail::setLogin(c, login, m_account.timeoutSeconds, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(c);
    detail::clearLogin(c);
    if (rc != CURLE_OK) {
        m_error = detail::errorText(rc, errorBuffer, m_account.password);
        return std::nullopt;
    }
    m_error.clear();
    return body;
}

std::optional<int> Pop3Mailbox::messageCount()
{
    // LIST without a number: one line "<number> <size>" per message.
    const std::optional<QByteArray> listing = run(QString());
    if (!listing)
        return std::nullopt;
    int count = 0;
    for (const QByteArray &line : listing->split('\n'))
        if (!line.trimmed().isEmpty())
            ++count;
    return count;
}

std::optional<QByteArray> Pop3Mailbox::message(int number)
{
    return run(QString::number(number));
}

} // namespace kv::mail
