#pragma once

// The stock lines of a shop held against its pieces: for each (style, price), what the open
// and closed lines hold on hand beside the pieces of that style and price still in stock.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kv::test {

// One text per (style, price) whose lines' quantity on hand differs from its pieces in stock:
// "<style> at <price>: on hand <n>, pieces <m>". Empty when every line agrees.
QStringList stockLinesApart(kv::db::Database &db);

} // namespace kv::test
