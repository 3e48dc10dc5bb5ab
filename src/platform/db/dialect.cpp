/*
 * Turns one engine choice, m_engine, into the SQL text, column types and bound values that SQLite,
 * Postgres and SQL Server each need. Nothing here runs a statement: methods return strings or
 * values for a caller to run or bind, and an empty string means the engine has no such statement.
 * Several methods work in pairs that must agree on placeholders and format: listRows with
 * listValues, isOneOf with numberList, numberRanges with numberRangeList, readStateSql with
 * writtenSinceSql. Errors go the other way: failureOf sorts a driver's code and message into a
 * broad kind, and causeOf refines that. storedForm and canonicalText keep dates and times in one
 * form, so that equal moments compare equal.
 */
#include "dialect.h"

#include "database.h"

#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <string>

namespace kv::db {

QString Dialect::qtDriver() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return QStringLiteral("QSQLITE");
    case Engine::Postgres:
        return QStringLiteral("QPSQL");
    case Engine::SqlServer:
        return QStringLiteral("QODBC");
    }
    return {};
}

// The inner switches have no default, so a kind they do not list leaves through the break and gets
// TEXT at the end. Text and Code ignore case by their type on SQLite (NOCASE) and Postgres
// (CITEXT); on SQL Server the database's own collation decides.
QString Dialect::columnType(ColumnKind kind) const
{
    switch (m_engine) {
    case Engine::Sqlite:
        switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Code:
            return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnKind::Integer:
        case ColumnKind::YesNo:
            return QStringLiteral("INTEGER");
        case ColumnKind::Number:
            return QStringLiteral("REAL");
        case ColumnKind::Money:
            return QStringLiteral("NUMERIC");
        case ColumnKind::Date:
            // SQLite gives a column declared DATE, TIME or DATETIME numeric affinity, but a text
            // such as 2024-03-05 is not a number and is kept as text, as storedForm writes it.
            return QStringLiteral("DATE");
        case ColumnKind::Time:
            return QStringLiteral("TIME");
        case ColumnKind::DateTime:
            return QStringLiteral("DATETIME");
        }
        break;
    case Engine::Postgres:
        switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Code:
            return QStringLiteral("CITEXT");
        case ColumnKind::Integer:
            return QStringLiteral("INTEGER");
        case ColumnKind::YesNo:
            return QStringLiteral("BOOLEAN");
        case ColumnKind::Number:
            return QStringLiteral("DOUBLE PRECISION");
        case ColumnKind::Money:
            // Four decimals, the same ten-thousandths in which listValues sends an amount to
            // SQLite.
            return QStringLiteral("NUMERIC(19,4)");
        case ColumnKind::Date:
            return QStringLiteral("DATE");
        case ColumnKind::Time:
            return QStringLiteral("TIME");
        case ColumnKind::DateTime:
            return QStringLiteral("TIMESTAMP");
        }
        break;
    case Engine::SqlServer:
        switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::Code:
            return QStringLiteral("NVARCHAR(255)");
        case ColumnKind::Integer:
            return QStringLiteral("INT");
        case ColumnKind::YesNo:
            return QStringLiteral("BIT");
        case ColumnKind::Number:
            return QStringLiteral("FLOAT");
        case ColumnKind::Money:
            return QStringLiteral("MONEY");
        case ColumnKind::Date:
            return QStringLiteral("DATE");
        case ColumnKind::Time:
            return QStringLiteral("TIME");
        case ColumnKind::DateTime:
            return QStringLiteral("DATETIME");
        }
        break;
    }
    return QStringLiteral("TEXT");
}

// selectTail is everything after the word SELECT, because the limit sits at opposite ends: with n
// = 5 and the tail "a FROM t ORDER BY a", SQL Server gets "SELECT TOP 5 a FROM t ORDER BY a", the
// others "SELECT a FROM t ORDER BY a LIMIT 5".
QString Dialect::selectFirst(int n, const QString &selectTail) const
{
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("SELECT TOP %1 %2").arg(n).arg(selectTail);
    return QStringLiteral("SELECT %1 LIMIT %2").arg(selectTail).arg(n);
}

// Gives an expression the type of a text column, so that on Postgres it compares without regard to
// case, as the CITEXT columns of columnType do.
QString Dialect::asText(const QString &expression) const
{
    switch (m_engine) {
    case Engine::Postgres:
        return QStringLiteral("CAST(%1 AS CITEXT)").arg(expression);
    case Engine::SqlServer:
        return QStringLiteral("CAST(%1 AS NVARCHAR(255))").arg(expression);
    case Engine::Sqlite:
        break;
    }
    return expression; // a comparison with a column takes the column's collation
}

// Gives an expression for the position of needle in haystack, counted from 1, with 0 for not
// found, and with case respected. On Postgres the casts to TEXT are what make case count: citext
// has its own strpos, which ignores it.
QString Dialect::textPosition(const QString &haystack, const QString &needle) const
{
    switch (m_engine) {
    case Engine::Postgres:
        return QStringLiteral("strpos(CAST(%1 AS TEXT), CAST(%2 AS TEXT))").arg(haystack, needle);
    case Engine::SqlServer:
        // CHARINDEX takes the needle first, hence %2 before %1; the binary collation makes it tell
        // upper from lower case.
        return QStringLiteral("CHARINDEX(%2 COLLATE Latin1_General_BIN, %1)").arg(haystack, needle);
    case Engine::Sqlite:
        break;
    }
    return QStringLiteral("instr(CAST(%1 AS TEXT), CAST(%2 AS TEXT))").arg(haystack, needle);
}

