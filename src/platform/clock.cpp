/*
 * Gives the date, the time and the computer's name, either from the system or as set for tests.
 * now() chooses between the two, and today() and time() take their part from it, while
 * secondStamp() makes the same choice itself. What was set stays in the variables below until
 * reset().
 */
#include "clock.h"

#include <QLocale>
#include <QSysInfo>

namespace kv::clock {

namespace {
bool g_fixed = false;
QDateTime g_at;
QString g_computer;
} // namespace

QDateTime now()
{
    return g_fixed ? g_at : QDateTime::currentDateTime();
}

qint64 secondStamp()
{
    return g_fixed ? g_at.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

QDate today()
{
    return now().date();
}

QTime time()
{
    return now().time();
}

QString computerName()
{
    if (!g_computer.isEmpty())
        return g_computer;
    QString n = QSysInfo::machineHostName();
    // "till2.shop.lan" gives "TILL2"; a dot in first place cuts nothing, so the name does not
    // become empty.
    const int dot = n.indexOf(QLatin1Char('.'));
    if (dot > 0)
        n.truncate(dot);
    return n.toUpper();
}

void setFixed(const QDateTime &at)
{
    g_fixed = true;
    g_at = at;
}

void advance(qint64 seconds)
{
    if (g_fixed)
        g_at = g_at.addSecs(seconds);
}

void setComputerName(const QString &name)
{
    g_computer = name;
}

void reset()
{
    g_fixed = false;
    g_at = {};
    g_computer.clear();
}

QString longTimeText(const QTime &time)
{
    if (!time.isValid())
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("h:mm:ss AP"));
    // "h:mm:ss AP" in US English, written straight: lists print a time on every row.
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Just fits the longest text, "12:59:59 PM", without a terminator: the length is passed on
    // instead.
    char text[11];
    char *p = text;
    if (h >= 10)
        *p++ = '1';
    *p++ = char('0' + h % 10);
    for (const int part : {time.minute(), time.second()}) {
        *p++ = ':';
        *p++ = char('0' + part / 10);
        *p++ = char('0' + part % 10);
    }
    *p++ = ' ';
    *p++ = time.hour() < 12 ? 'A' : 'P';
    *p++ = 'M';
    return QString::fromLatin1(text, p - text);
}

} // namespace kv::clock
