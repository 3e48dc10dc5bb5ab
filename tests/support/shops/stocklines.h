#pragma once

// The stock lines of a shop held against its pieces: for each (style, price), what the open
// and closed lines hold on hand beside the pieces of that style and price still in stock.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kv::test {

// The engine's own grouped statement of the stock lines, what the stock rebuild must leave:
// an INSERT of one line per style, price and head-office bill of the pieces `styles` picks
// (a condition on StyleNo such as "StyleNo IS NOT NULL", read from Barcode and ReceiveProduct
// alike). On the file it writes the lines in the rebuild's order over the pieces with a style,
// then over those without one.
QString groupedStockInsert(kv::db::Engine engine, const QString &styles);

// One text per (style, price) whose lines' quantity on hand differs from its pieces in stock:
// "<style> at <price>: on hand <n>, pieces <m>". Empty when every line agrees.
QStringList stockLinesApart(kv::db::Database &db);

} // namespace kv::test
