#pragma once

// Many rows written into one table through one statement prepared once, bound as
// Database::exec() binds them; the embedded database's own statements, which bind and read
// values exactly as the file keeps them, are in nativestatement.h.

#include "database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kv::db {

class BoundStatement;

// Writes rows into `table`, values in the order of `columns`, as Database::exec() would bind
// them (the same stored forms, the same refusal of a text holding a NUL character). Meant to
// run inside the caller's transaction.
//
// On SQLite each row is one run of a single-row INSERT prepared once and bound straight
// through the engine, so add() has written the row when it returns. A server engine pays a
// round trip per statement, so there rows are gathered into multi-row statements of about
// 2,000 values; finish() writes what is still gathered. A row that fails throws DbError, as
// does finish(); rows gathered but not finished are dropped with the inserter.
//
// With RowNumbers::Given each row may bring the number it is to get, where the engine lets
// the program number a table's rows (the file's "_rowid_", Dialect::rowNumberColumn();
// lastRowNumber() in rownumbers.h gives the table's last): rows added with the numbers after
// it go in the order of those numbers, whatever order they are added in. A row without a
// number, and every row on an engine that numbers its rows itself (a server), gets the
// engine's.
class RowInserter
{
public:
    enum class RowNumbers { Engine, Given };

    RowInserter(const Database &db, const QString &table, const QStringList &columns,
                RowNumbers numbers = RowNumbers::Engine);
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    // `row` holds one value a column. Throws DbError.
    void add(const QVariantList &row);
    // The same, the values where `row` points (they need not outlive the call).
    void add(std::span<const QVariant *const> row);
    // The same, at `number` where rows are numbered as given (RowNumbers::Given); else, or
    // without a number, where the engine puts it.
    void add(std::optional<qint64> number, std::span<const QVariant *const> row);
    // Writes the rows still gathered. Throws DbError.
    void finish();
    qint64 written() const { return m_written; }

    // All of `rows`, then finish().
    static qint64 insertAll(const Database &db, const QString &table, const QStringList &columns,
                            const std::vector<QVariantList> &rows);

private:
    void addRow(std::span<const QVariant *const> row);
    void flush();

    const Database &m_db;
    bool m_numbered;   // the rows' numbers bound first, as given
    QVariant m_number; // the number of the row being added
    std::vector<const QVariant *> m_numberedRow;
    QString m_head;    // INSERT INTO t (columns) VALUES
    QString m_oneRow;  // (?,?,…)
    int m_columns;
    int m_rowsPerStatement;
    std::unique_ptr<BoundStatement> m_sqlite;
    QVariantList m_pending;
    int m_pendingRows = 0;
    QString m_fullSql; // the statement of a full batch, made once
    qint64 m_written = 0;
};

} // namespace kv::db
