#include "cashentry.h"

#include "core/headoffice.h"
#include "core/session.h"

#include <QLocale>
#include <QRegularExpression>

namespace kv::cashbook {

std::optional<kv::Money> parseAmount(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!amount.match(t).hasMatch())
        return std::nullopt;
    QString normal = t;
    if (normal.startsWith(QLatin1Char('.')))
        normal.prepend(QLatin1Char('0'));
    if (normal.endsWith(QLatin1Char('.')))
        normal.append(QLatin1Char('0'));
    return kv::Money::parse(normal);
}

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString shortTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString longTime(const QTime &time)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time, QStringLiteral("h:mm:ss AP"));
}

HeadOfficeLink HeadOfficeLink::atLoad()
{
    HeadOfficeLink link;
    if (gHeadOfficeServer.isEmpty())
        return link;
    link.shown = true;
    link.green = korv_ConnectHeadOffice();
    return link;
}

void HeadOfficeLink::mirror(const QString &procedure, const QVariantList &arguments)
{
    if (!shown)
        return;
    gHeadOfficeOnline = korv_PingHost(gHeadOfficeServer);
    if (!gHeadOfficeOnline || !green) {
        green = false;
        return;
    }
    try {
        kv::core::callHeadOfficeProcedure(procedure, arguments);
    } catch (const kv::db::DbError &) {
        // The record reaches the head office in the next exchange packet.
        green = false;
    }
}

void HeadOfficeLink::repaintFromLastPing()
{
    green = gHeadOfficeOnline;
}

} // namespace kv::cashbook
