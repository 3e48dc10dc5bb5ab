#include "hoaddress.h"

#include "platform/programfolder.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace kv::core {

QString exchangeWebServer()
{
    return kv::setting(QStringLiteral("Exchange/WebServer")).toString().trimmed();
}

bool isHostOrAddress(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.isSpace() || !c.isPrint())
            return false;
    QHostAddress address;
    if (address.setAddress(text))
        return true;
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return hostName.match(text).hasMatch();
}

QString acceptHeadOfficeAddress(const QString &fetched)
{
    if (fetched.size() > 15 || !isHostOrAddress(fetched))
        return QString();
    return fetched;
}

QString fetchHeadOfficeAddress(const QString &webServer, const QString &hoInitial, int timeoutMs)
{
    if (webServer.isEmpty())
        return QString();
    const QUrl url(QStringLiteral("http://") + webServer + QLatin1Char('/') + hoInitial
                   + QStringLiteral("/AppConfig.txt"));
    if (!url.isValid())
        return QString();

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs + 500);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    QString fetched;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        fetched = QString::fromUtf8(reply->readAll());
    reply->abort();
    delete reply;
    return acceptHeadOfficeAddress(fetched);
}

} // namespace kv::core
