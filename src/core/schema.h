#pragma once

// The shop database's tables as the program declares them, and the steps that bring an older
// file up to them.

#include "platform/db/database.h"

#include <QString>

#include <functional>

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

// What the start can show of the shop database being made ready: waiting for another till
// that makes it ready (for waitedMs so far), or making step `step` of `steps` itself.
struct SchemaProgress
{
    bool otherTill = false;
    int waitedMs = 0;
    int step = 0;
    int steps = 0;
};
using SchemaProgressObserver = std::function<void(const SchemaProgress &)>;

// On a server shared by several tills one till at a time creates or upgrades the shop's
// tables, under a lock of the server's; a till that finds it taken waits (its observer hears
// of it once it waited a second, and again every second) at most schemaWaitLimitMs(), then
// reads what the other till made.
inline constexpr int kSchemaWaitLimitMs = 10 * 60 * 1000;
int schemaWaitLimitMs();
void setSchemaWaitLimitMs(int limitMs); // tests; 0 restores kSchemaWaitLimitMs

// Creates every table, index and delivered row of a new shop database, in one transaction;
// nothing when another till made them meanwhile.
void createShopSchema(kv::db::Database &db, const SchemaProgressObserver &progress = {});
// The version recorded in the database; 0 when none is.
int storedSchemaVersion(const kv::db::Database &db);
// Brings an older shop database up to currentSchemaVersion(), each step in a transaction of
// its own. Throws kv::db::DbError.
void upgradeShopSchema(kv::db::Database &db, const SchemaProgressObserver &progress = {});
// True when the database holds the shop's tables.
bool isShopDatabase(const kv::db::Database &db);

// CREATE TABLE text of one table for the database's engine.
QString createTableSql(const kv::db::Dialect &dialect, const TableDef &table, bool ifMissing);

} // namespace kv::core
