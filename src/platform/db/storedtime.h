#pragma once

// Dates and times read back as either engine gives them: a server's typed date, time or date
// and time, or the text a file keeps (Dialect::storedForm: "yyyy-MM-dd", "HH:mm:ss",
// "yyyy-MM-dd HH:mm:ss"), and the ISO form with a 'T' that a goods packet carries. Each reads
// to an invalid value when the value is none of these (a null one included). Inline: the
// packet readers and writers call them once a value.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <string_view>

namespace kv::db {

// A calendar day: a text that begins with "yyyy-MM-dd" (whatever follows it), spaces around
// it ignored.
inline QDate readDate(const QString &text)
{
    return QDate::fromString(QStringView(text).trimmed().left(10), Qt::ISODate);
}

// A date and time from a text: ISO (a 'T' or a space between the date and the time, seconds
// and milliseconds optional, or a date alone); a text that begins with a date but reads as no
// date and time is that day's midnight.
inline QDateTime readDateTime(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        if (const QDate d = QDate::fromString(t.left(10), Qt::ISODate); d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    return dt;
}

// A time of day from a text: "HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz" (the time of a date and
// time a file keeps as text is readDateTime's).
inline QTime readTime(const QString &text)
{
    return QTime::fromString(QStringView(text).trimmed(), Qt::ISODate);
}

// A day kept as "yyyy-MM-dd" text, read without a conversion on the way (a walk's rows); an
// invalid day for any other text.
inline QDate isoDay(std::string_view t)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return {};
    int parts[3] = {0, 0, 0};
    const size_t from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (size_t i = from[p]; i < to[p]; ++i) {
            const unsigned digit = unsigned(t[i]) - unsigned('0');
            if (digit > 9)
                return {};
            parts[p] = parts[p] * 10 + int(digit);
        }
    return QDate(parts[0], parts[1], parts[2]);
}

namespace storedtime_detail {

// The value's text, without a conversion when it is text already.
inline QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return v.toString();
}

} // namespace storedtime_detail

// The same from a value as the engine gives it: a date, a date and time or a time, or text.
inline QDate readDate(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        return readDate(storedtime_detail::textOf(v));
    }
}

// A date reads as its midnight.
inline QDateTime readDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        return readDateTime(storedtime_detail::textOf(v));
    }
}

inline QTime readTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime();
    case QMetaType::QDateTime:
        return v.toDateTime().time();
    default:
        return readTime(storedtime_detail::textOf(v));
    }
}

} // namespace kv::db
