#pragma once

// A table's rows as work that writes a whole table again sees them: about how many there are
// without counting them, and the rows by their number, kept where they already hold what they
// would be written as, changed in place, or the table written whole.

#include "cursor.h"
#include "nativestatement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::db {

class CopyIn;
class KeptForms;
class ReadersBeside;

// About how many rows each of `tables` holds, without reading them: on the file from the
// numbers of its first and last rows (two index descents), on a server the planner's estimate
// (its statistics scaled to the table's size now). Enough to size a progress bar or the room
// made ahead for the rows; never a count to decide from. Throws DbError.
std::vector<qint64> rowsAbout(const Database &db, const QStringList &tables);

// An expression of a row's number where rows keep one (Dialect::rowNumberColumn()), else 0:
// for a tie between rows otherwise equal, the one stored first wins where the engine tells it.
QString rowNumberOrZero(const Dialect &dialect);

// How the table keeps a column's values where that is not as they are given.
enum class KeptAs {
    Given,
    NumberFromText, // a text read as a number, as a NUMERIC column keeps it: an empty text is
                    // no number, a whole number an integer
};

// A table written again from rows the program worked out, in the order an emptied table
// numbers them (1, 2, ...), inside the caller's write transaction. Where each row keeps a
// number of its own that an update leaves and the program may set (the file's row id), the
// rows the table holds can be read back by number and compared, and only those that differ
// changed, added at their number or deleted past the last, so that a row already holding its
// values stays as it is. Elsewhere (a server, where a changed row moves) no row is held by
// number: lastHeld() is 0 and the table is written whole: emptied, and the rows streamed into
// it by one statement.
//
// A row is one value a column, in the order of `columns`, as Cursor::bind binds a StoredValue;
// its texts and bytes must live until the row has been written (flush() or finish()).
class RowsByNumber
{
public:
    // Columns are named by their place in `columns`, from 0; a set of them is a bit a column.
    using ColumnSet = quint32;
    static constexpr ColumnSet kEveryColumn = ~ColumnSet(0);

    RowsByNumber(Database &db, const QString &table, const QStringList &columns,
                 std::vector<KeptAs> kept = {});
    ~RowsByNumber();
    RowsByNumber(const RowsByNumber &) = delete;
    RowsByNumber &operator=(const RowsByNumber &) = delete;

    // The highest number a row is held at; 0 for none (an empty table, or a server's). Throws
    // DbError.
    qint64 lastHeld() const;
    // The rows held at numbers `from` to `to`, in the order of their numbers: the number
    // (column 0), then the columns (from 1). None where rows are not held by number.
    std::unique_ptr<Cursor> held(qint64 from, qint64 to) const;
    // The columns among `among` in which the held row (the current row of held()) holds
    // other than `row` would be written as: each value of another kind or other bytes.
    ColumnSet differing(const Cursor &held, std::span<const StoredValue> row,
                        ColumnSet among = kEveryColumn);

    // The rows held at numbers `from` to `to` read and compared on reader `reader` of `beside`,
    // on a thread of its own while this connection changes rows (change(), flush()): the reader
    // sees the rows as they stood before this connection's writing. Everything it reads and
    // works out goes through that reader, so it is used on one thread at a time.
    class HeldBeside
    {
    public:
        HeldBeside(const RowsByNumber &rows, const ReadersBeside &beside, int reader, qint64 from, qint64 to);
        ~HeldBeside();
        HeldBeside(const HeldBeside &) = delete;
        HeldBeside &operator=(const HeldBeside &) = delete;

        // The next row held, in the order of their numbers; false after the last.
        bool next() { return m_held->next(); }
        qint64 number() const { return m_held->integer(0); }
        // As RowsByNumber::differing() for the current row.
        ColumnSet differing(std::span<const StoredValue> row, ColumnSet among = kEveryColumn);

    private:
        std::unique_ptr<Cursor> m_held;
        std::unique_ptr<KeptForms> m_kept;
    };

    // ---- In place, the rows held by number.
    // Deletes the rows numbered past `last` (or below 1).
    void keepUpTo(qint64 last);
    // Changes the columns `which` of row `number` to `row`'s, where it stands: held with the
    // other rows whose same columns change until a statement's worth is bound (or flush()),
    // each statement changing its rows in one pass (on the file an UPDATE from a list of
    // values: no row looked up by a statement of its own, no index entry moved where `which`
    // holds no indexed column).
    void change(qint64 number, std::span<const StoredValue> row, ColumnSet which);
    // Adds `row` at `number`, held until a statement's worth is bound (or flush()).
    void insertAt(qint64 number, std::span<const StoredValue> row);
    // Writes the rows held.
    void flush();

    // ---- The table written whole.
    // Empties the table for the rows to come, each added in order by add(), numbered from 1,
    // then finish(): on the file bound many to a statement, the file's pages kept in a larger
    // page cache (while this lives: past the caller's commit) rather than spilled into its log
    // as they change; on a server streamed into the table by one statement.
    void empty();
    void add(std::span<const StoredValue> row);
    // The last rows are written; on a server the stream ends.
    void finish();

private:
    // The value as the column keeps it once written (on the file: a number from text
    // worked out once a text).
    StoredValue kept(size_t column, const StoredValue &value);
    QString heldStatement() const;

    Database &m_db;
    const QString m_table;
    const QStringList m_columns;
    std::vector<KeptAs> m_kept;
    const QString m_rowNumber; // empty where rows keep no number
    std::unique_ptr<KeptForms> m_forms; // worked out on this connection
    // Rows held for the next statement (an insert, or the change of some columns): their
    // numbers and values, bound as they come into the statement of a full batch.
    struct Batch
    {
        std::vector<int> columns; // the columns written, by their place
        int rows = 0; // a full statement's
        std::unique_ptr<Cursor> full;
        std::vector<qint64> numbers;
        std::vector<StoredValue> values;
        int holding = 0;
    };
    Batch &batch(ColumnSet which, bool inserting);
    void hold(Batch &batch, bool inserting, qint64 number, std::span<const StoredValue> row);
    void flush(Batch &batch, bool inserting);
    std::unique_ptr<Cursor> statementOf(const Batch &batch, bool inserting, int rows) const;
    std::unordered_map<ColumnSet, Batch> m_changes;
    std::optional<Batch> m_inserts;
    // Writing whole: the next number, the larger cache, or a server's stream.
    qint64 m_next = 0;
    std::optional<LargerPageCache> m_cache;
    std::unique_ptr<CopyIn> m_stream;
    std::vector<StoredValue> m_streamed;
};

} // namespace kv::db
