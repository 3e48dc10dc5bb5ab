#include "dialect.h"

#include <QDateTime>
#include <QLocale>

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

QString Dialect::selectFirst(int n, const QString &selectTail) const
{
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("SELECT TOP %1 %2").arg(n).arg(selectTail);
    return QStringLiteral("SELECT %1 LIMIT %2").arg(selectTail).arg(n);
}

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

QString Dialect::textPosition(const QString &haystack, const QString &needle) const
{
    switch (m_engine) {
    case Engine::Postgres:
        return QStringLiteral("strpos(CAST(%1 AS TEXT), CAST(%2 AS TEXT))").arg(haystack, needle);
    case Engine::SqlServer:
        return QStringLiteral("CHARINDEX(%2 COLLATE Latin1_General_BIN, %1)").arg(haystack, needle);
    case Engine::Sqlite:
        break;
    }
    return QStringLiteral("instr(CAST(%1 AS TEXT), CAST(%2 AS TEXT))").arg(haystack, needle);
}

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
        // starting. A connection dropped under a statement often comes without any code.
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
            || code == QLatin1String("57P02") || code == QLatin1String("57P03"))
            return Failure::ConnectionLost;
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
        if (code.startsWith(QLatin1String("08")) || connectionError)
            return Failure::ConnectionLost;
        return Failure::Other;
    }
    return Failure::Other;
}

bool Dialect::isAlreadyExists(const QString &errorText) const
{
    return errorText.contains(QLatin1String("already exists"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("There is already an object"), Qt::CaseInsensitive);
}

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

QString Dialect::listTablesSql() const
{
    switch (m_engine) {
    case Engine::Sqlite:
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    case Engine::Postgres:
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema()");
    case Engine::SqlServer:
        return QStringLiteral("SELECT name FROM sys.tables");
    }
    return {};
}

QString Dialect::beginWriteTransactionSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

QString Dialect::beginReadSnapshotSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("BEGIN DEFERRED") : QString();
}

QString Dialect::endReadSnapshotSql() const
{
    return m_engine == Engine::Sqlite ? QStringLiteral("COMMIT") : QString();
}

QString Dialect::selectForUpdate(const QString &selectTail) const
{
    if (m_engine == Engine::Postgres)
        return QStringLiteral("SELECT %1 FOR UPDATE").arg(selectTail);
    return QStringLiteral("SELECT ") + selectTail;
}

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
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks);
}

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

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

QString dateTimeText(const QDateTime &at)
{
    const QTime t = at.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return at.date().toString(kDateForm);
    return at.date().toString(kDateForm) + QLatin1Char(' ') + t.toString(kTimeForm);
}

// A time of day in any form the program or a packet ever stored.
QTime timeFrom(const QString &text)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const char *form : {"HH:mm:ss.zzz", "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(form));
        if (t.isValid())
            return t;
    }
    for (const char *form : {"h:mm:ss AP", "h:mm AP", "hh:mm:ss AP", "hh:mm AP"}) {
        const QTime t = english.toTime(text.toUpper(), QLatin1String(form));
        if (t.isValid())
            return t;
    }
    return {};
}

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
        const QTime t = rest.isEmpty() ? QTime(0, 0) : timeFrom(rest);
        if (!t.isValid())
            return {};
        at = QDateTime(d, t);
    }
    return at;
}

} // namespace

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
            at.setTime(QTime(t.hour(), t.minute(), t.second()));
            return at;
        }
        return value;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(kDateForm);
    case QMetaType::QTime:
        return value.toTime().toString(kTimeForm);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    default:
        return value;
    }
}

QString Dialect::canonicalText(ColumnKind kind, const QString &stored)
{
    const QString text = stored.trimmed();
    switch (kind) {
    case ColumnKind::Date: {
        const QDateTime at = dateTimeFrom(text);
        return at.isValid() ? at.date().toString(kDateForm) : QString();
    }
    case ColumnKind::Time: {
        QTime t = timeFrom(text);
        if (!t.isValid()) {
            const QDateTime at = dateTimeFrom(text); // a time stored with a date before it
            if (at.isValid())
                t = at.time();
        }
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

} // namespace kv::db
