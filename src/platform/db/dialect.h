#pragma once

// Where the engines differ in what a statement says: column types, statement forms, locks,
// failures and how values are stored. Business code asks the dialect for a statement's text
// and binds its values; it asks no question of what the engine can do. Where the engines take
// different roads to one result, the road is the database layer's: a verb states what the
// work wants and the layer takes the engine's road to it (the locks of a unit of work,
// worklocks.h; a row stored under the next number of its table, numbering.h; a period's rows a
// day at a time, rowsbyday.h; statements prepared ahead and
// rows put in order by the program where that pays, wherepays.h; stored dates brought to one
// form, storedforms.h; a whole table written again: stored values in the engine's order,
// valueorder.h, readers beside a write transaction, readersbeside.h, a table's rows by number,
// tablerows.h; rows added at the numbers the program gives them, rowinserter.h and
// rownumbers.h; rows given as the file keeps its values streamed into a table, rowstream.h;
// how rows are read, cursor.h; how stored dates and times read back, storedtime.h). The questions below of what an engine does (sortsNullsFirst(), an empty
// statement text where an engine needs none) are for those verbs. Only the opening of the
// database (core/opendatabase.cpp), the head-office link (core/headoffice.cpp), the exit copy
// of the shop file (core/shell/shutdown.cpp) and the net's words for a record another till or
// program holds (platform/ui/net.cpp) ask which engine they speak to.

#include <QString>
#include <QVariant>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kv::db {

// The engines the program speaks to. The shop database is SQLite (one file beside the
// program) or PostgreSQL (shared by several tills); the head office is SQL Server.
enum class Engine { Sqlite, Postgres, SqlServer };

// What a column holds, independent of the engine.
enum class ColumnKind {
    Text,     // case-insensitive text
    Code,     // status and type codes: digit text, compared quoted
    Integer,  // whole number
    Number,   // floating point
    Money,    // fixed point, four decimals
    Date,     // calendar day
    Time,     // time of day
    DateTime, // date and time
    YesNo     // boolean
};

// What a column of a list handed to a statement in one value holds (Dialect::listRows).
enum class ListKind {
    Text,    // compared as a Text column compares
    Integer, // whole number
    Money,   // an amount (a kv::Money, or what kv::Money::fromVariant reads)
    RowId,   // the engine's address of a row (Dialect::rowId()), as a statement read it
    Date     // a calendar day (a QDate, or its text "yyyy-MM-dd")
};

// Where an ORDER BY puts a missing value (a null) among the values of its column.
enum class Missing { First, Last };

// What a failed statement means for the unit of work that met it.
enum class Failure {
    Other,          // the statement itself is wrong, or the data refuses it
    Transient,      // a deadlock, a serialization failure or a busy file: the same unit of
                    // work run again may well succeed
    ConnectionLost, // the server went away: nothing more runs on this connection
    OutcomeUnknown  // the server went away after the unit's COMMIT was sent and before its
                    // answer came, and it could not be found out yet whether the work was
                    // stored (the server cannot be reached to ask): it may be stored or not
};

// Why a statement failed, as far as the user is told apart: the net under the windows words
// each in plain words.
enum class Cause {
    Refused, // the statement or its data: the engine refused it
    DiskFull, // no room left on the disk that holds the database
    Held, // the database file, or rows on the server, held by another connection (another
          // program or till) past the wait for them
    Contention, // other tills kept changing the same rows (a deadlock, a serialization failure)
    Unreachable, // the server cannot be reached (stopped, restarted, out of reach): connecting
                 // failed
    Lost, // the connection to the server was lost under the work: the server ended it (its
          // bound on an idle session, its shutdown) or it went away
    ReadOnly, // the database takes no changes (a read-only file, folder or server)
    Damaged, // the file is damaged, or is not a database
    DiskFault // the disk or the file could not be read or written
};

// The statement forms and the engine's ways a statement relies on, for one engine.
class Dialect
{
public:
    explicit Dialect(Engine engine = Engine::Sqlite)
        : m_engine(engine)
    {}

    Engine engine() const { return m_engine; }
    QString qtDriver() const;

    // Storage type of a column of the given kind.
    QString columnType(ColumnKind kind) const;

