#pragma once

// The shop's clock and the computer's name; tests set the time through it.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace kv::clock {

// The time and the computer's name, through one seam so that tests can fix them.
QDateTime now();
QDate today();
QTime time();
QString computerName();
// The second now() is in, as a count that moves on with it: cheaper than now() for asking
// often whether the second has changed.
qint64 secondStamp();

// A time of day in the long time form the shop's records keep: "2:05:09 PM".
QString longTimeText(const QTime &time);

// Tests: a fixed time (advanced only by advance()), a fixed computer name; reset() restores
// the real ones.
void setFixed(const QDateTime &at);
void advance(qint64 seconds);
void setComputerName(const QString &name);
void reset();


} // namespace kv::clock
