#include "cashentry.h"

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

} // namespace kv::cashbook
