#pragma once

// The stock rebuild's readers of the pieces (stockrebuild.h): the pieces read and grouped into
// lines in memory, in the order the table keeps them, side by side on readers of their own,
// or by ranges of styles in the order of the lines' keys; the styles written since read again;
// and each style's fabric pattern.

#include "stocklinegroups.h"

#include "platform/db/database.h"
#include "platform/db/readersbeside.h"

#include <QString>
#include <QVariantList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kv::stock {

// The pieces' statement, and where it gives each column: each piece's row number, the values
// it groups by, then the rest; the program finds each group's first piece by challan and
// barcode.
struct PiecesStatement
{
    QString sql; // %1: the condition on the pieces read
    PieceColumns columns;
};
PiecesStatement piecesStatement(const kv::db::Database &db);

// Per style (by its grouping value): the fabric pattern, colour and reference of its first
// challan line by receive date and challan (as appendStored() keeps them), where that line has
// a fabric pattern.
using Fabrics = std::unordered_map<std::string, std::string>;

// The fabric patterns of every style: read at once on a reader of its own (`beside`'s first,
// where it has one) on a thread of its own while the rebuild's connection goes on, else on the
// rebuild's connection when taken.
class StyleFabrics
{
public:
    StyleFabrics(const kv::db::Database &db, const kv::db::ReadersBeside &beside);
    ~StyleFabrics();
    // Once read; throws what the reading threw.
    Fabrics take();

private:
    const kv::db::Database &m_db;
    std::optional<Fabrics> m_fabrics;
    std::exception_ptr m_failed;
    std::jthread m_reading; // last: ended first
};

// Readers of their own worth reading beside the rebuild's connection (`readers` asked, 0 to
// choose): half the cores, up to four, for a shop of 150,000 pieces or more.
int readerCount(int readers, qint64 pieces);

// What one connection read: its groups, sorted by key once it is done.
struct PieceReader
{
    std::optional<PieceGroups> groups;
    GroupOrder order;
    std::exception_ptr failure;
};

// The pieces read and grouped: each reader's groups in key order, and the fabric patterns.
struct ReadLines
{
    std::vector<std::unique_ptr<PieceReader>> readers;
    Fabrics fabrics;
    qint64 pieces = 0; // read in all
};

// Reads and groups every piece in the order the table keeps them: on up to `readers` readers
// of their own (readerCount()) beside the rebuild's write transaction, each taking shares of
// the rows, while this connection reads beside them and then takes the fabric patterns (read
// beside meanwhile); this connection alone where the engine gives none. `seen` is told how many pieces were read so
// far; room is made for about `linesAbout` lines.
ReadLines readPieces(kv::db::Database &db, const PiecesStatement &pieces, qint64 piecesAbout,
                     qint64 linesAbout, int readers, StyleFabrics &fabrics,
                     const std::function<void(qint64)> &seen);

// The pieces written by other tills since the reading, read again under the writing's locks:
// their styles' groups and fabric patterns take the place of those read before (all of them,
// read again, where anything may have been written).
void readWrittenSince(kv::db::Database &db, kv::db::ReadThenWrite &work, const PiecesStatement &pieces,
                      ReadLines &read, qint64 piecesAbout, qint64 linesAbout, int readers,
                      const std::function<void(qint64)> &seen);

// The pieces read by ranges of styles in the order of the lines' keys, the pieces without a
// style last: each range found from the one before by walking the style index a range's worth
// of pieces on, so that readers of their own read the ranges after the one whose lines are
// being written. A range holds every piece of its styles (the letters' case folded as the
// index folds them, as the lines group them). The first range is small (an eighth of the
// others) and read on this connection first, to be looked at before the rest are read.
class PiecesByRanges
{
public:
    // `readers` read beside this connection once started; about `piecesAbout` pieces.
    PiecesByRanges(const kv::db::Database &db, const PiecesStatement &pieces,
                   const kv::db::ReadersBeside &readers, qint64 piecesAbout);
    ~PiecesByRanges();

    // Range `n`'s groups in key order once read (this connection reads the next range itself
    // where no reader has taken it yet); none after the last. Throws what a reader threw.
    const GroupOrder *range(size_t n);
    // The readers read the ranges after the first, side by side.
    void startReaders();
    // The pieces read so far, by everyone.
    qint64 piecesRead() const { return m_read.load(std::memory_order_relaxed); }
    // The readers stop and this connection's statements end (before the commit).
    void end();

private:
    class Ranges;
    class RangeReader;
    const kv::db::Database &m_db;
    const PiecesStatement &m_pieces;
    const kv::db::ReadersBeside &m_readers;
    std::atomic<qint64> m_read {0};
    std::unique_ptr<Ranges> m_ranges;
    std::unique_ptr<RangeReader> m_mine;
    std::vector<std::jthread> m_threads;
};

} // namespace kv::stock
