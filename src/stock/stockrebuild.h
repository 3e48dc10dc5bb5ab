#pragma once

// The stock rebuild: the stock table thrown away and built again from the pieces, all or
// nothing, while the other tills go on selling.

#include "platform/db/database.h"

#include <functional>

namespace kv::stock {

// How far the rebuild has come, in percent (called on the rebuild's own thread).
using RebuildProgress = std::function<void(int percent)>;

// Writes one line per distinct style number, unit price and head-office bill number of the
// pieces in place of every ShopStock row: either the new table or the old one stays whole. The
// pieces are read once and grouped in memory, on either engine, `progress` told as the pieces are
// read and the lines written, each part of the bar as long as that part of the work takes; 100 is
// told once the new table is committed. The lines are written in the order of their keys, as
// an emptied table numbers them.
//
// The reading and grouping hold nothing the tills write: on a server, sales go on meanwhile
// and wait at most for the writing, which takes the pieces and the stock lines in the lock
// order and reads again the pieces written since the reading. On the file the writing's
// transaction holds the file from the start; only the rows that do not hold their line
// exactly (or are missing) are written, the rows beyond the last line deleted, and where most
// rows differ the table is emptied and written whole; a server's table is emptied and the
// lines streamed into it by one statement. A busy file, a held row or a deadlock
// runs the writing (on the file all of it) again. Returns the number of lines the table then
// holds. Throws kv::db::DbError.
//
// On a file in write-ahead mode `readers` connections of their own read the pieces on threads
// of their own, chunks of them by row number, while this connection reads the fabric
// patterns and then reads beside them (0: as many as the number of pieces and the machine's
// cores make worth it; none below 150,000 pieces).
qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress = {}, int readers = 0);

} // namespace kv::stock
