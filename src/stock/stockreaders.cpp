#include "stockreaders.h"

#include "platform/db/cursor.h"
#include "platform/db/tablerows.h"
#include "platform/db/valueorder.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace kv::stock {

namespace {

using kv::db::Cursor;
using kv::db::Letters;

using OpenStatement = std::function<std::unique_ptr<Cursor>(const QString &sql)>;

// Pieces read by one statement: its condition on Barcode and the values bound to it.
struct PieceChunk
{
    QString condition;
    QVariantList values;
};

// The condition that picks the rows of the given styles (a null one among them: the rows
// without a style), with its values.
PieceChunk ofStyles(const kv::db::Database &db, const QVariantList &styles)
{
    std::vector<QVariantList> rows;
    bool none = false;
    for (const QVariant &style : styles) {
        if (style.isNull())
            none = true;
        else
            rows.push_back({style});
    }
    const std::vector<kv::db::ListKind> kinds {kv::db::ListKind::Text};
    PieceChunk chunk {QStringLiteral("StyleNo IN (SELECT c1 FROM (%1) l)").arg(db.dialect().listRows(kinds)),
                      db.dialect().listValues(kinds, rows)};
    if (none)
        chunk.condition = QStringLiteral("(%1 OR StyleNo IS NULL)").arg(chunk.condition);
    return chunk;
}

// The fabric patterns of the styles `chunk` picks (Fabrics), read with statements `open` makes.
Fabrics readFabrics(const OpenStatement &open, const kv::db::Dialect &d, const PieceChunk &chunk)
{
    // The style as it groups, receive date, challan as the engine orders it, fabric pattern,
    // colour, reference.
    const std::unique_ptr<Cursor> statement
        = open(QStringLiteral("SELECT %1, ReciveDate, %2, FabricPattan, Colour, Reference "
                              "FROM ReceiveProduct WHERE StyleNo IS NOT NULL AND ")
                   .arg(d.groupingText(QStringLiteral("StyleNo")), d.groupingText(QStringLiteral("Billno")))
               + chunk.condition);
    const kv::db::EngineOrder order(d);
    Cursor &lines = *statement;
    for (int v = 0; v < chunk.values.size(); ++v)
        lines.bind(v + 1, chunk.values.at(v));
    Fabrics firstLines;
    std::string key;
    while (lines.next()) {
        key.clear();
        appendGroupingValue(key, lines.column(0));
        std::string &kept = firstLines[key];
        if (!kept.empty()) {
            size_t at = 0;
            const StoredValue date = nextStored(kept, at);
            const StoredValue bill = nextStored(kept, at);
            int earlier = order.compare(lines.column(1), date, Letters::AsStored);
            if (earlier == 0)
                earlier = order.compare(lines.column(2), bill, Letters::AnyCase);
            // The first of equal lines stays first.
            if (earlier >= 0)
                continue;
            kept.clear();
        }
        for (int c = 1; c <= 5; ++c)
            appendStored(kept, lines.column(c));
    }
    // Kept where the first line has a fabric pattern, with its last three values.
    const StoredValue none {StoredValue::Type::Text, 0, 0, "Null"};
    for (auto line = firstLines.begin(); line != firstLines.end();) {
        size_t at = 0;
        nextStored(line->second, at);
        nextStored(line->second, at);
        const size_t fabricAt = at;
        const StoredValue fabric = nextStored(line->second, at);
        if (fabric.type == StoredValue::Type::Null || kv::db::compareStored(fabric, none, Letters::AnyCase) == 0) {
            line = firstLines.erase(line);
            continue;
        }
        line->second.erase(0, fabricAt);
        ++line;
    }
    return firstLines;
}

const QString kEveryPiece = QStringLiteral("1 = 1");

OpenStatement onConnection(const kv::db::Database &db)
{
    return [&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); };
}

OpenStatement onReader(const kv::db::ReadersBeside &readers, int n)
{
    return [&readers, n](const QString &sql) { return readers.open(n, sql); };
}

