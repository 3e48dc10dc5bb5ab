#include "stocklinegroups.h"

#include <algorithm>
#include <compare>
#include <cstdio>
#include <cstring>
#include <new>

namespace kv::stock {

namespace {

// A kept text or bytes this long or longer has its length in the four bytes after this mark.
constexpr quint32 kLongBytes = 0xff;

// Text columns here compare without regard to case, where only the letters A-Z fold.
inline char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A group's first piece is its lowest challan, then barcode number ("ORDER BY Billno,
// Barcodenum": no value first or last as the engine orders it, text without regard to case),
// its order key the two values' keys apart by char(1), compared bytewise.
void firstPieceKey(std::string &key,
                   const StoredValue &billNo,
                   const StoredValue &barcode,
                   const kv::db::EngineOrder &order)
{
    key.clear();
    order.appendTextKey(key, billNo);
    key += '\x01';
    order.appendTextKey(key, barcode);
}

} // namespace

std::unique_ptr<quint64[], PieceGroups::FreeSlots> PieceGroups::freeSlots(size_t count)
{
    // A large block comes zeroed from the system as it is first touched: calloc writes nothing.
    auto *table = static_cast<quint64 *>(std::calloc(count, sizeof(quint64)));
    if (!table)
        throw std::bad_alloc();
    return std::unique_ptr<quint64[], FreeSlots>(table);
}

void appendGroupingValue(std::string &key, const StoredValue &v, bool nullLast)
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
    kv::db::appendTextForm(key, v);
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

std::string_view firstGroupingValue(std::string_view key)
{
    for (size_t i = 1; i + 1 < key.size(); ++i)
        if (key[i] == '\0') {
            if (key[i + 1] == '\0')
                return key.substr(0, i + 2);
            ++i; // an escaped NUL
        }
    return key;
}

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
        if (size < kLongBytes) {
            out += char(quint8(size));
        } else {
            out += char(quint8(kLongBytes));
            out.append(reinterpret_cast<const char *>(&size), sizeof size);
        }
        out.append(v.bytes.data(), v.bytes.size());
        return;
    }
    }
}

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
        quint32 size = quint8(in[at++]);
        if (size == kLongBytes) {
            std::memcpy(&size, in.data() + at, sizeof size);
            at += sizeof size;
        }
        v.bytes = std::string_view(in.data() + at, size);
        at += size;
        break;
    }
    }
    return v;
}

char *ByteBlocks::room(size_t n)
{
    if (m_left < n) {
        const size_t size = std::max(kBlock, n);
        m_blocks.emplace_back(static_cast<char *>(kv::allocateLargeBlock(size)));
        if (!m_blocks.back())
            throw std::bad_alloc();
        m_next = m_blocks.back().get();
        m_left = size;
    }
    char *at = m_next;
    m_next += n;
    m_left -= n;
    return at;
}

namespace {

// A record's lengths: in one byte below 128, else seven bits a byte, the lowest first, the
// high bit saying that more follow.
size_t lengthSize(size_t n)
{
    size_t bytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++bytes;
    return bytes;
}

char *putLength(char *at, size_t n)
{
    for (; n >= 0x80; n >>= 7)
        *at++ = char(quint8(n | 0x80));
    *at++ = char(quint8(n));
    return at;
}

} // namespace

size_t PieceGroups::longLength(const char *&record, size_t first)
{
    size_t n = first & 0x7f;
    for (int shift = 7;; shift += 7) {
        const auto b = quint8(*record++);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
    }
}

const char *PieceGroups::keep(std::string_view key, std::string_view pieceKey, std::string_view values)
{
    char *at = m_bytes.room(lengthSize(key.size()) + key.size() + lengthSize(pieceKey.size())
                            + pieceKey.size() + lengthSize(values.size()) + values.size());
    const char *record = at;
    for (const std::string_view part : {key, pieceKey, values}) {
        at = putLength(at, part.size());
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    return record;
}

PieceGroups::PieceGroups(size_t room, size_t expected)
{
    m_groups.reserve(room);
    if (expected == 0 || expected > room)
        expected = room;
    size_t table = 1024;
    while (table * 3 < expected * 4)
        table *= 2;
    m_slots = freeSlots(table);
    m_slotCount = table;
}

PieceGroups::Group *PieceGroups::find(std::string_view key, size_t hash, size_t &slot) const
{
    const auto tag = quint64(quint32(hash >> 32)) << 32;
    const size_t mask = m_slotCount - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 kept = m_slots[i];
        if (kept == 0) {
            slot = i;
            return nullptr;
        }
        if ((kept & ~quint64(0xffffffff)) == tag) {
            const Group &g = m_groups[size_t(kept & 0xffffffff) - 1];
            if (this->key(g) == key)
                return const_cast<Group *>(&g);
        }
    }
}

PieceGroups::Group &PieceGroups::add(size_t slot, std::string_view key, size_t hash, qint64 row,
                                     std::string_view pieceKey, std::string_view values)
{
    Group g;
    g.record = keep(key, pieceKey, values);
    g.firstRow = row;
    m_groups.push_back(g);
    m_slots[slot] = (quint64(quint32(hash >> 32)) << 32) | quint64(m_groups.size());
    if (m_groups.size() * 4 > m_slotCount * 3)
        grow();
    return m_groups.back();
}