// Postgres does not compare a BOOLEAN column with a number, so its literals are words; the INTEGER
// and BIT columns of the other engines take 1 and 0.
QString Dialect::trueLiteral() const
{
    return m_engine == Engine::Postgres ? QStringLiteral("TRUE") : QStringLiteral("1");
}

QString Dialect::falseLiteral() const
{
    return m_engine == Engine::Postgres ? QStringLiteral("FALSE") : QStringLiteral("0");
}

QString Dialect::dateDelimiter() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("#") : QStringLiteral("'");
}

// Without ifMissing, an existing table makes the statement fail with a message that
// isAlreadyExists recognises. SQL Server's CREATE TABLE has no IF NOT EXISTS, so there the name is
// used twice: as a string for OBJECT_ID and as the table to create.
QString Dialect::createTable(const QString &table, const QStringList &columnDefinitions,
                             bool ifMissing) const
{
    const QString body = columnDefinitions.join(QStringLiteral(", "));
    if (!ifMissing)
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, body);
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("IF OBJECT_ID(N'%1', N'U') IS NULL CREATE TABLE %1 (%2)")
            .arg(table, body);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, body);
}

// An index already there under this name is left as it is, even if its columns or uniqueness
// differ; a changed definition therefore needs a new name or a drop first.
QString Dialect::createIndex(const QString &name, const QString &table, const QStringList &columns,
                             bool unique) const
{
    const QString u = unique ? QStringLiteral("UNIQUE ") : QString();
    const QString cols = columns.join(QStringLiteral(", "));
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'%1') "
                              "CREATE %2INDEX %1 ON %3 (%4)")
            .arg(name, u, table, cols);
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)").arg(u, name, table, cols);
}

// Says whether a failed statement may be worth repeating (Transient), whether the connection is
// gone, or neither. The code is trusted before the words: on Postgres and SQLite the message is
// read only when there is no usable code.
Failure Dialect::failureOf(const QString &nativeCode, const QString &text,
                           bool connectionError) const
{
    const QString code = nativeCode.trimmed();
    switch (m_engine) {
    case Engine::Postgres:
        // 40P01 deadlock, 40001 serialization failure, 55P03 lock not available.
        if (code == QLatin1String("40P01") || code == QLatin1String("40001")
            || code == QLatin1String("55P03"))
            return Failure::Transient;
        // Class 08: connection exceptions; 57P01..57P03: the server shutting down or
        // starting; 25P03 and 57P05: the server ended a session idle inside a transaction, or
        // idle, past its bound. A connection dropped under a statement often comes without any
        // code (and one the driver finds closed is lost whatever it said: Database::failed).
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
            || code == QLatin1String("57P02") || code == QLatin1String("57P03")
            || code == QLatin1String("25P03") || code == QLatin1String("57P05"))
            return Failure::ConnectionLost;
        // With a code present, connectionError and the words are not looked at, so an unlisted
        // code is Other even when the driver reports a connection error.
        if (code.isEmpty()
            && (connectionError
                || text.contains(QLatin1String("server closed the connection"),
                                 Qt::CaseInsensitive)
                || text.contains(QLatin1String("no connection to the server"),
                                 Qt::CaseInsensitive)
                || text.contains(QLatin1String("terminating connection"), Qt::CaseInsensitive)
                || text.contains(QLatin1String("connection to server"), Qt::CaseInsensitive)))
            return Failure::ConnectionLost;
        return Failure::Other;
    case Engine::Sqlite: {
        // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
        bool ok = false;
        // The low byte of an extended SQLite code is its primary code: 261 and 517 both give 5
        // (busy), 262 gives 6 (locked). An empty code fails the conversion, which opens the way to
        // the words below.
        const int n = code.toInt(&ok);
        if (ok && ((n & 0xff) == 5 || (n & 0xff) == 6))
            return Failure::Transient;
        if (!ok && (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
                    || text.contains(QLatin1String("database table is locked"),
                                     Qt::CaseInsensitive)))
            return Failure::Transient;
        return Failure::Other;
    }
    case Engine::SqlServer:
        // 1205: chosen as the deadlock victim.
        if (code == QLatin1String("1205") || code == QLatin1String("40001"))
            return Failure::Transient;
        // Here connectionError counts even beside a code, unlike on Postgres; the deadlock test
        // stands first so that a deadlock stays Transient.
        if (code.startsWith(QLatin1String("08")) || connectionError)
            return Failure::ConnectionLost;
        return Failure::Other;
    }
    return Failure::Other;
}

