#pragma once

// The stock rebuild: the stock table thrown away and built again from the pieces, all or
// nothing, while the other tills go on selling.
//
// The lines are the ones the engine's own grouped statement would write: one per style, unit
// price and head-office bill of the pieces, its first piece the lowest challan, then barcode,
// counted in one pass over the pieces in memory (stocklinegroups.h), written in the order of
// their keys (the pieces without a style last), as an emptied table numbers them. Its rooms:
// this rule (the roads below, one retry), the readers of the pieces (stockreaders.h), the line
// writer (stocklinewriter.h) and the bar's shares (stockrebuildbar.h).
//
// The reading, then the writing (kv::db::ReadThenWrite): the reading holds nothing the tills
// write (a server's read-only transaction; on the file the writing's transaction, which holds
// the file from its start, so the reading is part of it); the writing locks the pieces, then
// the stock lines, in the lock order, and reads again what was written since the reading.
//
// The roads, and when each is taken:
// - The pieces read in the order the table keeps them, on the rebuild's connection alone: on a
//   server, on a file in memory or not in write-ahead mode, and on a shop of fewer than
//   150,000 pieces.
// - The same, side by side: on a file in write-ahead mode with 150,000 pieces or more, up to
//   four readers of their own (half the cores; `readers` asks for a number) read shares of the
//   pieces by row number beside the rebuild's connection, which reads shares too, while one
//   more reader reads the fabric patterns.
// - The pieces read by ranges of styles in the order of the keys, and the table written whole
//   while they are read: on a file with readers of their own, a stock table holding lines and
//   at most three pieces a line a reader, where the first range's lines mostly do not find
//   their rows in the table's first rows (their goods, price, style, design or date differ:
//   a new price early in the order of the keys moves every later line by a row). The readers
//   read the next ranges through the style index while the rebuild's connection writes the
//   lines of those read.
// - The written since: on a server, the styles of the pieces other tills wrote since the
//   reading are read again under the writing's locks, their lines taking the place of those
//   read; after a failed writing on the file, where the reading went with the writing's
//   transaction, every piece is read again.
// - Rows changed in place: where the table keeps its rows by number (the file) and at most
//   half the rows would be changed otherwise than in their counts or added, line n is compared
//   with row n; a row that holds its line stays, one whose counts alone differ has those
//   changed in place, any other is changed whole, a missing one inserted at its number, and
//   the rows past the last line deleted. A sample of every 64th row is compared first: where
//   most of it would be changed otherwise than in its counts, the table is not read back.
//   Where the pieces were read with readers of their own, the rows are read back and compared
//   on a reader beside while the rebuild's connection changes the counts of those compared.
// - The table written whole: anywhere else. Emptied, and the lines written in the order of
//   their keys: on the file many to a statement at their numbers, with a larger page cache for
//   the transaction; on a server streamed in by one statement.
//
// A deadlock, a held row or a busy file runs the rebuild again (one retry, kv::db::retryTransient)
// from its writing, the reading kept: on a server the styles other tills wrote since are read
// again; on the file, whose reading went with the failed transaction, every piece is. A failure
// while reading (or while the ranges of styles are written, which is part of their reading)
// runs it again from its start.

#include "stockrebuildbar.h"

#include "platform/db/database.h"

namespace kv::stock {

// Writes the lines in place of every ShopStock row: either the new table or the old one stays
// whole. `progress` is told as the pieces are read and the lines compared and written, each part
// of the bar as long as that part of the work takes, sized before the reading by about how many
// rows the tables hold and then by the pieces counted as they were read; 100 is told once the new
// table is committed. Returns the number of lines the table then holds. Throws kv::db::DbError.
//
// `readers`: how many readers of their own read the pieces beside the rebuild's connection on
// a file in write-ahead mode (0: as many as the number of pieces and the machine's cores make
// worth it; none below 150,000 pieces).
qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress = {}, int readers = 0);

} // namespace kv::stock