void PieceGroups::setFirst(Group &g, qint64 row, std::string_view pieceKey, std::string_view values)
{
    g.firstRow = row;
    g.record = keep(key(g), pieceKey, values);
}

void PieceGroups::grow()
{
    const size_t count = m_slotCount * 2;
    auto table = freeSlots(count);
    for (size_t n = 0; n < m_groups.size(); ++n) {
        const size_t hash = hashOf(key(m_groups[n]));
        size_t i = hash & (count - 1);
        while (table[i] != 0)
            i = (i + 1) & (count - 1);
        table[i] = (quint64(quint32(hash >> 32)) << 32) | quint64(n + 1);
    }
    m_slots = std::move(table);
    m_slotCount = count;
}

bool addPieces(PieceGroups &groups, kv::db::Cursor &pieces, const PieceColumns &columns,
               const std::function<bool(qint64 read)> &seen)
{
    constexpr qint64 kTellEvery = 4096;
    // The pieces of a group mostly lie near each other: the last few groups are tried first,
    // their keys compared only where the hashes agree.
    struct Recent
    {
        size_t hash = 0;
        size_t number = 0;
    };
    std::array<Recent, 4> recent {};
    size_t replace = 0;
    size_t known = 0;
    std::string key, firstPiece, values;
    qint64 read = 0;
    while (pieces.next()) {
        key.clear();
        appendGroupingValue(key, pieces.column(columns.styleKey), true);
        appendGroupingValue(key, pieces.column(columns.priceKey));
        appendGroupingValue(key, pieces.column(columns.billKey));
        const size_t hash = PieceGroups::hashOf(key);
        PieceGroups::Group *g = nullptr;
        for (size_t r = 0; r < known && !g; ++r) {
            if (recent[r].hash != hash)
                continue;
            PieceGroups::Group &candidate = groups.group(recent[r].number);
            if (groups.key(candidate) == key)
                g = &candidate;
        }
        size_t slot = 0;
        if (!g)
            g = groups.find(key, hash, slot);
        // Of equal pieces the one of the lower row number is first, in whatever order they come.
        firstPieceKey(firstPiece,
                      pieces.column(columns.challan),
                      pieces.column(columns.barcode),
                      columns.order);
        const qint64 row = pieces.integer(columns.row);
        const auto firstValues = [&]() -> const std::string & {
            values.clear();
            for (int c : {columns.style, columns.price, columns.pid, columns.design, columns.received})
                appendStored(values, pieces.column(c));
            return values;
        };
        if (!g) {
            g = &groups.add(slot, key, hash, row, firstPiece, firstValues());
            recent[replace] = {hash, groups.number(*g)};
            replace = (replace + 1) % recent.size();
            known = std::min(known + 1, recent.size());
        } else if (const auto order = std::string_view(firstPiece) <=> groups.firstKey(*g);
                   order < 0 || (order == 0 && row < g->firstRow)) {
            groups.setFirst(*g, row, firstPiece, firstValues());
        }
        const StoredValue status = pieces.column(columns.status);
        if (status.type == StoredValue::Type::Text && status.bytes == "1")
            ++g->onHand;
        else if (status.type != StoredValue::Type::Null)
            ++g->gone;
        if (++read == kTellEvery) {
            if (!seen(read))
                return false;
            read = 0;
        }
    }
    return seen(read);
}

GroupOrder inKeyOrder(const PieceGroups &groups)
{
    // The groups sorted where they point: the groups and their keys lie in the order they were
    // met, mostly near the order of their keys, so the sort reads them mostly in order, and no
    // memory beside the order itself is taken (fresh memory is paid for as it is first touched).
    GroupOrder order;
    order.reserve(groups.groups().size());
    for (const PieceGroups::Group &g : groups.groups())
        order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const PieceGroups::Group *a, const PieceGroups::Group *b) {
        return PieceGroups::key(*a) < PieceGroups::key(*b);
    });
    return order;
}

MergedLines::MergedLines(std::vector<const GroupOrder *> orders)
    : m_orders(std::move(orders))
    , m_next(m_orders.size(), 0)
{
    for (const GroupOrder *order : m_orders)
        m_atMost += qint64(order->size());
}

bool MergedLines::next(StockLine &line)
{
    // The lowest key among the readers' next groups.
    std::string_view lowest;
    bool any = false;
    for (size_t r = 0; r < m_orders.size(); ++r)
        if (m_next[r] < m_orders[r]->size()) {
            const std::string_view key = PieceGroups::key(*(*m_orders[r])[m_next[r]]);
            if (!any || key < lowest) {
                lowest = key;
                any = true;
            }
        }
    if (!any)
        return false;
    line = {nullptr, 0, 0};
    for (size_t r = 0; r < m_orders.size(); ++r) {
        if (m_next[r] >= m_orders[r]->size())
            continue;
        const PieceGroups::Group *g = (*m_orders[r])[m_next[r]];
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

} // namespace kv::stock
