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

// The shop's business day is a shop rule (kv::core::businessDay); this copy serves only the
// end-to-end roads until they read the day from there.
QDate businessDay(const QDateTime &at);
inline QDate businessDay()
{
    return businessDay(now());
}

} // namespace kv::clock
