#include "cashentry.h"

#include "platform/clock.h"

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
    // Money is cents from the moment it is typed: what is stored and what the head office
    // receives is the one rounded amount.
    const std::optional<kv::Money> typed = kv::Money::parse(normal);
    return typed ? std::optional(typed->roundCents()) : typed;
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
    return kv::clock::longTimeText(time);
}

} // namespace kv::cashbook