// Refines failureOf: its Transient and ConnectionLost results are settled in the first switch, and
// only Other goes on to the engine's own codes. What nothing recognises is Refused, meaning the
// engine turned the statement down.
Cause Dialect::causeOf(const QString &nativeCode, const QString &text, bool connectionError) const
{
    const QString code = nativeCode.trimmed();
    // Captures text by reference, which is sound because the lambda is used only within this call.
    const auto says = [&text](const char *words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    switch (failureOf(nativeCode, text, connectionError)) {
    case Failure::Transient:
        // 55P03: a row (or named lock) another connection held past the lock timeout.
        if (m_engine == Engine::Sqlite
            || (m_engine == Engine::Postgres && code == QLatin1String("55P03")))
            return Cause::Held;
        // Left for this line are deadlocks and serialization failures on Postgres, and the
        // Transient codes of SQL Server.
        return Cause::Contention;
    case Failure::ConnectionLost:
    case Failure::OutcomeUnknown:
        return Cause::Lost;
    case Failure::Other:
        break;
    }
    switch (m_engine) {
    case Engine::Sqlite: {
        bool ok = false;
        const int n = code.toInt(&ok);
        // A masked code lies between 0 and 255, so -1 can stand for "no number given" without
        // meeting a real one. Extended codes fold here too: 522 gives 10, a disk fault.
        switch (ok ? n & 0xff : -1) {
        case 8: // SQLITE_READONLY
            return Cause::ReadOnly;
        case 10: // SQLITE_IOERR
        case 14: // SQLITE_CANTOPEN
            return Cause::DiskFault;
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return Cause::Damaged;
        case 13: // SQLITE_FULL
            return Cause::DiskFull;
        case -1:
            break;
        // A numeric code that is not listed settles the matter, for example 19, a broken
        // constraint; the words are not consulted.
        default:
            return Cause::Refused;
        }
        // Without a code, from the engine's words.
        if (says("database or disk is full"))
            return Cause::DiskFull;
        if (says("readonly database"))
            return Cause::ReadOnly;
        if (says("malformed") || says("file is not a database"))
            return Cause::Damaged;
        if (says("disk I/O error") || says("unable to open database file"))
            return Cause::DiskFault;
        return Cause::Refused;
    }
    case Engine::Postgres:
        // 53100 disk full, 58030 I/O error, 25006 read-only transaction, XX001 and XX002 data
        // and index corrupted.
        if (code == QLatin1String("53100"))
            return Cause::DiskFull;
        if (code == QLatin1String("58030"))
            return Cause::DiskFault;
        if (code == QLatin1String("25006"))
            return Cause::ReadOnly;
        if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            return Cause::Damaged;
        // The operating system's own wording, read only when the server gave no code.
        if (code.isEmpty() && says("No space left on device"))
            return Cause::DiskFull;
        return Cause::Refused;
    case Engine::SqlServer:
        // 1101 and 1105: a filegroup without room; 9002: the log without room.
        if (code == QLatin1String("1101") || code == QLatin1String("1105")
            || code == QLatin1String("9002"))
            return Cause::DiskFull;
        if (code == QLatin1String("3906"))
            return Cause::ReadOnly;
        return Cause::Refused;
    }
    return Cause::Refused;
}

// Goes by the message alone and tries both wordings whatever the engine: the first is how SQLite
// and Postgres put it, the second how SQL Server does.
bool Dialect::isAlreadyExists(const QString &errorText) const
{
    return errorText.contains(QLatin1String("already exists"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("There is already an object"), Qt::CaseInsensitive);
}

// Builds a call with one placeholder an argument: 3 arguments give "?,?,?". SQL Server uses the
// ODBC escape form and drops the parentheses when there are no arguments; Postgres selects from a
// function and keeps them. SQLite has no stored procedures, so the result is empty.
QString Dialect::procedureCall(const QString &schema, const QString &name, int argCount) const
{
    const QString marks = QStringList(argCount, QStringLiteral("?")).join(QLatin1Char(','));
    const QString qualified = schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
    switch (m_engine) {
    case Engine::SqlServer:
        return argCount == 0 ? QStringLiteral("{CALL %1}").arg(qualified)
                             : QStringLiteral("{CALL %1(%2)}").arg(qualified, marks);
    case Engine::Postgres:
        return QStringLiteral("SELECT %1(%2)").arg(qualified, marks);
    case Engine::Sqlite:
        break;
    }
    return {};
}

// A Postgres ctid is the row's physical place and changes when the row is updated, so it must not
// be kept as a lasting key. SQL Server yields an empty string, which a caller has to check before
// building SQL with it.
QString Dialect::rowId() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return QStringLiteral("rowid");
    case Engine::Postgres:
        return QStringLiteral("ctid");
    case Engine::SqlServer:
        break;
    }
    return {};
}

// Makes missing values sort first or last on each engine. For column a with Missing::Last,
// Postgres gets plain "a", SQLite "a NULLS LAST", and SQL Server a CASE key of 0 or 1 before a.
// SQL Server reaches that CASE only for last, since it sorts nulls first by itself. The list needs
// at least one column, as the words ORDER BY are written regardless.
QString Dialect::orderBy(const QStringList &columns, Missing missing) const
{
    QStringList keys;
    for (const QString &column : columns) {
        // a plain key where the engine puts the missing values there anyway
        if ((missing == Missing::First) == sortsNullsFirst())
            keys << column;
        else if (m_engine == Engine::SqlServer)
            keys << QStringLiteral("CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1").arg(column);
        else
            keys << column
                    + (missing == Missing::First ? QStringLiteral(" NULLS FIRST")
                                                 : QStringLiteral(" NULLS LAST"));
    }
    return QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
}

