#pragma once

// The stock rebuild's line writer (stockrebuild.h): the lines worked out from the pieces
// written into the stock table in the order of their keys, as an emptied table numbers them;
// where the table keeps its rows by number, only the rows that do not hold their line already.

#include "stocklinegroups.h"
#include "stockpieces.h"
#include "stockrebuildbar.h"

#include "platform/db/tablerows.h"
#include "platform/largeblocks.h"

#include <array>
#include <optional>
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

private:
    const Fabrics &m_fabrics;
    std::string_view m_lastStyle;
    const std::string *m_fabric = nullptr;
};

using Lines = std::vector<StockLine, kv::LargeBlocks<StockLine>>;

// What each of the rows 1 to the number of lines needs: nothing, its counts changed (which of
// them: kCountsNeed's bits), changed otherwise, or inserted.
using RowNeeds = std::vector<char>;

class LineWriter
{
public:
    explicit LineWriter(kv::db::Database &db);

    // The highest number a row is held at; 0 where none can be kept (an empty table, a server's).
    qint64 lastHeld() const { return m_rows.lastHeld(); }

    // Whether most of the lines of `first` (the lines of the first keys) find their rows in the
    // table's first rows, whatever their counts: their goods, price, style, design and date.
    bool mostFindTheirRows(const GroupOrder &first);

    // Line n is row n: what each row needs, comparing the lines with the table's rows; nothing
    // where more than half the rows are to be changed otherwise than in their counts, or added
    // (the table is then better written whole). A sample of the rows is looked at first: where
    // most of it differs (a new price early in the order of the keys moves every later line by
    // a row), the table is not read back.
    std::optional<RowNeeds> rowsToWrite(const Lines &lines, LineValues &values, RebuildShares &bar);
    // Writes the rows `needs` names: their counts changed in place, changed whole, or inserted
    // at their number; rows past the last line deleted.
    void writeInPlace(const Lines &lines, const RowNeeds &needs, LineValues &values, RebuildShares &bar);

    // The table emptied, every line added in order, then finish().
    void empty() { m_rows.empty(); }
    void add(const StockLine &line, LineValues &values);
    void finish() { m_rows.finish(); }

private:
    kv::db::RowsByNumber m_rows;
    LineRow m_v;
};

} // namespace kv::stock
