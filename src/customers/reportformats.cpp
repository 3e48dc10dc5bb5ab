// How the customer reports write figures, dates and their title picture.

#include "customerreports.h"

#include "core/programpictures.h"

namespace kv::customers {

QString regionalAmount(const kv::Money &amount, const QLocale &locale)
{
    return locale.toString(amount.roundCents().toDouble(), 'f', 2);
}

QString lineAmount(const kv::Money &amount)
{
    return amount.hasFraction() ? amount.format() : QString::number(amount.units() / kv::Money::Scale);
}

QString lineDate(const QDate &date, const QLocale &locale)
{
    // The separator of the short date form ("M/d/yy" gives "/", "dd.MM.yyyy" gives ".").
    QChar separator = QLatin1Char('/');
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return date.toString(QStringLiteral("dd") + separator + QStringLiteral("MM") + separator
                         + QStringLiteral("yyyy"));
}

QImage titlePicture(int twips)
{
    return kv::core::programPicture(twips / 15).toImage();
}

} // namespace kv::customers