// Holds for ascending order: Postgres ranks NULL above other values, SQLite and SQL Server below
// them. orderBy relies on this to decide when a plain key is enough.
bool Dialect::sortsNullsFirst() const
{
    return m_engine != Engine::Postgres;
}

bool Dialect::sortsQuickerInProgram() const
{
    return m_engine == Engine::Sqlite;
}

// Matches storedForm, which turns dates and times into text for SQLite only; the two must change
// together.
bool Dialect::keepsDatesAsText() const
{
    return m_engine == Engine::Sqlite;
}

bool Dialect::worthPreparingAhead() const
{
    return m_engine == Engine::Sqlite;
}

// Has to run before tables are created and before any cast to CITEXT, since columnType, asText and
// listRows all name that type. It can be run again without harm, as an installed extension is left
// alone.
QStringList Dialect::schemaPrerequisitesSql() const
{
    if (m_engine == Engine::Postgres)
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
    return {};
}

// Binds the table name first, then the column name, on every engine. Both names are compared
// without regard to case in the column part, and a count of zero means the column is missing.
QString Dialect::columnCountSql() const
{
    if (m_engine == Engine::Sqlite)
        return QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE "
                              "NOCASE");
    return QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                          "LOWER(table_name) = LOWER(?) AND LOWER(column_name) = LOWER(?)");
}

namespace {

// A text as a JSON string, between its quotes.
void appendJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// A text as an element of a server's array literal, between its quotes.
void appendArrayElement(QString &out, const QString &text)
{
    // Quoting each element keeps commas, braces and the word NULL in a text from being read as
    // array syntax; inside the quotes only the quote and the backslash need escaping.
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

QString listText(const QVariant &value)
{
    QString text = value.toString();
    // A zero character is refused with an exception while the list is being built, so no part of
    // such a list reaches the database.
    if (text.contains(QChar(0)))
        throw DbError(nulInTextMessage());
    return text;
}

} // namespace

// Gives a SELECT that turns bound lists into rows with columns c1, c2 and so on, plus n, the row's
// place from 1. The kinds must be those given to listValues, in the same order, and at least one.
// Postgres expects one parameter a column, the other form a single one. For Integer and Text,
// Postgres unnests a BIGINT[] and a CITEXT[] side by side as l(c1, c2, n).
QString Dialect::listRows(const std::vector<ListKind> &kinds) const
{
    QStringList columns;
    if (m_engine == Engine::Postgres) {
        // One array a column, unnested side by side.
        QStringList arrays;
        for (size_t i = 0; i < kinds.size(); ++i) {
            columns << QStringLiteral("c%1").arg(i + 1);
            switch (kinds[i]) {
            case ListKind::Text:
                arrays << QStringLiteral("CAST(? AS CITEXT[])");
                break;
            case ListKind::Integer:
                arrays << QStringLiteral("CAST(? AS BIGINT[])");
                break;
            case ListKind::Money:
                arrays << QStringLiteral("CAST(? AS NUMERIC[])");
                break;
            case ListKind::RowId:
                arrays << QStringLiteral("CAST(? AS TID[])");
                break;
            case ListKind::Date:
                arrays << QStringLiteral("CAST(? AS DATE[])");
                break;
            }
        }
        // Both values go into one arg call, which fills both places of %1, so the selected names
        // and the alias list stay the same.
        return QStringLiteral("SELECT %1, n FROM unnest(%2) WITH ORDINALITY AS l(%1, n)")
            .arg(columns.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
    }
    // One JSON array of rows, each an array of its values. An amount travels as its whole
    // number of ten-thousandths and is divided here, which gives the very double that binding
    // the amount gives.
    for (size_t i = 0; i < kinds.size(); ++i) {
        // JSON positions count from 0 while the column names count from 1, so element 0 becomes
        // c1. Dividing by 10000.0, not 10000, keeps SQLite from dividing whole numbers: 12345
        // gives 1.2345, not 1.
        const QString value = QStringLiteral("json_extract(value, '$[%1]')").arg(i);
        columns << (kinds[i] == ListKind::Money ? value + QStringLiteral(" / 10000.0") : value)
                       + QStringLiteral(" AS c%1").arg(i + 1);
    }
    // json_each numbers an array's elements from 0; adding 1 makes n agree with WITH ORDINALITY.
    return QStringLiteral("SELECT %1, key + 1 AS n FROM json_each(?)")
        .arg(columns.join(QStringLiteral(", ")));
}

// Builds the values to bind for listRows. The rows (1, a) and (2, null) become two values on
// Postgres, {1,2} and {"a",NULL}, and otherwise one, [[1,"a"],[2,null]]. Each row needs a value
// for every kind. No rows give {} a column or [], which select nothing.
QVariantList Dialect::listValues(const std::vector<ListKind> &kinds,
                                 const std::vector<QVariantList> &rows) const
{
    // One value as an element of a server's array literal or of a JSON array.
    const bool server = m_engine == Engine::Postgres;
    const auto append = [server](QString &out, ListKind kind, const QVariant &v) {
        // Written without quotes: a quoted null would arrive as the four-letter text.
        if (v.isNull()) {
            out += server ? QStringLiteral("NULL") : QStringLiteral("null");
            return;
        }
        switch (kind) {
        case ListKind::Text:
            (server ? appendArrayElement : appendJsonString)(out, listText(v));
            return;
        // A real date is written in ISO form whatever the locale; a date that comes as text passes
        // through unchanged, but for the check in listText.
        case ListKind::Date:
            (server ? appendArrayElement : appendJsonString)(
                out, v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : listText(v));
            return;
        // A ctid looks like (0,1) and holds a comma, so it has to be quoted; SQLite's rowid is a
        // plain number.
        case ListKind::RowId:
            if (server)
                appendArrayElement(out, listText(v));
            else
                out += QString::number(v.toLongLong());
            return;
        case ListKind::Integer:
            out += QString::number(v.toLongLong());
            return;
        // 12.5 goes into the JSON as 125000, which listRows divides back; Postgres reads the
        // decimal text into NUMERIC exactly.
        case ListKind::Money: {
            const kv::Money amount = kv::Money::fromVariant(v);
            out += server ? amount.toPlainString() : QString::number(amount.units());
            return;
        }
        }
    };
    if (server) {
        QVariantList arrays;
        // Columns outside, rows inside: the rows are turned on their side, as unnest wants one
        // array a column, all of the same length.
        for (size_t c = 0; c < kinds.size(); ++c) {
            QString array = QStringLiteral("{");
            for (size_t r = 0; r < rows.size(); ++r) {
                if (r > 0)
                    array += QLatin1Char(',');
                append(array, kinds[c], rows[r].at(qsizetype(c)));
            }
            array += QLatin1Char('}');
            arrays << array;
        }
        return arrays;
    }
    QString json = QStringLiteral("[");
    for (size_t r = 0; r < rows.size(); ++r) {
        json += QLatin1String(r > 0 ? ",[" : "[");
        for (size_t c = 0; c < kinds.size(); ++c) {
            if (c > 0)
                json += QLatin1Char(',');
            append(json, kinds[c], rows[r].at(qsizetype(c)));
        }
        json += QLatin1Char(']');
    }
    json += QLatin1Char(']');
    return {json};
}

// The answers differ in kind: on Postgres the list also holds partitioned tables, views and
// foreign tables of the current schema, while SQLite and SQL Server list tables only.
QString Dialect::listTablesSql() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    case Engine::Postgres:
        // From the catalogue itself: information_schema's view of it checks rights row by row
        // and costs a new session 5 ms.
        return QStringLiteral(
            "SELECT c.relname FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'f')");
    case Engine::SqlServer:
        return QStringLiteral("SELECT name FROM sys.tables");
    }
    return {};
}

