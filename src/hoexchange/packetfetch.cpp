#include "packetfetch.h"

#include "platform/mail/mimemessage.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace kv::hoexchange {

namespace {

FetchResult failed(const QString &why)
{
    return {FetchResult::Status::Failed, why};
}

FetchResult save(const QString &target, const QByteArray &bytes)
{
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return failed(f.errorString());
    return {FetchResult::Status::Fetched, {}};
}

} // namespace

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
                                 int timeoutMs)
{
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return failed(QStringLiteral("The exchange web server's address is not valid."));
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    FetchResult result;
    if (tooLarge)
        result = failed(QStringLiteral("The received packet is larger than %1 MiB.").arg(maxBytes / (1024 * 1024)));
    else if (status == 404)
        result = {FetchResult::Status::NoData, {}};
    else if (reply->error() != QNetworkReply::NoError)
        result = failed(reply->errorString());
    else
        result = save(target, reply->readAll());
    delete reply;
    return result;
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
                             qint64 maxBytes)
{
    kv::mail::Pop3Mailbox box(account);
    const std::optional<int> count = box.messageCount();
    if (!count)
        return failed(box.error());
    for (int n = *count; n >= 1; --n) {
        const std::optional<QByteArray> raw = box.message(n);
        if (!raw)
            return failed(box.error());
        const std::optional<kv::mail::MimeMessage> mail = kv::mail::parseMessage(*raw);
        if (!mail || !isGoodsMailFor(mail->subject, shopName, day, dateFormat))
            continue;
        for (const kv::mail::Attachment &a : mail->attachments) {
            if (a.fileName.compare(goodsArchiveName(shopName), Qt::CaseInsensitive) != 0)
                continue;
            if (a.content.size() > maxBytes)
                return failed(QStringLiteral("The received packet is larger than %1 MiB.")
                                  .arg(maxBytes / (1024 * 1024)));
            return save(target, a.content);
        }
        return {FetchResult::Status::NoData, {}};
    }
    return {FetchResult::Status::NoData, {}};
}

} // namespace kv::hoexchange