// The pieces in chunks, taken one at a time by whoever reads next: the rebuild's own
// connection and its readers read side by side until none is left, each chunk in one pass.
// The chunks are the table's shares of rows, or one chunk of a condition's pieces.
class PieceChunks
{
public:
    explicit PieceChunks(kv::db::RowShares &shares)
        : m_shares(&shares)
    {
    }
    explicit PieceChunks(PieceChunk one)
        : m_one(std::move(one))
    {
    }
    // The next chunk; false when none is left.
    bool take(PieceChunk &chunk)
    {
        if (m_shares)
            return m_shares->take(chunk.condition, chunk.values);
        if (m_taken.exchange(true))
            return false;
        chunk = m_one;
        return true;
    }
    // The pieces read so far, by everyone.
    void read(qint64 pieces) { m_read.fetch_add(pieces, std::memory_order_relaxed); }
    qint64 read() const { return m_read.load(std::memory_order_relaxed); }

private:
    kv::db::RowShares *m_shares = nullptr;
    const PieceChunk m_one;
    std::atomic<bool> m_taken {false};
    std::atomic<qint64> m_read {0};
};

// Reads chunks with the statement `pieces` until none is left, then sorts the groups; false
// when `goOn` said no. `open` makes the statement for a chunk's condition.
bool readChunks(PieceReader &reader, const PiecesStatement &pieces, PieceChunks &chunks,
                const OpenStatement &open, const std::function<bool()> &goOn)
{
    std::unique_ptr<Cursor> cursor;
    QString condition;
    PieceChunk chunk;
    while (chunks.take(chunk)) {
        if (!cursor || chunk.condition != condition) {
            condition = chunk.condition;
            cursor = open(pieces.sql.arg(condition));
        }
        for (int v = 0; v < chunk.values.size(); ++v)
            cursor->bind(v + 1, chunk.values.at(v));
        if (!addPieces(*reader.groups, *cursor, pieces.columns, [&](qint64 read) {
                chunks.read(read);
                return goOn();
            }))
            return false;
    }
    reader.order = inKeyOrder(*reader.groups);
    return true;
}

// Reads and groups every piece of `chunks` on `readers` beside this connection (each a thread
// of its own) and on this connection, which then takes the fabric patterns (`fabrics`).
ReadLines readChunksBeside(kv::db::Database &db, const PiecesStatement &pieces, PieceChunks &chunks,
                           const kv::db::ReadersBeside &readers, size_t expected,
                           const std::function<Fabrics()> &fabrics, const std::function<void(qint64)> &seen)
{
    ReadLines read;
    auto &own = read.readers;
    std::mutex mutex;
    std::condition_variable ended;
    int done = 0;
    // Stopped and waited for, should this connection fail before they end.
    std::vector<std::jthread> threads;
    // Each reads a share of the chunks and meets about that share of the lines: the lines of
    // a style lie together in the table, its pieces mostly received together.
    const size_t share = expected / size_t(readers.count() + 1) + 1024;
    for (int n = 0; n < readers.count(); ++n) {
        PieceReader *reader = own.emplace_back(std::make_unique<PieceReader>()).get();
        reader->groups.emplace(expected, share);
        threads.emplace_back([&, reader, n](std::stop_token stop) {
            try {
                readChunks(*reader, pieces, chunks, onReader(readers, n), [&] { return !stop.stop_requested(); });
            } catch (...) {
                reader->failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            ++done;
            ended.notify_one();
        });
    }
    // This connection reads what is left beside them, then takes the fabric patterns (read
    // beside meanwhile, where a reader of their own reads them).
    auto mine = std::make_unique<PieceReader>();
    mine->groups.emplace(expected, share);
    readChunks(*mine, pieces, chunks, onConnection(db), [&] {
        seen(chunks.read());
        return true;
    });
    read.fabrics = fabrics();
    {
        std::unique_lock lock(mutex);
        while (done < readers.count()) {
            ended.wait_for(lock, std::chrono::milliseconds(50));
            seen(chunks.read());
        }
    }
    threads.clear();
    for (const auto &reader : own)
        if (reader->failure)
            std::rethrow_exception(reader->failure);
    own.push_back(std::move(mine));
    read.pieces = chunks.read();
    return read;
}

// Room for each reader's groups, made once from what the tables hold about: as many lines as
// the table holds and a quarter more for the sales since, never more than one a piece. Not
// shared out among the readers: the chunks are dealt in turn, and a reader meets every line
// with a piece in its chunks (most of the lines where a line's pieces lie apart), so a share
// would have the groups grow, copied into fresh memory, in some rebuilds and not in others.
// What room a reader does not fill is never touched; only the table of the groups' keys is
// sized for a reader's share.
size_t expectedGroups(qint64 piecesAbout, qint64 linesAbout)
{
    return size_t(std::clamp<qint64>(std::max(linesAbout + linesAbout / 4, piecesAbout / 8), 16,
                                     std::max<qint64>(piecesAbout, 16)));
}

} // namespace

