#include "database.h"
#include "answerlimit.h"
#include "boundstatement.h"
#include "cursor.h"
#include "recordstore.h"
#include "statementcache.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

namespace kv::db {

namespace {

QAtomicInt g_connectionCounter;

QString errorOf(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool holdsNul(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0'));
}

// A statement that changes the schema: plans prepared before it may no longer fit.
bool changesSchema(const QString &sql)
{
    static const QLatin1String words[] = {QLatin1String("CREATE"), QLatin1String("ALTER"),
                                          QLatin1String("DROP")};
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String &w : words)
        if (text.startsWith(w, Qt::CaseInsensitive))
            return true;
    return false;
}

std::mutex g_observerLock;
BusyWaitObserver g_observer;
std::atomic<int> g_busyLimitMs {0};
std::atomic<int> g_idleLimitMs {0};

// A connection that no longer answers is found out by the operating system's keepalive
// probes: the first after 30 s of silence, then every 10 s, given up after 3 unanswered;
// data sent and not taken for 30 s ends the connection as well. Both ends set them: the
// server so that it rolls back a lost till's transaction in about a minute rather than its
// operating system's two hours, the till so that it tells a lost server as soon.
constexpr int kKeepaliveIdleSeconds = 30;
constexpr int kKeepaliveIntervalSeconds = 10;
constexpr int kKeepaliveCount = 3;
constexpr int kUnacknowledgedMs = 30000;

// The session's bounds on the server: a row another connection holds is waited for a slice at
// a time (the waits are counted and told by the program), and the server's side of the
// keepalive; and only warnings and errors sent back, not notices. A setting the server does not
// know (an older server) is left out: looked up by its name, not in pg_settings, which a new
// session builds whole for it (4 ms of the start).
const QString &sessionBoundsSql()
{
    static const QString sql
        = QStringLiteral("SELECT set_config(v.name, v.setting, false) FROM (VALUES "
                         "('client_min_messages', 'warning'), "
                         "('lock_timeout', CAST(? AS text)), "
                         "('idle_in_transaction_session_timeout', CAST(? AS text)), "
                         "('tcp_keepalives_idle', CAST(? AS text)), "
                         "('tcp_keepalives_interval', CAST(? AS text)), "
                         "('tcp_keepalives_count', CAST(? AS text)), "
                         "('tcp_user_timeout', CAST(? AS text))) v(name, setting) "
                         "WHERE current_setting(v.name, true) IS NOT NULL");
    return sql;
}

// 55P03 (lock not available) after the session's lock timeout: a held row.
bool isHeldRow(const DbError &e)
{
    return e.isTransient() && e.cause() == Cause::Held;
}

// A statement that failed this close to its answer limit ran into it (an ODBC driver's query
// timeout is kept in whole seconds).
constexpr qint64 kTimeoutSlackMs = 500;

// How long the look at an unanswered COMMIT waits for the session it was sent on to end.
constexpr int kSessionEndMs = 5000;

// The program looks at a held file every 20 ms at most: a longer gap between two looks is time
// it did not run (stopped, its machine asleep) or spent on other work, not a wait.
constexpr qint64 kLookGapMs = 1000;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void tellWait(const BusyWait &wait)
{
    BusyWaitObserver observer;
    {
        const std::lock_guard<std::mutex> hold(g_observerLock);
        observer = g_observer;
    }
    if (observer)
        observer(wait);
}

} // namespace

BusyWaitObserver setBusyWaitObserver(BusyWaitObserver observer)
{
    const std::lock_guard<std::mutex> hold(g_observerLock);
    return std::exchange(g_observer, std::move(observer));
}

int busyWaitLimitMs()
{
    const int limit = g_busyLimitMs.load();
    return limit > 0 ? limit : kBusyWaitLimitMs;
}

void setBusyWaitLimitMs(int limitMs)
{
    g_busyLimitMs.store(std::max(0, limitMs));
}

int idleInTransactionLimitMs()
{
    const int limit = g_idleLimitMs.load();
    return limit > 0 ? limit : kIdleInTransactionLimitMs;
}

void setIdleInTransactionLimitMs(int limitMs)
{
    g_idleLimitMs.store(std::max(0, limitMs));
}

DbError engineFailure(Engine engine,
                      const QString &nativeCode,
                      const QString &text,
                      bool connectionError,
                      const QString &place)
{
    const Dialect d(engine);
    return DbError(text,
                   d.failureOf(nativeCode, text, connectionError),
                   d.causeOf(nativeCode, text, connectionError),
                   engine,
                   place);
}

QString engineErrorText(const QSqlError &e)
{
    return errorOf(e);
}

DbError engineError(const QSqlError &e, Engine engine, const QString &place = {});

OutcomeUnknown::OutcomeUnknown(SentCommit sent, Engine engine, const QString &place)
    : DbError(QStringLiteral("The connection to the database server was lost after the work "
                             "was sent to be stored, before the server answered; whether it was "
                             "stored could not be found out."),
              Failure::OutcomeUnknown,
              Cause::Lost,
              engine,
              place)
    , m_sent(std::move(sent))
{
}

DbError engineError(const QSqlError &e, Engine engine, const QString &place)
{
    return engineFailure(
        engine, e.nativeErrorCode(), errorOf(e), e.type() == QSqlError::ConnectionError, place);
}

// ---------------------------------------------------------------- Waiting for a held file

Database::WaitSpan::WaitSpan(const Database &db)
    : m_db(db)
{
    ++m_db.m_wait.spans;
}

Database::WaitSpan::~WaitSpan()
{
    --m_db.m_wait.spans;
    m_db.endWait();
}

int Database::onBusy(void *self, int count)
{
    return static_cast<const Database *>(self)->waitForFile(count) ? 1 : 0;
}

bool Database::waitForFile(int count) const
{
    // A connection that already holds the file (a commit waiting for the readers to go, on a
    // file without a write-ahead log) has had its turn: it never queues behind those waiting
    // for it.
    if (m_file && sqlite3_txn_state(m_file, nullptr) != SQLITE_TXN_NONE)
        return lookAtHeldFile(count);
    // A connection that has to wait takes its place in the file's line; it goes for the file
    // again once no connection that asked before it is still waiting.
    m_turns.join();
    for (int look = count;; ++look) {
        if (!lookAtHeldFile(look))
            return false;
        if (m_turns.mayGo(m_wait.waitedMs))
            return true;
    }
}

void Database::takeTurnForFile() const
{
    // Nobody waiting: the file is gone for at once (a connection that has to wait for it then
    // takes its place as it starts waiting).
    if (!m_turns.holdsPlace() && !m_turns.othersWaiting())
        return;
    m_turns.join();
    for (int look = 0; !m_turns.mayGo(m_wait.waitedMs); ++look)
        if (!lookAtHeldFile(look))
            throw engineFailure(Engine::Sqlite, QString::number(SQLITE_BUSY),
                                QStringLiteral("database is locked"), false, place());
}

bool Database::lookAtHeldFile(int count) const
{
    const qint64 now = nowMs();
    if (m_wait.waitedMs < 0) {
        m_wait.waitedMs = 0;
        m_wait.spent = false;
    } else if (now - m_wait.lookedAtMs <= kLookGapMs) {
        m_wait.waitedMs += now - m_wait.lookedAtMs;
    }
    m_wait.lookedAtMs = now;
    const int limit = busyWaitLimitMs();
    const qint64 waited = m_wait.waitedMs;
    if (waited >= limit) {
        m_wait.spent = true;
        return false;
    }
    if (waited >= kBusyNoticeAfterMs) {
        m_wait.told = true;
        tellWait({place(), int(waited), limit, false});
    }
    // Short looks at first (another till's write is over in a moment), then every 20 ms.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15};
    const int step = count < int(std::size(kSteps)) ? kSteps[count] : 20;
    QThread::msleep(ulong(std::min<qint64>(step, limit - waited)));
    return true;
}

void Database::endWait() const
{
    // Its write has begun, or its wait is over: the place in the line goes to the next.
    m_turns.leave();
    // A wait for rows goes on in the unit's next run: it is over when the unit is.
    if (m_wait.told && !(m_wait.rows && m_wait.spans > 0)) {
        m_wait.told = false;
        tellWait({place(), int(m_wait.waitedMs), busyWaitLimitMs(), true, m_wait.rows});
    }
    if (m_wait.spans == 0) {
        m_wait.waitedMs = -1;
        m_wait.spent = false;
        m_wait.rows = false;
    }
}

bool Database::rowWaitGoesOn() const
{
    const int limit = busyWaitLimitMs();
    const qint64 now = nowMs();
    const int slice = m_lockTimeoutMs > 0 ? m_lockTimeoutMs : kRowWaitSliceMs;
    if (m_wait.waitedMs < 0) {
        m_wait.waitedMs = 0;
        m_wait.spent = false;
    }
    // The statement waited its whole lock timeout before it failed, on the server's clock.
    // Since the slice before, the clerk also waited for the work's run between the two, which
    // on a busy machine may be longer than the slice; a longer gap than a look's is time the
    // program did not run (stopped, its machine asleep), not a wait.
    qint64 step = slice;
    if (m_wait.rows) {
        const qint64 gap = now - m_wait.rowSliceEndedMs;
        if (gap > slice && gap <= slice + kLookGapMs)
            step = gap;
    }
    m_wait.rowSliceEndedMs = now;
    m_wait.rows = true;
    m_wait.waitedMs += step;
    const qint64 waited = m_wait.waitedMs;
    // Another slice would end past the limit by more than half of one.
    if (waited + kRowWaitSliceMs / 2 >= limit) {
        m_wait.spent = true;
        return false;
    }
    if (waited >= kBusyNoticeAfterMs) {
        m_wait.told = true;
        tellWait({place(), int(waited), limit, false, true});
    }
    return true;
}

void Database::setLockTimeoutFor(bool inSpan)
{
    if (engine() != Engine::Postgres)
        return;
    const int wanted = inSpan ? kRowWaitSliceMs : busyWaitLimitMs();
    if (wanted == m_lockTimeoutMs)
        return;
    exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(wanted)});
    m_lockTimeoutMs = wanted;
}

