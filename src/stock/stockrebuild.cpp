#include "stockrebuild.h"

#include "stocklinegroups.h"

#include "platform/db/copyin.h"
#include "platform/db/cursor.h"
#include "platform/db/nativestatement.h"
#include "platform/db/retry.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv::stock {

namespace {

using kv::db::Cursor;

// Pieces read by one statement: its condition on Barcode and the values bound to it.
struct PieceChunk
{
    QString condition;
    QVariantList values;
};

// Every piece, or the pieces of the styles read again.
const QString kEveryRow = QStringLiteral("1 = 1");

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

// The pieces' statement, and where it gives each column: each piece's row number, the values
// it groups by, then the rest; the program finds each group's first piece by challan and
// barcode.
struct PiecesStatement
{
    QString sql; // %1: the chunk's condition
    PieceColumns columns;
};

PiecesStatement piecesStatement(const kv::db::Database &db)
{
    const kv::db::Dialect &d = db.dialect();
    const QString rowNumber = d.rowNumberColumn();
    // The values a piece groups by as the engine groups them; where that is not the value as
    // stored, the stored values follow the rest.
    const QString style = d.groupingText(QStringLiteral("StyleNo"));
    const QString price = d.groupingText(QStringLiteral("Unitprice"));
    const QString bill = d.groupingText(QStringLiteral("SBillNo"));
    // The challan and barcode as the engine orders them, for each group's first piece.
    PiecesStatement pieces {QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, Status, Pid, DesignNo, "
                                           "ReciveDate")
                                .arg(rowNumber.isEmpty() ? QStringLiteral("0") : rowNumber,
                                     style,
                                     price,
                                     bill,
                                     d.groupingText(QStringLiteral("Billno")),
                                     d.groupingText(QStringLiteral("Barcodenum"))),
                            {}};
    pieces.columns.nullsFirst = d.sortsNullsFirst();
    if (style != QLatin1String("StyleNo") || price != QLatin1String("Unitprice")
        || bill != QLatin1String("SBillNo")) {
        pieces.sql += QStringLiteral(", StyleNo, Unitprice, SBillNo");
        pieces.columns.style = 10;
        pieces.columns.price = 11;
        pieces.columns.bill = 12;
    }
    pieces.sql += QStringLiteral(" FROM Barcode WHERE %1");
    return pieces;
}

