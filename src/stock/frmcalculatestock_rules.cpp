#include "frmcalculatestock_rules.h"

#include "stocklinegroups.h"

#include "platform/db/cursor.h"
#include "platform/db/retry.h"
#include "platform/db/nativestatement.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

using kv::db::Cursor;

// Ranges of styles a server's pieces are read in: enough to move the bar, few enough that
// each statement still ranks a good share of the pieces.
constexpr int kStyleRanges = 20;

// Pieces read by one statement: its condition on Barcode and the values bound to it.
struct PieceChunk
{
    QString condition;
    QVariantList values;
};

// The styles of the pieces cut into consecutive ranges in the database's own order of style
// numbers (and the pieces without one on their own), so that every piece falls into exactly
// one range and every style's pieces into the same one.
std::vector<PieceChunk> styleRanges(kv::db::Database &db)
{
    const kv::db::RecordSet styles = db.query(QStringLiteral(
        "SELECT DISTINCT StyleNo FROM Barcode WHERE StyleNo IS NOT NULL ORDER BY StyleNo"));
    std::vector<PieceChunk> ranges;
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

// The pieces' statement of each engine, and where it gives each column. The file's pieces are
// read as stored and grouped and ordered here as its NOCASE columns do. A server's are read a
// range of styles at a time with the grouping columns folded as its columns compare them,
// each group's pieces ranked by challan and barcode number by the server.
struct PiecesStatement
{
    QString sql; // %1: the chunk's condition
    PieceColumns columns;
};

PiecesStatement piecesStatement(const kv::db::Database &db)
{
    if (db.engine() == kv::db::Engine::Sqlite)
        return {QStringLiteral("SELECT _rowid_, StyleNo, Unitprice, SBillNo, Billno, Barcodenum, "
                               "Status, Pid, DesignNo, ReciveDate FROM Barcode WHERE %1"),
                {}};
    PieceColumns columns;
    columns.ranked = true;
    columns.style = 10;
    columns.price = 11;
    columns.bill = 12;
    return {QStringLiteral("SELECT 0, LOWER(StyleNo), LOWER(Unitprice), LOWER(SBillNo), "
                           "ROW_NUMBER() OVER (PARTITION BY StyleNo, Unitprice, SBillNo "
                           "ORDER BY Billno, Barcodenum), NULL, Status, Pid, DesignNo, ReciveDate, "
                           "StyleNo, Unitprice, SBillNo FROM Barcode WHERE %1"),
            columns};
}

// Per style (by its grouping value): the fabric pattern, colour and reference of its first
// challan line by receive date and challan, where that line has a fabric pattern.
std::unordered_map<std::string, std::string> styleFabrics(kv::db::Database &db)
{
    // The style (as it groups), receive date, challan, fabric pattern, colour, reference of
    // the lines; a server gives each style's first line only.
    Cursor lines(db, db.engine() == kv::db::Engine::Sqlite
                         ? QStringLiteral("SELECT StyleNo, ReciveDate, Billno, FabricPattan, Colour, "
                                          "Reference FROM ReceiveProduct WHERE StyleNo IS NOT NULL")
                         : QStringLiteral("SELECT LOWER(StyleNo), NULL, NULL, FabricPattan, Colour, "
                                          "Reference FROM (SELECT StyleNo, FabricPattan, Colour, "
                                          "Reference, ROW_NUMBER() OVER (PARTITION BY StyleNo ORDER "
                                          "BY ReciveDate, Billno) AS n FROM ReceiveProduct WHERE "
                                          "StyleNo IS NOT NULL) r WHERE n = 1"));
    std::unordered_map<std::string, std::string> firstLines;
    std::string key;
    while (lines.next()) {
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

// The pieces in chunks, taken one at a time by whoever reads next: the rebuild's own
// connection and its readers read side by side until none is left, each chunk in one pass.
// On the file the chunks are ranges of row numbers; on a server ranges of styles.
class PieceChunks
{
public:
    // Row numbers `from` to `to`, in chunks small enough for `readers` to share them out.
    PieceChunks(qint64 from, qint64 to, int readers)
        : m_from(from)
        , m_to(to)
        , m_rows(std::clamp<qint64>((to - from + 1) / (16 * qint64(readers)), 1, 1 << 15))
    {}
    explicit PieceChunks(std::vector<PieceChunk> ranges)
        : m_ranges(std::move(ranges))
    {}
    // The next chunk; false when none is left.
    bool take(PieceChunk &chunk)
    {
        const qint64 n = m_next.fetch_add(1, std::memory_order_relaxed);
        if (!m_ranges.empty() || m_rows == 0) {
            if (n >= qint64(m_ranges.size()))
                return false;
            chunk = m_ranges[size_t(n)];
            return true;
        }
        const qint64 first = m_from + n * m_rows;
        if (first > m_to)
            return false;
        chunk.condition = QStringLiteral("_rowid_ BETWEEN ? AND ?");
        chunk.values = {first, std::min(m_to, first + m_rows - 1)};
        return true;
    }
    // The pieces read so far, by everyone.
    void read(qint64 pieces) { m_read.fetch_add(pieces, std::memory_order_relaxed); }
    qint64 read() const { return m_read.load(std::memory_order_relaxed); }

private:
    const qint64 m_from = 0, m_to = 0, m_rows = 0;
    const std::vector<PieceChunk> m_ranges;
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

// Reads chunks with the statement `pieces` until none is left, then sorts the groups; false
// when `goOn` said no. `open` makes the statement for a chunk's condition.
bool readChunks(PieceReader &reader, const PiecesStatement &pieces, PieceChunks &chunks,
                const std::function<std::unique_ptr<Cursor>(const QString &sql)> &open,
                const std::function<bool()> &goOn)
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

// The bar's share of each part of the rebuild, as long as each takes, counted in pieces read:
// comparing a line with the table's row takes about one and a half times as long as reading a
// piece (the pieces are read on several connections at once, the lines compared on one),
// writing a line (its table row and two index entries) about twice as long, and its commit
// (the log written and copied into the file) about as long again as reading one. The lines
// are not known before the pieces are read: the table's lines before the rebuild stand in for
// them (an empty table: a line for every two pieces, each to be written). Where the lines are
// compared with the table's rows first, the rows to be written are not known either: as many
// as the share of the rows compared so far that differ. The commit's share is told by the
// caller, as 100.
class RebuildShares
{
public:
    RebuildShares(const RebuildProgress &progress, qint64 pieces, qint64 linesBefore, bool comparing)
        : m_teller(progress)
        , m_pieces(std::max<qint64>(pieces, 1))
        , m_lines(std::max<qint64>(linesBefore > 0 ? linesBefore : pieces / 2, 1))
        , m_comparing(comparing)
        , m_toWrite(comparing && linesBefore > 0 ? 0 : m_lines)
    {
        m_teller.tell(0);
    }
    void read(qint64 pieces)
    {
        m_read = std::min(pieces, m_pieces);
        tell();
    }
    // The lines are worked out: `lines` of them.
    void lines(qint64 lines)
    {
        m_lines = std::max<qint64>(lines, 1);
        if (!m_comparing)
            m_toWrite = lines;
    }
    // `compared` lines compared with the table's rows so far, `differing` of them to be written.
    void compared(qint64 compared, qint64 differing)
    {
        m_compared = compared;
        m_toWrite = compared > 0 ? differing * m_lines / compared : 0;
        tell();
    }
    // `written` of the `toWrite` lines to be written.
    void written(qint64 written, qint64 toWrite)
    {
        m_compared = m_lines;
        m_toWrite = toWrite;
        m_written = std::min(written, toWrite);
        tell();
    }

private:
    void tell()
    {
        const double compare = m_comparing ? kComparing : 0;
        const double done = double(m_read) + compare * double(m_compared) + kWriting * double(m_written);
        const double all = double(m_pieces) + compare * double(m_lines)
            + (kWriting + kCommit) * double(m_toWrite);
        m_teller.tell(int(100 * done / all));
    }

    static constexpr double kComparing = 1.5; // a line compared, in pieces read
    static constexpr double kWriting = 2.2; // a line written
    static constexpr double kCommit = 0.9;
    ProgressTeller m_teller;
    const qint64 m_pieces;
    qint64 m_lines;
    const bool m_comparing;
    qint64 m_toWrite;
    qint64 m_read = 0, m_compared = 0, m_written = 0;
};



// A stock line's twelve values in the order of the table's columns (Pid, ReceiveQuantity,
// QuantityonHand, SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate,
// FabricPattan, Colour, Reference), the price as the pieces keep it: the statements write it
// as a number. Their bytes lie in the groups and the fabric patterns, which outlive them.
using LineRow = std::array<StoredValue, 12>;
constexpr int kPriceColumn = 4;

class LineValues
{
public:
    explicit LineValues(const std::unordered_map<std::string, std::string> &fabrics)
        : m_fabrics(fabrics)
    {}

    void read(const StockLine &line, LineRow &v)
    {
        static constexpr std::string_view onHand = "1", gone = "0";
        const std::string_view first = PieceGroups::firstValues(*line.first);
        size_t at = 0;
        v[5] = nextStored(first, at); // the style
        v[kPriceColumn] = nextStored(first, at);
        nextStored(first, at); // the head-office bill only groups
        v[0] = nextStored(first, at);
        v[6] = nextStored(first, at);
        v[8] = nextStored(first, at);
        v[1] = {StoredValue::Type::Integer, line.onHand + line.gone, 0, {}};
        v[2] = {StoredValue::Type::Integer, line.onHand, 0, {}};
        v[3] = {StoredValue::Type::Integer, line.gone, 0, {}};
        v[7] = {StoredValue::Type::Text, 0, 0, line.onHand > 0 ? onHand : gone};
        if (v[5].type == StoredValue::Type::Null) {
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
        for (int c : {9, 10, 11})
            v[size_t(c)] = m_fabric ? nextStored(*m_fabric, f) : StoredValue {};
    }

private:
    const std::unordered_map<std::string, std::string> &m_fabrics;
    std::string_view m_lastStyle;
    const std::string *m_fabric = nullptr;
};

// The price as the file keeps it once written: the text read as a number, kept as a whole
// number where it is one.
class StoredPrices
{
public:
    explicit StoredPrices(kv::db::Database &db)
        : m_cast(db, QStringLiteral("SELECT CAST(NULLIF(CAST(? AS TEXT), '') AS NUMERIC)"))
    {}
    StoredValue of(const StoredValue &price)
    {
        m_key.clear();
        appendStored(m_key, price);
        auto found = m_prices.find(m_key);
        if (found == m_prices.end()) {
            m_cast.bind(1, price);
            StoredValue v;
            if (m_cast.next())
                v = m_cast.column(0);
            if (v.type == StoredValue::Type::Real && v.real >= -9.2e18 && v.real <= 9.2e18
                && v.real == double(qint64(v.real)))
                v = {StoredValue::Type::Integer, qint64(v.real), 0, {}};
            std::string kept;
            appendStored(kept, v);
            found = m_prices.emplace(m_key, std::move(kept)).first;
        }
        size_t at = 0;
        return nextStored(found->second, at);
    }

private:
    Cursor m_cast;
    std::string m_key;
    std::unordered_map<std::string, std::string> m_prices;
};

bool sameStored(const StoredValue &a, const StoredValue &b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case StoredValue::Type::Null:
        return true;
    case StoredValue::Type::Integer:
        return a.integer == b.integer;
    case StoredValue::Type::Real:
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        break;
    }
    return a.bytes == b.bytes;
}

using Lines = std::vector<StockLine, kv::LargeBlocks<StockLine>>;

// What each of the file's rows 1 to the number of lines needs.
enum RowNeeds : char {
    Nothing, // it holds its line exactly as it would be written: each value of the same kind and bytes
    Change, // it holds something else
    Insert, // the table lacks it
};

// Nothing where more than half the rows are to be written: the table is then written whole.
std::optional<std::vector<char>> rowsToWrite(kv::db::Database &db, const Lines &lines,
                                             LineValues &values, RebuildShares &bar)
{
    const auto count = qint64(lines.size());
    // The rows 1 to the number of lines the table can hold at most.
    const qint64 held = std::min(
        count, db.scalar(QStringLiteral("SELECT MAX(_rowid_) FROM ShopStock")).toLongLong());
    if ((count - held) * 2 > count)
        return std::nullopt;
    std::vector<char> needs(lines.size(), Insert);
    StoredPrices prices(db);
    Cursor table(db, QStringLiteral("SELECT _rowid_, Pid, ReceiveQuantity, QuantityonHand, "
                                    "SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, "
                                    "StockDate, FabricPattan, Colour, Reference FROM ShopStock "
                                    "ORDER BY _rowid_"));
    LineRow v;
    qint64 compared = 0, differing = 0;
    while (table.next()) {
        if (++compared % 4096 == 0)
            bar.compared(compared, differing);
        const qint64 row = table.integer(0);
        if (row < 1 || row > qint64(lines.size()))
            continue;
        values.read(lines[size_t(row - 1)], v);
        bool same = true;
        for (int c = 0; c < 12 && same; ++c)
            same = sameStored(c == kPriceColumn ? prices.of(v[size_t(c)]) : v[size_t(c)],
                              table.column(c + 1));
        needs[size_t(row - 1)] = same ? Nothing : Change;
        differing += same ? 0 : 1;
        if (differing * 2 > count)
            return std::nullopt;
    }
    return needs;
}

// The lines written into the table: inserted many to a statement (each run of a statement
// opens the table and its indexes again), on the file each at its row number; or a row at a
// time into the rows that differ.
class LineWriter
{
public:
    LineWriter(kv::db::Database &db, bool numbered)
        : m_db(db)
        , m_numbered(numbered)
    {}

    // Every line, into the emptied table.
    void insertAll(const Lines &lines, LineValues &values, RebuildShares &bar)
    {
        for (size_t n = 0; n < lines.size(); ++n) {
            insert(lines[n], qint64(n + 1), values);
            if (m_holding == 0)
                bar.written(qint64(n + 1), qint64(lines.size()));
        }
        flush(values);
        bar.written(qint64(lines.size()), qint64(lines.size()));
    }

    // The lines whose rows `needs` names: changed where the table has the row, inserted at
    // their number where it has not.
    void writeRows(const Lines &lines, const std::vector<char> &needs, LineValues &values,
                   RebuildShares &bar)
    {
        const auto all = qint64(lines.size()) - qint64(std::count(needs.begin(), needs.end(), char(Nothing)));
        Cursor update(m_db, QStringLiteral(
                                "UPDATE ShopStock SET Pid = ?, ReceiveQuantity = ?, QuantityonHand = ?, "
                                "SoldQuantity = ?, SalePrice = CAST(NULLIF(CAST(? AS TEXT), '') AS "
                                "NUMERIC), StyleNo = ?, DesignNo = ?, StockStatus = ?, StockDate = ?, "
                                "FabricPattan = ?, Colour = ?, Reference = ? WHERE _rowid_ = ?"));
        LineRow v;
        qint64 done = 0;
        for (size_t n = 0; n < lines.size(); ++n) {
            if (needs[n] == Nothing)
                continue;
            if (needs[n] == Change) {
                values.read(lines[n], v);
                for (int c = 0; c < 12; ++c)
                    update.bind(c + 1, v[size_t(c)]);
                update.bind(13, qint64(n + 1));
                update.exec();
            } else {
                insert(lines[n], qint64(n + 1), values);
            }
            bar.written(++done, all);
        }
        flush(values);
    }

private:
    static constexpr int kLinesPerInsert = 64;

    int perLine() const { return m_numbered ? 13 : 12; }

    std::unique_ptr<Cursor> insertOf(int lines) const
    {
        const QString oneLine = QStringLiteral("(%1?, ?, ?, ?, CAST(NULLIF(CAST(? AS TEXT), '') AS "
                                               "NUMERIC), ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(m_numbered ? QStringLiteral("?, ") : QString());
        return std::make_unique<Cursor>(
            m_db, QStringLiteral("INSERT INTO ShopStock (%1Pid, ReceiveQuantity, QuantityonHand, "
                                 "SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate, "
                                 "FabricPattan, Colour, Reference) VALUES ")
                          .arg(m_numbered ? QStringLiteral("_rowid_, ") : QString())
                      + QStringList(lines, oneLine).join(QStringLiteral(", ")));
    }

    void bindLine(Cursor &insert, int slot, const StockLine &line, qint64 row, LineValues &values)
    {
        LineRow v;
        values.read(line, v);
        int p = slot * perLine() + 1;
        if (m_numbered)
            insert.bind(p++, row);
        for (int c = 0; c < 12; ++c)
            insert.bind(p + c, v[size_t(c)]);
    }

    void insert(const StockLine &line, qint64 row, LineValues &values)
    {
        if (!m_full)
            m_full = insertOf(kLinesPerInsert);
        m_held[size_t(m_holding)] = {line, row};
        bindLine(*m_full, m_holding, line, row, values);
        if (++m_holding == kLinesPerInsert) {
            m_full->exec();
            m_holding = 0;
        }
    }

    // The last lines in a statement of their own length.
    void flush(LineValues &values)
    {
        if (m_holding == 0)
            return;
        const std::unique_ptr<Cursor> last = insertOf(m_holding);
        for (int n = 0; n < m_holding; ++n)
            bindLine(*last, n, m_held[size_t(n)].first, m_held[size_t(n)].second, values);
        last->exec();
        m_holding = 0;
    }

    kv::db::Database &m_db;
    const bool m_numbered;
    std::unique_ptr<Cursor> m_full;
    std::array<std::pair<StockLine, qint64>, kLinesPerInsert> m_held {};
    int m_holding = 0;
};


// The lines the grouped insert (rebuildShopStockInsert()) writes, by one pass over the pieces
// in memory instead of a sort of every piece, written in the order of their keys (style,
// price and head-office bill, the pieces without a style last). On a file in write-ahead mode
// a large shop's pieces are read by readers of their own, each on a thread and a read-only
// connection, while this connection reads the fabric patterns and then reads beside them. On
// the file the lines are then compared with the table's rows and only the rows that differ
// written (see rebuildShopStock()); a server's table is emptied first and written whole. The
// bar moves with the pieces read, then with the lines compared and written.
qint64 rebuildLines(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    const bool file = db.engine() == kv::db::Engine::Sqlite;
    qint64 from = 0, to = 0, rows = 0, linesBefore = 0;
    if (file) {
        const QVariant firstRow = db.scalar(QStringLiteral("SELECT MIN(_rowid_) FROM Barcode"));
        from = firstRow.isNull() ? 1 : firstRow.toLongLong();
        to = std::max(from, db.scalar(QStringLiteral("SELECT MAX(_rowid_) FROM Barcode")).toLongLong());
        rows = to - from + 1;
        // About the lines the table holds now: the last rebuild numbered its lines from 1, and
        // lines added since came after them.
        linesBefore = db.scalar(QStringLiteral("SELECT MAX(_rowid_) FROM ShopStock")).toLongLong();
    } else {
        rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode")).toLongLong();
        linesBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopStock")).toLongLong();
    }
    RebuildShares bar(progress, rows, linesBefore, file);
    const PiecesStatement pieces = piecesStatement(db);

    // The readers of their own; none on a server, nor when the file is not in write-ahead mode
    // (in memory, say): this connection then reads every piece.
    std::vector<std::unique_ptr<PieceReader>> own;
    for (int n = file ? readerCount(readers, rows) : 0; n > 0; --n) {
        auto reader = std::make_unique<PieceReader>();
        if (!(reader->connection = kv::db::NativeReader::beside(db))) {
            own.clear();
            break;
        }
        own.push_back(std::move(reader));
    }
    std::optional<PieceChunks> chunkStore;
    if (file)
        chunkStore.emplace(from, to, int(own.size()) + 1);
    else
        chunkStore.emplace(styleRanges(db));
    PieceChunks &chunks = *chunkStore;
    // Room for each reader's groups: about as many lines as before and a quarter more for
    // the sales since, shared out, never more than one a piece.
    const size_t expected = size_t(std::clamp<qint64>(
        std::max(linesBefore + linesBefore / 4, rows / 8) / qint64(own.size() + 1), 16,
        std::max<qint64>(rows, 16)));

    std::mutex mutex;
    std::condition_variable ended;
    size_t done = 0;
    // Stopped and waited for, should this connection fail before they end.
    std::vector<std::jthread> threads;
    for (auto &owned : own) {
        PieceReader *reader = owned.get();
        reader->groups.emplace(expected);
        threads.emplace_back([reader, &pieces, &chunks, &mutex, &ended, &done](std::stop_token stop) {
            try {
                readChunks(
                    *reader, pieces, chunks,
                    [reader](const QString &sql) { return std::make_unique<Cursor>(*reader->connection, sql); },
                    [&] { return !stop.stop_requested(); });
            } catch (...) {
                reader->failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            ++done;
            ended.notify_one();
        });
    }
    // The file's table is emptied or mended once the lines are known.
    if (!file)
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
    const std::unordered_map<std::string, std::string> fabrics = styleFabrics(db);
    // This connection reads what is left beside them.
    auto mine = std::make_unique<PieceReader>();
    mine->groups.emplace(expected);
    readChunks(
        *mine, pieces, chunks, [&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); },
        [&] {
            bar.read(chunks.read());
            return true;
        });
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

    std::vector<const GroupOrder *> orders;
    for (const auto &reader : own)
        orders.push_back(&reader->order);
    MergedLines merged(std::move(orders));
    Lines lines;
    lines.reserve(size_t(merged.atMost()));
    for (StockLine line; merged.next(line);)
        lines.push_back(line);
    bar.lines(qint64(lines.size()));
    LineValues values(fabrics);
    LineWriter writer(db, file);
    if (!file) {
        writer.insertAll(lines, values, bar);
        return qint64(lines.size());
    }
    // On the file line n goes into row n, as the emptied table numbers them: a row that
    // already holds its line as it would be written stays as it is.
    const std::optional<std::vector<char>> needs = rowsToWrite(db, lines, values, bar);
    if (!needs || (qint64(lines.size()) - std::count(needs->begin(), needs->end(), char(Nothing))) * 2
                      > qint64(lines.size())) {
        db.exec(QStringLiteral("DELETE FROM ShopStock"));
        writer.insertAll(lines, values, bar);
    } else {
        db.exec(QStringLiteral("DELETE FROM ShopStock WHERE _rowid_ < 1 OR _rowid_ > ?"),
                {qint64(lines.size())});
        writer.writeRows(lines, *needs, values, bar);
    }
    return qint64(lines.size());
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
        const qint64 written = rebuildLines(db, progress, readers);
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
