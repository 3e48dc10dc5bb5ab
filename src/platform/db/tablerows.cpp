/*
 * Rewrites a table from rows the program has worked out, and estimates how many rows tables hold.
 * Where rows have a settable number, a caller can read the held rows, compare them column by
 * column, and queue changes and inserts that go out in multi-row statements; whatever is still
 * queued is written only by a flush. Where they have none, the table is emptied and the rows are
 * streamed in. An empty row-number name selects between the two throughout. Comparing and writing
 * both put values through the same conversion, so a row is judged by what would be stored.
 */
#include "tablerows.h"

#include "copyin.h"
#include "readersbeside.h"
#include "rownumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <cstring>

namespace kv::db {

namespace {

// The most rows one insert statement carries: beyond it binding costs more than the runs saved.
constexpr int kMostRowsPerInsert = 5000;

// Equality is strict: integer 1 and real 1.0 count as different, because the stored kinds differ.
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
        // Bits rather than ==, so 0.0 and -0.0 differ, while a NaN equals one with the same bits.
        return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        break;
    }
    return a.bytes == b.bytes;
}

// The planner's estimate of a server's rows of `table`: its statistics scaled to the table's
// pages now (a table never analysed is sized by its pages alone).
qint64 plannedRows(const Database &db, const QString &table)
{
    // EXPLAIN without ANALYZE only plans the SELECT, so no row of the table is read.
    const QJsonDocument plan = QJsonDocument::fromJson(
        db.scalar(QStringLiteral("EXPLAIN (FORMAT JSON) SELECT * FROM %1").arg(table)).toString().toUtf8());
    const QJsonValue rows
        = plan.array().at(0).toObject().value(QLatin1String("Plan")).toObject().value(QLatin1String("Plan Rows"));
    // A plan without the expected keys reads as 0 rather than failing.
    return qint64(std::max(0.0, rows.toDouble()));
}

} // namespace

// Values as a table's columns keep them once written, worked out on one connection: a number
// from text as the file keeps it, worked out once a text.
class KeptForms
{
public:
    using Open = std::function<std::unique_ptr<Cursor>(const QString &sql)>;
    KeptForms(const std::vector<KeptAs> &kept, Open open)
        : m_kept(kept)
        , m_open(std::move(open))
    {
    }

    StoredValue operator()(size_t column, const StoredValue &value);

private:
    // Held by reference: the RowsByNumber that owns the list must outlive this object, also when a
    // HeldBeside owns it.
    const std::vector<KeptAs> &m_kept;
    const Open m_open;
    std::unique_ptr<Cursor> m_cast;
    std::string m_castKey;
    std::unordered_map<std::string, StoredValue> m_numbers; // by the text's bytes
};

// Converts by asking the database itself to cast, and remembers each answer, so a repeated value
// costs a map lookup instead of a query. An empty text becomes Null.
StoredValue KeptForms::operator()(size_t column, const StoredValue &value)
{
    if (m_kept[column] == KeptAs::Given)
        return value;
    // The kind leads the key, so a text and a blob of the same bytes, or an integer whose raw
    // bytes happen to spell a text, get separate entries.
    m_castKey.assign(1, char(value.type));
    if (value.type == StoredValue::Type::Integer)
        m_castKey.append(reinterpret_cast<const char *>(&value.integer), sizeof value.integer);
    else if (value.type == StoredValue::Type::Real)
        m_castKey.append(reinterpret_cast<const char *>(&value.real), sizeof value.real);
    else
        m_castKey.append(value.bytes);
    auto found = m_numbers.find(m_castKey);
    if (found == m_numbers.end()) {
        if (!m_cast)
            m_cast = m_open(QStringLiteral("SELECT CAST(NULLIF(CAST(? AS TEXT), '') AS NUMERIC)"));
        m_cast->bind(1, value);
        // Stays Null if the cast gives no row. A whole real is turned into an integer, so 12.0
        // ends as 12; the range is tested first because converting a real beyond qint64 is
        // undefined.
        StoredValue v;
        if (m_cast->next()) {
            v = m_cast->column(0);
            m_cast->next(); // through: the statement is not left running on the connection
        }
        // A number is kept: its bytes (none) need not outlive the statement.
        if (v.type == StoredValue::Type::Real && v.real >= -9.2e18 && v.real <= 9.2e18
            && v.real == double(qint64(v.real)))
            v = {StoredValue::Type::Integer, qint64(v.real), 0, {}};
        // Also keeps borrowed bytes out of the map, where they would dangle once the cursor moves
        // on.
        if (v.type == StoredValue::Type::Text || v.type == StoredValue::Type::Blob)
            v = {}; // not a number: never given by the cast
        found = m_numbers.emplace(m_castKey, v).first;
    }
    return found->second;
}