    // "SELECT <columns...>" limited to the first n rows. selectTail is everything after
    // the keyword SELECT (columns, FROM, WHERE, ORDER BY).
    QString selectFirst(int n, const QString &selectTail) const;

    // An expression of text read as a Text column reads: compared as the column compares.
    QString asText(const QString &expression) const;

    // Where `needle` first starts in `haystack` (from 1), 0 when it is not there; exact,
    // capitals included.
    QString textPosition(const QString &haystack, const QString &needle) const;

    // Literals of yes/no columns, for the rare statement that cannot bind them.
    QString trueLiteral() const;
    QString falseLiteral() const;

    // The delimiter a date takes in SQL text on this engine, kept in the session as
    // gDateDelimiter. Nothing in this program splices dates: every date is bound.
    QString dateDelimiter() const;

    // The value as it is bound and stored. A SQLite file keeps dates and times as text, and
    // text compares letter by letter, so each kind has one form there: a date "yyyy-MM-dd", a
    // time of day "HH:mm:ss", a date and time "yyyy-MM-dd HH:mm:ss" (a midnight one as its
    // date alone, so that it equals that date as it does on the servers). Other values, and
    // every value on a server, are bound as they are.
    QVariant storedForm(const QVariant &value) const;
    // The one form of a stored date, time or date-and-time text of a column of the kind;
    // empty when the text is none of the forms the program ever stored.
    static QString canonicalText(ColumnKind kind, const QString &stored);

    // A list of rows handed to a statement as one bound value (one a column on a server),
    // so that the statement reads the same whatever the rows and however many: a server
    // prepares it once and no list is too long for it. listRows() is a SELECT of the rows,
    // their columns named c1, c2, ... in the order of `kinds`, and each row's place in the
    // list as n (from 1); it is used as a subquery ("... IN (SELECT c1, c2 FROM (%1) l)").
    // listValues() are the values to bind where it stands, made of `rows` (each holding a
    // value for every kind; a null value stays null). Throws DbError for a text holding a
    // NUL character, which no statement is sent with.
    QString listRows(const std::vector<ListKind> &kinds) const;
    QVariantList listValues(const std::vector<ListKind> &kinds,
                            const std::vector<QVariantList> &rows) const;

    // Whole numbers as one bound value, for the hot readers that run with a few numbers on
    // every Show: isOneOf() is "column is one of the numbers", numberList() the one value that
    // gives them; the engine opens the list itself, so the statement's text stays the same
    // whatever the numbers and however many. numberRanges() is a FROM item named `alias` of
    // ranges of numbers (columns lo and hi, each range from its first to its last number),
    // numberRangeList() the value that gives them.
    QString isOneOf(const QString &column) const;
    QVariant numberList(const std::vector<std::int32_t> &numbers) const;
    QString numberRanges(const QString &alias) const;
    QVariant numberRangeList(const std::vector<std::pair<std::int32_t, std::int32_t>> &ranges) const;

    // DDL
    QString createTable(const QString &table, const QStringList &columnDefinitions,
                        bool ifMissing) const;
    QString createIndex(const QString &name, const QString &table, const QStringList &columns,
                        bool unique) const;

    // What an error the engine reported means: `nativeCode` is the driver's code (PostgreSQL's
    // SQLSTATE, SQLite's result code, SQL Server's error number), `connectionError` whether
    // the driver filed it as a connection failure.
    Failure failureOf(const QString &nativeCode, const QString &text,
                      bool connectionError) const;

    // Why it failed, from the same: see Cause.
    Cause causeOf(const QString &nativeCode, const QString &text, bool connectionError) const;

    // True when the error text of a failed CREATE says the object is already there.
    bool isAlreadyExists(const QString &errorText) const;

    // A call of a stored procedure with argCount bound arguments. SQL Server takes the ODBC
    // call escape; a PostgreSQL stand-in keeps its procedures as functions (a CALL cannot be
    // prepared there, so its values could not be bound). Empty for an engine without
    // procedures.
    QString procedureCall(const QString &schema, const QString &name, int argCount) const;

    // The engine's hidden address of a row, for tables without a key of their own
    // ("rowid", "ctid"); comparable between two rows of one table (to keep one of several
    // duplicates). Empty for an engine without one.
    QString rowId() const;

