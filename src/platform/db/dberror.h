#pragma once

// The database layer's failures: a statement or a unit of work the engine refused (DbError:
// what it means for the work, why, and which database), and a unit whose COMMIT went unanswered
// and whose outcome could not be found out (OutcomeUnknown). The screen kit's net tells the
// user of them.

#include "dialect.h"

#include <QString>

#include <any>
#include <memory>
#include <stdexcept>

namespace kv::db {

// A statement the engine rejected, or a field that is not there. Carries the engine's own
// wording; never the statement's bound values (they may hold secrets). failure() says whether
// running the unit of work again may succeed (a deadlock, a busy file) or the connection to
// the server was lost; cause() why it failed as the user is told it (a full disk, a held file,
// ...), file() or server() which database.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, Failure failure = Failure::Other)
        : DbError(
            text, failure, failure == Failure::ConnectionLost ? Cause::Unreachable : Cause::Refused)
    {
    }
    DbError(const QString &text,
            Failure failure,
            Cause cause,
            Engine engine = Engine::Sqlite,
            const QString &place = {})
        : std::runtime_error(text.toStdString())
        , m_text(text)
        , m_failure(failure)
        , m_cause(cause)
        , m_engine(engine)
        , m_place(place)
    {}
    const QString &text() const { return m_text; }
    Failure failure() const { return m_failure; }
    Cause cause() const { return m_cause; }
    // The embedded database's file that failed, or empty.
    QString file() const { return m_engine == Engine::Sqlite ? m_place : QString(); }
    // How the user knows the server that failed ("the head office's server"), or empty.
    QString server() const { return m_engine == Engine::Sqlite ? QString() : m_place; }
    Engine engine() const { return m_engine; }
    bool isTransient() const { return m_failure == Failure::Transient; }
    bool isConnectionLost() const { return m_failure == Failure::ConnectionLost; }
    // The work may be stored or not: see OutcomeUnknown.
    bool isOutcomeUnknown() const { return m_failure == Failure::OutcomeUnknown; }

private:
    QString m_text;
    Failure m_failure;
    Cause m_cause;
    Engine m_engine;
    QString m_place;
};

// A COMMIT sent to the server whose answer never came (the connection went on its way): what
// it takes to find out later whether its work was stored. The server's number of the
// transaction, taken when it began, and the server's process of the session it ran on.
struct SentCommit
{
    QString transaction; // the transaction's number as the server writes it; empty: none known
    qint64 serverProcess = 0;
    // The server and database it was sent to ("host:port/database"): only they can tell.
    QString server;
};

// A unit of work whose COMMIT was sent and never answered, and of which it could not be found
// out yet whether it was stored (the server could not be reached to ask): it may be stored or
// not. Carries what a later look takes (sent()), and the unit's result as it would have given
// it back had the answer come (kept(): set by kv::db::commitWith, storeonce.h), so that the
// press that finds the work stored goes on as a stored one does.
class OutcomeUnknown : public DbError
{
public:
    OutcomeUnknown(SentCommit sent, Engine engine, const QString &place);
    const SentCommit &sent() const { return m_sent; }
    const std::shared_ptr<const std::any> &kept() const { return m_kept; }
    void keep(std::any result) { m_kept = std::make_shared<const std::any>(std::move(result)); }

private:
    SentCommit m_sent;
    std::shared_ptr<const std::any> m_kept;
};

// The engine's failure as a DbError: what it means for the unit of work, why, and where
// (`place`: the embedded database's file, or how the user knows the server).
DbError engineFailure(Engine engine,
                      const QString &nativeCode,
                      const QString &text,
                      bool connectionError,
                      const QString &place = {});

// The refusal of a bound text that holds a NUL character, which no engine keeps alike (one
// stores it, another ends the text there or fails): such a text is never sent.
inline QString nulInTextMessage()
{
    return QStringLiteral("A text to be stored holds a NUL character, which the database does "
                          "not take.");
}

} // namespace kv::db