namespace {

// The columns among `among` in which `held`'s current row (its number first) holds other
// than `row` would be written as.
RowsByNumber::ColumnSet differingFrom(const Cursor &held, std::span<const StoredValue> row,
                                      RowsByNumber::ColumnSet among, KeptForms &kept)
{
    // Bit c stands for row[c], which sits at column c + 1 of the cursor because the number comes
    // first. Differences at places 0 and 2 give 1 | 4 = 5. The set has 32 bits, so places run from
    // 0 to 31.
    RowsByNumber::ColumnSet differ = 0;
    for (size_t c = 0; c < row.size(); ++c)
        if ((among >> c & 1) && !sameStored(kept(c, row[c]), held.column(int(c) + 1)))
            differ |= RowsByNumber::ColumnSet(1) << c;
    return differ;
}

} // namespace

QString rowNumberOrZero(const Dialect &dialect)
{
    const QString number = dialect.rowNumberColumn();
    return number.isEmpty() ? QStringLiteral("0") : number;
}

std::vector<qint64> rowsAbout(const Database &db, const QStringList &tables)
{
    std::vector<qint64> about;
    const QString rowNumber = db.dialect().rowNumberColumn();
    if (rowNumber.isEmpty()) {
        for (const QString &table : tables)
            about.push_back(plannedRows(db, table));
        return about;
    }
    // Each bound in a subquery of its own: MIN and MAX in one SELECT scan the whole table.
    QStringList spans;
    // Gaps count as rows: numbers 3, 7 and 10 give 10 - 3 + 1 = 8.
    for (const QString &table : tables)
        spans << QStringLiteral("(SELECT MAX(%1) FROM %2) - (SELECT MIN(%1) FROM %2) + 1").arg(rowNumber, table);
    const QVariantList row = db.firstRow(QStringLiteral("SELECT ") + spans.join(QStringLiteral(", ")))
                                 .value_or(QVariantList());
    // An empty table's span is NULL, which reads as 0.
    for (int t = 0; t < tables.size(); ++t)
        about.push_back(row.value(t).toLongLong());
    return about;
}

RowsByNumber::RowsByNumber(Database &db, const QString &table, const QStringList &columns,
                           std::vector<KeptAs> kept)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
    , m_kept(std::move(kept))
    , m_rowNumber(db.dialect().rowNumberColumn())
{
    // A shorter list is filled up with Given, so later code can index m_kept by any column place.
    m_kept.resize(size_t(columns.size()), KeptAs::Given);
    m_forms = std::make_unique<KeptForms>(m_kept, [&db](const QString &sql) { return std::make_unique<Cursor>(db, sql); });
}

// Defined here because KeptForms and CopyIn are incomplete types in the header.
RowsByNumber::~RowsByNumber() = default;

qint64 RowsByNumber::lastHeld() const
{
    return lastRowNumber(m_db, m_table).value_or(0);
}

std::unique_ptr<Cursor> RowsByNumber::held(qint64 from, qint64 to) const
{
    const QString columns = m_columns.join(QStringLiteral(", "));
    // Selects nothing but has the usual column layout, so a caller's loop simply ends at once.
    if (m_rowNumber.isEmpty())
        return std::make_unique<Cursor>(m_db, QStringLiteral("SELECT 0, %1 FROM %2 WHERE 1 = 0").arg(columns, m_table));
    auto rows = std::make_unique<Cursor>(m_db, heldStatement(), Cursor::Keep::Yes);
    rows->bind(1, from);
    rows->bind(2, to);
    return rows;
}

// Shared by held() and HeldBeside, so both give the layout that the comparison relies on. Both
// bounds are inclusive.
QString RowsByNumber::heldStatement() const
{
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 BETWEEN ? AND ? ORDER BY %1")
        .arg(m_rowNumber, m_columns.join(QStringLiteral(", ")), m_table);
}