QString Database::place() const
{
    if (m_spec.engine == Engine::Sqlite)
        return QDir::toNativeSeparators(m_spec.database);
    return m_spec.shownAs;
}

QString Database::serverAndDatabase() const
{
    return QStringLiteral("%1:%2/%3").arg(m_spec.host).arg(m_spec.port).arg(m_spec.database);
}

// ---------------------------------------------------------------- Database

Database::Database()
    : m_name(QStringLiteral("kv_db_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
    , m_answers(std::make_shared<AnswerLine>())
{}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *sqliteHandle(const Database &db)
{
    if (db.m_file)
        return db.m_file;
    const QSqlDriver *driver = db.handle().driver();
    const QVariant h = driver ? driver->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

bool Database::open(const ConnectionSpec &spec)
{
    return openSettled(spec, true);
}

bool Database::openToLook(const ConnectionSpec &spec)
{
    return openSettled(spec, false);
}

void Database::settleFile()
{
    if (engine() != Engine::Sqlite || m_spec.readOnly)
        return;
    query(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

bool Database::openSettled(const ConnectionSpec &spec, bool settle)
{
    const ConnectionSpec wanted = spec; // spec may be m_spec itself, when connecting again
    close();
    m_spec = wanted;
    m_lost = false;
    m_error.clear();
    m_depth = 0;
    m_rollbackOnly = false;
    m_lockTimeoutMs = 0;
    m_dialect = Dialect(spec.engine);
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.qtDriver(), m_name);
    if (!db.isValid()) {
        m_error = QStringLiteral("The database driver %1 is not installed.")
                      .arg(m_dialect.qtDriver());
        return false;
    }

    switch (spec.engine) {
    case Engine::Sqlite:
        if (!spec.createIfMissing && !QFileInfo::exists(spec.database)) {
            m_error = QStringLiteral("Could not find file '%1'.").arg(spec.database);
            return false;
        }
        db.setDatabaseName(spec.database);
        // A held file is waited for by onBusy, set once the file is open.
        if (spec.readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        break;
    case Engine::Postgres: {
        db.setDatabaseName(spec.database);
        db.setHostName(spec.host);
        if (spec.port > 0)
            db.setPort(spec.port);
        db.setUserName(spec.user);
        db.setPassword(spec.password);
        const int timeout = spec.connectTimeoutSeconds > 0 ? spec.connectTimeoutSeconds : 15;
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;"
                                            "keepalives_interval=%3;keepalives_count=%4;"
                                            "tcp_user_timeout=%5")
                                 .arg(timeout)
                                 .arg(kKeepaliveIdleSeconds)
                                 .arg(kKeepaliveIntervalSeconds)
                                 .arg(kKeepaliveCount)
                                 .arg(kUnacknowledgedMs));
        break;
    }
    case Engine::SqlServer: {
        // Values of an ODBC connection string are wrapped in braces so that no value can
        // add a keyword of its own.
        auto braced = [](QString v) {
            return QLatin1Char('{') + v.replace(QLatin1Char('}'), QLatin1String("}}"))
                 + QLatin1Char('}');
        };
        QString cs = QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;")
                         .arg(braced(spec.odbcDriver.isEmpty() ? QStringLiteral("FreeTDS")
                                                               : spec.odbcDriver),
                              braced(spec.host), braced(spec.database));
        if (spec.port > 0)
            cs += QStringLiteral("PORT=%1;").arg(spec.port);
        // FreeTDS named no protocol tries one after another, the last for another maker's
        // server, and its login timeout does not hold for that last try's farewell: a server
        // that takes the connection and never answers would hold the login for ever. A
        // Microsoft server takes 7.4 and answers in the protocol it speaks.
        if (spec.odbcDriver.isEmpty()
            || spec.odbcDriver.contains(QLatin1String("tds"), Qt::CaseInsensitive))
            cs += QStringLiteral("TDS_Version=7.4;");
        db.setDatabaseName(cs);
        db.setUserName(spec.user);
        db.setPassword(spec.password);
        // The login waits at most the connect timeout; a request on the connection other
        // than a statement (a statement has its own query timeout) at most the answer limit.
        QStringList options;
        if (spec.connectTimeoutSeconds > 0)
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(spec.connectTimeoutSeconds);
        if (spec.answerLimitSeconds > 0)
            options
                << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(spec.answerLimitSeconds);
        db.setConnectOptions(options.join(QLatin1Char(';')));
        break;
    }
    }

    if (!db.open()) {
        m_error = errorOf(db.lastError());
        db.setPassword(QString());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    db.setPassword(QString());
    ++m_session;
    if (spec.engine == Engine::Sqlite) {
        if (sqlite3 *file = sqliteHandle(*this)) {
            sqlite3_busy_handler(file, &Database::onBusy, this);
            m_file = file;
            if (!spec.readOnly)
                m_turns.open(spec.database);
        }
    }
    m_statements = std::make_shared<StatementCache>(StatementCacheSize);

    try {
        if (spec.engine == Engine::Sqlite) {
            if (settle)
                settleFile();
            // A report's DISTINCT and ORDER BY keep their rows in memory rather than in a
            // temporary file they would write and read back.
            exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
            // The file is read with ordinary reads, never through a mapping of it: a read
            // error on a mapped page would end the program with a signal instead of coming
            // back as an error the net can tell.
        } else if (spec.engine == Engine::Postgres) {
            query(sessionBoundsSql(),
                  {QString::number(kRowWaitSliceMs),
                   QString::number(idleInTransactionLimitMs()),
                   QString::number(kKeepaliveIdleSeconds),
                   QString::number(kKeepaliveIntervalSeconds),
                   QString::number(kKeepaliveCount),
                   QString::number(kUnacknowledgedMs)});
            m_lockTimeoutMs = kRowWaitSliceMs;
        }
    } catch (const DbError &e) {
        m_error = e.text();
        close();
        return false;
    }
    return true;
}

DbError Database::failed(const QSqlError &error) const
{
    DbError e = engineError(error, engine(), place());
    // Whatever the server said last, a connection the driver finds closed is lost.
    if (!e.isConnectionLost() && endedByServer())
        e = DbError(e.text(), Failure::ConnectionLost, Cause::Lost, engine(), place());
    if (e.isConnectionLost())
        m_lost = true;
    else if (engine() == Engine::Postgres && isHeldRow(e))
        rowWaitGoesOn();
    return e;
}

bool Database::endedByServer() const
{
    return m_statements && engine() != Engine::Sqlite && !isOpen();
}

DbError Database::lostMidWork() const
{
    return DbError(QStringLiteral("The connection to the database server was lost in the middle "
                                  "of the work; none of it was stored."),
                   Failure::ConnectionLost,
                   Cause::Lost,
                   engine(),
                   place());
}

void Database::throwIfLost() const
{
    if (!m_lost && endedByServer())
        m_lost = true;
    if (m_lost)
        throw lostMidWork();
}

void Database::keepFailed(QSqlQuery &statement) const
{
    if (engine() != Engine::Sqlite && (m_depth > 0 || m_lost))
        m_failed.push_back(std::move(statement));
}

void Database::freeFailed() const
{
    // On a connection the server ended they go with the driver (close()).
    if (!m_lost && !endedByServer())
        m_failed.clear();
}

void Database::reconnectIfLost() const
{
    if (!m_lost && endedByServer())
        m_lost = true;
    // A unit about to begin looks before it sends anything: on a connection the server ended
    // meanwhile it runs on a new one, having sent nothing on the old.
    if (!m_lost && !workOpen() && endedWhileIdle())
        m_lost = true;
    if (!m_lost)
        return;
    if (workOpen())
        throw lostMidWork();
    auto *self = const_cast<Database *>(this);
    if (!self->open(m_spec)) {
        m_lost = true;
        throw DbError(QStringLiteral("The database server cannot be reached: %1").arg(m_error),
                      Failure::ConnectionLost,
                      Cause::Unreachable,
                      engine(),
                      place());
    }
}

void Database::close()
{
    m_file = nullptr;
    m_turns.close();
    // A walk still streaming keeps what it can; closing never fails for it.
    try {
        holdStreamedRows();
    } catch (...) {
    }
    // A server frees a session's prepared statements when the session ends: they are dropped
    // once the driver is gone, without a word to the server (which may have ended the session
    // already). The embedded database's are finalised before its file closes.
    const bool server = m_dialect.engine() != Engine::Sqlite;
    std::shared_ptr<StatementCache> statements = std::move(m_statements);
    std::vector<QSqlQuery> failedStatements = std::exchange(m_failed, {});
    if (!server) {
        if (statements)
            statements->clear();
        failedStatements.clear();
    }
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
    if (server)
        QSqlDatabase::removeDatabase(m_name);
    m_depth = 0;
    m_rollbackOnly = false;
}

bool Database::cacheable(const QString &sql, const QVariantList &values) const
{
    if (!m_statements || changesSchema(sql))
        return false;
    // A server engine runs a statement without values as it is: nothing to keep.
    return engine() == Engine::Sqlite || !values.isEmpty();
}

// A statement with values is prepared and the values bound; one without values runs as it
// is on a server engine (some statements, such as SET, cannot be prepared by every engine).
// Outside a transaction a statement that met a held row is sent again while the wait for it
// goes on.
QSqlQuery Database::run(const QString &sql, const QVariantList &values) const
{
    for (;;) {
        try {
            return runOnce(sql, values);
        } catch (const DbError &e) {
            if (m_depth > 0 || !isHeldRow(e) || !m_wait.rows || m_wait.spent)
                throw;
            throwIfLost();
        }
    }
}

QSqlQuery Database::runOnce(const QString &sql, const QVariantList &values) const
{
    holdStreamedRows();
    reconnectIfLost();
    if (!isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (std::any_of(values.cbegin(), values.cend(), holdsNul))
        throw DbError(nulInTextMessage());
    const int limitMs = m_spec.answerLimitSeconds * 1000;
    if (limitMs <= 0)
        return runStatement(sql, values);
    // The server's answer is waited for within the limit: past it the statement is given up
    // (the server's client library's socket shut down under it by the watch; an ODBC
    // statement's own query timeout), and so is the connection.
    const qint64 began = nowMs();
    std::optional<AnswerWait> watched;
    if (const int socket = serverSocket(*this); socket >= 0)
        watched.emplace(m_answers, socket, limitMs);
    try {
        return runStatement(sql, values);
    } catch (const DbError &) {
        watched.reset();
        if (!m_answers->cut() && nowMs() - began < limitMs - kTimeoutSlackMs)
            throw;
        m_lost = true;
        throw DbError(QStringLiteral("The database server did not answer within %1 seconds; the "
                                     "connection to it was given up.")
                          .arg(m_spec.answerLimitSeconds),
                      Failure::ConnectionLost,
                      Cause::Lost,
                      engine(),
                      place());
    }
}

void Database::giveUpWaiting() const
{
    m_answers->giveUp();
}

QSqlQuery Database::runStatement(const QString &sql, const QVariantList &values) const
{
    const bool keep = cacheable(sql, values);
    // An ODBC statement takes its query timeout once prepared: with a limit, every statement
    // is prepared.
    const bool timed = m_spec.answerLimitSeconds > 0 && engine() == Engine::SqlServer;
    std::optional<QSqlQuery> cached = keep ? m_statements->take(sql) : std::nullopt;
    QSqlQuery q = cached ? std::move(*cached) : QSqlQuery(handle());
    if (!cached) {
        q.setForwardOnly(true);
        if (!keep && values.isEmpty() && !timed) {
            if (!q.exec(sql))
                throw failed(q.lastError());
            if (changesSchema(sql) && m_statements)
                m_statements->clear();
            return q;
        }
        if (!q.prepare(sql))
            throw failed(q.lastError());
        if (timed)
            setOdbcQueryTimeout(q, m_spec.answerLimitSeconds);
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, dialect().storedForm(values.at(i)));
    if (!q.exec()) {
        // A statement that failed is not kept for another run.
        const DbError e = failed(q.lastError());
        keepFailed(q);
        throw e;
    }
    return q;
}

RecordSet Database::query(const QString &sql, const QVariantList &values) const
{
    const StatementWait through(*this);
    QSqlQuery q = run(sql, values);
    ForwardCursor rows(std::move(q), cacheable(sql, values) ? m_statements : nullptr, sql);
    if (auto held = rows.heldRows())
        return RecordSet(std::move(held));
    auto store = std::make_shared<RecordStore>(rows.header());
    for (; !rows.atEnd(); rows.next())
        store->appendRow(rows);
    return RecordSet(std::shared_ptr<const RecordStore>(std::move(store)));
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    const StatementWait through(*this);
    // Only the first row is read.
    const ForwardCursor rows(
        run(sql, values), cacheable(sql, values) ? m_statements : nullptr, sql);
    if (rows.atEnd() || rows.columnCount() == 0)
        return {};
    return rows.value(0);
}

std::optional<QVariantList> Database::firstRow(const QString &sql, const QVariantList &values) const
{
    const StatementWait through(*this);
    if (engine() == Engine::Sqlite && isOpen() && m_statements) {
        BoundStatement *kept = m_statements->firstRowStatement(sql);
        if (!kept)
            if (sqlite3 *file = sqliteHandle(*this))
                kept = &m_statements->keepFirstRowStatement(
                    sql, std::make_unique<BoundStatement>(file, sql));
        if (kept) {
            std::optional<QVariantList> row;
            kept->run(values, dialect(), &row);
            return row;
        }
    }
    const RecordSet rs = query(sql, values);
    if (rs.eof())
        return std::nullopt;
    QVariantList row;
    row.reserve(rs.fieldCount());
    for (int c = 0; c < rs.fieldCount(); ++c)
        row << rs.field(c);
    return row;
}

int Database::exec(const QString &sql, const QVariantList &values) const
{
    const StatementWait through(*this);
    QSqlQuery q = run(sql, values);
    const int rows = q.numRowsAffected();
    if (cacheable(sql, values)) {
        q.finish();
        m_statements->put(sql, std::move(q));
    }
    return rows;
}

std::optional<QVariantList> Database::firstRowAfter(const QString &first,
                                                  const QVariantList &firstValues,
                                                  const QString &sql,
                                                  const QVariantList &values,
                                                  std::optional<QVariantList> *firstsRow) const
{
    std::vector<StatementOutcome> both = together({{first, firstValues}, {sql, values}});
    const auto firstOf = [](StatementOutcome &o) -> std::optional<QVariantList> {
        if (o.rows.empty())
            return std::nullopt;
        return std::move(o.rows.front());
    };
    if (firstsRow)
        *firstsRow = firstOf(both[0]);
    return firstOf(both[1]);
}

std::vector<StatementOutcome> Database::together(const std::vector<Statement> &statements) const
{
    // One statement alone runs as it runs on its own: kept prepared.
    if (engine() == Engine::Postgres && statements.size() > 1)
        return serverTogether(statements);
    std::vector<StatementOutcome> out;
    out.reserve(statements.size());
    // On the file each kept prepared on its own handle and run straight through the engine, as
    // firstRow() runs its statements.
    if (engine() == Engine::Sqlite && isOpen() && m_statements)
        if (sqlite3 *file = sqliteHandle(*this)) {
            for (const Statement &s : statements) {
                const StatementWait through(*this);
                BoundStatement *kept = m_statements->firstRowStatement(s.sql);
                if (!kept)
                    kept = &m_statements->keepFirstRowStatement(
                        s.sql, std::make_unique<BoundStatement>(file, s.sql));
                StatementOutcome &o = out.emplace_back();
                o.touched = kept->runThrough(s.values, dialect(), o.rows);
            }
            return out;
        }
    for (const Statement &s : statements) {
        const StatementWait through(*this);
        QSqlQuery q = run(s.sql, s.values);
        StatementOutcome &o = out.emplace_back();
        if (q.isSelect()) {
            const int columns = q.record().count();
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << q.value(c);
                o.rows.push_back(std::move(row));
            }
        } else {
            o.touched = q.numRowsAffected();
        }
        if (cacheable(s.sql, s.values)) {
            q.finish();
            m_statements->put(s.sql, std::move(q));
        }
    }
    return out;
}

bool Database::tableExists(const QString &table) const
{
    return tablesExist({table});
}

bool Database::tablesExist(const QStringList &tables) const
{
    // A lost connection is made again as for any statement.
    if (isClosed())
        return false;
    const RecordSet rs = query(m_dialect.listTablesSql());
    return std::all_of(tables.begin(), tables.end(), [&rs](const QString &table) {
        for (int i = 0; i < rs.recordCount(); ++i)
            if (rs.value(i, 0).toString().compare(table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
}

void Database::beginTransaction()
{
    const StatementWait through(*this);
    holdStreamedRows();
    if (m_depth == 0) {
        // Nothing of the unit is done before its transaction has begun: a start that meets a
        // connection the server ended begins again on a new one, once.
        for (bool again = true;; again = false) {
            reconnectIfLost();
            if (!isOpen())
                throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
            try {
                setLockTimeoutFor(m_wait.spans > 0);
                const QString begin = m_dialect.beginWriteTransactionSql();
                if (engine() == Engine::Postgres) {
                    beginOnServer();
                } else if (begin.isEmpty()) {
                    QSqlDatabase db = handle();
                    if (!db.transaction())
                        throw failed(db.lastError());
                } else {
                    // In the order the connections asked for the file: one that has just
                    // written waits behind those already waiting.
                    takeTurnForFile();
                    exec(begin);
                }
                break;
            } catch (const DbError &e) {
                if (!again || !e.isConnectionLost() || workOpen())
                    throw;
                m_lost = true;
            }
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Database::commit()
{
    const StatementWait through(*this);
    if (m_depth <= 0)
        throw DbError(QStringLiteral("No transaction is active."));
    if (--m_depth > 0)
        return;
    holdStreamedRows();
    {
        QSqlDatabase db = handle();
        if (m_rollbackOnly) {
            if (db.isOpen())
                db.rollback();
            m_rollbackOnly = false;
            freeFailed();
            throw DbError(QStringLiteral("The transaction was rolled back by an inner failure."));
        }
        if (endedByServer()) {
            m_lost = true;
            throw lostMidWork();
        }
        if (db.commit()) {
            freeFailed();
            return;
        }
        const DbError err = failed(db.lastError());
        if (db.isOpen())
            db.rollback();
        freeFailed();
        if (!err.isConnectionLost() || engine() == Engine::Sqlite)
            throw err;
    }
    // The connection went while the COMMIT was on its way: the server may have stored the work
    // before it went, or not. Found out on a new connection (the old one's handle let go
    // first), never guessed either way.
    const SentCommit sent = m_transaction;
    if (storedAfterAll(sent))
        return;
    throw lostMidWork();
}

bool Database::storedAfterAll(const SentCommit &sent)
{
    if (engine() != Engine::Postgres || sent.transaction.isEmpty() || workOpen()
        || (!sent.server.isEmpty() && sent.server != serverAndDatabase()))
        throw OutcomeUnknown(sent, engine(), place());
    const QString statusSql = QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))");
    // The look takes a new connection and may wait for the old session to end: the window says
    // what it waits for, as for a held row, and for how long at most.
    const int connectMs = (m_spec.connectTimeoutSeconds > 0 ? m_spec.connectTimeoutSeconds : 15)
        * 1000;
    struct Told
    {
        Told(const QString &place, int limitMs)
            : place(place)
            , limitMs(limitMs)
        {
            tellWait({place, 0, limitMs, false, false, true});
        }
        ~Told() { tellWait({place, 0, limitMs, true, false, true}); }
        QString place;
        int limitMs;
    } told(place(), connectMs + kSessionEndMs);
    try {
        QString status = scalar(statusSql, {sent.transaction}).toString();
        // A COMMIT that reached the server is through in a moment.
        for (const int pauseMs : {10, 40, 150}) {
            if (status != QLatin1String("in progress"))
                break;
            QThread::msleep(pauseMs);
            status = scalar(statusSql, {sent.transaction}).toString();
        }
        if (status == QLatin1String("in progress")) {
            // The session the COMMIT was sent on still holds the transaction open: its COMMIT
            // did not come, and cannot come any more on a connection this side gave up. The
            // session is ended (the transaction rolled back; this program's own login may end
            // its own sessions), waited for at most kSessionEndMs, and looked at again. Only
            // the session still holding that transaction is ended, never one that took its
            // process number since.
            const quint64 number = sent.transaction.toULongLong();
            try {
                query(QStringLiteral("SELECT pg_terminate_backend(pid, ?) FROM pg_stat_activity "
                                     "WHERE pid = ? AND CAST(backend_xid AS text) = ?"),
                      {qlonglong(kSessionEndMs), sent.serverProcess,
                       QString::number(number & 0xFFFFFFFFu)});
            } catch (const DbError &e) {
                // Not allowed to end it: the server ends it itself once it has stood idle in
                // its transaction past its bound; until then the outcome stays open.
                if (e.isConnectionLost())
                    throw;
            }
            status = scalar(statusSql, {sent.transaction}).toString();
        }
        if (status == QLatin1String("committed"))
            return true;
        if (status == QLatin1String("aborted"))
            return false;
    } catch (const DbError &) {
        // The server cannot be reached (or refused the look): the outcome stays open.
    }
    throw OutcomeUnknown(sent, engine(), place());
}

void Database::rollback()
{
    const StatementWait through(*this);
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        // An inner scope failed: the whole unit of work must not commit.
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    holdStreamedRows();
    QSqlDatabase db = handle();
    if (db.isOpen())
        db.rollback();
    // A connection the server ended is often found here, by the rollback of the work that
    // failed: the next statement outside a transaction connects again.
    if (endedByServer())
        m_lost = true;
    freeFailed();
}

QSqlQuery Database::startWalk(const QString &sql, const QVariantList &values, Cursor &walk) const
{
    const StatementWait through(*this);
    QSqlQuery q = run(sql, values);
    m_streaming = &walk;
    return q;
}

void Database::endWalk(const QString &sql, const QVariantList &values, QSqlQuery query,
                       const Cursor &walk) const
{
    if (m_streaming == &walk)
        m_streaming = nullptr;
    // Whatever of the result is still coming is read and dropped.
    query.finish();
    if (query.lastError().type() == QSqlError::NoError && cacheable(sql, values) && isOpen())
        m_statements->put(sql, std::move(query));
}

void Database::holdStreamedRows() const
{
    if (Cursor *walk = std::exchange(m_streaming, nullptr))
        walk->holdTheRest();
}

// ---------------------------------------------------------------- ReadThenWrite

ReadThenWrite::ReadThenWrite(Database &db)
    : m_db(db)
{
    const QString stateSql = db.dialect().readStateSql();
    if (stateSql.isEmpty()) {
        // The reading is the start of the writing's own transaction.
        db.beginTransaction();
        m_writing = m_sameTransaction = true;
        return;
    }
    db.exec(db.dialect().beginReadThenWriteSql());
    m_reading.emplace(db);
    try {
        m_state = db.scalar(stateSql).toString();
    } catch (...) {
        endReading(QStringLiteral("ROLLBACK"));
        throw;
    }
}

ReadThenWrite::~ReadThenWrite()
{
    if (m_writing) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    } else if (m_reading) {
        endReading(QStringLiteral("ROLLBACK"));
    }
}

void ReadThenWrite::endReading(const QString &sql)
{
    // A reading whose session the server ended was ended with it; what it read stands.
    const bool commit = sql == QLatin1String("COMMIT");
    try {
        m_reading->end(sql);
    } catch (...) {
        m_reading.reset();
        if (commit)
            throw;
        return;
    }
    m_reading.reset();
}

void ReadThenWrite::readingDone()
{
    if (m_reading)
        endReading(QStringLiteral("COMMIT"));
}

void ReadThenWrite::rollBackWriting()
{
    if (m_writing)
        m_db.rollback();
    m_writing = m_sameTransaction = false;
}

void ReadThenWrite::beginWriting(const QStringList &tables)
{
    if (m_writing)
        return;
    m_db.beginTransaction();
    m_writing = true;
    for (const QString &table : tables)
        if (const QString lock = m_db.dialect().lockAgainstWritersSql(table); !lock.isEmpty())
            m_db.exec(lock);
}

std::optional<QVariantList> ReadThenWrite::writtenSince(const QString &table, const QString &column) const
{
    if (m_sameTransaction)
        return QVariantList();
    const QString sql = m_db.dialect().writtenSinceSql(table, column);
    if (sql.isEmpty() || m_state.isEmpty())
        return std::nullopt;
    QVariantList values;
    const RecordSet rows = m_db.query(sql, {m_state});
    for (int r = 0; r < rows.recordCount(); ++r)
        values << rows.value(r, 0);
    return values;
}

void ReadThenWrite::commit()
{
    m_writing = m_sameTransaction = false;
    m_db.commit();
}

// ---------------------------------------------------------------- SessionWork

SessionWork::SessionWork(const Database &db)
    : m_db(db)
    , m_session(db.m_session)
{
    ++m_db.m_sessionWork;
}

SessionWork::~SessionWork()
{
    if (m_open)
        --m_db.m_sessionWork;
}

bool SessionWork::end(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        return false;
    // Still counted while it ends: a connection lost meanwhile is not made again for it.
    struct Over
    {
        SessionWork &work;
        ~Over()
        {
            work.m_open = false;
            --work.m_db.m_sessionWork;
        }
    } over {*this};
    const Database &db = m_db;
    if (db.m_session != m_session || db.isClosed() || db.m_lost)
        return false;
    db.holdStreamedRows();
    if (db.endedByServer() || db.endedWhileIdle()) {
        db.m_lost = true;
        return false;
    }
    db.exec(sql, values);
    return true;
}

// ---------------------------------------------------------------- LargerPageCache

LargerPageCache::LargerPageCache(Database &db, qint64 kib)
    : m_db(db)
{
    const QString now = db.dialect().pageCacheNowSql();
    if (now.isEmpty())
        return;
    // KiB below zero, pages above (the program sets it only in KiB).
    const qint64 was = db.scalar(now).toLongLong();
    if (was < 0 && -was >= kib)
        return;
    db.exec(db.dialect().pageCacheSql(-kib));
    m_restore = db.dialect().pageCacheSql(was);
}

LargerPageCache::~LargerPageCache()
{
    if (m_restore.isEmpty())
        return;
    // A connection that cannot take its old size back keeps the larger cache: more memory
    // held, nothing written wrongly; and a destructor, on the way out of a failure too, must
    // not throw.
    try {
        m_db.exec(m_restore);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- Command

int Command::execute(const QString &sql, const QVariantList &values) const
{
    if (!m_db)
        throw DbError(QStringLiteral("The command has no active connection."));
    return m_db->exec(sql, values);
}

} // namespace kv::db
