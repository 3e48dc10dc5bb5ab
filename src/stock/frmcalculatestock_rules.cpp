#include "frmcalculatestock_rules.h"

#include "platform/db/retry.h"
#include "platform/db/nativestatement.h"
#include "platform/largeblocks.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kv::stock {

namespace {

// Ranges of styles the rebuild writes one statement at a time: enough to move the bar, few
// enough that each statement still groups a good share of the pieces.
constexpr int kStyleRanges = 20;

struct StyleRange
{
    QString condition;
    QVariantList values;
};

// The styles of the pieces cut into consecutive ranges in the database's own order of style
// numbers (and the pieces without one on their own), so that every piece falls into exactly
// one range and every style's pieces into the same one.
std::vector<StyleRange> styleRanges(kv::db::Database &db)
{
    const kv::db::RecordSet styles = db.query(QStringLiteral(
        "SELECT DISTINCT StyleNo FROM Barcode WHERE StyleNo IS NOT NULL ORDER BY StyleNo"));
    std::vector<StyleRange> ranges;
    const int count = styles.recordCount();
    const int per = std::max(1, (count + kStyleRanges - 1) / kStyleRanges);
    for (int first = 0; first < count; first += per) {
        const QVariant from = styles.value(first, 0);
        if (first + per < count)
            ranges.push_back({QStringLiteral("StyleNo >= ? AND StyleNo < ?"),
                              {from, styles.value(first + per, 0)}});
        else
            ranges.push_back({QStringLiteral("StyleNo >= ?"), {from}});
    }
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo IS NULL")).toLongLong() > 0)
        ranges.push_back({QStringLiteral("StyleNo IS NULL"), {}});
    return ranges;
}

// ---- The rebuild on the embedded database: the pieces grouped in one pass in memory

using kv::db::NativeStatement;
using kv::db::StoredValue;

// Text columns here compare without regard to case, where only the letters A-Z fold.
inline char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A value's text, as "'1' || value" gives it.
void appendTextForm(std::string &out, const StoredValue &v)
{
    switch (v.type) {
    case StoredValue::Type::Null:
        break;
    case StoredValue::Type::Integer:
        out += std::to_string(v.integer);
        break;
    case StoredValue::Type::Real: {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", v.real);
        out += text;
        break;
    }
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        out.append(v.bytes.data(), v.bytes.size());
        break;
    }
}

// Appends one grouping value to `key`: two values get the same bytes exactly when the
// database's GROUP BY puts them in one group, and keys order as its ORDER BY does (no value,
// then text without regard to case, then bytes; `nullLast` moves no value after them all).
// A NUL byte is escaped and every value ends in NUL NUL, so a whole key orders as its values
// do one after another.
void appendGroupingValue(std::string &key, const StoredValue &v, bool nullLast = false)
{
    // A text column holds no numbers (they are stored as text); should one come, it groups by
    // its text form beside the texts.
    switch (v.type) {
    case StoredValue::Type::Null:
        key += nullLast ? '\x05' : '\x01';
        key += '\0';
        key += '\0';
        return;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real:
        key += '\x02';
        break;
    case StoredValue::Type::Text:
        key += '\x03';
        break;
    case StoredValue::Type::Blob:
        key += '\x04';
        break;
    }
    const size_t from = key.size();
    appendTextForm(key, v);
    const bool fold = v.type != StoredValue::Type::Blob;
    for (size_t i = from; i < key.size(); ++i) {
        if (key[i] == '\0')
            key.insert(++i, 1, '\xff');
        else if (fold)
            key[i] = folded(key[i]);
    }
    key += '\0';
    key += '\0';
}

// A group's first piece is its lowest challan, then barcode number ("ORDER BY Billno,
// Barcodenum": no value first, text without regard to case). Its order key: "0" for no
// value or "1" and the value, the two parts apart by char(1), folded, compared bytewise.
void firstPieceKey(std::string &key, const StoredValue &billNo, const StoredValue &barcode)
{
    key.clear();
    for (const StoredValue *v : {&billNo, &barcode}) {
        if (v != &billNo)
            key += '\x01';
        if (v->type == StoredValue::Type::Null) {
            key += '0';
            continue;
        }
        key += '1';
        const size_t from = key.size();
        appendTextForm(key, *v);
        for (size_t i = from; i < key.size(); ++i)
            key[i] = folded(key[i]);
    }
}

// The order of two values in ORDER BY: no value, numbers, text (without regard to case for
// `noCase`), bytes.
int compareValues(const StoredValue &a, const StoredValue &b, bool noCase)
{
    auto rank = [](StoredValue::Type t) {
        switch (t) {
        case StoredValue::Type::Null:
            return 0;
        case StoredValue::Type::Integer:
        case StoredValue::Type::Real:
            return 1;
        case StoredValue::Type::Text:
            return 2;
        case StoredValue::Type::Blob:
            return 3;
        }
        return 0;
    };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    switch (a.type) {
    case StoredValue::Type::Null:
        return 0;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real: {
        if (a.type == StoredValue::Type::Integer && b.type == StoredValue::Type::Integer)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const long double x = a.type == StoredValue::Type::Integer ? a.integer : a.real;
        const long double y = b.type == StoredValue::Type::Integer ? b.integer : b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        break;
    }
    const size_t n = std::min(a.bytes.size(), b.bytes.size());
    if (noCase && a.type == StoredValue::Type::Text) {
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(folded(a.bytes[i]));
            const auto y = static_cast<unsigned char>(folded(b.bytes[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else if (const int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0) {
        return c < 0 ? -1 : 1;
    }
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
}

// Values kept as the file holds them, one after another in one string.
void appendStored(std::string &out, const StoredValue &v)
{
    out += char(v.type);
    switch (v.type) {
    case StoredValue::Type::Null:
        return;
    case StoredValue::Type::Integer:
        out.append(reinterpret_cast<const char *>(&v.integer), sizeof v.integer);
        return;
    case StoredValue::Type::Real:
        out.append(reinterpret_cast<const char *>(&v.real), sizeof v.real);
        return;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob: {
        const auto size = quint32(v.bytes.size());
        out.append(reinterpret_cast<const char *>(&size), sizeof size);
        out.append(v.bytes.data(), v.bytes.size());
        return;
    }
    }
}

// The next value kept by appendStored(), from `at` on.
StoredValue nextStored(std::string_view in, size_t &at)
{
    StoredValue v;
    v.type = StoredValue::Type(in[at++]);
    switch (v.type) {
    case StoredValue::Type::Null:
        break;
    case StoredValue::Type::Integer:
        std::memcpy(&v.integer, in.data() + at, sizeof v.integer);
        at += sizeof v.integer;
        break;
    case StoredValue::Type::Real:
        std::memcpy(&v.real, in.data() + at, sizeof v.real);
        at += sizeof v.real;
        break;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob: {
        quint32 size = 0;
        std::memcpy(&size, in.data() + at, sizeof size);
        at += sizeof size;
        v.bytes = std::string_view(in.data() + at, size);
        at += size;
        break;
    }
    }
    return v;
}

// Bytes kept one after another in blocks that never move: what is kept stays where it is
// however much more comes (one long string would copy all it held each time it grew).
class ByteBlocks
{
public:
    // Keeps `a` and `b` side by side; where they lie.
    const char *keep(std::string_view a, std::string_view b = {})
    {
        const size_t n = a.size() + b.size();
        if (m_left < n) {
            const size_t size = std::max(kBlock, n);
            m_blocks.emplace_back(static_cast<char *>(kv::allocateLargeBlock(size)));
            if (!m_blocks.back())
                throw std::bad_alloc();
            m_next = m_blocks.back().get();
            m_left = size;
        }
        char *at = m_next;
        if (!a.empty())
            std::memcpy(at, a.data(), a.size());
        if (!b.empty())
            std::memcpy(at + a.size(), b.data(), b.size());
        m_next += n;
        m_left -= n;
        return at;
    }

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
// they were met, their keys and first pieces in blocks of bytes, found through a table of
// their keys' hashes (a million pieces make a quarter to half a million groups: one
// allocation each would cost more than the reading of the pieces). Room is made ahead for
// the groups expected, so that neither the groups nor the table grow while the pieces are
// read when the count was right.
class PieceGroups
{
public:
    struct Group
    {
        const char *key = nullptr;
        const char *first = nullptr; // the first piece's order key, then its values
        qint64 firstRow = 0; // its row number
        quint32 keyLength = 0;
        quint32 firstKeyLength = 0;
        quint32 firstLength = 0;
        quint32 onHand = 0;
        quint32 gone = 0;
    };

    explicit PieceGroups(size_t expected)
    {
        m_groups.reserve(expected);
        size_t table = 1024;
        while (table * 3 < expected * 4)
            table *= 2;
        m_slots.assign(table, 0);
    }

    // The group of `key`, a new one (without a first piece) when there was none.
    Group &at(std::string_view key)
    {
        const size_t hash = std::hash<std::string_view> {}(key);
        const auto tag = quint64(quint32(hash >> 32)) << 32;
        size_t i = hash & (m_slots.size() - 1);
        for (;; i = (i + 1) & (m_slots.size() - 1)) {
            const quint64 slot = m_slots[i];
            if (slot == 0)
                break;
            if ((slot & ~quint64(0xffffffff)) == tag) {
                Group &g = m_groups[size_t(slot & 0xffffffff) - 1];
                if (this->key(g) == key)
                    return g;
            }
        }
        Group g;
        g.key = m_bytes.keep(key);
        g.keyLength = quint32(key.size());
        m_groups.push_back(g);
        m_slots[i] = tag | quint64(m_groups.size());
        if (m_groups.size() * 4 > m_slots.size() * 3)
            grow();
        return m_groups.back();
    }

    static std::string_view key(const Group &g) { return {g.key, g.keyLength}; }
    static std::string_view firstKey(const Group &g) { return {g.first, g.firstKeyLength}; }
    // The first piece's values, as appendStored() keeps them.
    static std::string_view firstValues(const Group &g)
    {
        return {g.first + g.firstKeyLength, g.firstLength - g.firstKeyLength};
    }
    // Makes the piece of row `row` whose order key is `pieceKey` and whose values are `values`
    // the group's first.
    void setFirst(Group &g, qint64 row, std::string_view pieceKey, std::string_view values)
    {
        g.firstRow = row;
        g.first = m_bytes.keep(pieceKey, values);
        g.firstKeyLength = quint32(pieceKey.size());
        g.firstLength = quint32(pieceKey.size() + values.size());
    }

    const std::vector<Group, kv::LargeBlocks<Group>> &groups() const { return m_groups; }
    Group &group(size_t n) { return m_groups[n]; }
    size_t number(const Group &g) const { return size_t(&g - m_groups.data()); }

private:
    void grow()
    {
        std::vector<quint64, kv::LargeBlocks<quint64>> table(m_slots.size() * 2, 0);
        for (size_t n = 0; n < m_groups.size(); ++n) {
            const size_t hash = std::hash<std::string_view> {}(key(m_groups[n]));
            size_t i = hash & (table.size() - 1);
            while (table[i] != 0)
                i = (i + 1) & (table.size() - 1);
            table[i] = (quint64(quint32(hash >> 32)) << 32) | quint64(n + 1);
        }
        m_slots.swap(table);
    }

    std::vector<Group, kv::LargeBlocks<Group>> m_groups;
    // the hash's upper half, the group's number from 1; 0 free
    std::vector<quint64, kv::LargeBlocks<quint64>> m_slots;
    ByteBlocks m_bytes;
};

// Tells `progress` a share of the work once it has moved.
class ProgressTeller
{
public:
    explicit ProgressTeller(const RebuildProgress &progress)
        : m_progress(progress)
    {}
    void tell(int percent)
    {
        if (m_progress && percent > m_last) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    const RebuildProgress &m_progress;
    int m_last = -1;
};


// The pieces' columns the groups are made of, of the pieces whose row numbers lie between the
// two values bound.
QString piecesSql()
{
    return QStringLiteral("SELECT _rowid_, StyleNo, Unitprice, SBillNo, Billno, Barcodenum, "
                          "Status, Pid, DesignNo, ReciveDate FROM Barcode WHERE _rowid_ BETWEEN "
                          "? AND ?");
}

// Every piece `pieces` gives counted into its group by style, price and head-office bill, in
// one pass over the pieces in the order they are stored; pieces of earlier row numbers were
// counted before. `seen` is told every so many pieces how many were read since; when it says
// no, the counting stops there (and false is returned).
bool addPieces(PieceGroups &groups, NativeStatement &pieces,
               const std::function<bool(qint64 read)> &seen)
{
    constexpr qint64 kTellEvery = 4096;
    // The pieces of a group mostly lie near each other: the last few groups are tried first.
    std::array<size_t, 4> recent {};
    size_t replace = 0;
    size_t known = 0;
    std::string key, firstPiece, values;
    qint64 read = 0;
    while (pieces.step()) {
        const StoredValue style = pieces.column(1), price = pieces.column(2),
                          bill = pieces.column(3);
        key.clear();
        appendGroupingValue(key, style, true);
        appendGroupingValue(key, price);
        appendGroupingValue(key, bill);
        PieceGroups::Group *g = nullptr;
        for (size_t r = 0; r < known && !g; ++r) {
            PieceGroups::Group &candidate = groups.group(recent[r]);
            if (groups.key(candidate) == key)
                g = &candidate;
        }
        if (!g) {
            g = &groups.at(key);
            recent[replace] = groups.number(*g);
            replace = (replace + 1) % recent.size();
            known = std::min(known + 1, recent.size());
        }
        const StoredValue status = pieces.column(6);
        if (status.type == StoredValue::Type::Text && status.bytes == "1")
            ++g->onHand;
        else if (status.type != StoredValue::Type::Null)
            ++g->gone;
        // The first of equal pieces stays first.
        firstPieceKey(firstPiece, pieces.column(4), pieces.column(5));
        if (g->firstLength == 0 || std::string_view(firstPiece) < groups.firstKey(*g)) {
            values.clear();
            for (const StoredValue &v : {style, price, bill})
                appendStored(values, v);
            for (int c : {7, 8, 9})
                appendStored(values, pieces.column(c));
            groups.setFirst(*g, pieces.column(0).integer, firstPiece, values);
        }
        if (++read == kTellEvery) {
            if (!seen(read))
                return false;
            read = 0;
        }
    }
    return seen(read);
}

std::unordered_map<std::string, std::string> styleFabrics(kv::db::Database &db)
{
    // Per style: the first line's receive date, challan, fabric pattern, colour, reference.
    std::unordered_map<std::string, std::string> firstLines;
    NativeStatement lines(db, QStringLiteral(
        "SELECT StyleNo, ReciveDate, Billno, FabricPattan, Colour, Reference FROM ReceiveProduct "
        "WHERE StyleNo IS NOT NULL"));
    std::string key;
    while (lines.step()) {
        key.clear();
        appendGroupingValue(key, lines.column(0));
        std::string &kept = firstLines[key];
        if (!kept.empty()) {
            size_t at = 0;
            const StoredValue date = nextStored(kept, at);
            const StoredValue bill = nextStored(kept, at);
            int order = compareValues(lines.column(1), date, false);
            if (order == 0)
                order = compareValues(lines.column(2), bill, true);
            // The first of equal lines stays first.
            if (order >= 0)
                continue;
            kept.clear();
        }
        for (int c = 1; c <= 5; ++c)
            appendStored(kept, lines.column(c));
    }
    // Kept where the first line has a fabric pattern, with its last three values.
    for (auto line = firstLines.begin(); line != firstLines.end();) {
        size_t at = 0;
        nextStored(line->second, at);
        nextStored(line->second, at);
        const size_t fabricAt = at;
        const StoredValue fabric = nextStored(line->second, at);
        if (fabric.type == StoredValue::Type::Null
            || compareValues(fabric, StoredValue {StoredValue::Type::Text, 0, 0, "Null"}, true) == 0) {
            line = firstLines.erase(line);
            continue;
        }
        line->second.erase(0, fabricAt);
        ++line;
    }
    return firstLines;
}

using GroupOrder
    = std::vector<const PieceGroups::Group *, kv::LargeBlocks<const PieceGroups::Group *>>;

// The groups in the order the grouped insert writes them: by style, price and head-office
// bill as the keys order.
GroupOrder inKeyOrder(const PieceGroups &groups)
{
    // The start of each key beside it, so that most comparisons need not fetch the key.
    struct Entry
    {
        std::array<char, 40> head;
        const PieceGroups::Group *group;
    };
    std::vector<Entry, kv::LargeBlocks<Entry>> entries;
    entries.reserve(groups.groups().size());
    for (const PieceGroups::Group &g : groups.groups()) {
        Entry e {{}, &g};
        const std::string_view key = groups.key(g);
        std::memcpy(e.head.data(), key.data(), std::min(key.size(), e.head.size()));
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [&groups](const Entry &a, const Entry &b) {
        if (const int c = std::memcmp(a.head.data(), b.head.data(), a.head.size()))
            return c < 0;
        return groups.key(*a.group) < groups.key(*b.group);
    });
    GroupOrder order;
    order.reserve(entries.size());
    for (const Entry &e : entries)
        order.push_back(e.group);
    return order;
}

// The pieces by row number in chunks, taken one at a time by whoever reads next: the
// rebuild's own connection and its readers read side by side until none is left, each chunk
// in one pass.
class PieceChunks
{
public:
    // Row numbers `from` to `to`, in chunks small enough for `readers` to share them out.
    PieceChunks(qint64 from, qint64 to, int readers)
        : m_from(from)
        , m_to(to)
        , m_rows(std::clamp<qint64>((to - from + 1) / (16 * qint64(readers)), 1, 1 << 15))
    {}
    // The next chunk's first and last row numbers; false when none is left.
    bool take(qint64 &first, qint64 &last)
    {
        first = m_from + m_next.fetch_add(1, std::memory_order_relaxed) * m_rows;
        if (first > m_to)
            return false;
        last = std::min(m_to, first + m_rows - 1);
        return true;
    }
    // The pieces read so far, by everyone.
    void read(qint64 pieces) { m_read.fetch_add(pieces, std::memory_order_relaxed); }
    qint64 read() const { return m_read.load(std::memory_order_relaxed); }

private:
    const qint64 m_from, m_to, m_rows;
    std::atomic<qint64> m_next {0};
    std::atomic<qint64> m_read {0};
};

// What one connection read: its groups, sorted by key once it is done.
struct PieceReader
{
    std::unique_ptr<kv::db::NativeReader> connection; // none: the rebuild's own
    std::optional<PieceGroups> groups;
    GroupOrder order;
    std::exception_ptr failure;
};

// Reads chunks on `pieces` until none is left, then sorts the groups; false when `goOn`
// said no.
bool readChunks(PieceReader &reader, NativeStatement &pieces, PieceChunks &chunks,
                const std::function<bool()> &goOn)
{
    qint64 first = 0, last = 0;
    while (chunks.take(first, last)) {
        pieces.reset();
        pieces.bind(1, first);
        pieces.bind(2, last);
        if (!addPieces(*reader.groups, pieces, [&](qint64 read) {
                chunks.read(read);
                return goOn();
            }))
            return false;
    }
    reader.order = inKeyOrder(*reader.groups);
    return true;
}

// One stock line: the groups of one key from every reader, their first piece the lowest of
// their first pieces (the one of the lower row number on a tie).
struct StockLine
{
    const PieceGroups::Group *first;
    qint64 onHand;
    qint64 gone;
};

// The readers' groups as lines in one order by key, a group met by several readers counted
// once, merged as they are written.
class MergedLines
{
public:
    explicit MergedLines(const std::vector<std::unique_ptr<PieceReader>> &readers)
        : m_readers(readers)
        , m_next(readers.size(), 0)
    {
        for (const auto &reader : readers)
            m_atMost += qint64(reader->order.size());
    }
    qint64 atMost() const { return m_atMost; }

    // The next line; false after the last.
    bool next(StockLine &line)
    {
        // The lowest key among the readers' next groups.
        std::string_view lowest;
        bool any = false;
        for (size_t r = 0; r < m_readers.size(); ++r)
            if (m_next[r] < m_readers[r]->order.size()) {
                const std::string_view key = PieceGroups::key(*m_readers[r]->order[m_next[r]]);
                if (!any || key < lowest) {
                    lowest = key;
                    any = true;
                }
            }
        if (!any)
            return false;
        line = {nullptr, 0, 0};
        for (size_t r = 0; r < m_readers.size(); ++r) {
            if (m_next[r] >= m_readers[r]->order.size())
                continue;
            const PieceGroups::Group *g = m_readers[r]->order[m_next[r]];
            if (PieceGroups::key(*g) != lowest)
                continue;
            ++m_next[r];
            line.onHand += g->onHand;
            line.gone += g->gone;
            if (!line.first)
                line.first = g;
            else if (const int c = PieceGroups::firstKey(*g).compare(PieceGroups::firstKey(*line.first));
                     c < 0 || (c == 0 && g->firstRow < line.first->firstRow))
                line.first = g;
        }
        return true;
    }

private:
    const std::vector<std::unique_ptr<PieceReader>> &m_readers;
    std::vector<size_t> m_next;
    qint64 m_atMost = 0;
};

// Pieces a reader of its own is worth.
constexpr qint64 kPiecesPerReader = 150000;

// How many readers of their own read beside the rebuild's connection (`readers` asked, 0 to
// choose): half the cores, up to four, for a shop large enough to be worth it.
int readerCount(int readers, qint64 rows)
{
    if (readers <= 0)
        readers = rows < kPiecesPerReader
            ? 0
            : int(std::clamp<qint64>(rows / kPiecesPerReader, 1,
                                     std::clamp(QThread::idealThreadCount() / 2, 1, 4)));
    return int(std::clamp<qint64>(readers, 0, std::max<qint64>(rows, 1)));
}

// The bar's share of each part of the rebuild, as long as each takes: writing a line (its
// table row and two index entries) takes about twice as long as reading a piece, and its
// commit (the log written and copied into the file) about as long again as reading one. The
// lines are not known before the pieces are read; the table's lines before the rebuild stand
// in for them. The commit's share is told by the caller, as 100.
class RebuildShares
{
public:
    RebuildShares(const RebuildProgress &progress, qint64 pieces, qint64 linesBefore)
        : m_teller(progress)
        , m_pieces(std::max<qint64>(pieces, 1))
    {
        const double reading = double(m_pieces);
        const double lines = double(std::max<qint64>(linesBefore, 1));
        const double all = reading + (kWriting + kCommit) * lines;
        m_read = int(100 * reading / all);
        m_written = int(100 * (reading + kWriting * lines) / all);
        m_teller.tell(0);
    }
    void read(qint64 pieces) { m_teller.tell(int(std::min(pieces, m_pieces) * m_read / m_pieces)); }
    void written(qint64 lines, qint64 of)
    {
        m_teller.tell(m_read
                      + int((m_written - m_read) * std::min(lines, of) / std::max<qint64>(of, 1)));
    }

private:
    static constexpr double kWriting = 2.2; // a line written, in pieces read
    static constexpr double kCommit = 0.9;
    ProgressTeller m_teller;
    qint64 m_pieces;
    int m_read = 0;
    int m_written = 0;
};

// The same lines as rebuildShopStockInsert() writes, in the same order (by style, price and
// head-office bill, the pieces without a style last), worked out by one pass over the pieces
// in the order they are stored instead of a sort of every piece. On a file in write-ahead
// mode a large shop's pieces are read by readers of their own, each on a thread and a
// read-only connection, while this connection empties the table and reads the fabric
// patterns and then reads beside them. The bar moves with the pieces read, then with the
// lines written.
qint64 rebuildInMemory(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    const QVariant firstRow = db.scalar(QStringLiteral("SELECT MIN(_rowid_) FROM Barcode"));
    const qint64 from = firstRow.isNull() ? 1 : firstRow.toLongLong();
    const qint64 to = std::max(
        from, db.scalar(QStringLiteral("SELECT MAX(_rowid_) FROM Barcode")).toLongLong());
    const qint64 rows = to - from + 1;
    // About the lines the table holds now: the last rebuild numbered its lines from 1, and
    // lines added since came after them.
    const qint64 linesBefore
        = db.scalar(QStringLiteral("SELECT MAX(_rowid_) FROM ShopStock")).toLongLong();
    RebuildShares bar(progress, rows, linesBefore);

    // The readers of their own; none when the file is not in write-ahead mode (in memory,
    // say): this connection then reads every piece.
    std::vector<std::unique_ptr<PieceReader>> own;
    for (int n = readerCount(readers, rows); n > 0; --n) {
        auto reader = std::make_unique<PieceReader>();
        if (!(reader->connection = kv::db::NativeReader::beside(db))) {
            own.clear();
            break;
        }
        own.push_back(std::move(reader));
    }
    // Room for each reader's groups: about as many lines as before and a quarter more for
    // the sales since, shared out, never more than one a piece.
    const size_t expected = size_t(std::clamp<qint64>(
        std::max(linesBefore + linesBefore / 4, rows / 8) / qint64(own.size() + 1), 16,
        std::max<qint64>(rows, 16)));
    PieceChunks chunks(from, to, int(own.size()) + 1);

    std::mutex mutex;
    std::condition_variable ended;
    size_t done = 0;
    // Stopped and waited for, should this connection fail before they end.
    std::vector<std::jthread> threads;
    for (auto &owned : own) {
        PieceReader *reader = owned.get();
        reader->groups.emplace(expected);
        threads.emplace_back([reader, &chunks, &mutex, &ended, &done](std::stop_token stop) {
            try {
                NativeStatement pieces(*reader->connection, piecesSql());
                readChunks(*reader, pieces, chunks, [&] { return !stop.stop_requested(); });
            } catch (...) {
                reader->failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            ++done;
            ended.notify_one();
        });
    }
    db.exec(QStringLiteral("DELETE FROM ShopStock"));
    const std::unordered_map<std::string, std::string> fabrics = styleFabrics(db);
    // This connection reads what is left beside them.
    auto mine = std::make_unique<PieceReader>();
    mine->groups.emplace(expected);
    {
        NativeStatement pieces(db, piecesSql());
        readChunks(*mine, pieces, chunks, [&] {
            bar.read(chunks.read());
            return true;
        });
    }
    {
        std::unique_lock lock(mutex);
        while (done < own.size()) {
            ended.wait_for(lock, std::chrono::milliseconds(50));
            bar.read(chunks.read());
        }
    }
    threads.clear();
    for (const auto &reader : own) {
        if (reader->failure)
            std::rethrow_exception(reader->failure);
        reader->connection.reset();
    }
    own.push_back(std::move(mine));

    // Lines go in many to a statement: each run of a statement opens the table and its
    // indexes again.
    constexpr int kLinesPerInsert = 64;
    const QString head = QStringLiteral(
        "INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, "
        "StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, Colour, Reference) VALUES ");
    const QString oneLine = QStringLiteral(
        "(?, ?, ?, ?, CAST(NULLIF(CAST(? AS TEXT), '') AS NUMERIC), ?, ?, ?, ?, ?, ?, ?)");
    const auto insertOf = [&](qsizetype lines) {
        return std::make_unique<NativeStatement>(
            db, head + QStringList(lines, oneLine).join(QStringLiteral(", ")));
    };
    constexpr auto borrowed = NativeStatement::Bytes::Borrowed; // the groups outlive the insert
    std::string styleKey, lastStyleKey;
    const std::string *fabric = nullptr;
    // The line's twelve values into the statement's `slot`-th row.
    const auto bindLine = [&](NativeStatement &insert, int slot, const StockLine &line) {
        const std::string_view first = PieceGroups::firstValues(*line.first);
        size_t at = 0;
        const StoredValue style = nextStored(first, at);
        const StoredValue price = nextStored(first, at);
        nextStored(first, at); // the head-office bill only groups
        const StoredValue pid = nextStored(first, at);
        const StoredValue design = nextStored(first, at);
        const StoredValue received = nextStored(first, at);
        const int p = slot * 12;
        insert.bind(p + 1, pid, borrowed);
        insert.bind(p + 2, line.onHand + line.gone);
        insert.bind(p + 3, line.onHand);
        insert.bind(p + 4, line.gone);
        insert.bind(p + 5, price, borrowed);
        insert.bind(p + 6, style, borrowed);
        insert.bind(p + 7, design, borrowed);
        insert.bind(p + 8, std::string_view(line.onHand > 0 ? "1" : "0"), borrowed);
        insert.bind(p + 9, received, borrowed);
        if (style.type == StoredValue::Type::Null) {
            fabric = nullptr;
            lastStyleKey.clear();
        } else {
            styleKey.clear();
            appendGroupingValue(styleKey, style);
            if (styleKey != lastStyleKey) {
                const auto found = fabrics.find(styleKey);
                fabric = found != fabrics.end() ? &found->second : nullptr;
                lastStyleKey = styleKey;
            }
        }
        size_t f = 0;
        for (int c : {10, 11, 12})
            insert.bind(p + c, fabric ? nextStored(*fabric, f) : StoredValue {}, borrowed);
    };
    MergedLines merged(own);
    const std::unique_ptr<NativeStatement> full = insertOf(kLinesPerInsert);
    std::array<StockLine, kLinesPerInsert> held;
    int holding = 0;
    qint64 written = 0;
    for (StockLine line; merged.next(line);) {
        held[size_t(holding)] = line;
        bindLine(*full, holding, line);
        if (++holding == kLinesPerInsert) {
            full->step();
            full->reset();
            written += holding;
            holding = 0;
            bar.written(written, merged.atMost());
        }
    }
    if (holding > 0) {
        // The last lines in a statement of their own length.
        const std::unique_ptr<NativeStatement> last = insertOf(holding);
        for (int n = 0; n < holding; ++n)
            bindLine(*last, n, held[size_t(n)]);
        last->step();
        written += holding;
        bar.written(written, merged.atMost());
    }
    return written;
}

} // namespace

QString rebuildShopStockInsert(kv::db::Engine engine, const QString &styles)
{
    // A group's first piece (its goods id, design number and receive date) is its lowest
    // challan and barcode number; a style's fabric pattern, colour and reference come from
    // its first challan line by receive date and challan, when that line has a fabric
    // pattern. A null style, price or bill number groups like any value; a piece without a
    // status counts neither on hand nor gone.
    QString groups;
    if (engine == kv::db::Engine::Sqlite) {
        // One grouping pass: the columns beside the single MIN come from the row holding it.
        // The key orders as "ORDER BY Billno, Barcodenum" does (no value first, then the
        // text without regard to case; char(1) ends the challan number).
        groups = QStringLiteral(
            "SELECT StyleNo, Unitprice, SBillNo, "
            "MIN((CASE WHEN Billno IS NULL THEN '0' ELSE '1' || Billno END || char(1) || "
            "CASE WHEN Barcodenum IS NULL THEN '0' ELSE '1' || Barcodenum END) COLLATE NOCASE) "
            "AS FirstPiece, Pid, DesignNo, ReciveDate, "
            "SUM(CASE WHEN Status = '1' THEN 1 ELSE 0 END) AS OnHand, "
            "SUM(CASE WHEN Status <> '1' THEN 1 ELSE 0 END) AS Gone "
            "FROM Barcode WHERE %1 GROUP BY StyleNo, Unitprice, SBillNo");
    } else {
        groups = QStringLiteral(
            "SELECT p.StyleNo, p.Unitprice, p.SBillNo, "
            "MAX(CASE WHEN p.n = 1 THEN p.Pid END) AS Pid, "
            "MAX(CASE WHEN p.n = 1 THEN p.DesignNo END) AS DesignNo, "
            "MAX(CASE WHEN p.n = 1 THEN p.ReciveDate END) AS ReciveDate, "
            "SUM(CASE WHEN p.Status = '1' THEN 1 ELSE 0 END) AS OnHand, "
            "SUM(CASE WHEN p.Status <> '1' THEN 1 ELSE 0 END) AS Gone "
            "FROM (SELECT StyleNo, Unitprice, SBillNo, Pid, DesignNo, ReciveDate, Status, "
            "ROW_NUMBER() OVER (PARTITION BY StyleNo, Unitprice, SBillNo "
            "ORDER BY Billno, Barcodenum) AS n FROM Barcode WHERE %1) p "
            "GROUP BY p.StyleNo, p.Unitprice, p.SBillNo");
    }
    return QStringLiteral(
               "INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, "
               "SalePrice, StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, Colour, "
               "Reference) "
               "SELECT g.Pid, g.OnHand + g.Gone, g.OnHand, g.Gone, "
               "CAST(NULLIF(CAST(g.Unitprice AS TEXT), '') AS NUMERIC), g.StyleNo, g.DesignNo, "
               "CASE WHEN g.OnHand > 0 THEN '1' ELSE '0' END, g.ReciveDate, "
               "r.FabricPattan, r.Colour, r.Reference "
               "FROM (%1) g "
               "LEFT JOIN (SELECT StyleNo, FabricPattan, Colour, Reference, "
               "ROW_NUMBER() OVER (PARTITION BY StyleNo ORDER BY ReciveDate, Billno) AS n "
               "FROM ReceiveProduct WHERE %2) r ON r.StyleNo = g.StyleNo AND r.n = 1 "
               "AND r.FabricPattan IS NOT NULL AND r.FabricPattan <> 'Null'")
        .arg(groups.arg(styles), styles);
}

qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    return kv::db::retryTransientFor<qint64>(db, [&] {
        kv::db::Transaction tx(db);
        qint64 written = 0;
        if (NativeStatement::available(db)) {
            written = rebuildInMemory(db, progress, readers);
        } else {
            db.exec(QStringLiteral("DELETE FROM ShopStock"));
            const std::vector<StyleRange> ranges = styleRanges(db);
            for (size_t i = 0; i < ranges.size(); ++i) {
                const StyleRange &range = ranges[i];
                written += db.exec(rebuildShopStockInsert(db.engine(), range.condition),
                                   range.values + range.values);
                if (progress)
                    progress(int((i + 1) * 95 / ranges.size()));
            }
        }
        tx.commit();
        if (progress)
            progress(100);
        return written;
    });
}

void ProgressPacer::tick()
{
    if (m_failed)
        return;
    // Time moves the bar only until the rebuild tells its share, and fills it at the end.
    if (m_ended)
        moveTo(100);
    else if (!m_told)
        moveTo(m_value + 1);
}

void ProgressPacer::workDone(int percent)
{
    if (m_failed)
        return;
    m_told = true;
    moveTo(std::max(m_value, percent));
}

void ProgressPacer::moveTo(int value)
{
    // Full only once the rebuild has ended: "Calculation Finish" never shows before.
    value = std::min(value, m_ended ? 100 : 99);
    if (value <= m_value)
        return;
    m_value = value;
    if (m_value > 50)
        m_caption = QStringLiteral("Please wait...");
}

} // namespace kv::stock