// ---- the pieces' statement and the fabric patterns

PiecesStatement piecesStatement(const kv::db::Database &db)
{
    const kv::db::Dialect &d = db.dialect();
    // The values a piece groups by as the engine groups them; where that is not the value as
    // stored, the stored values follow the rest.
    const QString style = d.groupingText(QStringLiteral("StyleNo"));
    const QString price = d.groupingText(QStringLiteral("Unitprice"));
    const QString bill = d.groupingText(QStringLiteral("SBillNo"));
    // The challan and barcode as the engine orders them, for each group's first piece.
    PiecesStatement pieces {QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, Status, Pid, DesignNo, "
                                           "ReciveDate")
                                .arg(kv::db::rowNumberOrZero(d),
                                     style,
                                     price,
                                     bill,
                                     d.groupingText(QStringLiteral("Billno")),
                                     d.groupingText(QStringLiteral("Barcodenum"))),
                            PieceColumns(kv::db::EngineOrder(d))};
    // The head-office bill only groups: the line keeps no value of it.
    if (style != QLatin1String("StyleNo") || price != QLatin1String("Unitprice")) {
        pieces.sql += QStringLiteral(", StyleNo, Unitprice");
        pieces.columns.style = 10;
        pieces.columns.price = 11;
    }
    pieces.sql += QStringLiteral(" FROM Barcode WHERE %1");
    return pieces;
}

StyleFabrics::StyleFabrics(const kv::db::Database &db, const kv::db::ReadersBeside &beside)
    : m_db(db)
{
    if (beside.count() == 0)
        return;
    m_reading = std::jthread([this, &beside, d = db.dialect()] {
        try {
            m_fabrics = readFabrics(onReader(beside, 0), d, {kEveryPiece, {}});
        } catch (...) {
            m_failed = std::current_exception();
        }
    });
}

StyleFabrics::~StyleFabrics() = default;

Fabrics StyleFabrics::take()
{
    if (m_reading.joinable())
        m_reading.join();
    if (m_failed)
        std::rethrow_exception(m_failed);
    if (!m_fabrics)
        m_fabrics = readFabrics(onConnection(m_db), m_db.dialect(), {kEveryPiece, {}});
    return std::move(*m_fabrics);
}

// ---- the pieces in the order the table keeps them

int readerCount(int readers, qint64 pieces)
{
    constexpr qint64 kPiecesPerReader = 150000;
    if (readers <= 0)
        readers = pieces < kPiecesPerReader
            ? 0
            : int(std::clamp<qint64>(pieces / kPiecesPerReader, 1, std::clamp(QThread::idealThreadCount() / 2, 1, 4)));
    return int(std::clamp<qint64>(readers, 0, std::max<qint64>(pieces, 1)));
}

ReadLines readPieces(kv::db::Database &db, const PiecesStatement &pieces, qint64 piecesAbout,
                     qint64 linesAbout, int readers, StyleFabrics &fabrics,
                     const std::function<void(qint64)> &seen)
{
    const kv::db::ReadersBeside beside(db, readerCount(readers, piecesAbout));
    kv::db::RowShares shares(db, QStringLiteral("Barcode"), beside.count() + 1);
    PieceChunks chunks(shares);
    return readChunksBeside(db, pieces, chunks, beside,
                            expectedGroups(piecesAbout, linesAbout),
                            [&fabrics] { return fabrics.take(); }, seen);
}

