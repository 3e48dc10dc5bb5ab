/*
 * Builds one MIME mail from a text part and a base64 file part and hands it to libcurl in a single
 * blocking transfer. The envelope addresses are prepared apart from the visible headers, as an
 * SMTP server delivers by the envelope. The login is set on the handle just before the transfer
 * and cleared right after it, before the result is looked at. Every failing branch returns through
 * one helper that fills the caller's message, if there is one, and yields false.
 */
#include "smtp.h"

#include "curltransport.h"

#include <QFile>
#include <QUrl>

#include <memory>

namespace kv::mail {

namespace {

QByteArray headerLine(const char *name, const QString &value)
{
    // Header values go out on one line: a line break would start a header of its own.
    QString v = value;
    // A subject of "Bill", a line break and "Bcc: x" goes out as the single header "Subject:
    // BillBcc: x".
    v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return QByteArray(name) + ": " + v.toUtf8();
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool sendMail(const SmtpAccount &account, const OutgoingMail &mail, QString *error,
              const std::atomic<bool> *cancel, bool *cancelled, TransportFault *fault)
{
    // Preset so that the early returns below already report "not cancelled" and Other; only a
    // failed transfer refines them.
    if (cancelled)
        *cancelled = false;
    if (fault)
        *fault = TransportFault::Other;
    // The owner releases the handle on every return, early ones included; for a null handle the
    // deleter does not run.
    std::unique_ptr<CURL, decltype(curl_easy_cleanup)> handle(detail::newHandle(), curl_easy_cleanup);
    CURL *c = handle.get();
    if (!c)
        return fail(error, QStringLiteral("The mail transport could not start."));
    if (!QFile::exists(mail.attachmentPath))
        return fail(error, QStringLiteral("The file to send is not there."));

    QUrl url;
    url.setScheme(QStringLiteral("smtps"));
    url.setHost(account.host);
    url.setPort(account.port);
    const QByteArray urlBytes = url.toEncoded();
    const detail::Login login {account.user.toUtf8(), account.password.toUtf8(),
                               QFile::encodeName(account.caFile)};
    const QByteArray from = QByteArray("<") + mail.from.toUtf8() + '>';
    const QByteArray to = QByteArray("<") + mail.to.toUtf8() + '>';

    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    curl_slist *headers = nullptr;
    for (const QByteArray &h : {headerLine("To", mail.to), headerLine("From", mail.from),
                                headerLine("Subject", mail.subject)})
        headers = curl_slist_append(headers, h.constData());

    curl_mime *mime = curl_mime_init(c);
    const QByteArray text = mail.text.toUtf8();
    curl_mimepart *body = curl_mime_addpart(mime);
    curl_mime_data(body, text.constData(), size_t(text.size()));
    curl_mime_type(body, "text/plain; charset=utf-8");
    curl_mime_encoder(body, "quoted-printable");
    const QByteArray path = QFile::encodeName(mail.attachmentPath);
    const QByteArray name = mail.attachmentName.toUtf8();
    curl_mimepart *file = curl_mime_addpart(mime);
    curl_mime_filedata(file, path.constData());
    // Must follow curl_mime_filedata, which sets the part's name to the last piece of the local
    // path; this call replaces it with the name the recipient sees.
    curl_mime_filename(file, name.constData());
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");

    // Starts empty, so an empty buffer after a failure means that libcurl wrote no detail of its
    // own.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtps");
    detail::setLogin(c, login, {account.connectSeconds, account.silenceSeconds, cancel}, errorBuffer);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    const CURLcode rc = curl_easy_perform(c);
    detail::clearLogin(c);
    // libcurl uses the MIME tree and both lists by pointer without taking them over, so they are
    // freed here, once the transfer has ended.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    if (rc != CURLE_OK) {
        if (cancelled)
            *cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
        if (fault)
            *fault = detail::faultOf(rc, errorBuffer);
        return fail(error, detail::errorText(rc, errorBuffer, account.password));
    }
    if (fault)
        *fault = TransportFault::None;
    return true;
}

} // namespace kv::mail
