#include "stocklinewriter.h"

#include "platform/db/readersbeside.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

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

// The rows held, read back on the writing's own connection.
class HeldHere
{
public:
    HeldHere(kv::db::RowsByNumber &rows, qint64 count)
        : m_rows(rows)
        , m_held(rows.held(1, count))
    {
    }
    bool next() { return m_held->next(); }
    qint64 number() const { return m_held->integer(0); }
    ColumnSet differing(std::span<const StoredValue> row) { return m_rows.differing(*m_held, row); }

private:
    kv::db::RowsByNumber &m_rows;
    const std::unique_ptr<kv::db::Cursor> m_held;
};

} // namespace

void LineValues::read(const StockLine &line, LineRow &v)
{
    const std::string_view first = PieceGroups::firstValues(*line.first);
    size_t at = 0;
    v[kStyle] = nextStored(first, at);
    v[kPrice] = nextStored(first, at);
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
    : m_db(db)
    , m_rows(db, QStringLiteral("ShopStock"), kLineColumns, keptAs())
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

// The lines compared with the rows held, each row's need set; on a thread of its own, the
// rows whose needs are known told to the writer as they come.
class LineWriter::Comparison
{
public:
    Comparison(const Lines &lines, std::vector<Need> &needs)
        : m_lines(lines)
        , m_needs(needs)
        , m_count(qint64(lines.size()))
    {
    }

    // Compares the rows `held` gives (next(), number(), differing()) with their lines, until
    // the last or until more than half the rows would be changed otherwise than in their counts.
    // `told`, where given, is called on this thread each time the comparing tells how far it is.
    template<class Held>
    void run(Held &held, LineValues &values, const std::function<void()> &told = {},
             const std::stop_token &stop = {})
    {
        LineRow v;
        qint64 met = 0;
        while (held.next()) {
            const qint64 row = held.number();
            values.read(m_lines[size_t(row - 1)], v);
            const ColumnSet differing = held.differing(v);
            Need &need = m_needs[size_t(row - 1)];
            if (differing & ~kCounts) {
                need = Need::Change;
                ++m_rewritten;
            } else if (differing & ~kCountsInPlace) {
                need = Need::Status;
                ++m_counts;
            } else if (differing) {
                need = Need::Counts;
                ++m_counts;
            } else {
                need = Need::Holds;
            }
            ++met;
            // More than half the rows to be changed otherwise: the table written whole.
            if (m_rewritten * 2 > m_count) {
                m_tooMany = true;
                break;
            }
            if (met % 4096 == 0) {
                tell(row, met, false);
                if (told)
                    told();
                if (stop.stop_requested())
                    return;
            }
        }
        tell(m_count, met, true);
        if (told)
            told();
    }

    void failed(std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = failure;
        m_done = true;
        m_told.notify_all();
    }

    // Waits until rows past `known` are known or the comparing ended: the rows 1 to which
    // are known, and whether it ended.
    std::pair<qint64, bool> waitPast(qint64 known)
    {
        std::unique_lock lock(m_mutex);
        m_told.wait(lock, [&] { return m_known > known || m_done; });
        return {m_known, m_done};
    }
    void rethrow()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    // Each read where the comparing told it last, or once it ended.
    qint64 met() const { return m_met.load(); }
    qint64 rewritten() const { return m_rewrittenTold.load(); }
    qint64 counts() const { return m_countsTold.load(); }
    bool tooMany() const { return m_tooMany; }

private:
    void tell(qint64 known, qint64 met, bool done)
    {
        const std::lock_guard lock(m_mutex);
        m_known = known;
        m_met = met;
        m_rewrittenTold = m_rewritten;
        m_countsTold = m_counts;
        m_done = done;
        m_told.notify_all();
    }

    const Lines &m_lines;
    std::vector<Need> &m_needs;
    const qint64 m_count;
    qint64 m_rewritten = 0, m_counts = 0; // the comparing's own
    bool m_tooMany = false; // read once the comparing ended
    std::mutex m_mutex;
    std::condition_variable m_told;
    qint64 m_known = 0; // rows 1 to m_known have their needs
    bool m_done = false;
    std::exception_ptr m_failure;
    std::atomic<qint64> m_met {0}, m_rewrittenTold {0}, m_countsTold {0};
};

bool LineWriter::writeInPlace(LineValues &values, RebuildShares &bar, bool beside)
{
    const auto count = qint64(m_lines.size());
    std::vector<Need> needs(m_lines.size(), Need::Insert);
    Comparison comparison(m_lines, needs);
    LineRow countsOnly; // a row's counts alone: no other value read
    qint64 countsWritten = 0, written = 0;
    const auto changeCounts = [&](qint64 row) {
        const Need need = needs[size_t(row - 1)];
        if (need != Need::Counts && need != Need::Status)
            return;
        readCounts(m_lines[size_t(row - 1)], countsOnly);
        m_rows.change(row, countsOnly, need == Need::Status ? kCounts : kCountsInPlace);
        if (++countsWritten % 1024 == 0)
            bar.writtenInPlace(countsWritten, written);
    };
    // More than half the rows to be changed otherwise than in their counts, or added.
    const auto wholeIsBetter = [&] {
        return comparison.tooMany() || (comparison.rewritten() + count - comparison.met()) * 2 > count;
    };
    const kv::db::ReadersBeside reader(m_db, beside ? 1 : 0);
    if (reader.count() > 0) {
        // The rows read back and compared beside; the counts changed here as they are known.
        LineValues valuesBeside(values.fabrics());
        std::jthread comparing([&](std::stop_token stop) {
            try {
                kv::db::RowsByNumber::HeldBeside held(m_rows, reader, 0, 1, count);
                comparison.run(held, valuesBeside, {}, stop);
            } catch (...) {
                comparison.failed(std::current_exception());
            }
        });
        qint64 changed = 0; // rows 1 to `changed` done
        for (;;) {
            const auto [known, done] = comparison.waitPast(changed);
            if (done && comparison.tooMany())
                break;
            for (; changed < known; ++changed)
                changeCounts(changed + 1);
            bar.compared(comparison.met(), comparison.rewritten(), comparison.counts());
            if (done)
                break;
        }
        comparing.join();
        comparison.rethrow();
    } else {
        HeldHere held(m_rows, count);
        comparison.run(held, values, [&] { bar.compared(comparison.met(), comparison.rewritten(), comparison.counts()); });
        if (!wholeIsBetter())
            for (qint64 row = 1; row <= count; ++row)
                changeCounts(row);
    }
    if (wholeIsBetter()) {
        // Counts changed meanwhile are written before the table is emptied.
        m_rows.flush();
        return false;
    }
    m_rows.keepUpTo(count);
    bar.writingInPlace(comparison.counts(), comparison.rewritten() + count - comparison.met());
    for (size_t n = 0; n < m_lines.size(); ++n) {
        const auto row = qint64(n + 1);
        switch (needs[n]) {
        case Need::Holds:
        case Need::Counts:
        case Need::Status:
            continue;
        case Need::Change:
            values.read(m_lines[n], m_v);
            m_rows.change(row, m_v, kv::db::RowsByNumber::kEveryColumn);
            break;
        case Need::Insert:
            values.read(m_lines[n], m_v);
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
