#pragma once

// Rows as SQLite holds them, read from one file and written into another by a bare C-API
// loop: what the bare side of a benchmark writes.

#include <sqlite3.h>

#include <string>
#include <variant>
#include <vector>

namespace kv::bench {

// A stored value as SQLite holds it.
using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;

struct StoredTable
{
    std::string insert; // INSERT INTO "t" ("columns") VALUES (?, …)
    std::vector<std::vector<Cell>> rows;
};

// The rows `select` (SELECT * FROM "table" …) reads, with the insert that writes them back.
StoredTable readStoredTable(sqlite3 *db, const std::string &table, const std::string &select);

// Inserts the table's rows by one statement prepared once (the caller holds the transaction).
void insertStoredTable(sqlite3 *db, const StoredTable &table);

} // namespace kv::bench