    // "ORDER BY" the columns (or expressions), each ascending with its missing values where
    // `missing` puts them, the same on every engine.
    QString orderBy(const QStringList &columns, Missing missing) const;

    // Whether a plain ORDER BY puts a null before every value (the file database, SQL Server)
    // rather than after (PostgreSQL).
    bool sortsNullsFirst() const;

    // Whether the program puts rows read through an index on another column in order more
    // quickly than the engine reads and sorts them (the file database; kv::db::sortInProgram).
    bool sortsQuickerInProgram() const;

    // Whether dates and times are kept as text (the file database; see storedForm()), so that
    // texts of other forms may stand beside the one form (kv::db::oneFormPerDateKind); a server
    // keeps typed values.
    bool keepsDatesAsText() const;

    // Whether the statements a window is sure to run are worth preparing as it loads, each run
    // once for no row (kv::db::prepareAhead): on the file database preparing a long statement costs about what
    // running it does, and the statement stays kept on the connection; a server prepares a
    // statement on its first use as cheaply, where a run ahead would cost a round trip each.
    bool worthPreparingAhead() const;

    // The statements that make what the column types need before the first table is made
    // (PostgreSQL's case-insensitive text, CITEXT, comes in an extension); none where nothing
    // is needed.
    QStringList schemaPrerequisitesSql() const;

    // A statement that counts the columns of the table named by the first value that are
    // named as the second, capitals aside: 1 when the table has the column, else 0.
    QString columnCountSql() const;

    // A statement that yields the names of the user tables (one column).
    QString listTablesSql() const;

    // The statement that starts a transaction which will write, or empty when the driver's
    // own start will do. SQLite takes the write lock at once: a transaction that reads first
    // and upgrades later cannot wait on the busy timeout and fails under a second writer.
    QString beginWriteTransactionSql() const;
    // The statements that open and close a read of several statements on one state of the
    // file, its read lock taken once (the file database); empty where each statement reads
    // on its own.
    QString beginReadSnapshotSql() const;
    QString endReadSnapshotSql() const;

    // Work that reads much and then writes (ReadThenWrite in database.h). The statement that
    // starts its reading, and the one that gives the state the reading sees, as a text to
    // bind where writtenSinceSql() asks for it. A server reads one state of the database
    // without locking anything, so that the other tills write on meanwhile; the writing is a
    // transaction of its own, which learns what they wrote since. Where the second is empty
    // (the file) the reading is the start of the writing's own transaction, which holds the
    // file from its start: nobody writes between them.
    QString beginReadThenWriteSql() const;
    QString readStateSql() const;
    // The statement that keeps other writers off `table` until the transaction ends (readers
    // read on); empty where the write transaction holds the whole database from its start.
    QString lockAgainstWritersSql(const QString &table) const;
    // A SELECT of the distinct values of `column` of the rows of `table` that were written
    // (added or changed) since the state a readStateSql() text names, bound to its one '?';
    // empty where nothing can have been written meanwhile.
    QString writtenSinceSql(const QString &table, const QString &column) const;
    // The column that numbers a table's rows, which the program may set and which an update
    // keeps ("_rowid_"); empty where rows have no such number (a server's row moves when it
    // is changed).
    QString rowNumberColumn() const;
    // An expression of a text column as it groups: equal for the values GROUP BY puts together.
    // The file gives the value as stored (the program folds the letters A-Z as its NOCASE
    // columns do); a server gives it folded as its case-insensitive columns compare, in an
    // order of plain bytes.
    QString groupingText(const QString &column) const;
    // How many values one statement may carry bound: enough rows to a statement that a
    // server's round trips do not count, few enough for the engine to bind quickly.
    int valuesPerStatement() const;
    // The statement that sets the connection's page cache to `size` (below zero: KiB; above:
    // pages), and the one that reads it in that form; empty where the engine keeps no cache of
    // the connection's own (a server's is its own). The file's connection keeps the pages a
    // transaction changes in it until the commit; a change larger than it is spilled into the
    // log as it goes.
    QString pageCacheSql(qint64 size) const;
    QString pageCacheNowSql() const;

