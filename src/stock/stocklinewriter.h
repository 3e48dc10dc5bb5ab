#pragma once

// The stock rebuild's line writer (stockrebuild.h): the lines worked out from the pieces
// written into the stock table in the order of their keys, as an emptied table numbers them;
// where the table keeps its rows by number, only the rows that do not hold their line already,
// those whose counts alone differ changed where they stand.

#include "stocklinegroups.h"
#include "stockreaders.h"
#include "stockrebuildbar.h"

#include "platform/db/tablerows.h"
#include "platform/largeblocks.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace kv::stock {

// A stock line's twelve values in the order of the table's columns (Pid, ReceiveQuantity,
// QuantityonHand, SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate,
// FabricPattan, Colour, Reference), the price as the pieces keep it. Their bytes lie in the
// groups and the fabric patterns, which outlive them.
using LineRow = std::array<StoredValue, 12>;

// A line's values: its first piece's, its counts, and its style's fabric pattern.
class LineValues
{
public:
    explicit LineValues(const Fabrics &fabrics)
        : m_fabrics(fabrics)
    {
    }
    void read(const StockLine &line, LineRow &v);
    const Fabrics &fabrics() const { return m_fabrics; }

private:
    const Fabrics &m_fabrics;
    std::string_view m_lastStyle;
    const std::string *m_fabric = nullptr;
};

using Lines = std::vector<StockLine, kv::LargeBlocks<StockLine>>;

class LineWriter
{
public:
    explicit LineWriter(kv::db::Database &db);
    ~LineWriter();

    // The highest number a row is held at; 0 where none can be kept (an empty table, a server's).
    qint64 lastHeld() const { return m_rows.lastHeld(); }

    // Whether most of the lines of `first` (the lines of the first keys) find their rows in the
    // table's first rows, whatever their counts: their goods, price, style, design and date.
    bool mostFindTheirRows(const GroupOrder &first);

    // The lines, line n for row n, in the order of their keys, as they are worked out.
    Lines &lines() { return m_lines; }

    // Whether a sample of the rows (every 64th) mostly holds the lines added but for their
    // counts; a table of fewer rows than 1,024 is taken to.
    bool sampleStands(LineValues &values);

    // The rows written where they stand: the lines compared with their rows and the counts of
    // the rows whose counts alone differ changed, many rows to a statement, then the rows that
    // differ otherwise changed whole, the missing ones inserted at their number and the rows
    // past the last line deleted. With `beside` (a reader of its own, where the engine gives
    // one) the rows are read back and compared on a thread of their own while this connection
    // changes the counts of those compared; else compared first. False where more than half
    // the rows would be changed otherwise than in their counts or added: the table is better
    // written whole (no row but some counts changed meanwhile, which writing whole replaces).
    bool writeInPlace(LineValues &values, RebuildShares &bar, bool beside);

    // The table emptied and every line written into it, in order.
    void writeWhole(LineValues &values, RebuildShares &bar);
    // The same as the lines come: empty(), add() each, finish().
    void empty() { m_rows.empty(); }
    void add(const StockLine &line, LineValues &values);
    void finish() { m_rows.finish(); }

private:
    // What a row needs: nothing, its counts changed (and its status, which the style index
    // holds), to be changed whole, or inserted.
    enum class Need : char { Holds, Counts, Status, Change, Insert };
    class Comparison;

    kv::db::Database &m_db;
    kv::db::RowsByNumber m_rows;
    Lines m_lines;
    LineRow m_v;

};

} // namespace kv::stock