// IMMEDIATE takes SQLite's write lock at the start. A transaction that read first and asked for
// the lock later could be refused halfway, after its reads were already used.
QString Dialect::beginWriteTransactionSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

// DEFERRED takes no lock until the first read, and what is read from then on is one consistent
// state until endReadSnapshotSql's COMMIT.
QString Dialect::beginReadSnapshotSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("BEGIN DEFERRED") : QString();
}

QString Dialect::endReadSnapshotSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("COMMIT") : QString();
}

// On Postgres the transaction is read only, so any write has to come in another one after it, and
// readStateSql with writtenSinceSql can tell what changed in between. SQLite takes its write lock
// at once instead, so nothing can change.
QString Dialect::beginReadThenWriteSql() const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    return beginWriteTransactionSql();
}

// Keep the returned text: it is the parameter writtenSinceSql binds.
QString Dialect::readStateSql() const
{
    // The first statement of a repeatable read takes its snapshot: this one gives it.
    return m_engine == Engine::Postgres
        ? QStringLiteral("SELECT CAST(pg_current_snapshot() AS TEXT)")
        : QString();
}

// The lock lasts until the transaction ends, so this belongs inside one. It is stricter than
// lockTableSql, which still lets others lock rows for update.
QString Dialect::lockAgainstWritersSql(const QString &table) const
{
    // Plain reads go on; writers, and those that lock rows to write them, wait.
    return m_engine == Engine::Postgres ? QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table)
                                        : QString();
}

// Lists the distinct values of column in rows written since the snapshot bound as the parameter.
// With the current transaction at 4294967306 (low part 10), xmin 7 is placed at 4294967303 and
// xmin 4294967290 at 4294967290, before the wrap. Deleted rows leave nothing to find here. The
// blank after each modulo sign matters: arg would take a digit right behind it for a placeholder.
QString Dialect::writtenSinceSql(const QString &table, const QString &column) const
{
    if (m_engine != Engine::Postgres)
        return {};
    // A row written since the snapshot carries (as xmin) a transaction the snapshot does not
    // see. xmin holds the transaction's number without its epoch: it is placed within the
    // 2^32 transactions up to this one's, where every transaction since the snapshot lies (an
    // older row placed wrongly is only read again, never missed).
    return QStringLiteral(
               "SELECT DISTINCT t.%2 FROM %1 t, (SELECT CAST(CAST(pg_current_xact_id() AS TEXT) "
               "AS BIGINT) AS cur) c WHERE NOT pg_visible_in_snapshot(CAST(CAST(c.cur - ((c.cur "
               "% 4294967296) - CAST(CAST(t.xmin AS TEXT) AS BIGINT) + 4294967296) % 4294967296 "
               "AS TEXT) AS xid8), CAST(? AS pg_snapshot))")
        .arg(table, column);
}