void readWrittenSince(kv::db::Database &db, kv::db::ReadThenWrite &work, const PiecesStatement &pieces,
                      ReadLines &read, qint64 piecesAbout, qint64 linesAbout, int readers,
                      const std::function<void(qint64)> &seen)
{
    const std::optional<QVariantList> styles = work.writtenSince(QStringLiteral("Barcode"), QStringLiteral("StyleNo"));
    if (!styles) {
        const kv::db::ReadersBeside none(db, 0);
        StyleFabrics fabrics(db, none);
        read = readPieces(db, pieces, piecesAbout, linesAbout, readers, fabrics, seen);
        return;
    }
    if (styles->isEmpty())
        return;
    const PieceChunk chunk = ofStyles(db, *styles);
    PieceChunks chunks(chunk);
    const kv::db::ReadersBeside none(db, 0);
    ReadLines again = readChunksBeside(
        db, pieces, chunks, none, expectedGroups(0, qint64(styles->size())),
        [&] { return readFabrics(onConnection(db), db.dialect(), chunk); }, [](qint64) {});
    // Every style written since has a piece, so every such style has a group read again.
    std::unordered_set<std::string_view> written;
    for (const PieceGroups::Group *g : again.readers.front()->order)
        written.insert(firstGroupingValue(PieceGroups::key(*g)));
    for (auto &reader : read.readers)
        std::erase_if(reader->order, [&](const PieceGroups::Group *g) {
            return written.contains(firstGroupingValue(PieceGroups::key(*g)));
        });
    for (const std::string_view style : written)
        read.fabrics.erase(std::string(style));
    read.fabrics.merge(again.fabrics);
    for (auto &reader : again.readers)
        read.readers.push_back(std::move(reader));
}

// ---- the pieces by ranges of styles

namespace {

// A style as the index keeps it, kept beyond the statement that read it.
struct KeptStyle
{
    StoredValue::Type type = StoredValue::Type::Null;
    std::string bytes;
    StoredValue value() const { return {type, 0, 0, bytes}; }
};

struct Range
{
    enum class Kind { From, Between, NoStyle } kind = Kind::From;
    KeptStyle from, to;
    std::optional<PieceGroups> groups;
    GroupOrder order;
    bool read = false;
};

// The statements that find where a range ends, on one connection.
struct Walker
{
    explicit Walker(const OpenStatement &open)
        : first(open(QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo IS NOT NULL "
                                    "ORDER BY StyleNo LIMIT 1")))
        , on(open(QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo >= ? ORDER BY StyleNo "
                                 "LIMIT 1 OFFSET ?")))
        , after(open(QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo > ? ORDER BY StyleNo "
                                    "LIMIT 1")))
    {
    }
    std::unique_ptr<Cursor> first, on, after;
};

} // namespace

// The ranges, found and read in the order of the keys, each by whoever takes it.
class PiecesByRanges::Ranges
{
public:
    // Ranges of about `pieces` pieces, the first of about `firstPieces`.
    Ranges(qint64 pieces, qint64 firstPieces)
        : m_pieces(std::max<qint64>(pieces, 1))
        , m_firstPieces(std::max<qint64>(firstPieces, 1))
    {
    }
    qint64 piecesPerRange() const { return m_pieces; }

    // The next range to read, found with `walk`; none once every range is taken.
    Range *take(Walker &walk)
    {
        std::lock_guard lock(m_mutex);
        return takeLocked(walk);
    }

    // The range has been read.
    void read(Range &range)
    {
        {
            std::lock_guard lock(m_mutex);
            range.read = true;
        }
        m_changed.notify_all();
    }
    void failed(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_failure)
                m_failure = failure;
        }
        m_changed.notify_all();
    }

    // Range `n` once read; where nobody has taken it yet, `readOne` reads the next range
    // itself. None after the last.
    Range *waitFor(size_t n, const std::function<void(Range &)> &readOne, Walker &walk)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (n < m_ranges.size() && m_ranges[n].read)
                return &m_ranges[n];
            if (n >= m_ranges.size()) {
                Range *next = takeLocked(walk);
                if (!next)
                    return nullptr;
                lock.unlock();
                readOne(*next);
                read(*next);
                lock.lock();
                continue;
            }
            m_changed.wait(lock);
        }
    }

private:
    Range *takeLocked(Walker &walk)
    {
        if (m_state == State::Done)
            return nullptr;
        Range &range = m_ranges.emplace_back();
        if (m_state == State::NoStyle) {
            range.kind = Range::Kind::NoStyle;
            m_state = State::Done;
            return &range;
        }
        if (m_state == State::Start) {
            m_state = State::NoStyle;
            if (!walk.first->next()) {
                range.kind = Range::Kind::NoStyle;
                m_state = State::Done;
                return &range;
            }
            m_from = keep(walk.first->column(0));
        }
        range.from = m_from;
        // The style a range's worth of pieces on begins the next range, unless it is this
        // range's first: then the style after it.
        walk.on->bind(1, m_from.value());
        walk.on->bind(2, m_ranges.size() == 1 ? m_firstPieces : m_pieces);
        std::optional<KeptStyle> to;
        if (walk.on->next())
            to = keep(walk.on->column(0));
        if (to && kv::db::compareStored(to->value(), m_from.value(), Letters::AnyCase) == 0) {
            to.reset();
            walk.after->bind(1, m_from.value());
            if (walk.after->next())
                to = keep(walk.after->column(0));
        }
        if (to) {
            range.kind = Range::Kind::Between;
            range.to = *to;
            m_from = *to;
            m_state = State::From;
        } else {
            range.kind = Range::Kind::From;
            m_state = State::NoStyle;
        }
        return &range;
    }

    static KeptStyle keep(const StoredValue &v) { return {v.type, std::string(v.bytes)}; }

    enum class State { Start, From, NoStyle, Done };
    const qint64 m_pieces, m_firstPieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Range> m_ranges;
    State m_state = State::Start;
    KeptStyle m_from;
    std::exception_ptr m_failure;
};