RowsByNumber::ColumnSet RowsByNumber::differing(const Cursor &held, std::span<const StoredValue> row,
                                                ColumnSet among)
{
    return differingFrom(held, row, among, *m_forms);
}

RowsByNumber::HeldBeside::HeldBeside(const RowsByNumber &rows, const ReadersBeside &beside, int reader,
                                     qint64 from, qint64 to)
{
    if (rows.m_rowNumber.isEmpty())
        throw DbError(QStringLiteral("The rows of %1 are not held by number.").arg(rows.m_table));
    m_held = beside.open(reader, rows.heldStatement());
    m_held->bind(1, from);
    m_held->bind(2, to);
    // A cache and cast statement of its own, so the reader's thread never touches m_forms. The
    // cast is opened at first need, so `beside` must live as long as this object.
    m_kept = std::make_unique<KeptForms>(
        rows.m_kept, [&beside, reader](const QString &sql) { return beside.open(reader, sql); });
}

RowsByNumber::HeldBeside::~HeldBeside() = default;

RowsByNumber::ColumnSet RowsByNumber::HeldBeside::differing(std::span<const StoredValue> row, ColumnSet among)
{
    return differingFrom(*m_held, row, among, *m_kept);
}

StoredValue RowsByNumber::kept(size_t column, const StoredValue &value)
{
    if (m_rowNumber.isEmpty())
        return value;
    return (*m_forms)(column, value);
}

// Runs at once, not with the queued rows. A `last` of 0 deletes every row.
void RowsByNumber::keepUpTo(qint64 last)
{
    if (m_rowNumber.isEmpty())
        throw DbError(QStringLiteral("The rows of %1 are not held by number.").arg(m_table));
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 < 1 OR %2 > ?").arg(m_table, m_rowNumber), {last});
}

void RowsByNumber::change(qint64 number, std::span<const StoredValue> row, ColumnSet which)
{
    // Each distinct set of columns has its own batch. The set must name at least one column, since
    // the UPDATE's SET list is built from it.
    hold(batch(which, false), false, number, row);
}

void RowsByNumber::insertAt(qint64 number, std::span<const StoredValue> row)
{
    hold(batch(kEveryColumn, true), true, number, row);
}

void RowsByNumber::flush()
{
    if (m_inserts)
        flush(*m_inserts, true);
    // The map's order is unspecified, so a row queued under two sets that share a column may end
    // with either value.
    for (auto &[which, changes] : m_changes)
        flush(changes, false);
}

RowsByNumber::Batch &RowsByNumber::batch(ColumnSet which, bool inserting)
{
    if (m_rowNumber.isEmpty())
        throw DbError(QStringLiteral("The rows of %1 are not held by number.").arg(m_table));
    Batch *found = nullptr;
    if (inserting) {
        if (m_inserts)
            return *m_inserts;
        found = &m_inserts.emplace();
    } else {
        // References to the map's elements survive later insertions, so the batch can be handed
        // out by reference.
        const auto [at, made] = m_changes.try_emplace(which);
        if (!made)
            return at->second;
        found = &at->second;
    }
    for (int c = 0; c < m_columns.size(); ++c)
        if (which >> c & 1)
            found->columns.push_back(c);
    // Each row binds its number as well as its columns: with room for 1000 values and 3 columns,
    // 1000 / 4 = 250 rows. At least one row is always taken.
    found->rows = std::clamp(m_db.dialect().valuesPerStatement() / int(found->columns.size() + 1), 1,
                             kMostRowsPerInsert);
    found->numbers.resize(size_t(found->rows));
    found->values.resize(size_t(found->rows) * found->columns.size());
    return *found;
}

