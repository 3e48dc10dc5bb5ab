#pragma once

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

// Tests: a fixed time (advanced only by advance()), a fixed computer name; reset() restores
// the real ones.
void setFixed(const QDateTime &at);
void advance(qint64 seconds);
void setComputerName(const QString &name);
void reset();

// The shop's business day: up to and including 09:00 the day before, from 09:01 today.
QDate businessDay(const QDateTime &at);
inline QDate businessDay()
{
    return businessDay(now());
}

} // namespace kv::clock
