#pragma once

// The stock lines worked out in memory from the pieces: each piece counted into its group by
// style, price and head-office bill in one pass, the groups put in the order of their keys,
// and the groups of several readers merged into lines. The keys group and order values as the
// database's GROUP BY and ORDER BY do on the embedded database (the letters A-Z folded, no
// value, text and bytes apart); a server gives its texts already folded as it groups them
// (Dialect::groupingText), and orders no value where it orders it.

#include "platform/db/cursor.h"
#include "platform/db/valueorder.h"
#include "platform/largeblocks.h"

#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::stock {

using kv::db::StoredValue;

// Appends one grouping value to `key`: two values get the same bytes exactly when the
// database's GROUP BY puts them in one group, and keys order as its ORDER BY does (no value,
// then text without regard to case, then bytes; `nullLast` moves no value after them all).
// A NUL byte is escaped and every value ends in NUL NUL, so a whole key orders as its values
// do one after another.
void appendGroupingValue(std::string &key, const StoredValue &v, bool nullLast = false);

// The first grouping value of `key` (as appendGroupingValue() wrote it), its end included.
std::string_view firstGroupingValue(std::string_view key);

// Values kept as the file holds them, one after another in one string (a text's or bytes'
// length in one byte where it is short).
void appendStored(std::string &out, const StoredValue &v);
// The next value kept by appendStored(), from `at` on.
StoredValue nextStored(std::string_view in, size_t &at);

// Bytes kept one after another in blocks that never move: what is kept stays where it is
// however much more comes (one long string would copy all it held each time it grew).
class ByteBlocks
{
public:
    // Room for `n` bytes, to be written at once; it stays where it is.
    char *room(size_t n);

private:
    struct Free
    {
        void operator()(char *p) const { std::free(p); }
    };
    static constexpr size_t kBlock = 2 * kv::HugePage;
    std::vector<std::unique_ptr<char, Free>> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

// The groups of pieces by style, price and head-office bill, kept side by side in the order
// they were met, each group's key and first piece in one record in blocks of bytes, found
// through a table of their keys' hashes (a million pieces make a quarter to half a million
// groups: one allocation each would cost more than the reading of the pieces). Room is made
// once, ahead, for the groups there may be, so that the groups never move while the pieces
// are read when the count was right (growing would copy them into fresh memory, zeroed
// first); room not filled is never touched, and a group is kept small (fresh memory is paid
// for as it is first touched). The table of their keys, which every look touches all over, is
// sized for the groups this reader is expected to meet, and grows past that.
class PieceGroups
{
public:
    struct Group
    {
        // The key, the first piece's order key and its values, each after its length.
        const char *record = nullptr;
        qint64 firstRow = 0; // the first piece's row number
        quint32 onHand = 0;
        quint32 gone = 0;
    };

    // Room for `room` groups, the table sized for `expected` of them (0: for them all).
    explicit PieceGroups(size_t room, size_t expected = 0);

    // The hash of a key, as find() and add() take it.
    static size_t hashOf(std::string_view key) { return std::hash<std::string_view> {}(key); }
    // The group of `key` (whose hash is `hash`); none when there is none yet, and then `slot`
    // is where add() puts it.
    Group *find(std::string_view key, size_t hash, size_t &slot) const;
    // A new group of `key` at `slot` (as find() left it), its first piece that of row `row`
    // whose order key is `pieceKey` and whose values are `values`.
    Group &add(size_t slot, std::string_view key, size_t hash, qint64 row,
               std::string_view pieceKey, std::string_view values);

    static std::string_view key(const Group &g) { return part(g.record, 0); }
    static std::string_view firstKey(const Group &g) { return part(g.record, 1); }
    // The first piece's values, as appendStored() keeps them: style, price, goods id, design
    // number, receive date.
    static std::string_view firstValues(const Group &g) { return part(g.record, 2); }
    // Makes the piece of row `row` whose order key is `pieceKey` and whose values are `values`
    // the group's first.
    void setFirst(Group &g, qint64 row, std::string_view pieceKey, std::string_view values);

    const std::vector<Group, kv::LargeBlocks<Group>> &groups() const { return m_groups; }
    Group &group(size_t n) { return m_groups[n]; }
    size_t number(const Group &g) const { return size_t(&g - m_groups.data()); }

private:
    struct FreeSlots
    {
        void operator()(quint64 *p) const { std::free(p); }
    };
    static std::unique_ptr<quint64[], FreeSlots> freeSlots(size_t count);
    // Part `n` of a record (0 the key, 1 the first piece's order key, 2 its values); a length
    // below 128 is one byte.
    static std::string_view part(const char *record, int n)
    {
        for (;; --n) {
            auto length = size_t(quint8(*record++));
            if (length >= 0x80)
                length = longLength(record, length);
            if (n == 0)
                return {record, length};
            record += length;
        }
    }
    static size_t longLength(const char *&record, size_t first);
    const char *keep(std::string_view key, std::string_view pieceKey, std::string_view values);
    void grow();

    std::vector<Group, kv::LargeBlocks<Group>> m_groups;
    // the hash's upper half, the group's number from 1; 0 free. Taken zeroed from the system
    // (nothing written to make them free).
    std::unique_ptr<quint64[], FreeSlots> m_slots;
    size_t m_slotCount = 0;
    ByteBlocks m_bytes;
};

// Where the pieces' statement gives each column. The grouping columns are the values grouped
// by; the stored ones are the values the line keeps (the same columns; the head-office bill
// only groups).
struct PieceColumns
{
    explicit PieceColumns(const kv::db::EngineOrder &order)
        : order(order)
    {
    }
    int row = 0; // the row number (a tie between first pieces goes to the lower)
    int styleKey = 1, priceKey = 2, billKey = 3;
    // The first piece is the one of the lowest challan, then barcode number.
    int challan = 4, barcode = 5;
    int status = 6, pid = 7, design = 8, received = 9;
    int style = 1, price = 2;
    // The first piece's challan and barcode ordered as the engine orders them (a piece without
    // one first or last).
    kv::db::EngineOrder order;
};

// Every piece `pieces` gives counted into its group by style, price and head-office bill, in
// one pass over the pieces in whatever order they come (of equal first pieces, the one of the
// lower row number stays first). `seen` is told every so many pieces how many were read since;
// when it says no, the counting stops there (and false is returned).
bool addPieces(PieceGroups &groups, kv::db::Cursor &pieces, const PieceColumns &columns,
               const std::function<bool(qint64 read)> &seen);

using GroupOrder
    = std::vector<const PieceGroups::Group *, kv::LargeBlocks<const PieceGroups::Group *>>;

// The groups in the order the lines are written: by style, price and head-office bill as the
// keys order.
GroupOrder inKeyOrder(const PieceGroups &groups);

// One stock line: the groups of one key from every reader, their first piece the lowest of
// their first pieces (the one of the lower row number on a tie).
struct StockLine
{
    const PieceGroups::Group *first;
    quint32 onHand;
    quint32 gone;
};

// The readers' groups, each in key order, as lines in one order by key, a group met by
// several readers counted once, merged as they are taken.
class MergedLines
{
public:
    explicit MergedLines(std::vector<const GroupOrder *> orders);
    qint64 atMost() const { return m_atMost; }

    // The next line; false after the last.
    bool next(StockLine &line);

private:
    std::vector<const GroupOrder *> m_orders;
    std::vector<size_t> m_next;
    qint64 m_atMost = 0;
};

} // namespace kv::stock
