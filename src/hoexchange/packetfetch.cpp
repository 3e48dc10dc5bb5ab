#include "packetfetch.h"

#include "transportfailure.h"

#include "platform/mail/mimemessage.h"
#include "platform/net/netmodule.h"
#include "platform/privatefiles.h"

#include <QUrl>

namespace kv::hoexchange {

namespace {

FetchResult failed(const QString &why)
{
    return {FetchResult::Status::Failed, why};
}

FetchResult save(const QString &target, const QByteArray &bytes)
{
    QString why;
    if (!kv::files::replaceContent(target, bytes, &why))
        return failed(QStringLiteral("The received packet could not be kept: %1.").arg(why));
    return {FetchResult::Status::Fetched, {}};
}

} // namespace

QString archiveTooLargeMessage(qint64 maxArchiveBytes)
{
    return QStringLiteral("The received archive is larger than %1 MiB.").arg(maxArchiveBytes / (1024 * 1024));
}

QString noSecureMailMessage(const QString &host)
{
    return QStringLiteral("The mail server %1 offers no secure connection, so the mailbox was not "
                          "read and the password was not sent. The setting Pop3RequireTls "
                          "([Exchange] in Help/Kelvora.ini) decides whether mail may be read "
                          "without one.")
        .arg(host);
}

QString goodsArchiveName(const QString &shopName)
{
    return shopName + QStringLiteral("G.rar");
}

QString goodsArchiveUrl(const QString &webServer, const QString &hoInitial, const QString &shopName)
{
    return QStringLiteral("http://") + webServer + QLatin1Char('/')
         + QString::fromLatin1(QUrl::toPercentEncoding(hoInitial)) + QLatin1Char('/')
         + QString::fromLatin1(QUrl::toPercentEncoding(goodsArchiveName(shopName)));
}

FetchResult downloadGoodsArchive(const QString &url, const QString &target, qint64 maxBytes,
                                 const std::atomic<bool> *cancel, HttpWaits waits)
{
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return failed(QStringLiteral("The exchange web server's address is not valid."));
    const kv::net::Download got
        = kv::net::netModule().download(address, maxBytes, cancel, waits.connectMs, waits.silenceMs);
    using Stop = kv::net::Download::Stop;
    if (got.stop == Stop::Cancelled)
        return {FetchResult::Status::Cancelled, {}};
    if (got.stop == Stop::TooLarge)
        return failed(archiveTooLargeMessage(maxBytes));
    if (got.stop == Stop::NoConnection || got.stop == Stop::Silent)
        return failed(QStringLiteral("The exchange web server %1 did not answer within %2 seconds.")
                          .arg(address.authority())
                          .arg((got.stop == Stop::Silent ? waits.silenceMs : waits.connectMs) / 1000));
    if (got.status == 404)
        return {FetchResult::Status::NoData,
                {},
                QStringLiteral("The exchange web server has no %1.").arg(url)};
    if (got.failed)
        return failed(downloadFailureMessage(address.authority(), url, got.cut, got.error));
    return save(target, got.body);
}

bool isGoodsMailFor(const QString &subject, const QString &shopName, const QDate &day,
                    const QString &dateFormat)
{
    const QStringList parts = subject.split(u'~');
    if (parts.size() != 3)
        return false;
    const QDate date = QDate::fromString(parts.at(2).trimmed(), dateFormat);
    return date.isValid() && date == day && parts.at(1) == QLatin1String("G")
        && parts.at(0) == shopName;
}

FetchResult receiveGoodsMail(const kv::mail::Pop3Account &account, const QString &shopName,
                             const QDate &day, const QString &dateFormat, const QString &target,
                             qint64 maxBytes, const std::atomic<bool> *cancel)
{
    const FetchResult noData {
        FetchResult::Status::NoData,
        {},
        QStringLiteral("The exchange mailbox %1 holds no mail with the subject \"%2~G~%3\" and "
                       "the attachment %4.")
            .arg(account.host, shopName, day.toString(dateFormat), goodsArchiveName(shopName))};
    kv::mail::Pop3Mailbox box(account, cancel);
    auto stopped = [&box, &account] {
        if (box.cancelled())
            return FetchResult {FetchResult::Status::Cancelled, {}};
        if (box.tlsRefused())
            return failed(noSecureMailMessage(account.host));
        return failed(mailFailureMessage(MailRoad::Receive, account.host, account.port,
                                         account.user, box.fault(), box.error()));
    };
    const std::optional<int> count = box.messageCount();
    if (!count)
        return stopped();
    for (int n = *count; n >= 1; --n) {
        // The subject is in the header lines; the mail itself is fetched only when it wins.
        const std::optional<QByteArray> head = box.headers(n);
        if (!head)
            return stopped();
        const std::optional<kv::mail::MimeMessage> heading = kv::mail::parseMessage(*head);
        if (!heading || !isGoodsMailFor(heading->subject, shopName, day, dateFormat))
            continue;
        const std::optional<QByteArray> raw = box.message(n);
        if (!raw)
            return stopped();
        const std::optional<kv::mail::MimeMessage> mail = kv::mail::parseMessage(*raw);
        if (!mail)
            return noData;
        for (const kv::mail::Attachment &a : mail->attachments) {
            if (a.fileName.compare(goodsArchiveName(shopName), Qt::CaseInsensitive) != 0)
                continue;
            if (a.content.size() > maxBytes)
                return failed(archiveTooLargeMessage(maxBytes));
            return save(target, a.content);
        }
        return noData;
    }
    return noData;
}

} // namespace kv::hoexchange
