/*
 * Turns amounts, dates and times into the texts that designs print, each function by one fixed
 * rule. Some go through an English locale named here, so the computer's own settings do not change
 * their text; others take the caller's locale and follow it. The memo functions accept whatever
 * type the database handed over, read dates and times through the two helpers in the unnamed
 * namespace, and fall back to the stored text when nothing can be read. PlainAmountTexts alone
 * keeps state, a table of the texts it has already made.
 */
#include "printedforms.h"

#include "design.h"

#include "platform/clock.h"
#include "platform/db/storedtime.h"

#include <cmath>

namespace kv::designs {

namespace {

// Made for each text, not shared: designs also run on worker threads.
QLocale usEnglish()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// A cash memo's stored date or time, however the database handed it over.
QDate memoDateOf(const QVariant &v)
{
    // The database reading comes first; the trimmed text is tried only when that gives no valid
    // date. The result may still be invalid, which memoDate checks.
    const QDate d = kv::db::readDate(v);
    return d.isValid() ? d : ShopReport::parameterDate(v.toString().trimmed());
}

QTime memoTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString t = v.toString().trimmed();
    // The first pattern that fits the whole text wins: "13:05" fails the two patterns with seconds
    // and fits "HH:mm", while "1:05:09 PM" fits none of the 24-hour ones and is read by an AM/PM
    // pattern.
    for (const char *f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "h:mm:ss AP", "h:mm:ss ap"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid())
            return time;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- amounts

QString plainAmount(const QVariant &amount)
{
    return amount.isNull() ? QString() : kv::Money::fromVariant(amount).toPlainString();
}

QString lineAmount(const kv::Money &amount)
{
    // The integer division loses nothing, since this branch is taken only without a fraction.
    return amount.hasFraction() ? amount.format()
                                : QString::number(amount.units() / kv::Money::Scale);
}

QString regionalAmount(const kv::Money &amount, const QLocale &locale)
{
    // Rounding is done on the money value first, so the conversion to double only lays out
    // decimals already settled.
    return locale.toString(amount.roundCents().toDouble(), 'f', 2);
}

QString englishWholeAmount(qint64 whole)
{
    return usEnglish().toString(double(whole), 'f', 2);
}

QString wholeWithCents(qint64 whole)
{
    return QString::number(whole) + QStringLiteral(".00");
}

QString challanAmount(const kv::Money &amount)
{
    return amount.toPlainString() + QStringLiteral(".00");
}

QString cashBookAmount(const kv::Money &amount)
{
    // The sign is taken off before formatting and put back as parentheses: -5 becomes "5.00", then
    // "(5.00)".
    const QString text = usEnglish().toString(std::abs(amount.toDouble()), 'f', 2);
    return amount < kv::Money() ? QStringLiteral("(%1)").arg(text) : text;
}

QString cashBookWhole(double value)
{
    // Rounded before the test for zero, so 0.4 prints empty and 12345.6 prints "12,346".
    const qint64 whole = qint64(std::llround(value));
    return whole == 0 ? QString() : usEnglish().toString(whole);
}

QString memoNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString) {
        const auto m = kv::Money::parse(value.toString());
        return m ? m->toPlainString() : value.toString();
    }
    return kv::Money::fromVariant(value).toPlainString();
}

QString PlainAmountTexts::text(const kv::Money &amount)
{
    // Keyed by the integer units, so equal amounts meet in one entry. The text is returned by
    // value and outlives a later clear of the table.
    auto found = m_byUnits.constFind(amount.units());
    if (found != m_byUnits.cend())
        return *found;
    // Amounts that never repeat would only fill the memory: a long list starts afresh.
    if (m_byUnits.size() >= 1 << 16)
        m_byUnits.clear();
    return *m_byUnits.insert(amount.units(), amount.toPlainString());
}

// ---------------------------------------------------------------- dates

QString bodyDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString periodDate(const QDate &date)
{
    return QLocale(QLocale::English).toString(date, QStringLiteral("d MMMM yyyy"));
}

QString longEnglishDate(const QDate &date)
{
    return usEnglish().toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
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
    // Day before month whatever the locale's own order: with "M/d/yy", 5 March 2026 still prints
    // "05/03/2026".
    return date.toString(QStringLiteral("dd") + separator + QStringLiteral("MM") + separator
                         + QStringLiteral("yyyy"));
}

QString regionalShortDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString regionalLongDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::LongFormat);
}

QString memoDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QDate d = memoDateOf(value);
    return d.isValid() ? bodyDate(d) : value.toString();
}

// ---------------------------------------------------------------- times

QString storedTimeText(const QVariant &time)
{
    if (time.isNull())
        return QString();
    // A time the database keeps as a time of day (the server's time column) is written back in
    // the long form the till stores, so a bill prints alike on either database.
    if (time.typeId() == QMetaType::QTime)
        return kv::clock::longTimeText(time.toTime());
    return time.toString();
}

QString hourMinuteTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString memoTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QTime t = memoTimeOf(value);
    return t.isValid() ? kv::clock::longTimeText(t) : value.toString();
}

// ---------------------------------------------------------------- the page footer

QString printedOnText(const QDateTime &at, const QString &user)
{
    return QStringLiteral("Printed On: ") + kv::clock::longTimeText(at.time()) + QLatin1Char(' ')
        + longEnglishDate(at.date()) + QStringLiteral(" Printed By : ") + user;
}

} // namespace kv::designs
