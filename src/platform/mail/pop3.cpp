#include "pop3.h"

#include "curltransport.h"

#include <QFile>
#include <QUrl>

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

Pop3Mailbox::Pop3Mailbox(Pop3Account account, const std::atomic<bool> *cancel)
    : m_account(std::move(account))
    , m_cancel(cancel)
    , m_handle(std::make_unique<Handle>())
{
    m_handle->curl = detail::newHandle();
}

Pop3Mailbox::~Pop3Mailbox() = default;

std::optional<QByteArray> Pop3Mailbox::run(const QString &path, const QByteArray &command)
{
    CURL *c = m_handle->curl;
    if (!c) {
        m_error = QStringLiteral("The mail transport could not start.");
        m_fault = TransportFault::Other;
        return std::nullopt;
    }
    // The host goes through the URL's own encoding; the login travels beside it.
    QUrl url;
    url.setScheme(m_account.implicitTls ? QStringLiteral("pop3s") : QStringLiteral("pop3"));
    url.setHost(m_account.host);
    url.setPort(m_account.port);
    url.setPath(QLatin1Char('/') + path);
    const QByteArray urlBytes = url.toEncoded();
    const detail::Login login {m_account.user.toUtf8(), m_account.password.toUtf8(),
                               QFile::encodeName(m_account.caFile)};

    QByteArray body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_account.implicitTls ? "pop3s" : "pop3");
    // STLS is demanded unless the account allows plain POP3; even then it is taken when
    // offered. The login is never sent before TLS when it is demanded.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(m_account.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.isEmpty() ? nullptr : command.constData());
    detail::setLogin(c, login, {m_account.connectSeconds, m_account.silenceSeconds, m_cancel}, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(c);
    detail::clearLogin(c);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    if (rc != CURLE_OK) {
        m_cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
        m_tlsRefused = rc == CURLE_USE_SSL_FAILED;
        m_error = detail::errorText(rc, errorBuffer, m_account.password);
        m_fault = detail::faultOf(rc, errorBuffer);
        return std::nullopt;
    }
    m_error.clear();
    m_fault = TransportFault::None;
    m_tlsRefused = false;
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

std::optional<QByteArray> Pop3Mailbox::headers(int number)
{
    // A multi-line answer: the header lines, the empty line, and no line of the body.
    return run(QString(), "TOP " + QByteArray::number(number) + " 0");
}

std::optional<QByteArray> Pop3Mailbox::message(int number)
{
    return run(QString::number(number));
}

} // namespace kv::mail
