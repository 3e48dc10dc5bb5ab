#pragma once

// The card-holder banks' running account (CardAccount): a card sale's money is owed by its
// bank until the shop receives it. Written by every sale paid by card: the till's, the
// exchange's and the wholesale invoice's.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv::core {

// Closes the card-holder bank's running CardAccount row and appends the next one with the
// amount and net amount added (the first row of a bank starts the chain). The bank's row is
// locked first, so two tills posting to one bank take turns.
void appendCardRunningRow(kv::db::Database &db,
                          const QString &bankId,
                          const kv::Money &amount,
                          const kv::Money &net,
                          const QDate &date);

// The card names a window lists under a card payment: the card-holder banks' service types,
// in the order of their id.
QStringList cardNames(kv::db::Database &db);

} // namespace kv::core
