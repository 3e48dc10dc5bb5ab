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
// that makes it ready (for waitedMs so far), or making step `step` of `steps` itself; a step
// on the shop's rows says how far it is (`done` of `of` `parts`).
struct SchemaProgress
{
    bool otherTill = false;
    int waitedMs = 0;
    int step = 0;
    int steps = 0;
    qint64 done = 0;
    qint64 of = 0;
    QString parts;
    // The head office's list being loaded (deliveredlists.h): its file, its rows so far, and
    // how much of the file is read, in thousandths.
    QString list;
    qint64 listRows = 0;
    int listPermille = 0;
};
using SchemaProgressObserver = std::function<void(const SchemaProgress &)>;

// Work on the shop's rows that making the shop database ready takes beside its tables: rows an
// earlier version left for this one to finish. The subsystem whose rows they are registers it
// at start-up; each runs as a step of its own after the tables' steps, under the same lock and
// told in the same notice. It commits in pieces as it goes, so that what it did stays done if
// the program is ended meanwhile, and the next start goes on from there.
struct ReadyingStep
{
    QString parts; // what its progress counts ("old receipts")
    // Whether anything is left to do: read at every start, before any lock is taken.
    std::function<bool(kv::db::Database &)> due;
    // Does what is left, telling how far it is as it goes (done of `of`).
    std::function<void(kv::db::Database &, const std::function<void(qint64 done, qint64 of)> &)>
        run;
};
void addReadyingStep(ReadyingStep step);

// On a server shared by several tills one till at a time creates or upgrades the shop's
// tables, under a lock of the server's; a till that finds it taken waits (its observer hears
// of it once it waited a second, and again every second) at most schemaWaitLimitMs(), then
// reads what the other till made.
inline constexpr int kSchemaWaitLimitMs = 10 * 60 * 1000;
int schemaWaitLimitMs();
void setSchemaWaitLimitMs(int limitMs); // tests; 0 restores kSchemaWaitLimitMs

// The head office's name and the chain code a new shop database holds in its settings row
// (sysinfo's hoName and hoInitial) until the head office's lists bring the chain's own.
QString undeliveredHeadOfficeName();
QString undeliveredChainCode();

// Creates every table, index and delivered row of a new shop database, in one transaction;
// nothing when another till made them meanwhile. `withTables` runs inside that transaction once
// the tables are made, so that what it writes comes with them or not at all (the head office's
// lists: createShopWithLists in deliveredlists.h).
void createShopSchema(kv::db::Database &db, const SchemaProgressObserver &progress = {},
                      const std::function<void()> &withTables = {});
// Runs `work` while this till alone may set the shop's tables up or bring them up to date (on a
// server, under the lock createShopSchema and upgradeShopSchema take; the file has none).
void underSchemaLock(kv::db::Database &db, const std::function<void()> &work);
// The version recorded in the database; 0 when none is.
int storedSchemaVersion(const kv::db::Database &db);
// Brings an older shop database up to currentSchemaVersion(), each step in a transaction of
// its own, then runs the readying steps that have work left (none: nothing is locked). Throws
// kv::db::DbError.
void upgradeShopSchema(kv::db::Database &db, const SchemaProgressObserver &progress = {});
// Whether upgradeShopSchema has anything to do: the tables are behind this version, or a
// readying step has work left.
bool shopNeedsReadying(kv::db::Database &db);
// True when the database holds the shop's tables.
bool isShopDatabase(const kv::db::Database &db);

// CREATE TABLE text of one table for the database's engine.
QString createTableSql(const kv::db::Dialect &dialect, const TableDef &table, bool ifMissing);

} // namespace kv::core
