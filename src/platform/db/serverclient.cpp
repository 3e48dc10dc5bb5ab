// The database layer's own calls into the server's client library, beneath the portable
// layer's driver: the driver's connection, a failure worded as the driver words it, and a look
// at an idle connection that sends nothing.

#include "serverclient.h"

#include "answerlimit.h"

#include <algorithm>
#include <QDate>
#include <QSqlDriver>
#include <QSqlField>

#include <poll.h>

#define PQbackendPID KV_LAZY("libpq.so.5", PQbackendPID)
#define PQconsumeInput KV_LAZY("libpq.so.5", PQconsumeInput)
#define PQexec KV_LAZY("libpq.so.5", PQexec)
#define PQsendQuery KV_LAZY("libpq.so.5", PQsendQuery)
#define PQgetvalue KV_LAZY("libpq.so.5", PQgetvalue)
#define PQntuples KV_LAZY("libpq.so.5", PQntuples)
#define PQgetResult KV_LAZY("libpq.so.5", PQgetResult)
#define PQisBusy KV_LAZY("libpq.so.5", PQisBusy)
#define PQsetNoticeProcessor KV_LAZY("libpq.so.5", PQsetNoticeProcessor)
#define PQsocket KV_LAZY("libpq.so.5", PQsocket)
#define PQtransactionStatus KV_LAZY("libpq.so.5", PQtransactionStatus)
#define PQescapeLiteral KV_LAZY("libpq.so.5", PQescapeLiteral)
#define PQfreemem KV_LAZY("libpq.so.5", PQfreemem)
#define PQnfields KV_LAZY("libpq.so.5", PQnfields)
#define PQgetisnull KV_LAZY("libpq.so.5", PQgetisnull)
#define PQgetlength KV_LAZY("libpq.so.5", PQgetlength)
#define PQftype KV_LAZY("libpq.so.5", PQftype)
#define PQcmdTuples KV_LAZY("libpq.so.5", PQcmdTuples)
#define PQresultErrorMessage KV_LAZY("libpq.so.5", PQresultErrorMessage)

