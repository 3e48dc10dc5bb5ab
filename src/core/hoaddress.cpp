/*
 * Gets the head office's address as a short text over HTTP and lets it through only when it has
 * the form of a host name or an IP address; otherwise the caller gets an empty string.
 */
#include "hoaddress.h"

#include "platform/net/ipaddress.h"
#include "platform/net/netmodule.h"
#include "platform/programfolder.h"

#include <QRegularExpression>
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
    // Goes before the pattern below, whose `$` would also match in front of a final line break:
    // "shop1\n" is refused here.
    for (const QChar c : text)
        if (c.isSpace() || !c.isPrint())
            return false;
    if (kv::net::isIpAddress(text))
        return true;
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return hostName.match(text).hasMatch();
}

QString acceptHeadOfficeAddress(const QString &fetched)
{
    // The length limit holds for host names too: a well-formed one of 16 characters gives "".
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

    bool answered = false;
    const QString fetched
        = QString::fromUtf8(kv::net::netModule().fetchText(url, timeoutMs, &answered));
    return acceptHeadOfficeAddress(fetched);
}

} // namespace kv::core
