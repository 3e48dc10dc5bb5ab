#pragma once

// One connection to a database (Database): where it goes (ConnectionSpec), its statements with
// every value bound, the waits for a held file or held rows (BusyWait), and the program's
// shared command on its active connection (Command). The units of work on a connection are in
// transaction.h, its failures in dberror.h, the rows of a small result in recordset.h.

#include "dberror.h"
#include "dialect.h"
#include "fileturns.h"
#include "recordset.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

struct pg_conn;

namespace kv::db {

// Where a connection goes. Secrets live only in memory while the connection opens.
struct ConnectionSpec
{
    Engine engine = Engine::Sqlite;
    QString database; // SQLite: the file path; server engines: the database (catalogue) name
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString odbcDriver;      // SQL Server through ODBC: the driver's name (e.g. "FreeTDS")
    int connectTimeoutSeconds = 0;
    // A server's answer to a statement (query, scalar, firstRow, exec) waited for at most this
    // long (0: as long as it takes): past it the statement fails as a lost connection
    // (Cause::Lost, "did not answer within"), the connection given up and made again by the
    // next statement. For a server that may take the connection and then never answer (the
    // head office's); its work is single statements, never a transaction.
    int answerLimitSeconds = 0;
    bool createIfMissing = false; // SQLite: make a new empty file when there is none
    bool readOnly = false;        // SQLite: only look; nothing, not even the journal mode, changes
    // How the user knows a server database in messages ("the head office's server"); empty:
    // the database server.
    QString shownAs;