// Unlike rowId, this gives nothing for Postgres, whose ctid is not a number.
QString Dialect::rowNumberColumn() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("_rowid_") : QString();
}

// Lower-casing makes spellings that differ in case fall into one group, and the "C" collation then
// compares bytes, which is cheaper than locale rules. The value selected is thus in lower case on
// Postgres. SQLite's columns already carry NOCASE.
QString Dialect::groupingText(const QString &column) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("LOWER(%1) COLLATE \"C\"").arg(column);
    return column;
}

QString Dialect::pageCacheSql(qint64 size) const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("PRAGMA cache_size = %1").arg(size)
                                      : QString();
}

QString Dialect::pageCacheNowSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("PRAGMA cache_size") : QString();
}

// Counts values, not rows: with 8 columns a statement takes 7500 rows on Postgres and 104
// otherwise.
int Dialect::valuesPerStatement() const
{
    // A server takes up to 65,535 parameters a statement; SQLite binds fastest in statements
    // of a few hundred values.
    return m_engine == Engine::Postgres ? 60000 : 832;
}

// Postgres holds the selected rows until the transaction ends. On SQLite no row lock exists, and a
// transaction begun with beginWriteTransactionSql already keeps other writers out.
QString Dialect::selectForUpdate(const QString &selectTail) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("SELECT %1 FOR UPDATE").arg(selectTail);
    return QStringLiteral("SELECT ") + selectTail;
}

// Rows another transaction holds are passed by without waiting, so fewer than n rows, or none,
// does not mean that no more exist. Several workers can thus each take different rows.
QString Dialect::selectFirstForUpdateUnheld(int n, const QString &selectTail) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("SELECT %1 LIMIT %2 FOR UPDATE SKIP LOCKED").arg(selectTail).arg(n);
    return selectFirst(n, selectTail);
}

// An insert that meets an existing key does nothing instead of failing, so the count of affected
// rows tells whether the row is new. SQLite's OR IGNORE also passes over rows that break NOT NULL
// or CHECK, whereas ON CONFLICT covers only unique and exclusion constraints.
QString Dialect::insertUnlessPresent(const QString &table, const QStringList &columns) const
{
    const QString cols = columns.join(QStringLiteral(", "));
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    switch (m_engine) {
    case Engine::Sqlite:
        return QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)").arg(table, cols, marks);
    case Engine::Postgres:
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
            .arg(table, cols, marks);
    case Engine::SqlServer:
        break;
    }
    // SQL Server gets a plain insert, so there a duplicate key comes back as an error.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks);
}

// Inserts a row whose first column is the next free number and returns that number. The number is
// worked out by the statement, so values are bound only for the columns after the first. If a
// unique key gets in the way, no row is inserted and none is returned.
QString Dialect::insertUnderNextNumber(const QString &table, const QStringList &columns) const
{
    // The numbering column must come first in the list.
    const QString number = columns.value(0);
    QString values;
    // Starts at 1 to leave out the number: three columns give ", ?, ?", placed right behind the
    // subquery.
    for (qsizetype i = 1; i < columns.size(); ++i)
        values += QStringLiteral(", ?");
    const QString cols = columns.join(QStringLiteral(", "));
    // With 41 the highest committed, 42 is tried first, and 43 if another transaction holds 42.
    // MOD brings the number into the range of the INTEGER key: 2147483650 becomes 2. The locks end
    // with the transaction, so a number given up by a rollback can be taken again.
    if (m_engine == Engine::Postgres) {
        // The numbers after the highest committed are tried one by one (generated as they are
        // asked for) until this unit of work holds one: a number another unit of work took and
        // still holds is passed by at once. The lock names the table's numbering and the number
        // (two keys, apart from the one-key locks of named work).
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ((SELECT s.n FROM (SELECT "
                              "generate_series(h.top + 1, h.top + 100000) AS n FROM (SELECT "
                              "COALESCE(MAX(%3), 0) AS top FROM %1) h) s WHERE "
                              "pg_try_advisory_xact_lock(hashtext('%1.%3'), CAST(MOD(s.n, "
                              "2147483648) AS INTEGER)) LIMIT 1)%4) ON CONFLICT DO NOTHING "
                              "RETURNING %3")
            .arg(table, cols, number, values);
    }
    // One more than the highest, or 1 for an empty table. SQLite allows one writer at a time, so
    // no other insert can come between finding the maximum and using it.
    return QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES ((SELECT COALESCE(MAX(%3), 0) + 1 "
                          "FROM %1)%4) RETURNING %3")
        .arg(table, cols, number, values);
}

// Keeps out writers and other holders of this same lock until the transaction ends, while reads go
// on.
QString Dialect::lockTableSql(const QString &table) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table);
    return {};
}

// Takes a lock on a bound name, waiting as long as another holds it, and lets go when the
// transaction ends. Postgres keys the lock by the name's hash, so two names with the same hash
// merely wait for each other. SQLite needs none, having a single writer.
QString Dialect::transactionLockSql() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return {};
    case Engine::Postgres:
        return QStringLiteral("SELECT 1 FROM pg_advisory_xact_lock(hashtext(?))");
    case Engine::SqlServer:
        return QStringLiteral("EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                              "@LockOwner = 'Transaction'");
    }
    return {};
}

} // namespace kv::db