    // "SELECT <selectTail>" that also locks the rows it reads until the transaction ends, so
    // that what is decided from them still holds when they are changed. PostgreSQL takes row
    // locks ("FOR UPDATE"); a SQLite write transaction holds the whole file from its start.
    QString selectForUpdate(const QString &selectTail) const;
    // The same for the first n rows, passing over the rows another transaction holds, so that
    // tills taking rows of one shared list at the same moment each take others
    // (PostgreSQL's FOR UPDATE SKIP LOCKED; on SQLite the write transaction holds the file).
    QString selectFirstForUpdateUnheld(int n, const QString &selectTail) const;

    // "INSERT INTO table (columns) VALUES (?, ...)" that adds nothing, without an error, when
    // the row would break a unique index (another till added it first).
    QString insertUnlessPresent(const QString &table, const QStringList &columns) const;
    // "INSERT INTO table (columns) VALUES (<next>, ?, ...)" that stores the row under the next
    // number of the first column (a unique index) and yields that number as its one row: one
    // more than the highest stored, where the write transaction holds the whole database from
    // its start (SQLite); on a server, where other tills store rows of the table at the same
    // moment, the first number after it that no unit of work still running has taken. Each
    // number taken there is held by its unit of work until the transaction ends, under a lock
    // of the number's own that the others only try and pass by, so that no till ever waits for
    // another's number. It yields no row when the number was stored meanwhile by a unit of work
    // that ended after the statement read the highest (or another unique index refused the
    // row). The rest of the columns take the values bound. Taken by kv::db::insertUnderNextNumber.
    QString insertUnderNextNumber(const QString &table, const QStringList &columns) const;

    // A statement that takes a lock of the name bound to it and holds it until the
    // transaction ends, so that units of work taking the same name run one after another
    // (the lock names no row: nothing else waits for it). Empty where a write transaction
    // holds the whole database from its start (SQLite). Taken by kv::db::lockNameForWork.
    QString transactionLockSql() const;
    // A statement that keeps every other writer of `table`, and every other taker of this
    // lock, waiting until the transaction ends; readers go on, and so do those that lock rows
    // to write them later (PostgreSQL's SHARE ROW EXCLUSIVE, where lockAgainstWritersSql()
    // keeps those waiting too). Empty where a write transaction holds the whole database from
    // its start (SQLite), and on SQL Server, which never holds a shop. Taken by
    // kv::db::lockTableForWork.
    QString lockTableSql(const QString &table) const;
    // A statement that takes a lock of the name bound to it for the connection (until
    // sessionUnlockSql() gives it back, or the connection ends) when no other connection has
    // it, and yields whether it did; and the statement that gives it back. Empty where a write
    // transaction holds the whole database from its start (SQLite).
    QString trySessionLockSql() const;
    QString sessionUnlockSql() const;
    // transactionLockSql() shared: units of work taking the shared lock of one name run side
    // by side, and together keep the taker of the lock itself waiting (and wait for it). Empty
    // where a write transaction holds the whole database from its start (SQLite).
    QString transactionSharedLockSql() const;
    // The lock of transactionLockSql() taken alone where the condition `aloneWhen` (its values
    // bound first, then the name twice) holds as the lock is asked for, shared where it does
    // not, in one statement whose one row says which (1 alone, 0 shared). Empty where a write
    // transaction holds the whole database from its start (SQLite), or where the engine takes
    // the lock in one mode per statement.
    QString transactionLockAloneWhenSql(const QString &aloneWhen) const;

private:
    Engine m_engine;
};

// What is worked out of a dialect once for each engine and kept for the program's life
// (statement texts made of the dialect's forms, say): made by `make` the first time an
// engine's is asked for, on whichever thread asks.
template<class T> class OncePerEngine
{
public:
    explicit OncePerEngine(std::function<T(const Dialect &)> make)
        : m_make(std::move(make))
    {
    }
    OncePerEngine(const OncePerEngine &) = delete;
    OncePerEngine &operator=(const OncePerEngine &) = delete;

    const T &of(const Dialect &dialect) const
    {
        const size_t i = size_t(dialect.engine());
        std::call_once(m_once[i], [&] { m_made[i].emplace(m_make(dialect)); });
        return *m_made[i];
    }

private:
    static constexpr size_t kEngines = 3;
    std::function<T(const Dialect &)> m_make;
    mutable std::array<std::once_flag, kEngines> m_once;
    mutable std::array<std::optional<T>, kEngines> m_made;
};

} // namespace kv::db