// Per style (by its grouping value): the fabric pattern, colour and reference of its first
// challan line by receive date and challan, where that line has a fabric pattern; of the
// styles `chunk` picks. `open` makes a statement on the connection to read on.
using OpenStatement = std::function<std::unique_ptr<Cursor>(const QString &sql)>;
std::unordered_map<std::string, std::string>
styleFabrics(const OpenStatement &open, const kv::db::Dialect &d, const PieceChunk &chunk)
{
    // The style as it groups, receive date, challan as the engine orders it, fabric pattern,
    // colour, reference.
    const std::unique_ptr<Cursor> statement
        = open(QStringLiteral("SELECT %1, ReciveDate, %2, FabricPattan, Colour, Reference "
                              "FROM ReceiveProduct WHERE StyleNo IS NOT NULL AND ")
                   .arg(d.groupingText(QStringLiteral("StyleNo")),
                        d.groupingText(QStringLiteral("Billno")))
               + chunk.condition);
    const bool nullsFirst = d.sortsNullsFirst();
    const auto compare = [nullsFirst](const StoredValue &a, const StoredValue &b, bool noCase) {
        const bool aNull = a.type == StoredValue::Type::Null,
                   bNull = b.type == StoredValue::Type::Null;
        if (aNull != bNull)
            return aNull == nullsFirst ? -1 : 1;
        return compareValues(a, b, noCase);
    };
    Cursor &lines = *statement;
    for (int v = 0; v < chunk.values.size(); ++v)
        lines.bind(v + 1, chunk.values.at(v));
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
            int order = compare(lines.column(1), date, false);
            if (order == 0)
                order = compare(lines.column(2), bill, true);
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

using Fabrics = std::unordered_map<std::string, std::string>;

// The fabric patterns of every style, read on a connection of their own on a thread of their
// own while the rebuild's connection goes on.
class FabricsBeside
{
public:
    FabricsBeside(std::unique_ptr<kv::db::NativeReader> connection, const kv::db::Dialect &d)
        : m_connection(std::move(connection))
        , m_reading([this, d] {
            try {
                m_fabrics = styleFabrics(
                    [this](const QString &sql) {
                        return std::make_unique<Cursor>(*m_connection, sql);
                    },
                    d,
                    {kEveryRow, {}});
            } catch (...) {
                m_failed = std::current_exception();
            }
        })
    {
    }
    // Once read; throws what the reading threw.
    Fabrics take()
    {
        m_reading.join();
        if (m_failed)
            std::rethrow_exception(m_failed);
        return std::move(m_fabrics);
    }

private:
    const std::unique_ptr<kv::db::NativeReader> m_connection;
    Fabrics m_fabrics;
    std::exception_ptr m_failed;
    std::jthread m_reading; // last: ended first
};

// The pieces in chunks, taken one at a time by whoever reads next: the rebuild's own
// connection and its readers read side by side until none is left, each chunk in one pass.
// With readers of their own the chunks are ranges of row numbers; otherwise one chunk.
class PieceChunks
{
public:
    // Row numbers `from` to `to` of the column `rowNumber`, in chunks small enough for
    // `readers` to share them out.
    PieceChunks(const QString &rowNumber, qint64 from, qint64 to, int readers)
        : m_rowNumber(rowNumber)
        , m_from(from)
        , m_to(to)
        , m_rows(std::clamp<qint64>((to - from + 1) / (16 * qint64(readers)), 1, 1 << 15))
    {}
    explicit PieceChunks(PieceChunk whole)
        : m_whole(std::move(whole))
    {}
    // The next chunk; false when none is left.
    bool take(PieceChunk &chunk)
    {
        const qint64 n = m_next.fetch_add(1, std::memory_order_relaxed);
        if (m_rows == 0) {
            if (n > 0)
                return false;
            chunk = m_whole;
            return true;
        }
        const qint64 first = m_from + n * m_rows;
        if (first > m_to)
            return false;
        chunk.condition = QStringLiteral("%1 BETWEEN ? AND ?").arg(m_rowNumber);
        chunk.values = {first, std::min(m_to, first + m_rows - 1)};
        return true;
    }
    // The pieces read so far, by everyone.
    void read(qint64 pieces) { m_read.fetch_add(pieces, std::memory_order_relaxed); }
    qint64 read() const { return m_read.load(std::memory_order_relaxed); }

private:
    const QString m_rowNumber;
    const qint64 m_from = 0, m_to = 0, m_rows = 0;
    const PieceChunk m_whole;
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

// The page cache the rebuild's connection writes a whole table with, in KiB.
constexpr qint64 kWholeTableCache = 128 * 1024;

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
    // The table is written whole, its rows not compared: about `lines` of them.
    void writingWhole(qint64 lines)
    {
        m_comparing = false;
        m_lines = m_toWrite = std::max<qint64>(lines, 1);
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
    bool m_comparing;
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

// The stock table's columns in the order of a line's values.
const QString kLineColumns
    = QStringLiteral("Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, "
                     "StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, "
                     "Colour, Reference");
constexpr int kFabricColumn = 9;

// Whether a table row holds a line exactly as it would be written: each value of the same
// kind and bytes, of the line's first `columns` values.
class RowHolds
{
public:
    RowHolds(kv::db::Database &db, LineValues &values)
        : m_prices(db)
        , m_values(values)
    {
    }
    // The row's values in `table`'s columns from 1.
    bool operator()(const StockLine &line, const Cursor &table, int columns = 12)
    {
        m_values.read(line, m_v);
        for (int c = 0; c < columns; ++c)
            if (!sameStored(c == kPriceColumn ? m_prices.of(m_v[size_t(c)]) : m_v[size_t(c)],
                            table.column(c + 1)))
                return false;
        return true;
    }

private:
    StoredPrices m_prices;
    LineValues &m_values;
    LineRow m_v;
};

// Nothing where more than half the rows are to be written: the table is then written whole.
// The rows are numbered in `rowNumber`. A sample of the rows is looked at first: where most
// of it differs (a new price early in the order of the keys moves every later line by a row),
// the table is written whole without reading it back.
std::optional<std::vector<char>> rowsToWrite(kv::db::Database &db, const QString &rowNumber,
                                             const Lines &lines, LineValues &values,
                                             RebuildShares &bar)
{
    const auto count = qint64(lines.size());
    // The rows 1 to the number of lines the table can hold at most.
    const qint64 held = std::min(
        count, db.scalar(QStringLiteral("SELECT MAX(%1) FROM ShopStock").arg(rowNumber)).toLongLong());
    if ((count - held) * 2 > count)
        return std::nullopt;
    const QString columns = QStringLiteral("%1, %2 FROM ShopStock").arg(rowNumber, kLineColumns);
    RowHolds holdsLine(db, values);
    // Whether the table's row (the cursor's) holds line `row` exactly as it would be written.
    const auto holds
        = [&](qint64 row, const Cursor &table) { return holdsLine(lines[size_t(row - 1)], table); };
    constexpr qint64 kSampleEvery = 64;
    if (held >= 16 * kSampleEvery) {
        Cursor one(db, QStringLiteral("SELECT %1 WHERE %2 = ?").arg(columns, rowNumber));
        qint64 sampled = 0, differing = 0;
        for (qint64 row = kSampleEvery / 2; row <= held; row += kSampleEvery) {
            one.bind(1, row);
            ++sampled;
            if (!one.next() || !holds(row, one))
                ++differing;
        }
        if (differing * 2 > sampled)
            return std::nullopt;
    }
    std::vector<char> needs(lines.size(), Insert);
    Cursor table(db, QStringLiteral("SELECT %1 ORDER BY %2").arg(columns, rowNumber));
    qint64 compared = 0, differing = 0;
    while (table.next()) {
        if (++compared % 4096 == 0)
            bar.compared(compared, differing);
        const qint64 row = table.integer(0);
        if (row < 1 || row > qint64(lines.size()))
            continue;
        const bool same = holds(row, table);
        needs[size_t(row - 1)] = same ? Nothing : Change;
        differing += same ? 0 : 1;
        if (differing * 2 > count)
            return std::nullopt;
    }
    return needs;
}

// The lines written into the table: inserted many to a statement (each run of a statement
// opens the table and its indexes again), on the file each at its row number, or as one
// stream where the engine takes one (a server); or a row at a time into the rows that differ.
class LineWriter
{
public:
    // `rowNumber`: the column the lines are numbered in, or empty where rows have no number.
    LineWriter(kv::db::Database &db, const QString &rowNumber)
        : m_db(db)
        , m_rowNumber(rowNumber)
        , m_numbered(!rowNumber.isEmpty())
        , m_linesPerInsert(std::clamp(db.dialect().valuesPerStatement() / (m_numbered ? 13 : 12), 1,
                                      kMostLinesPerInsert))
    {
        m_held.resize(size_t(m_linesPerInsert));
    }

    // Every line, into the emptied table.
    void insertAll(const Lines &lines, LineValues &values, RebuildShares &bar)
    {
        for (size_t n = 0; n < lines.size(); ++n) {
            insert(lines[n], qint64(n + 1), values);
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
                                "FabricPattan = ?, Colour = ?, Reference = ? WHERE %1 = ?")
                                .arg(m_rowNumber));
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

    // Line `row` into the emptied table, held until a statement's worth is bound: its bytes
    // must live until flush() has written what is held.
    void insert(const StockLine &line, qint64 row, LineValues &values)
    {
        if (!m_streamTried) {
            m_streamTried = true;
            if (!m_numbered)
                m_stream
                    = kv::db::CopyIn::open(m_db, QStringLiteral("ShopStock"), streamedColumns());
        }
        if (m_stream) {
            LineRow v;
            values.read(line, v);
            // As the statements store a price: an empty text is no price.
            if (v[kPriceColumn].type == StoredValue::Type::Text && v[kPriceColumn].bytes.empty())
                v[kPriceColumn] = {};
            m_stream->add(v);
            return;
        }
        if (!m_full)
            m_full = insertOf(m_linesPerInsert);
        m_held[size_t(m_holding)] = {line, row};
        bindLine(*m_full, m_holding, line, row, values);
        if (++m_holding == m_linesPerInsert) {
            m_full->exec();
            m_holding = 0;
        }
    }

    // The lines held, in a statement of their own length.
    void flush(LineValues &values)
    {
        if (m_stream) {
            m_stream->finish();
            m_stream.reset();
            m_streamTried = false;
            return;
        }
        if (m_holding == 0)
            return;
        const std::unique_ptr<Cursor> last = insertOf(m_holding);
        for (int n = 0; n < m_holding; ++n)
            bindLine(*last, n, m_held[size_t(n)].first, m_held[size_t(n)].second, values);
        last->exec();
        m_holding = 0;
    }

private:
    static constexpr int kMostLinesPerInsert = 5000;

    int perLine() const { return m_numbered ? 13 : 12; }

    static QStringList streamedColumns()
    {
        return {QStringLiteral("Pid"),
                QStringLiteral("ReceiveQuantity"),
                QStringLiteral("QuantityonHand"),
                QStringLiteral("SoldQuantity"),
                QStringLiteral("SalePrice"),
                QStringLiteral("StyleNo"),
                QStringLiteral("DesignNo"),
                QStringLiteral("StockStatus"),
                QStringLiteral("StockDate"),
                QStringLiteral("FabricPattan"),
                QStringLiteral("Colour"),
                QStringLiteral("Reference")};
    }

    std::unique_ptr<Cursor> insertOf(int lines) const
    {
        // The price bound as the table keeps it (StoredPrices), each worked out once.
        const QString oneLine = QStringLiteral("(%1?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(m_numbered ? QStringLiteral("?, ") : QString());
        return std::make_unique<Cursor>(
            m_db, QStringLiteral("INSERT INTO ShopStock (%1Pid, ReceiveQuantity, QuantityonHand, "
                                 "SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate, "
                                 "FabricPattan, Colour, Reference) VALUES ")
                          .arg(m_numbered ? m_rowNumber + QStringLiteral(", ") : QString())
                      + QStringList(lines, oneLine).join(QStringLiteral(", ")));
    }

    void bindLine(Cursor &insert, int slot, const StockLine &line, qint64 row, LineValues &values)
    {
        LineRow v;
        values.read(line, v);
        v[kPriceColumn] = m_prices.of(v[kPriceColumn]);
        int p = slot * perLine() + 1;
        if (m_numbered)
            insert.bind(p++, row);
        for (int c = 0; c < 12; ++c)
            insert.bind(p + c, v[size_t(c)]);
    }

    kv::db::Database &m_db;
    StoredPrices m_prices {m_db};
    const QString m_rowNumber;
    const bool m_numbered;
    const int m_linesPerInsert;
    std::unique_ptr<Cursor> m_full;
    // Where the engine takes the rows as one stream (a server), they go that way; the row
    // numbers are the file's alone.
    std::unique_ptr<kv::db::CopyIn> m_stream;
    bool m_streamTried = false;
    std::vector<std::pair<StockLine, qint64>> m_held;
    int m_holding = 0;
};



// The pieces read and grouped: each reader's groups in key order, and the fabric patterns.
struct ReadLines
{
    std::vector<std::unique_ptr<PieceReader>> readers;
    std::unordered_map<std::string, std::string> fabrics;
};

// Reads and groups every piece `whole` picks. With row numbers (the file, inside the write
// transaction) `readers` connections of their own read chunks by row number on threads of
// their own while this connection reads the fabric patterns and then reads beside them.
// `seen` is told how many pieces were read so far.
ReadLines readPieces(kv::db::Database &db,
                     const PiecesStatement &pieces,
                     const PieceChunk &whole,
                     qint64 rows,
                     qint64 linesBefore,
                     int readers,
                     const std::function<void(qint64)> &seen,
                     FabricsBeside *fabrics = nullptr)
{
    ReadLines read;
    const QString rowNumber = db.dialect().rowNumberColumn();
    // The readers of their own; none where the engine gives none beside this connection
    // (a server, a file in memory or not in write-ahead mode): this connection reads it all.
    auto &own = read.readers;
    for (int n = rowNumber.isEmpty() || whole.condition != kEveryRow ? 0 : readerCount(readers, rows);
         n > 0; --n) {
        auto reader = std::make_unique<PieceReader>();
        if (!(reader->connection = kv::db::NativeReader::beside(db))) {
            own.clear();
            break;
        }
        own.push_back(std::move(reader));
    }
    std::optional<PieceChunks> chunkStore;
    if (own.empty()) {
        chunkStore.emplace(whole);
    } else {
        // Each bound in a subquery of its own: MIN and MAX in one SELECT scan the whole table.
        const QVariantList range = db.firstRow(QStringLiteral("SELECT (SELECT MIN(%1) FROM Barcode), "
                                                              "(SELECT MAX(%1) FROM Barcode)").arg(rowNumber))
                                       .value_or(QVariantList {0, 0});
        const qint64 from = range.value(0).toLongLong();
        chunkStore.emplace(rowNumber, from, std::max(from, range.value(1).toLongLong()), int(own.size()) + 1);
    }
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
    read.fabrics = fabrics
        ? fabrics->take()
        : styleFabrics([&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); },
                       db.dialect(),
                       whole);
    // This connection reads what is left beside them.
    auto mine = std::make_unique<PieceReader>();
    mine->groups.emplace(expected);
    readChunks(
        *mine, pieces, chunks, [&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); },
        [&] {
            seen(chunks.read());
            return true;
        });
    {
        std::unique_lock lock(mutex);
        while (done < own.size()) {
            ended.wait_for(lock, std::chrono::milliseconds(50));
            seen(chunks.read());
        }
    }
    threads.clear();
    for (const auto &reader : own) {
        if (reader->failure)
            std::rethrow_exception(reader->failure);
        reader->connection.reset();
    }
    own.push_back(std::move(mine));
    return read;
}

// The pieces written by other tills since the reading read again under the writing's locks:
// their styles' groups and fabric patterns take the place of those read before (all of them,
// where anything may have been written).
void readWrittenSince(kv::db::Database &db, kv::db::ReadThenWrite &work, const PiecesStatement &pieces,
                      ReadLines &read, qint64 rows, qint64 linesBefore, int readers,
                      const std::function<void(qint64)> &seen)
{
    const std::optional<QVariantList> styles = work.writtenSince(QStringLiteral("Barcode"), QStringLiteral("StyleNo"));
    if (!styles) {
        read = readPieces(db, pieces, {kEveryRow, {}}, rows, linesBefore, readers, seen);
        return;
    }
    if (styles->isEmpty())
        return;
    const PieceChunk chunk = ofStyles(db, *styles);
    ReadLines again = readPieces(db, pieces, chunk, 0, qint64(styles->size()), 0, [](qint64) {});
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

// ---- the pieces read by ranges of styles

// A style as the index keeps it, kept beyond the statement that read it.
struct KeptStyle
{
    StoredValue::Type type = StoredValue::Type::Null;
    std::string bytes;
    StoredValue value() const { return {type, 0, 0, bytes}; }
};

// The pieces in ranges of styles in the order of the lines' keys, the pieces without a style
// last: each range found from the one before by walking the style index a range's worth of
// pieces on, so that the ranges can be read side by side on several connections while the
// lines of those before them are written. A range holds every piece of its styles (the
// letters' case folded as the index folds them, as the lines group them).
class StyleRanges
{
public:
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
        explicit Walker(const std::function<std::unique_ptr<Cursor>(const QString &)> &open)
            : first(open(QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo IS NOT NULL "
                                        "ORDER BY StyleNo LIMIT 1")))
            , on(open(
                  QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo >= ? ORDER BY StyleNo "
                                 "LIMIT 1 OFFSET ?")))
            , after(open(
                  QStringLiteral("SELECT StyleNo FROM Barcode WHERE StyleNo > ? ORDER BY StyleNo "
                                 "LIMIT 1")))
        {
        }
        std::unique_ptr<Cursor> first, on, after;
    };

    // Ranges of about `pieces` pieces, the first of about `firstPieces`.
    StyleRanges(qint64 pieces, qint64 firstPieces)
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
        if (to && compareValues(to->value(), m_from.value(), true) == 0) {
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
// kind of range.
class RangeReader
{
public:
    RangeReader(const PiecesStatement &pieces,
                std::function<std::unique_ptr<Cursor>(const QString &)> open,
                std::atomic<qint64> &read)
        : m_pieces(pieces)
        , m_open(std::move(open))
        , m_read(read)
    {
    }

    // False when `goOn` said no.
    bool read(StyleRanges::Range &range, qint64 expected, const std::function<bool()> &goOn)
    {
        using Kind = StyleRanges::Range::Kind;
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

private:
    const PiecesStatement &m_pieces;
    const std::function<std::unique_ptr<Cursor>(const QString &)> m_open;
    std::atomic<qint64> &m_read;
    std::array<std::unique_ptr<Cursor>, 3> m_cursors;
};

// Where most of the table's rows will not hold their lines (a new price early in the order
// of the keys moves every later line by a row; a table gone wrong throughout), the
// pieces are read by ranges of styles in the order of the keys and the table written whole:
// each range's lines written while the ranges after it are read on connections of their own.
// The first range is read first and its lines compared with the table's first rows: where
// they mostly hold, nothing is written and nothing is returned (the pieces are then better
// read in the order of the rows and the rows compared). Inside the file's write transaction
// `work`; `own` readers of their own beside this connection; the fabric patterns from
// `fabricsBeside`.
std::optional<qint64> rebuildByRanges(kv::db::Database &db,
                                      kv::db::ReadThenWrite &work,
                                      const PiecesStatement &pieces,
                                      const QString &rowNumber,
                                      qint64 rows,
                                      qint64 linesBefore,
                                      int own,
                                      FabricsBeside &fabricsBeside,
                                      RebuildShares &bar)
{
    std::vector<std::unique_ptr<kv::db::NativeReader>> connections;
    for (int n = 0; n < own; ++n) {
        std::unique_ptr<kv::db::NativeReader> c = kv::db::NativeReader::beside(db);
        if (!c)
            return std::nullopt;
        connections.push_back(std::move(c));
    }
    const auto openHere = [&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); };
    // The first range small: where the table mostly holds its lines, it was read for nothing.
    const qint64 perRange = std::clamp<qint64>(rows / (16 * qint64(own + 1)), 1, 1 << 15);
    StyleRanges ranges(perRange, perRange / 8);
    std::atomic<qint64> piecesRead {0};
    // This connection's statements, ended before the commit.
    auto walk = std::make_unique<StyleRanges::Walker>(openHere);
    auto mine = std::make_unique<RangeReader>(pieces, openHere, piecesRead);
    const auto readHere = [&](StyleRanges::Range &range) {
        mine->read(range, ranges.piecesPerRange(), [] { return true; });
    };

    // The first range's lines against the table's first rows: their counts, prices, styles,
    // designs, statuses and dates (the fabric patterns are not read for this).
    StyleRanges::Range *first = ranges.waitFor(0, readHere, *walk);
    if (linesBefore > 0 && first) {
        const std::unordered_map<std::string, std::string> noFabrics;
        LineValues values(noFabrics);
        RowHolds holds(db, values);
        Cursor table(
            db,
            QStringLiteral("SELECT %1, %2 FROM ShopStock WHERE %1 BETWEEN 1 AND ? ORDER BY %1")
                .arg(rowNumber, kLineColumns));
        table.bind(1, qint64(first->order.size()));
        qint64 row = 0, differing = 0;
        bool atRow = table.next();
        for (const PieceGroups::Group *g : first->order) {
            ++row;
            while (atRow && table.integer(0) < row)
                atRow = table.next();
            if (!atRow || table.integer(0) != row
                || !holds({g, g->onHand, g->gone}, table, kFabricColumn))
                ++differing;
        }
        if (differing * 2 <= row)
            return std::nullopt;
    }

    work.readingDone();
    work.beginWriting({QStringLiteral("Barcode"), QStringLiteral("ShopStock")});
    if (const std::optional<QVariantList> since
        = work.writtenSince(QStringLiteral("Barcode"), QStringLiteral("StyleNo"));
        !since || !since->isEmpty())
        return std::nullopt;

    // Stopped and waited for before the ranges go, should this connection fail first.
    std::vector<std::jthread> threads;
    for (auto &connection : connections) {
        threads.emplace_back([&ranges, &pieces, &piecesRead, reader = connection.get()](
                                 std::stop_token stop) {
            try {
                RangeReader own(
                    pieces,
                    [reader](const QString &sql) { return std::make_unique<Cursor>(*reader, sql); },
                    piecesRead);
                StyleRanges::Walker walk([reader](const QString &sql) {
                    return std::make_unique<Cursor>(*reader, sql);
                });
                while (!stop.stop_requested()) {
                    StyleRanges::Range *range = ranges.take(walk);
                    if (!range || !own.read(*range, ranges.piecesPerRange(), [&] {
                            return !stop.stop_requested();
                        }))
                        break;
                    ranges.read(*range);
                }
            } catch (...) {
                ranges.failed(std::current_exception());
            }
        });
    }
    // The whole table is written in one transaction: its pages kept until the commit rather
    // than spilled into the log as it goes.
    const kv::db::LargerPageCache cache(db, kWholeTableCache);
    db.exec(QStringLiteral("DELETE FROM ShopStock"));
    const Fabrics fabrics = fabricsBeside.take();
    LineValues values(fabrics);
    LineWriter writer(db, rowNumber);
    bar.writingWhole(linesBefore > 0 ? linesBefore : rows / 2);
    qint64 row = 0;
    for (size_t n = 0;; ++n) {
        StyleRanges::Range *range = ranges.waitFor(n, readHere, *walk);
        if (!range)
            break;
        for (const PieceGroups::Group *g : range->order)
            writer.insert({g, g->onHand, g->gone}, ++row, values);
        bar.read(piecesRead.load(std::memory_order_relaxed));
        bar.written(row, std::max(row, linesBefore > 0 ? linesBefore : rows / 2));
    }
    writer.flush(values);
    bar.written(row, row);
    threads.clear();
    walk.reset();
    mine.reset();
    work.commit();
    return row;
}

// The lines the engine's own grouped statement would write, by one pass over the pieces in
// memory instead of a sort and a grouping of every piece by the engine, written in the order
// of their keys (style, price and head-office bill, the pieces without a style last).
//
// The long part, reading and grouping the pieces, holds nothing the tills write (a server's
// read-only transaction; on the file the write transaction, which holds the file from its
// start, so the reading is part of it); only then is the writing's transaction begun, the
// pieces and the stock lines locked against other writers in the lock order, and the pieces
// written since read again. Where rows are numbered (the file) the lines are then compared
// with the table's rows and only the rows that differ written; elsewhere the table is emptied
// and the lines streamed into it in one statement. The bar moves with the pieces read, then with
// the lines compared and written.
qint64 rebuildLines(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    kv::db::ReadThenWrite work(db);
    const QString rowNumber = db.dialect().rowNumberColumn();
    const bool numbered = !rowNumber.isEmpty();
    qint64 rows = 0, linesBefore = 0;
    if (numbered) {
        // About the lines the table holds now: the last rebuild numbered its lines from 1, and
        // lines added since came after them.
        // Each bound in a subquery of its own: MIN and MAX in one SELECT scan the whole table.
        const QVariantList range = db.firstRow(QStringLiteral("SELECT (SELECT MIN(%1) FROM Barcode), (SELECT "
                                                              "MAX(%1) FROM Barcode), (SELECT MAX(%1) FROM "
                                                              "ShopStock)").arg(rowNumber))
                                       .value_or(QVariantList {0, 0, 0});
        rows = range.value(0).isNull() ? 0 : range.value(1).toLongLong() - range.value(0).toLongLong() + 1;
        linesBefore = range.value(2).toLongLong();
    } else {
        const QVariantList counts = db.firstRow(QStringLiteral("SELECT (SELECT COUNT(*) FROM Barcode), "
                                                               "(SELECT COUNT(*) FROM ShopStock)"))
                                        .value_or(QVariantList {0, 0});
        rows = counts.value(0).toLongLong();
        linesBefore = counts.value(1).toLongLong();
    }
    RebuildShares bar(progress, rows, linesBefore, numbered);
    const auto seen = [&bar](qint64 read) { bar.read(read); };
    const PiecesStatement pieces = piecesStatement(db);
    // With readers of their own the fabric patterns are read beside from the start, for
    // whichever reading follows. The pieces are read by ranges of styles only where there are
    // few enough to a line for a reader to read a range's pieces through the style index while
    // this connection writes the lines before them (about three a line a reader).
    std::optional<FabricsBeside> fabrics;
    if (const int own = numbered ? readerCount(readers, rows) : 0; own > 0) {
        if (std::unique_ptr<kv::db::NativeReader> connection = kv::db::NativeReader::beside(db))
            fabrics.emplace(std::move(connection), db.dialect());
        if (fabrics && linesBefore > 0 && rows <= 3 * qint64(own) * linesBefore)
            if (const std::optional<qint64> lines = rebuildByRanges(
                    db, work, pieces, rowNumber, rows, linesBefore, own, *fabrics, bar))
                return *lines;
    }
    ReadLines read = readPieces(db,
                                pieces,
                                {kEveryRow, {}},
                                rows,
                                linesBefore,
                                readers,
                                seen,
                                fabrics ? &*fabrics : nullptr);
    work.readingDone();

    return kv::db::retryTransientFor<qint64>(db, [&] {
        work.beginWriting({QStringLiteral("Barcode"), QStringLiteral("ShopStock")});
        try {
            readWrittenSince(db, work, pieces, read, rows, linesBefore, readers, seen);
            std::vector<const GroupOrder *> orders;
            for (const auto &reader : read.readers)
                orders.push_back(&reader->order);
            MergedLines merged(std::move(orders));
            Lines lines;
            lines.reserve(size_t(merged.atMost()));
            for (StockLine line; merged.next(line);)
                lines.push_back(line);
            bar.lines(qint64(lines.size()));
            LineValues values(read.fabrics);
            LineWriter writer(db, rowNumber);
            // Line n goes into row n, as the emptied table numbers them: a row that already
            // holds its line as it would be written stays as it is.
            const std::optional<std::vector<char>> needs
                = numbered ? rowsToWrite(db, rowNumber, lines, values, bar) : std::nullopt;
            if (!needs
                || (qint64(lines.size()) - std::count(needs->begin(), needs->end(), char(Nothing))) * 2
                       > qint64(lines.size())) {
                const kv::db::LargerPageCache cache(db, kWholeTableCache);
                db.exec(QStringLiteral("DELETE FROM ShopStock"));
                writer.insertAll(lines, values, bar);
            } else {
                db.exec(QStringLiteral("DELETE FROM ShopStock WHERE %1 < 1 OR %1 > ?").arg(rowNumber),
                        {qint64(lines.size())});
                writer.writeRows(lines, *needs, values, bar);
            }
            work.commit();
            return qint64(lines.size());
        } catch (...) {
            work.rollBackWriting();
            throw;
        }
    });
}

} // namespace

qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress, int readers)
{
    return kv::db::retryTransientFor<qint64>(db, [&] {
        const qint64 written = rebuildLines(db, progress, readers);
        if (progress)
            progress(100);
        return written;
    });
}

} // namespace kv::stock