void RowsByNumber::hold(Batch &batch, bool inserting, qint64 number, std::span<const StoredValue> row)
{
    if (!batch.full)
        batch.full = statementOf(batch, inserting, batch.rows);
    const size_t width = batch.columns.size();
    batch.numbers[size_t(batch.holding)] = number;
    // Parameters count from 1. With 3 columns a row takes 4, so the third row (holding 2) starts
    // at 2 * 4 + 1 = 9.
    int p = batch.holding * int(width + 1) + 1;
    batch.full->bind(p++, number);
    for (size_t n = 0; n < width; ++n) {
        const auto c = size_t(batch.columns[n]);
        const StoredValue v = kept(c, row[c]);
        // Kept besides being bound, because a batch that never fills is bound again into a shorter
        // statement by flush().
        batch.values[size_t(batch.holding) * width + n] = v;
        batch.full->bind(p++, v);
    }
    if (++batch.holding == batch.rows) {
        // The statement is reused: each of its parameters is bound anew before it runs again.
        batch.full->exec();
        batch.holding = 0;
    }
}

void RowsByNumber::flush(Batch &batch, bool inserting)
{
    if (batch.holding == 0)
        return;
    const size_t width = batch.columns.size();
    // The full statement expects exactly batch.rows rows, so the remainder gets one of its own
    // size: at 250 a statement, 620 rows leave 120 here.
    const std::unique_ptr<Cursor> last = statementOf(batch, inserting, batch.holding);
    int p = 1;
    for (int n = 0; n < batch.holding; ++n) {
        last->bind(p++, batch.numbers[size_t(n)]);
        for (size_t c = 0; c < width; ++c)
            last->bind(p++, batch.values[size_t(n) * width + c]);
    }
    last->exec();
    batch.holding = 0;
}

std::unique_ptr<Cursor> RowsByNumber::statementOf(const Batch &batch, bool inserting, int rows) const
{
    // Number first, then the columns, the order in which hold() and flush() bind. Two columns give
    // (?, ?, ?).
    const QString oneRow = QStringLiteral("(?%1)").arg(QStringLiteral(", ?").repeated(qsizetype(batch.columns.size())));
    const QString values = QStringList(rows, oneRow).join(QStringLiteral(", "));
    QStringList columns;
    for (const int c : batch.columns)
        columns << m_columns.at(c);
    if (inserting)
        return std::make_unique<Cursor>(m_db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ")
                                                  .arg(m_table, m_rowNumber, columns.join(QStringLiteral(", ")))
                                                  + values);
    // The rows changed in the order of the list, each found by its number.
    QStringList set;
    // column1 of the VALUES list is the row number, so the first changed column is column2.
    for (qsizetype n = 0; n < columns.size(); ++n)
        set << QStringLiteral("%1 = v.column%2").arg(columns.at(n)).arg(n + 2);
    return std::make_unique<Cursor>(m_db, QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %1.%4 = v.column1")
                                              .arg(m_table, set.join(QStringLiteral(", ")), values, m_rowNumber));
}

void RowsByNumber::empty()
{
    // Numbering restarts, so the first add() writes row 1. Rows queued earlier by change() or
    // insertAt() are not discarded here.
    m_next = 0;
    if (m_rowNumber.isEmpty()) {
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(m_table));
        m_stream = CopyIn::open(m_db, m_table, m_columns);
        if (!m_stream)
            throw DbError(QStringLiteral("The rows of %1 cannot be streamed in.").arg(m_table));
        return;
    }
    // The whole table changes in one transaction: its pages kept until the commit.
    constexpr qint64 kWholeTableCacheKiB = 128 * 1024;
    // Enlarged before the DELETE, so that the pages it changes are covered too.
    m_cache.emplace(m_db, kWholeTableCacheKiB);
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(m_table));
}

void RowsByNumber::add(std::span<const StoredValue> row)
{
    if (!m_stream) {
        insertAt(++m_next, row);
        return;
    }
    // Copied because the caller's row is read-only; only the values are copied, the texts stay
    // borrowed.
    m_streamed.assign(row.begin(), row.end());
    // As a statement stores it: an empty text is no number.
    for (size_t c = 0; c < m_streamed.size(); ++c)
        if (m_kept[c] == KeptAs::NumberFromText && m_streamed[c].type == StoredValue::Type::Text
            && m_streamed[c].bytes.empty())
            m_streamed[c] = {};
    m_stream->add(m_streamed);
}

void RowsByNumber::finish()
{
    if (m_stream) {
        m_stream->finish();
        // Without a stream, add() goes back to numbered inserts, so streaming more rows takes
        // another empty().
        m_stream.reset();
        return;
    }
    flush();
}

} // namespace kv::db
