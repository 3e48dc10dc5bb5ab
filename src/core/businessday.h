#pragma once

// The shop's business day: the till, the exchange and the cash book date their work by it.

#include <QDate>
#include <QDateTime>

namespace kv::core {

// Up to and including 09:00 the day before, from 09:01 the day itself.
QDate businessDay(const QDateTime &now);

} // namespace kv::core