namespace kv::db {

namespace {

// Fixed width, largest unit first: texts in these forms sort in the order of the times they stand
// for.
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

// A day as the file keeps it, "yyyy-MM-dd"; written digit by digit for the years of four
// digits (a day bound into every reading of a day: the locale's formatting costs more than
// the statement's own binding), the others as the locale's formatting writes them.
QString dayText(const QDate &day)
{
    // An invalid day leaves all three at 0 and so takes the toString path, which gives an empty
    // string.
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    if (y < 1000 || y > 9999)
        return day.toString(kDateForm);
    const char16_t text[10] = {
        char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
        char16_t(u'0' + y % 10),   u'-',                          char16_t(u'0' + m / 10),
        char16_t(u'0' + m % 10),   u'-',                          char16_t(u'0' + d / 10),
        char16_t(u'0' + d % 10)};
    // The characters are copied, so the local array may go out of scope.
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// Midnight is stored as the day alone, which dateTimeFrom reads back as midnight; other times
// follow after a blank, as in 2024-03-05 14:30:00. Fractions of a second are dropped, so half a
// second past midnight also counts as midnight.
QString dateTimeText(const QDateTime &at)
{
    const QTime t = at.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dayText(at.date());
    return dayText(at.date()) + QLatin1Char(' ') + t.toString(kTimeForm);
}

// A time of day in any form the program or a packet ever stored.
QTime timeFrom(const QString &text)
{
    // A fixed English locale, so that AM and PM are read the same on a machine set to another
    // language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const char *form : {"HH:mm:ss.zzz", "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(form));
        if (t.isValid())
            return t;
    }
    // Only reached when no 24-hour form fits. The text is put in upper case first, so "2:30 pm" is
    // read as 14:30.
    for (const char *form : {"h:mm:ss AP", "h:mm AP", "hh:mm:ss AP", "hh:mm AP"}) {
        const QTime t = english.toTime(text.toUpper(), QLatin1String(form));
        if (t.isValid())
            return t;
    }
    return {};
}

// Tries the ISO forms first, then a day in the first ten characters followed by a time in any form
// timeFrom knows: 2024-03-05 2:30 PM takes the second way. Returns an invalid value if neither
// fits.
QDateTime dateTimeFrom(const QString &text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QDate d = QDate::fromString(text.left(10), kDateForm);
        if (!d.isValid())
            return {};
        const QString rest = text.mid(10).trimmed();
        // No text after the day means midnight, but text that is not a time makes the whole value
        // invalid, so a time is not lost unnoticed.
        const QTime t = rest.isEmpty() ? QTime(0, 0) : timeFrom(rest);
        if (!t.isValid())
            return {};
        at = QDateTime(d, t);
    }
    return at;
}

} // namespace

// Gives a value the form in which it is stored, for writing and for comparing alike: a search
// value that kept its milliseconds would not equal the stored one. Nulls and types other than
// dates and times pass through unchanged.
QVariant Dialect::storedForm(const QVariant &value) const
{
    if (value.isNull())
        return value;
    if (m_engine != Engine::Sqlite) {
        // A server keeps the typed value; times are kept to the second, as on the file.
        if (value.typeId() == QMetaType::QTime) {
            const QTime t = value.toTime();
            return QTime(t.hour(), t.minute(), t.second());
        }
        if (value.typeId() == QMetaType::QDateTime) {
            QDateTime at = value.toDateTime();
            const QTime t = at.time();
            // Replaces only the time of day; the date and the time zone setting stay.
            at.setTime(QTime(t.hour(), t.minute(), t.second()));
            return at;
        }
        return value;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dayText(value.toDate());
    case QMetaType::QTime:
        return value.toTime().toString(kTimeForm);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    default:
        return value;
    }
}

// Rewrites a stored date or time in the form that storedForm gives for SQLite, so that old and new
// spellings compare equal. A date or time that cannot be read gives an empty string; other kinds
// come back exactly as stored, with their outer blanks.
QString Dialect::canonicalText(ColumnKind kind, const QString &stored)
{
    const QString text = stored.trimmed();
    switch (kind) {
    case ColumnKind::Date: {
        const QDateTime at = dateTimeFrom(text);
        // A time of day behind the date is dropped: 2024-03-05 14:30:00 becomes 2024-03-05.
        return at.isValid() ? at.date().toString(kDateForm) : QString();
    }
    case ColumnKind::Time: {
        QTime t = timeFrom(text);
        if (!t.isValid()) {
            const QDateTime at = dateTimeFrom(text); // a time stored with a date before it
            if (at.isValid())
                t = at.time();
        }
        // Always written in full: 9:05 becomes 09:05:00.
        return t.isValid() ? t.toString(kTimeForm) : QString();
    }
    case ColumnKind::DateTime: {
        const QDateTime at = dateTimeFrom(text);
        return at.isValid() ? dateTimeText(at) : QString();
    }
    default:
        return stored;
    }
}

