#include "stocklinewriter.h"

#include <algorithm>

namespace kv::stock {

namespace {

using ColumnSet = kv::db::RowsByNumber::ColumnSet;

// The columns by their place in a LineRow.
constexpr int kPid = 0, kReceived = 1, kOnHand = 2, kSold = 3, kPrice = 4, kStyle = 5, kDesign = 6,
              kStatus = 7, kDate = 8;

constexpr ColumnSet bit(int column)
{
    return ColumnSet(1) << column;
}

// The counts a line changes with the pieces sold and taken back; the rest place it.
constexpr ColumnSet kCounts = bit(kReceived) | bit(kOnHand) | bit(kSold) | bit(kStatus);
constexpr ColumnSet kPlace = bit(kPid) | bit(kPrice) | bit(kStyle) | bit(kDesign) | bit(kDate);

// The counts changed where the rows stand, in one pass: no index entry moves. The status is
// in the style index.
constexpr ColumnSet kCountsInPlace = bit(kReceived) | bit(kOnHand) | bit(kSold);

const QStringList kLineColumns {QStringLiteral("Pid"),       QStringLiteral("ReceiveQuantity"),
                                QStringLiteral("QuantityonHand"), QStringLiteral("SoldQuantity"),
                                QStringLiteral("SalePrice"), QStringLiteral("StyleNo"),
                                QStringLiteral("DesignNo"),  QStringLiteral("StockStatus"),
                                QStringLiteral("StockDate"), QStringLiteral("FabricPattan"),
                                QStringLiteral("Colour"),    QStringLiteral("Reference")};

std::vector<kv::db::KeptAs> keptAs()
{
    std::vector<kv::db::KeptAs> kept(size_t(kLineColumns.size()), kv::db::KeptAs::Given);
    kept[kPrice] = kv::db::KeptAs::NumberFromText;
    return kept;
}

// A line's counts: received, on hand, sold, and its status (1 while any is on hand).
void readCounts(const StockLine &line, LineRow &v)
{
    static constexpr std::string_view onHand = "1", gone = "0";
    v[kReceived] = {StoredValue::Type::Integer, line.onHand + line.gone, 0, {}};
    v[kOnHand] = {StoredValue::Type::Integer, line.onHand, 0, {}};
    v[kSold] = {StoredValue::Type::Integer, line.gone, 0, {}};
    v[kStatus] = {StoredValue::Type::Text, 0, 0, line.onHand > 0 ? onHand : gone};
}

} // namespace

void LineValues::read(const StockLine &line, LineRow &v)
{
    const std::string_view first = PieceGroups::firstValues(*line.first);
    size_t at = 0;
    v[kStyle] = nextStored(first, at);
    v[kPrice] = nextStored(first, at);
    nextStored(first, at); // the head-office bill only groups
    v[kPid] = nextStored(first, at);
    v[kDesign] = nextStored(first, at);
    v[kDate] = nextStored(first, at);
    readCounts(line, v);
    if (v[kStyle].type == StoredValue::Type::Null) {
        m_fabric = nullptr;
        m_lastStyle = {};
    } else {
        // The key begins with the style as it groups.
        const std::string_view style = firstGroupingValue(PieceGroups::key(*line.first));
        if (style != m_lastStyle) {
            const auto found = m_fabrics.find(std::string(style));
            m_fabric = found != m_fabrics.end() ? &found->second : nullptr;
            m_lastStyle = style;
        }
    }
    size_t f = 0;
    for (size_t c : {9, 10, 11})
        v[c] = m_fabric ? nextStored(*m_fabric, f) : StoredValue {};
}

LineWriter::LineWriter(kv::db::Database &db)
    : m_rows(db, QStringLiteral("ShopStock"), kLineColumns, keptAs())
{
}

LineWriter::~LineWriter() = default;

bool LineWriter::mostFindTheirRows(const GroupOrder &first)
{
    // The fabric patterns are not read for this.
    const Fabrics none;
    LineValues values(none);
    const std::unique_ptr<kv::db::Cursor> table = m_rows.held(1, qint64(first.size()));
    qint64 row = 0, elsewhere = 0;
    bool atRow = table->next();
    for (const PieceGroups::Group *g : first) {
        ++row;
        while (atRow && table->integer(0) < row)
            atRow = table->next();
        values.read({g, g->onHand, g->gone}, m_v);
        if (!atRow || table->integer(0) != row || m_rows.differing(*table, m_v, kPlace))
            ++elsewhere;
    }
    return elsewhere * 2 <= row;
}

bool LineWriter::sampleStands(LineValues &values)
{
    const auto count = qint64(m_lines.size());
    const qint64 held = std::min(count, m_rows.lastHeld());
    if (held == 0 || (count - held) * 2 > count)
        return false;
    constexpr qint64 kSampleEvery = 64;
    if (held < 16 * kSampleEvery)
        return true;
    qint64 sampled = 0, moved = 0;
    for (qint64 row = kSampleEvery / 2; row <= held; row += kSampleEvery) {
        const std::unique_ptr<kv::db::Cursor> one = m_rows.held(row, row);
        ++sampled;
        if (!one->next()) {
            ++moved;
            continue;
        }
        values.read(m_lines[size_t(row - 1)], m_v);
        if (m_rows.differing(*one, m_v) & ~kCounts)
            ++moved;
    }
    return moved * 2 <= sampled;
}

bool LineWriter::writeInPlace(LineValues &values, RebuildShares &bar)
{
    const auto count = qint64(m_lines.size());
    std::vector<Need> needs(m_lines.size(), Need::Insert);
    qint64 met = 0, rewritten = 0, counts = 0;
    {
        const std::unique_ptr<kv::db::Cursor> table = m_rows.held(1, count);
        while (table->next()) {
            const qint64 row = table->integer(0);
            values.read(m_lines[size_t(row - 1)], m_v);
            const ColumnSet differing = m_rows.differing(*table, m_v);
            Need &need = needs[size_t(row - 1)];
            if (differing & ~kCounts) {
                need = Need::Change;
                // More than half the rows to be changed otherwise: the table written whole.
                if (++rewritten * 2 > count)
                    return false;
            } else if (differing & ~kCountsInPlace) {
                need = Need::Status;
                ++counts;
            } else if (differing) {
                need = Need::Counts;
                ++counts;
            } else {
                need = Need::Holds;
            }
            if (++met % 4096 == 0)
                bar.compared(met, rewritten, counts);
        }
    }
    const qint64 inserted = count - met;
    if ((rewritten + inserted) * 2 > count)
        return false;
    m_rows.keepUpTo(count);
    bar.writingInPlace(counts, rewritten + inserted);
    LineRow countsOnly; // a row's counts alone: no other value read
    qint64 countsWritten = 0, written = 0;
    for (size_t n = 0; n < m_lines.size(); ++n) {
        const Need need = needs[n];
        const StockLine &line = m_lines[n];
        const auto row = qint64(n + 1);
        switch (need) {
        case Need::Holds:
            continue;
        case Need::Counts:
        case Need::Status:
            readCounts(line, countsOnly);
            m_rows.change(row, countsOnly, need == Need::Status ? kCounts : kCountsInPlace);
            if (++countsWritten % 1024 == 0)
                bar.writtenInPlace(countsWritten, written);
            continue;
        case Need::Change:
            values.read(line, m_v);
            m_rows.change(row, m_v, kv::db::RowsByNumber::kEveryColumn);
            break;
        case Need::Insert:
            values.read(line, m_v);
            m_rows.insertAt(row, m_v);
            break;
        }
        bar.writtenInPlace(countsWritten, ++written);
    }
    m_rows.flush();
    bar.writtenInPlace(countsWritten, written);
    return true;
}

void LineWriter::writeWhole(LineValues &values, RebuildShares &bar)
{
    const auto count = qint64(m_lines.size());
    bar.writingWhole(count);
    m_rows.empty();
    for (qint64 n = 0; n < count; ++n) {
        add(m_lines[size_t(n)], values);
        bar.written(n + 1, count);
    }
    m_rows.finish();
}

void LineWriter::add(const StockLine &line, LineValues &values)
{
    values.read(line, m_v);
    m_rows.add(m_v);
}

} // namespace kv::stock
