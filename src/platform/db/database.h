#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>
#include <vector>

namespace kv::db {

// A statement the engine rejected, or a field that is not there. Carries the engine's own
// wording; never the statement's bound values (they may hold secrets).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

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
    bool createIfMissing = false; // SQLite: make a new empty file when there is none
    bool readOnly = false;        // SQLite: only look; nothing, not even the journal mode, changes
};

// A static, read-only snapshot of a query's rows, read by position and by name.
// Walks like the record sets the screens were written against: eof(), moveNext().
class RecordSet
{
public:
    RecordSet() = default;
    RecordSet(QSqlRecord header, std::vector<QSqlRecord> rows);

    bool isEmpty() const { return m_rows.empty(); }
    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return m_header.count(); }
    QString fieldName(int index) const { return m_header.fieldName(index); }
    int indexOf(const QString &name) const { return m_header.indexOf(name); }

    bool eof() const { return m_pos >= m_rows.size(); }
    bool bof() const { return m_rows.empty(); }
    void moveFirst() { m_pos = 0; }
    void moveNext()
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    void move(int row) { m_pos = size_t(row); }
    int position() const { return int(m_pos); }

    // Current row. Throws DbError at the end of the set or for an unknown field.
    QVariant field(int index) const;
    QVariant field(const QString &name) const;
    QVariant operator[](int index) const { return field(index); }
    QVariant operator[](const QString &name) const { return field(name); }

    // Any row, without moving.
    QVariant value(int row, int index) const;
    QVariant value(int row, const QString &name) const;

    const QSqlRecord &header() const { return m_header; }

private:
    const QSqlRecord &current() const;
    int checkedIndex(const QString &name) const;

    QSqlRecord m_header;
    std::vector<QSqlRecord> m_rows;
    size_t m_pos = 0;
};

// One connection to a database. Every value is bound: statements carry '?' placeholders
// and the values travel beside them.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or reopens) the connection. On failure returns false and errorText() holds the
    // engine's own wording.
    bool open(const ConnectionSpec &spec);
    void close();
    bool isOpen() const;
    QString errorText() const { return m_error; }

    const Dialect &dialect() const { return m_dialect; }
    Engine engine() const { return m_dialect.engine(); }
    QString connectionName() const { return m_name; }
    QSqlDatabase handle() const;

    // Reads rows. Throws DbError.
    RecordSet query(const QString &sql, const QVariantList &values = {}) const;
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement without rows; returns the rows it touched. Throws DbError.
    int exec(const QString &sql, const QVariantList &values = {}) const;

    bool tableExists(const QString &table) const;

    // Transactions nest: only the outermost one commits or rolls back for real.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

private:
    QString m_name;
    Dialect m_dialect;
    QString m_error;
    int m_depth = 0;
    bool m_rollbackOnly = false;
};

// Commit or roll back: whatever leaves the scope without commit() is rolled back.
class Transaction
{
public:
    explicit Transaction(Database &db)
        : m_db(db)
    {
        m_db.beginTransaction();
    }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_db.commit();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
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
