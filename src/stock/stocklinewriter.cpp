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

// A row's need: 0 nothing; 1 to 15 its counts changed (a bit a count, in kCounts' order);
// or one of these.
constexpr char kChange = 16, kInsert = 17;
constexpr std::array<int, 4> kCountColumns {kReceived, kOnHand, kSold, kStatus};

char countsNeed(ColumnSet differing)
{
    char need = 0;
    for (size_t n = 0; n < kCountColumns.size(); ++n)
        if (differing & bit(kCountColumns[n]))
            need = char(need | (1 << n));
    return need;
}

ColumnSet countColumns(char need)
{
    ColumnSet columns = 0;
    for (size_t n = 0; n < kCountColumns.size(); ++n)
        if (need & (1 << n))
            columns |= bit(kCountColumns[n]);
    return columns;
}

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

} // namespace

void LineValues::read(const StockLine &line, LineRow &v)
{
    static constexpr std::string_view onHand = "1", gone = "0";
    const std::string_view first = PieceGroups::firstValues(*line.first);
    size_t at = 0;
    v[kStyle] = nextStored(first, at);
    v[kPrice] = nextStored(first, at);
    nextStored(first, at); // the head-office bill only groups
    v[kPid] = nextStored(first, at);
    v[kDesign] = nextStored(first, at);
    v[kDate] = nextStored(first, at);
    v[kReceived] = {StoredValue::Type::Integer, line.onHand + line.gone, 0, {}};
    v[kOnHand] = {StoredValue::Type::Integer, line.onHand, 0, {}};
    v[kSold] = {StoredValue::Type::Integer, line.gone, 0, {}};
    v[kStatus] = {StoredValue::Type::Text, 0, 0, line.onHand > 0 ? onHand : gone};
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

std::optional<RowNeeds> LineWriter::rowsToWrite(const Lines &lines, LineValues &values, RebuildShares &bar)
{
    const auto count = qint64(lines.size());
    // The rows 1 to the number of lines the table can hold at most.
    const qint64 held = std::min(count, m_rows.lastHeld());
    if (held == 0 || (count - held) * 2 > count)
        return std::nullopt;
    // Whether a row differs from its line otherwise than in its counts.
    const auto elsewhere = [&](qint64 row, const kv::db::Cursor &table) {
        values.read(lines[size_t(row - 1)], m_v);
        return (m_rows.differing(table, m_v) & ~kCounts) != 0;
    };
    constexpr qint64 kSampleEvery = 64;
    if (held >= 16 * kSampleEvery) {
        qint64 sampled = 0, moved = 0;
        for (qint64 row = kSampleEvery / 2; row <= held; row += kSampleEvery) {
            const std::unique_ptr<kv::db::Cursor> one = m_rows.held(row, row);
            ++sampled;
            if (!one->next() || elsewhere(row, *one))
                ++moved;
        }
        if (moved * 2 > sampled)
            return std::nullopt;
    }
    RowNeeds needs(lines.size(), kInsert);
    const std::unique_ptr<kv::db::Cursor> table = m_rows.held(1, count);
    qint64 compared = 0, changed = 0, counts = 0;
    while (table->next()) {
        if (++compared % 4096 == 0)
            bar.compared(compared, changed, counts);
        const qint64 row = table->integer(0);
        values.read(lines[size_t(row - 1)], m_v);
        const ColumnSet differing = m_rows.differing(*table, m_v);
        char &need = needs[size_t(row - 1)];
        if (differing & ~kCounts) {
            need = kChange;
            if (++changed * 2 > count)
                return std::nullopt;
        } else {
            need = countsNeed(differing);
            counts += need ? 1 : 0;
        }
    }
    const qint64 inserted = count - compared;
    if ((changed + inserted) * 2 > count)
        return std::nullopt;
    return needs;
}

void LineWriter::writeInPlace(const Lines &lines, const RowNeeds &needs, LineValues &values, RebuildShares &bar)
{
    m_rows.keepUpTo(qint64(lines.size()));
    qint64 counts = 0, rows = 0;
    for (const char need : needs)
        (need >= kChange ? rows : counts) += need ? 1 : 0;
    bar.writingInPlace(counts, rows);
    qint64 countsDone = 0, rowsDone = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const char need = needs[n];
        if (need == 0)
            continue;
        values.read(lines[n], m_v);
        const auto row = qint64(n + 1);
        if (need == kInsert) {
            m_rows.insertAt(row, m_v);
            ++rowsDone;
        } else if (need == kChange) {
            m_rows.change(row, m_v, kv::db::RowsByNumber::kEveryColumn);
            ++rowsDone;
        } else {
            m_rows.change(row, m_v, countColumns(need));
            ++countsDone;
        }
        bar.writtenInPlace(countsDone, rowsDone);
    }
    m_rows.flush();
}

void LineWriter::add(const StockLine &line, LineValues &values)
{
    values.read(line, m_v);
    m_rows.add(m_v);
}

} // namespace kv::stock
