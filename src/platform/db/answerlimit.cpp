#include "answerlimit.h"

#include "platform/lazylib.h"

#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

// The ODBC driver manager is loaded by the portable layer's ODBC driver already.
#define SQLSetStmtAttr KV_LAZY("libodbc.so.2", SQLSetStmtAttr)

namespace kv::db {

using Clock = std::chrono::steady_clock;

// The one thread that watches the statements with a limit: it sleeps until the earliest
// limit, and cuts the statements still waiting then.
class AnswerWatch
{
public:
    static AnswerWatch &the()
    {
        static AnswerWatch watch;
        return watch;
    }

    void
    watch(const std::shared_ptr<AnswerLine> &line, unsigned long long turn, Clock::time_point until)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_due.emplace(until, Due {line, turn});
        }
        m_wake.notify_one();
    }

    ~AnswerWatch()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Due
    {
        std::weak_ptr<AnswerLine> line;
        unsigned long long turn = 0;
    };

    void run()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_stop) {
            if (m_due.empty()) {
                m_wake.wait(hold);
                continue;
            }
            const Clock::time_point first = m_due.begin()->first;
            if (Clock::now() < first) {
                m_wake.wait_until(hold, first);
                continue;
            }
            const Due due = m_due.begin()->second;
            m_due.erase(m_due.begin());
            if (const std::shared_ptr<AnswerLine> line = due.line.lock()) {
                const std::lock_guard<std::mutex> holdLine(line->m_lock);
                // Only the statement it was armed for, still waiting: never a later one.
                if (line->m_socket >= 0 && line->m_turn == due.turn) {
                    ::shutdown(line->m_socket, SHUT_RDWR);
                    line->m_cut = true;
                }
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, Due> m_due;
    bool m_stop = false;
    std::thread m_thread;
};

bool AnswerLine::cut() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_cut;
}

void AnswerLine::giveUp()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_givenUp = true;
    // The socket is shut down, never closed: the connection's own thread closes it.
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        m_cut = true;
    }
}

AnswerWait::AnswerWait(const std::shared_ptr<AnswerLine> &line, int socket, int limitMs)
    : m_line(line)
{
    unsigned long long turn = 0;
    {
        const std::lock_guard<std::mutex> hold(line->m_lock);
        line->m_socket = socket;
        line->m_cut = line->m_givenUp;
        if (line->m_givenUp) {
            // Given up before it began: it fails at once.
            ::shutdown(socket, SHUT_RDWR);
            return;
        }
        turn = ++line->m_turn;
    }
    AnswerWatch::the().watch(line, turn, Clock::now() + std::chrono::milliseconds(limitMs));
}

AnswerWait::~AnswerWait()
{
    const std::lock_guard<std::mutex> hold(m_line->m_lock);
    m_line->m_socket = -1;
}

void setOdbcQueryTimeout(const QSqlQuery &statement, int seconds)
{
    // The ODBC driver's statement is its driver manager's handle.
    const QSqlResult *result = statement.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid()
        || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
        return;
    SQLHANDLE handle = *static_cast<const SQLHANDLE *>(h.constData());
    if (handle)
        SQLSetStmtAttr(handle,
                       SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                       0);
}

} // namespace kv::db
