#pragma once

// The data reset of the administrative tool: the shop's business records emptied, the
// settings, users and the head office's lists kept.

#include "platform/db/database.h"

#include <QStringList>

namespace kv::admin {

// The tables the reset empties, in the order it empties them.
QStringList resetTables();
// Empties them in one transaction. Throws kv::db::DbError (nothing is emptied then).
void resetShopData(kv::db::Database &db);

QString resetQuestion();
QString resetDoneMessage();

// The tool's "Data Reset": asks first; on Yes opens the shop connection, takes the profile
// snapshot again, empties the tables, closes the connection and says how it went.
void runDataReset();

} // namespace kv::admin