    friend bool operator==(const ConnectionSpec &, const ConnectionSpec &) = default;
};

// A held file. A statement that finds the embedded database's file held by another connection
// (another program, another till) waits for it, up to busyWaitLimit() in all for one unit of
// work (the attempts of a retried unit share that wait), and then fails as a held file. While
// a statement has waited longer than kBusyNoticeAfter, the observer hears of it on every look
// at the file, on the thread of the connection, so that the window can say what it waits for;
// once the wait is over (the file came free, or the limit was reached) it hears `over`.
//
// A held row on the server is waited for alike. A statement waits for a row (or a named lock)
// another connection holds at most kRowWaitSliceMs at a time (the server's lock timeout); a
// unit of work run by retryTransient is then run again from its start, and a statement outside
// a transaction is sent again, until the wait of all of them together reaches the limit. The
// observer hears of each slice past kBusyNoticeAfter (with `rows` set) until the unit is
// through. A transaction run outside retryTransient cannot be run again: its statements wait
// up to the whole limit at once.
//
// A wait is counted by its own clock, never by the wall clock across it: a held row by the
// lock timeouts the server waited out (each slice counts its timeout), a held file by the time
// between the program's looks at it, where a gap far longer than a look (the program stopped,
// its machine asleep) counts for nothing. Time the program did not run is not a wait on
// another till.
struct BusyWait
{
    QString file; // the database file waited for; for rows, how the user knows the server
    int waitedMs = 0; // how long the statement (or the unit of work) has waited so far, by the
                      // wait's own clock
    int limitMs = 0; // how long it waits at most
    bool over = false;
    bool rows = false; // rows (or a named lock) on the database server, not a file
    // Not a held file or row: the connection went as a COMMIT was on its way, and the program
    // asks the server (on a new connection, after the old session has ended) whether the work
    // was stored.
    bool lookup = false;
};
inline constexpr int kBusyNoticeAfterMs = 500;
inline constexpr int kBusyWaitLimitMs = 15000;
inline constexpr int kRowWaitSliceMs = 400;
using BusyWaitObserver = std::function<void(const BusyWait &)>;
// Sets the one observer; returns the one set before.
BusyWaitObserver setBusyWaitObserver(BusyWaitObserver observer);
// The longest wait for a held file: kBusyWaitLimitMs, unless a test set another (0 restores it).
int busyWaitLimitMs();
void setBusyWaitLimitMs(int limitMs);

// How long the database server keeps a connection of this program that stopped in the middle
// of a transaction (its till switched off, its program stopped, its network gone) before it
// ends the connection and rolls the transaction back, so that the rows it holds come free for
// the other tills: kIdleInTransactionLimitMs, unless a test set another (0 restores it). The
// program itself never pauses inside a transaction; what waits there is a statement, which
// the server does not count as idle.
inline constexpr int kIdleInTransactionLimitMs = 30000;
int idleInTransactionLimitMs();
void setIdleInTransactionLimitMs(int limitMs);

// A statement and the values of its '?'s, one of several run at once (Database::together).
struct Statement
{
    QString sql;
    QVariantList values;
};
// What a statement run with others gave: its rows when it reads (each row its values, read as
// firstRowAfter() reads them), and the rows it touched when it writes.
struct StatementOutcome
{
    std::vector<QVariantList> rows;
    int touched = 0;
};

class StatementCache;
class AnswerLine;
class KeptNativeStatement;
class Cursor;

// One connection to a database. Every value is bound: statements carry '?' placeholders
// and the values travel beside them.
//
// Statements are prepared once per connection and kept by their SQL text (the most recently
// used ones, up to StatementCacheSize) until the connection closes; a statement that changes
// the schema empties the cache. On a server engine only statements with values are prepared:
// one without runs as it is, in one round trip.
class Database
{
public:
    static constexpr int StatementCacheSize = 100;

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or reopens) the connection. On failure returns false and errorText() holds the
    // engine's own wording.
    //
    // A server connection that is lost (the server stopped, restarted or out of reach, or
    // the server ended the session: past its bound on a session idle inside a transaction, or
    // idle, an administrator's end, any connection the driver finds closed) is made again, as
    // it was opened and with a new statement cache, by the next unit of work: a statement
    // outside a transaction, a transaction, a walk of rows (Cursor). A unit that finds the
    // connection ended before it sent anything (looked at before its first statement: the
    // driver finds it closed, or the server's farewell and the connection's end are waiting
    // on it; or the start of its transaction met the end, which changes nothing) runs on the
    // new connection at once, and nobody is told. A connection lost under a unit that sent
    // anything fails the statement that met it with Failure::ConnectionLost (Cause::Lost), and
    // the unit with it: the unit is never run again on the new connection, and neither is
    // anything of work that lives on the session past one transaction (SessionWork). While
    // the server cannot be reached, each unit fails with ConnectionLost (Cause::Unreachable)
    // and says so.
    bool open(const ConnectionSpec &spec);
    // Opens a file that may not be the one wanted (a file of another program in its place) to
    // look at it first: nothing in it changes, not even its journal mode, until settleFile()
    // gives the connection what open() gives it. Elsewhere as open().
    bool openToLook(const ConnectionSpec &spec);
    // The journal mode and the safety of writes open() sets on a file (nothing on a server);
    // throws DbError.
    void settleFile();
    // Opens this connection where `other` goes, with the same settings: a connection of its
    // own for work on another thread (a connection serves only the thread that opened it).
    bool openAlike(const Database &other) { return open(other.m_spec); }
    // Where this connection goes (the secrets included: kept in memory only), for a connection
    // of its own on another thread.
    ConnectionSpec spec() const { return m_spec; }
    void close();
    // Gives up waiting on this connection for good, from any thread: the statement it waits
    // on, and every later one as it begins, fails at once as a lost connection (a sender being
    // stopped). Only on a connection with an answer limit (ConnectionSpec::answerLimitSeconds)
    // through the server's client library; elsewhere nothing.
    void giveUpWaiting() const;
    bool isOpen() const;
    QString errorText() const { return m_error; }

    const Dialect &dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    QString connectionName() const { return m_name; }
    QSqlDatabase handle() const;

