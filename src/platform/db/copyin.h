#pragma once

// Many rows streamed into one table by a single statement, where the engine takes such a
// stream (a server's COPY ... FROM STDIN): one round trip for every row, where statements of
// bound values pay the server's parsing and planning of each. The embedded database has no
// such stream; there rows go through statements (rowinserter.h, or the caller's own).

#include "database.h"
#include "nativestatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <string>

typedef struct pg_conn PGconn;

namespace kv::db {

// Meant to run inside the caller's transaction: no other statement may run on the
// connection until finish(). A stream left unfinished (an exception on the way) is abandoned
// when destroyed, and the server keeps none of its rows.
class CopyIn
{
public:
    // The stream into `table`, values in the order of `columns`; none where the connection
    // takes no such stream. Throws DbError when the server refuses it.
    static std::unique_ptr<CopyIn>
    open(const Database &db, const QString &table, const QStringList &columns);
    ~CopyIn();
    CopyIn(const CopyIn &) = delete;
    CopyIn &operator=(const CopyIn &) = delete;

    // `row` holds one value a column: a text as it is (an empty text stays empty, not null),
    // a real in its shortest exact form. Throws DbError on a text holding a NUL character (as
    // Database::exec() refuses it) and when the connection is lost.
    void add(std::span<const StoredValue> row);
    // Ends the stream: the server has taken every row when it returns. Throws DbError with
    // the server's refusal (a value its column cannot take, a lock given up).
    void finish();

private:
    CopyIn(const Database &db, PGconn *conn);
    void send();
    DbError failure(const char *state);

    const Database &m_db;
    PGconn *m_conn;
    std::string m_held;
    bool m_open = true;
};

} // namespace kv::db
