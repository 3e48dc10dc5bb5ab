#pragma once

// The embedded database's own handle under a connection, and a statement on it bound as
// QtSql's driver binds values: the road beneath the statements run for many rows
// (rowinserter.h) and Database::firstRow(). Internal to the database layer.

#include "dialect.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::db {

class Database;
class DbError;

// The embedded database's own connection under `db`, or null (another engine, or closed).
sqlite3 *sqliteHandle(const Database &db);
// The failure as the engine words it, on its file; busy and locked files are transient.
DbError sqliteFailure(sqlite3 *db, int rc);

// One statement prepared on `db`'s handle and run once a row: each value bound as
// Database::exec() binds it (the same stored forms, the same refusal of a text holding a NUL
// character), the first row read as Database::query() reads it. Throws DbError.
class BoundStatement
{
public:
    BoundStatement(sqlite3 *db, const QString &sql);
    ~BoundStatement();
    BoundStatement(const BoundStatement &) = delete;
    BoundStatement &operator=(const BoundStatement &) = delete;

    // Binds the row as QtSql's driver binds it and runs the statement; with `first`, the
    // first row it gives goes there (nothing when it gives none).
    void run(const QVariantList &row, const Dialect &dialect,
             std::optional<QVariantList> *first = nullptr);
    void run(std::span<const QVariant *const> row, const Dialect &dialect,
             std::optional<QVariantList> *first = nullptr);
    // Binds the values and runs the statement through: every row it gives goes into `rows`.
    // Returns the rows it changed (none for a statement that only reads).
    int runThrough(const QVariantList &values, const Dialect &dialect,
                   std::vector<QVariantList> &rows);

private:
    // Binds and runs: the first row into `first`, every row into `all`, where given. The rows
    // it changed.
    int step(std::span<const QVariant *const> row, const Dialect &dialect,
             std::optional<QVariantList> *first, std::vector<QVariantList> *all);
    int bind(int at, const QVariant &in, const Dialect &dialect, size_t slot);
    // The text as UTF-8 in the slot's own buffer, which lives until the next row.
    int bindText(int at, const QString &s, size_t slot);
    DbError error(int rc) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<const QVariant *> m_values; // the row being bound
    QVariantList m_bound;              // values bound in another form, per column
    std::vector<std::string> m_text;   // texts bound as UTF-8, per column
    std::vector<QDate> m_lastDate;     // the day whose text the column's buffer holds
    std::vector<QString> m_lastText;   // the text whose UTF-8 the column's buffer holds
};

} // namespace kv::db