namespace kv::db {

PGconn *serverConnection(const Database &db)
{
    const QSqlDriver *driver = db.handle().driver();
    const QVariant h = driver ? driver->handle() : QVariant();
    if (!h.isValid()
        || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

QSqlError serverError(PGconn *conn, const char *sqlState)
{
    return serverError(conn, sqlState, PQerrorMessage(conn));
}

QSqlError resultError(PGconn *conn, const PGresult *result)
{
    const char *said = result ? PQresultErrorMessage(result) : nullptr;
    return serverError(conn, result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr,
                       said && *said ? said : PQerrorMessage(conn));
}

QSqlError serverError(PGconn *conn, const char *sqlState, const char *message)
{
    const QString code = sqlState ? QString::fromLatin1(sqlState) : QString();
    QString text = QString::fromUtf8(message);
    if (!code.isEmpty())
        text += QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("QPSQL: Unable to execute statement"),
                     text,
                     PQstatus(conn) == CONNECTION_OK ? QSqlError::StatementError
                                                     : QSqlError::ConnectionError,
                     code);
}

int serverSocket(const Database &db)
{
    PGconn *conn = db.engine() == Engine::Postgres ? serverConnection(db) : nullptr;
    return conn ? PQsocket(conn) : -1;
}

PGconn *Database::serverForStatement() const
{
    holdStreamedRows();
    reconnectIfLost();
    if (!isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return serverConnection(*this);
}

namespace {

// The text of a statement whose '?'s stand for values, each replaced by the server's own quoted
// literal of the value's text (a message of several statements takes no bound values), a null
// by NULL. Empty when the client library could not quote a value.
QByteArray withLiterals(PGconn *conn, const QSqlDriver *driver, const QString &sql,
                        const QVariantList &values)
{
    QByteArray out;
    qsizetype next = 0;
    for (const char c : sql.toUtf8()) {
        if (c != '?' || next >= values.size()) {
            out += c;
            continue;
        }
        const QVariant &value = values.at(next++);
        if (value.isNull()) {
            out += "NULL";
            continue;
        }
        // Only values the program makes itself travel unbound: a date, a number (an amount is
        // bound as one), a yes/no, a date and time, or a name of letters, digits, blanks and
        // ".-_" (a lock's name, a day's key). Any other text is never put into a statement's
        // text, however quoted.
        const int type = value.typeId();
        if (type == QMetaType::QDateTime) {
            // As the driver binds it: its own literal of the moment, made from the value alone.
            QSqlField field(QString(), QMetaType(QMetaType::QDateTime));
            field.setValue(value);
            out += driver->formatValue(field).toUtf8();
            continue;
        }
        const bool ownKind = type == QMetaType::QDate || type == QMetaType::Int
            || type == QMetaType::LongLong || type == QMetaType::UInt
            || type == QMetaType::ULongLong || type == QMetaType::Bool
            || type == QMetaType::Double;
        if (!ownKind) {
            const QString name = value.toString();
            const bool plainName = type == QMetaType::QString
                && std::all_of(name.cbegin(), name.cend(), [](QChar ch) {
                       return (ch.isLetterOrNumber() && ch.unicode() < 128)
                           || ch == u' ' || ch == u'.' || ch == u'-' || ch == u'_';
                   });
            if (!plainName)
                throw DbError(QStringLiteral("A value of this kind cannot be sent with other "
                                             "statements in one message."));
        }
        const QByteArray text = type == QMetaType::QDate
            ? value.toDate().toString(Qt::ISODate).toUtf8()
            : value.toString().toUtf8();
        char *literal = PQescapeLiteral(conn, text.constData(), size_t(text.size()));
        if (!literal)
            return {};
        out += literal;
        PQfreemem(literal);
    }
    // A value without its mark would be dropped unseen (the statements' own text holds no '?').
    if (next != values.size())
        throw DbError(QStringLiteral("A statement was given more values than it has places for."));
    return out;
}

// A result's rows, as the portable layer's driver reads a date, a whole number and a yes/no;
// any other value as its text, a null as a null QVariant.
std::vector<QVariantList> rowsOf(const PGresult *r)
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(PQntuples(r)));
    for (int i = 0; i < PQntuples(r); ++i) {
        QVariantList &row = rows.emplace_back();
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, i, c)) {
                row << QVariant();
                continue;
            }
            const QString text = QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c));
            switch (PQftype(r, c)) {
            case 1082: // date
                row << QDate::fromString(text, Qt::ISODate);
                break;
            case 20: case 21: case 23: // int8, int2, int4
                row << text.toLongLong();
                break;
            case 16: // bool
                row << (text == QLatin1String("t"));
                break;
            default:
                row << text;
            }
        }
    }
    return rows;
}

} // namespace

