#pragma once

// The till's picture clock and scrolling message, without a window.

#include <QString>
#include <QStringList>
#include <QTime>

namespace kv::till {

struct ClockFace
{
    int hour = 12; // 1 to 12
    int minute = 0;
    int second = 0;
    QString halfDay; // "AM" or "PM"

    // "12:05:09 AM"
    QString text() const;
    // The nine pictures from left to right: hour tens, hour units, colon, minute tens,
    // minute units, colon, second tens, second units, half day ("Image/c1.gif", ...).
    QStringList pictures() const;
};

// 12:00:00 to 12:00:59 still reads AM; from 12:01 on it is PM.
ClockFace clockFace(const QTime &time);

// True when the new-challan check falls due at this minute.
bool challanCheckDue(const QTime &time, int syncMinute, bool checkDone);

// The message one step on: its first character moves to the end.
QString rotateMarquee(const QString &text);

} // namespace kv::till