// Answers true or false at once instead of waiting. The lock belongs to the connection, not to a
// transaction, so it outlives commits and rollbacks until sessionUnlockSql runs on the same
// connection or that connection ends. It shares its keys with transactionLockSql, so the same name
// in both collides.
QString Dialect::trySessionLockSql() const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?))");
    return {};
}

// Must be bound to the name that was locked. Postgres counts repeated locks by one session, so
// each successful lock needs its own unlock.
QString Dialect::sessionUnlockSql() const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))");
    return {};
}

} // namespace kv::db

namespace kv::db {

// Takes the whole list as one parameter, built by numberList, so the statement's text is the same
// for any length and can be prepared once. An empty list matches no row.
QString Dialect::isOneOf(const QString &column) const
{
    return m_engine == Engine::Sqlite
        ? QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column)
        : QStringLiteral("%1 = ANY(CAST(? AS INTEGER[]))").arg(column);
}

namespace {

// A whole number's digits added to a list's text.
void appendNumber(std::string &list, std::int32_t n)
{
    // Long enough for the longest value, -2147483648, which has 11 characters. to_chars writes no
    // closing zero, so the end pointer marks how much to append.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    list.append(digits, end);
}

} // namespace

// The numbers 3 and -7 become [3,-7] for SQLite and {3,-7} for a server, the forms isOneOf
// expects.
QVariant Dialect::numberList(const std::vector<std::int32_t> &numbers) const
{
    // a JSON array on the file, an array literal on a server
    const bool server = m_engine != Engine::Sqlite;
    std::string list;
    // An estimate of 8 characters a number, to spare regrowth; longer numbers still fit, as the
    // string grows when needed.
    list.reserve(numbers.size() * 8 + 2);
    list += server ? '{' : '[';
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            list += ',';
        appendNumber(list, numbers[i]);
    }
    list += server ? '}' : ']';
    return QString::fromLatin1(list.data(), qsizetype(list.size()));
}

// A subquery to join with, one row a range, with columns lo and hi; its single parameter comes
// from numberRangeList. The server form walks the first dimension by subscript because unnest
// would flatten the pairs into single numbers. JSON positions start at 0, array subscripts at 1.
// Whether the ends belong to the range is up to the condition that uses them.
QString Dialect::numberRanges(const QString &alias) const
{
    return m_engine == Engine::Sqlite
        ? QStringLiteral("(SELECT json_extract(value, '$[0]') AS lo, json_extract(value, '$[1]') "
                         "AS hi FROM json_each(?)) %1")
              .arg(alias)
        : QStringLiteral("(SELECT x.a[i][1] AS lo, x.a[i][2] AS hi FROM (SELECT CAST(? AS "
                         "INTEGER[]) AS a) x, generate_subscripts(x.a, 1) AS i) %1")
              .arg(alias);
}

// Ranges 1 to 5 and 9 to 9 become [[1,5],[9,9]] or {{1,5},{9,9}}. Order and overlaps are kept as
// given, and no ranges give [] or {}, from which numberRanges makes no rows.
QVariant Dialect::numberRangeList(const std::vector<std::pair<std::int32_t, std::int32_t>> &ranges) const
{
    const bool server = m_engine != Engine::Sqlite;
    const char open = server ? '{' : '[', close = server ? '}' : ']';
    std::string list;
    list.reserve(ranges.size() * 16 + 2);
    list += open;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            list += ',';
        list += open;
        appendNumber(list, ranges[i].first);
        list += ',';
        appendNumber(list, ranges[i].second);
        list += close;
    }
    list += close;
    return QString::fromLatin1(list.data(), qsizetype(list.size()));
}

// The shared side of transactionLockSql: holders of the shared lock do not hinder one another, but
// they and an exclusive holder of the same name wait for each other. The key must be formed in the
// same way in both.
QString Dialect::transactionSharedLockSql() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return {};
    case Engine::Postgres:
        return QStringLiteral("SELECT 1 FROM pg_advisory_xact_lock_shared(hashtext(?))");
    case Engine::SqlServer:
        return QStringLiteral("EXEC sp_getapplock @Resource = ?, @LockMode = 'Shared', "
                              "@LockOwner = 'Transaction'");
    }
    return {};
}

// Lets the database choose between the exclusive and the shared lock by the condition aloneWhen,
// within one statement; the result is 1 for exclusive and 0 for shared. The name is bound twice,
// once for each branch, after any parameters of the condition itself.
QString Dialect::transactionLockAloneWhenSql(const QString &aloneWhen) const
{
    switch (m_engine) {
    case Engine::Sqlite:
    case Engine::SqlServer:
        return {};
    case Engine::Postgres:
        // Only the branch taken is run: one lock, of one mode.
        return QStringLiteral("SELECT CASE WHEN %1 THEN (SELECT 1 FROM "
                              "pg_advisory_xact_lock(hashtext(?))) ELSE (SELECT 0 FROM "
                              "pg_advisory_xact_lock_shared(hashtext(?))) END")
            .arg(aloneWhen);
    }
    return {};
}

} // namespace kv::db
