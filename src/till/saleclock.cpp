/*
 * Works out what the till's clock shows, when the challan check is due and the next step of a
 * scrolling message. clockFace() turns a time into a ClockFace, which text() and pictures() then
 * read. Nothing here keeps state, so the caller holds the check's done flag and the current
 * message.
 */
#include "saleclock.h"

namespace kv::till {

namespace {

QString digitPicture(int digit)
{
    return QStringLiteral("Image/c%1.gif").arg(digit);
}

} // namespace

ClockFace clockFace(const QTime &time)
{
    ClockFace f;
    const int h = time.hour();
    f.minute = time.minute();
    f.second = time.second();
    const bool pm = h >= 13 || (h == 12 && f.minute >= 1);
    f.halfDay = pm ? QStringLiteral("PM") : QStringLiteral("AM");
    // Hour 0 reads 12 and 13 reads 1; 12 itself must not become 0.
    if (pm)
        f.hour = h == 12 ? 12 : h - 12;
    else
        f.hour = h == 0 ? 12 : h;
    return f;
}

QString ClockFace::text() const
{
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(halfDay);
}

QStringList ClockFace::pictures() const
{
    const QString colon = QStringLiteral("Image/colon.gif");
    return {digitPicture(hour / 10),
            digitPicture(hour % 10),
            colon,
            digitPicture(minute / 10),
            digitPicture(minute % 10),
            colon,
            digitPicture(second / 10),
            digitPicture(second % 10),
            halfDay == QLatin1String("AM") ? QStringLiteral("Image/cam.gif")
                                           : QStringLiteral("Image/cpm.gif")};
}

bool challanCheckDue(const QTime &time, int syncMinute, bool checkDone)
{
    // Only the minute is compared, so this stays true through the whole minute, in every hour,
    // until the caller passes checkDone as true.
    return !checkDone && time.minute() == syncMinute;
}

QString rotateMarquee(const QString &text)
{
    if (text.isEmpty())
        return text;
    // "abc" becomes "bca"; after as many steps as characters the text is back at its start.
    return text.mid(1) + text.left(1);
}

} // namespace kv::till
