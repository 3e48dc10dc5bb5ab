#pragma once

// The shop database's tables as the program declares them, and the steps that bring an older
// file up to them.

#include "platform/db/database.h"

#include <QString>

#include <vector>

namespace kv::core {

struct ColumnDef
{
    const char *name;
    kv::db::ColumnKind kind;
};

struct TableDef
{
    const char *name;
    std::vector<ColumnDef> columns;
};

// Every table of the shop database, columns in stored order.
const std::vector<TableDef> &shopTables();
const TableDef *findTable(const QString &name);

// The version the program's schema is at. Raise it with each new migration below.
int currentSchemaVersion();

// Creates every table, index and delivered row of a new shop database, in one transaction.
void createShopSchema(kv::db::Database &db);
// The version recorded in the database; 0 when none is.
int storedSchemaVersion(const kv::db::Database &db);
// Brings an older shop database up to currentSchemaVersion(). Throws kv::db::DbError.
void upgradeShopSchema(kv::db::Database &db);
// True when the database holds the shop's tables.
bool isShopDatabase(const kv::db::Database &db);

// CREATE TABLE text of one table for the database's engine.
QString createTableSql(const kv::db::Dialect &dialect, const TableDef &table, bool ifMissing);

} // namespace kv::core
