#pragma once

// The database layer's bound on a server's answer (ConnectionSpec::answerLimitSeconds): a
// statement whose answer does not come within its limit is given up, so that a server that took
// the connection and then went silent never holds the thread that waits on it.
//
// Each engine's client is bounded its own way, here only: the PostgreSQL client waits for an
// answer without a limit of its own, so one thread of the program watches every statement sent
// on such a connection and, past its limit, shuts the connection's socket down under it (the
// statement then fails at once as a lost connection); an ODBC statement carries its own query
// timeout, which its driver keeps.

#include <QSqlQuery>

#include <memory>
#include <mutex>

namespace kv::db {

class Database;

// The socket of a connection through the server's client library, or -1 (the embedded
// database, another engine's driver, a closed connection). serverclient.cpp.
int serverSocket(const Database &db);

// What the watch knows of one connection: the socket of the statement under way and whether
// its wait was cut. Shared between the connection and the watch.
class AnswerLine
{
public:
    // The statement under way was cut (past its limit, or given up), since it was armed.
    bool cut() const;
    // Cuts the statement under way at once, and every later one as it begins, from any thread:
    // its connection is given up for good.
    void giveUp();

private:
    friend class AnswerWait;
    friend class AnswerWatch;
    mutable std::mutex m_lock;
    int m_socket = -1; // while a statement waits
    unsigned long long m_turn = 0; // the statement's number on the connection
    bool m_cut = false;
    bool m_givenUp = false;
};

// One statement's wait on a connection's socket, watched from its start until it goes.
class AnswerWait
{
public:
    AnswerWait(const std::shared_ptr<AnswerLine> &line, int socket, int limitMs);
    ~AnswerWait();
    AnswerWait(const AnswerWait &) = delete;
    AnswerWait &operator=(const AnswerWait &) = delete;

private:
    std::shared_ptr<AnswerLine> m_line;
};

// Sets the query timeout of an ODBC statement (prepared, not yet run); nothing for another
// driver's.
void setOdbcQueryTimeout(const QSqlQuery &statement, int seconds);

} // namespace kv::db