// Reads the pieces of ranges into their groups on one connection, a statement kept for each
// kind of range, and finds the ranges' ends there.
class PiecesByRanges::RangeReader
{
public:
    RangeReader(const PiecesStatement &pieces, OpenStatement open, std::atomic<qint64> &read)
        : walk(open)
        , m_pieces(pieces)
        , m_open(std::move(open))
        , m_read(read)
    {
    }

    // False when `goOn` said no.
    bool read(Range &range, qint64 expected, const std::function<bool()> &goOn)
    {
        using Kind = Range::Kind;
        std::unique_ptr<Cursor> &cursor = m_cursors[size_t(range.kind)];
        if (!cursor)
            cursor = m_open(m_pieces.sql.arg(
                range.kind == Kind::NoStyle    ? QStringLiteral("StyleNo IS NULL")
                    : range.kind == Kind::From ? QStringLiteral("StyleNo >= ?")
                                               : QStringLiteral("StyleNo >= ? AND StyleNo < ?")));
        if (range.kind != Kind::NoStyle)
            cursor->bind(1, range.from.value());
        if (range.kind == Kind::Between)
            cursor->bind(2, range.to.value());
        range.groups.emplace(size_t(std::max<qint64>(expected, 16)));
        const bool done = addPieces(*range.groups, *cursor, m_pieces.columns, [&](qint64 read) {
            m_read.fetch_add(read, std::memory_order_relaxed);
            return goOn();
        });
        if (done)
            range.order = inKeyOrder(*range.groups);
        return done;
    }

    Walker walk;

private:
    const PiecesStatement &m_pieces;
    const OpenStatement m_open;
    std::atomic<qint64> &m_read;
    std::array<std::unique_ptr<Cursor>, 3> m_cursors;
};

PiecesByRanges::PiecesByRanges(const kv::db::Database &db, const PiecesStatement &pieces,
                               const kv::db::ReadersBeside &readers, qint64 piecesAbout)
    : m_db(db)
    , m_pieces(pieces)
    , m_readers(readers)
{
    // The first range small: where the table mostly holds its lines, it was read for nothing.
    const qint64 perRange = std::clamp<qint64>(piecesAbout / (16 * qint64(readers.count() + 1)), 1, 1 << 15);
    m_ranges = std::make_unique<Ranges>(perRange, perRange / 8);
    m_mine = std::make_unique<RangeReader>(pieces, onConnection(db), m_read);
}

PiecesByRanges::~PiecesByRanges() = default;

const GroupOrder *PiecesByRanges::range(size_t n)
{
    Range *range = m_ranges->waitFor(
        n, [this](Range &next) { m_mine->read(next, m_ranges->piecesPerRange(), [] { return true; }); },
        m_mine->walk);
    return range ? &range->order : nullptr;
}

void PiecesByRanges::startReaders()
{
    for (int n = 0; n < m_readers.count(); ++n)
        m_threads.emplace_back([this, n](std::stop_token stop) {
            try {
                RangeReader own(m_pieces, onReader(m_readers, n), m_read);
                while (!stop.stop_requested()) {
                    Range *range = m_ranges->take(own.walk);
                    if (!range || !own.read(*range, m_ranges->piecesPerRange(), [&] { return !stop.stop_requested(); }))
                        break;
                    m_ranges->read(*range);
                }
            } catch (...) {
                m_ranges->failed(std::current_exception());
            }
        });
}

void PiecesByRanges::end()
{
    m_threads.clear();
    m_mine.reset();
}

} // namespace kv::stock