    // Reads the rows of a small result, all of them at once. Many rows are walked with a
    // kv::db::Cursor (cursor.h) instead. Throws DbError.
    RecordSet query(const QString &sql, const QVariantList &values = {}) const;
    // First column of the first row, or a null QVariant when there is no row; only the first
    // row is read.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // The first row of a query run again and again with other values (a look-up on every
    // scan), or nothing. On SQLite the statement is kept prepared on the connection and bound
    // and read straight through the engine, without QtSql's binding and result header; the values are bound and the row read as query() binds and reads
    // them. Elsewhere it runs as query(). Throws DbError.
    std::optional<QVariantList> firstRow(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement without rows; returns the rows it touched. Throws DbError.
    int exec(const QString &sql, const QVariantList &values = {}) const;
    // Runs `first` and then `sql`, each with its values, each reading what is stored as it
    // starts: what a unit of work that held a lock `first` waited for stored before it ended
    // is read by `sql`. Both go to a server in one round trip (two statements in one message,
    // where one statement would read what was stored before its lock was granted); a message
    // of several statements takes no bound values, so there only values the program makes
    // itself are taken (a date, a number, a yes/no, a name of letters, digits, blanks and
    // ".-_"), each as the server's quoted literal of its text (a date as "yyyy-MM-dd"), a null
    // as NULL; any other value throws. Returns `sql`'s first row, nothing when it has none; on a server a date, a
    // whole number or a yes/no read as query() reads them, any other value as its text.
    // `firstsRow`, when given, takes `first`'s first row alike (nothing when it has none).
    // Throws DbError.
    std::optional<QVariantList> firstRowAfter(const QString &first, const QVariantList &firstValues,
                                              const QString &sql,
                                              const QVariantList &values = {},
                                              std::optional<QVariantList> *firstsRow
                                              = nullptr) const;
    // Runs the statements in their order, each reading what is stored as it starts: what the
    // ones before it wrote, and what a unit of work that held a lock one of them waited for
    // stored before it ended. To a server in one round trip, one message of them all, whose
    // values travel as firstRowAfter()'s do (a date, a number, an amount, a date and time, a
    // yes/no or a plain name, each as the server's literal of it); elsewhere, and one alone,
    // one after another, each kept prepared. What each gave, in their order. Throws DbError at
    // the first that fails, and runs none after it. For work that sends several small
    // statements in a row where the round trips would cost more than the statements (a day's
    // close amended with the rows it carries into).
    std::vector<StatementOutcome> together(const std::vector<Statement> &statements) const;

    bool tableExists(const QString &table) const;
    // Whether every one of them exists, from one reading of the tables.
    bool tablesExist(const QStringList &tables) const;

    // Transactions nest: only the outermost one commits or rolls back for real.
    //
    // On the server a COMMIT whose answer never comes (the connection went on its way) leaves
    // the outcome open: the server may have stored the work or not. commit() then connects
    // again and looks (storedAfterAll): stored, it returns as a commit that was answered;
    // not stored, it fails as a connection lost in the middle of the work (none of it stored);
    // when it cannot be found out (the server cannot be reached), it throws OutcomeUnknown.
    // Each transaction on the server takes its number as it begins (in the same round trip),
    // for that look. On the embedded database a commit is answered or fails: no such case.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Whether the work of a COMMIT whose answer never came is stored, looked up on the server
    // (on a connection made again when this one was lost): true stored, false not stored (and
    // never will be). A session that still holds the transaction open, the COMMIT not (yet)
    // come to it, is ended first (its transaction rolled back), after a moment's look whether
    // the COMMIT comes. Throws OutcomeUnknown when it cannot be found out: the server cannot be
    // reached, this connection is inside work of its own, or it goes to another server or
    // database than the one the COMMIT was sent to. Outside a transaction only.
    bool storedAfterAll(const SentCommit &sent);
    // The server and database this connection goes to ("host:port/database"), as SentCommit
    // names them.
    QString serverAndDatabase() const;

    // One wait for a held file across the statements run while it lives (the attempts of one
    // retried unit of work): their waits add up against one limit. Without one, each
    // statement's wait stands alone.
    class WaitSpan
    {
    public:
        explicit WaitSpan(const Database &db);
        ~WaitSpan();
        WaitSpan(const WaitSpan &) = delete;
        WaitSpan &operator=(const WaitSpan &) = delete;

    private:
        const Database &m_db;
    };
    // True when the last statement gave up waiting for a held file (or held rows): the limit is
    // reached, and running the work again would only wait longer.
    bool busyWaitSpent() const { return m_wait.spent; }
    // Throws the lost connection (ConnectionLost, Cause::Lost) when a statement, or the
    // rollback of the work that failed, found the server connection lost: work that failed
    // for another reason meanwhile is told as lost, never run again on a new connection
    // within the same action.
    void throwIfLost() const;

private:
    friend class SessionWork;
    // open(), with settleFile() on a file where `settle`.
    bool openSettled(const ConnectionSpec &spec, bool settle);
    // Closed by its owner, or never opened, as opposed to lost: nothing opens it again.
    bool isClosed() const { return !m_statements && !m_lost; }
    // Work is open on the server's session: a transaction, or work that lives on the session
    // past one (SessionWork). A connection lost under it is lost in the middle of the work.
    bool workOpen() const { return m_depth > 0 || m_sessionWork > 0; }

    // A native statement is kept in the connection's cache between uses.
    friend class KeptNativeStatement;
    const std::shared_ptr<StatementCache> &statementCache() const { return m_statements; }
    // The embedded database's own connection while this one is open on it (for the native
    // statements, which ask for it on every use); none otherwise.
    friend sqlite3 *sqliteHandle(const Database &db);
    friend class NativeStatement;
    sqlite3 *m_file = nullptr;

    // A server's rows walked as they come over the connection (Cursor). The server's client
    // gives up the rest of a result still coming when another statement is sent on the same
    // connection, so before any other statement, transaction or closing the walk is asked
    // to take the rest of its rows first (Cursor::holdTheRest); one walk streams at a time.
    friend class Cursor;
    // Rows streamed into a table on a server (copyin.h): a statement of its own.
    friend class CopyIn;
    // Before a statement sent through the server's client library (a kept statement, a
    // stream of rows): the walk still streaming takes the rest of its rows and a lost
    // connection is made again. The client library's connection; none on the file. Throws
    // DbError when the connection is closed or cannot be made again.
    pg_conn *serverForStatement() const;
    // Runs `sql` for a walk that reads its rows as they come: forward only, the rows not read.
    QSqlQuery startWalk(const QString &sql, const QVariantList &values, Cursor &walk) const;
    // The walk is through (or given up): its statement goes back to the cache.
    void endWalk(const QString &sql, const QVariantList &values, QSqlQuery query,
                 const Cursor &walk) const;
    // The walk still streaming, if any, takes the rest of its rows now.
    void holdStreamedRows() const;
    // together() on a server: the statements in one message (serverclient.cpp).
    std::vector<StatementOutcome> serverTogether(const std::vector<Statement> &statements) const;

    // The statement for `sql`, from the cache or newly prepared, run with `values`.
    QSqlQuery run(const QString &sql, const QVariantList &values) const;
    QSqlQuery runOnce(const QString &sql, const QVariantList &values) const;
    // runOnce() past its checks and the answer limit's watch.
    QSqlQuery runStatement(const QString &sql, const QVariantList &values) const;
    // The engine's failure as a DbError; a lost connection is remembered for the next
    // statement to connect again.
    DbError failed(const QSqlError &error) const;
    // Connects again after a lost connection, or throws the failure saying why it cannot;
    // before a unit of work's first statement, it looks whether the server ended the
    // connection while it sat idle (endedWhileIdle()). Throws the lost connection when work is
    // open on the session.
    void reconnectIfLost() const;
    // A server connection this program opened (and did not close) that the driver finds
    // closed: the server ended it.
    bool endedByServer() const;
    // A server connection between statements whose end is waiting to be read on it (the
    // server's farewell to a session idle past its bound, or ended by a restart or an
    // administrator, then the connection's end): read without sending anything, and the
    // connection found closed. The client library's part (serverclient.cpp).
    bool endedWhileIdle() const;
    // The failure of work whose connection was lost under it.
    DbError lostMidWork() const;
    // The server's side of beginTransaction(): BEGIN, and the transaction's number taken in the
    // same round trip (m_transaction). The client library's part (serverclient.cpp).
    void beginOnServer();
    // A prepared statement that failed inside a transaction cannot be freed on the server
    // before the transaction ends (the server refuses every statement until then): it is kept
    // until then, or, on a connection the server ended, until the driver is gone.
    void keepFailed(QSqlQuery &statement) const;
    void freeFailed() const;
    bool cacheable(const QString &sql, const QVariantList &values) const;
    // The place of this connection's failures: the file, or how the user knows the server.
    QString place() const;
    // SQLite's look at a held file: waits a little and says true while the limit allows; while
    // another connection is ahead in the file's line (fileturns.h), it looks again without
    // going for the file.
    static int onBusy(void *self, int count);
    bool waitForFile(int count) const;
    // One look at a held file (the `count`th of the wait): the wait counted, the window told
    // past kBusyNoticeAfterMs, then a short pause; false once the limit is reached.
    bool lookAtHeldFile(int count) const;
    // Before a write transaction on the file, where others wait in the file's line: a place
    // taken at its end, and looks at the file until no connection is ahead of it. Throws the
    // held file at the limit.
    void takeTurnForFile() const;
    // The statement is through: a wait it met is over (unless a WaitSpan keeps it).
    void endWait() const;
    // Ends the statement's wait for a held file however the statement leaves.
    class StatementWait
    {
    public:
        explicit StatementWait(const Database &db)
            : m_db(db)
        {
        }
        ~StatementWait() { m_db.endWait(); }
        StatementWait(const StatementWait &) = delete;
        StatementWait &operator=(const StatementWait &) = delete;

    private:
        const Database &m_db;
    };

    // The server gave up waiting for a row after its lock timeout: the wait goes on (true)
    // or has reached the limit (false).
    bool rowWaitGoesOn() const;
    // The server's lock timeout for the transaction about to start (a slice inside a
    // WaitSpan, else the whole limit), set when it differs from the one in force.
    void setLockTimeoutFor(bool inSpan);

    struct Wait
    {
        qint64 waitedMs = -1; // counted by the wait's own clock; -1 while nothing waits
        qint64 lookedAtMs = 0; // a held file's last look, on the monotonic clock
        bool told = false;
        bool spent = false;
        bool rows = false; // the wait is for rows on the server
        // When the last slice of a wait for rows ran out, on the monotonic clock.
        qint64 rowSliceEndedMs = 0;
        int spans = 0;
    };
    mutable Wait m_wait;
    // The file's line, on a file this connection may write; its place is held only while it
    // waits to write.
    mutable FileTurns m_turns;
    // The server's lock timeout in force on this connection, in ms; 0 when not known.
    mutable int m_lockTimeoutMs = 0;

    QString m_name;
    Dialect m_dialect;
    // Every statement kept on the connection (QtSql's, firstRow()'s, the native ones); freed
    // before the connection closes.
    std::shared_ptr<StatementCache> m_statements;
    QString m_error;
    // How the connection was opened, kept in memory only, to connect again after it was lost.
    ConnectionSpec m_spec;
    mutable bool m_lost = false;
    // Each connection made (again) is a session of its own: its number.
    quint64 m_session = 0;
    mutable int m_sessionWork = 0; // SessionWork alive
    int m_depth = 0;
    bool m_rollbackOnly = false;
    // The server's transaction under way (or last ended), as a COMMIT sent for it is looked up.
    SentCommit m_transaction;
    // The statement under way, watched against the answer limit (answerlimit.h).
    std::shared_ptr<AnswerLine> m_answers;
    // The walk whose rows are still coming over the connection.
    mutable Cursor *m_streaming = nullptr;
    mutable std::vector<QSqlQuery> m_failed; // see keepFailed()
};

// The shared command of the program: runs statements without rows on its active connection.
class Command
{
public:
    void setActiveConnection(Database *db) { m_db = db; }
    Database *activeConnection() const { return m_db; }
    int execute(const QString &sql, const QVariantList &values = {}) const;

private:
    Database *m_db = nullptr;
};

} // namespace kv::db