std::vector<StatementOutcome> Database::serverTogether(const std::vector<Statement> &statements) const
{
    if (statements.empty())
        return {};
    const StatementWait through(*this);
    // Outside a transaction a statement that met a held row is sent again while the wait for
    // it goes on, as every statement is.
    for (;;) {
        PGconn *conn = serverForStatement();
        if (!conn)
            throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        QByteArray message;
        for (const Statement &s : statements) {
            // The values as they are bound (a moment to the second).
            QVariantList values;
            values.reserve(s.values.size());
            for (const QVariant &v : s.values)
                values << dialect().storedForm(v);
            const QByteArray text = withLiterals(conn, handle().driver(), s.sql, values);
            if (text.isEmpty())
                throw failed(serverError(conn, nullptr));
            if (!message.isEmpty())
                message += "; ";
            message += text;
        }
        // Each statement of one message reads what is stored as it starts. The answer holds a
        // result of each statement, up to the first that failed: every one is taken.
        std::vector<StatementOutcome> out;
        out.reserve(statements.size());
        bool ok = false;
        std::string code;
        // What the driver left of its last statement's answer is let go first, as every
        // statement sent whole lets it go.
        while (PGresult *left = PQgetResult(conn)) {
            const ExecStatusType status = PQresultStatus(left);
            PQclear(left);
            // A copy under way answers so for ever; the message is then refused below.
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
                break;
        }
        if (PQsendQuery(conn, message.constData()) == 1) {
            ok = true;
            while (PGresult *r = PQgetResult(conn)) {
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
                    StatementOutcome &o = out.emplace_back();
                    if (status == PGRES_TUPLES_OK)
                        o.rows = rowsOf(r);
                    else
                        o.touched = QByteArray(PQcmdTuples(r)).toInt();
                } else if (ok) {
                    ok = false;
                    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                    code = state ? state : "";
                }
                PQclear(r);
            }
        }
        if (ok && out.size() == statements.size())
            return out;
        const DbError e = failed(serverError(conn, code.empty() ? nullptr : code.c_str()));
        if (m_depth > 0 || !(e.isTransient() && e.cause() == Cause::Held) || !m_wait.rows
            || m_wait.spent)
            throw e;
        throwIfLost();
    }
}

void Database::beginOnServer()
{
    PGconn *conn = serverConnection(*this);
    if (!conn)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_transaction = {};
    // The transaction's number is taken now, in the round trip of its BEGIN: a COMMIT whose
    // answer never comes is looked up by it (storedAfterAll). A server that takes no changes
    // (read-only, a standby) gives none: there is nothing such a transaction could store.
    PGresult *begun = PQexec(conn,
                             "BEGIN; SELECT CASE WHEN pg_is_in_recovery() OR "
                             "current_setting('transaction_read_only') = 'on' THEN NULL ELSE "
                             "CAST(pg_current_xact_id() AS text) END");
    if (PQresultStatus(begun) != PGRES_TUPLES_OK || PQntuples(begun) != 1) {
        const QSqlError error
            = serverError(conn, begun ? PQresultErrorField(begun, PG_DIAG_SQLSTATE) : nullptr);
        PQclear(begun);
        // A BEGIN that went through is not left open behind the failure.
        if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
            PQclear(PQexec(conn, "ROLLBACK"));
        throw failed(error);
    }
    m_transaction
        = {QString::fromLatin1(PQgetvalue(begun, 0, 0)), PQbackendPID(conn), serverAndDatabase()};
    PQclear(begun);
}

bool Database::endedWhileIdle() const
{
    // A walk's rows still coming are the walk's to read.
    if (engine() != Engine::Postgres || !m_statements || m_streaming)
        return false;
    PGconn *conn = serverConnection(*this);
    if (!conn)
        return false;
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    // The driver reads a statement's rows and leaves the rest of its answer (the server's word
    // that it is ready again) for the next statement to take: taken here, as far as it has
    // come (the walks' rows were taken before).
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        if (PQconsumeInput(conn) == 0)
            return true;
        // The server's farewell behind it comes to no statement: the client library would
        // print it on the program's error output. The connection's end is what tells it.
        const PQnoticeProcessor told
            = PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
        while (!PQisBusy(conn)) {
            PGresult *rest = PQgetResult(conn);
            if (!rest)
                break;
            PQclear(rest);
        }
        PQsetNoticeProcessor(conn, told, nullptr);
        if (PQstatus(conn) != CONNECTION_OK)
            return true;
    }
    // A connection between statements is sent nothing by the server but its farewell when it
    // ends the session, and then the connection's end. Whatever is there is read, never
    // blocking (the client library keeps it for the next statement, as it would have read it
    // then): a connection whose end was read is closed. Nothing there: as far as can be known
    // without asking the server, the connection stands.
    const int socket = PQsocket(conn);
    for (int look = 0; look < 4 && socket >= 0; ++look) {
        pollfd waiting {socket, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0)
            return false;
        if (PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK)
            return true;
    }
    return false;
}

} // namespace kv::db
