/*
 * Copies rows between SQLite databases through the plain C API, in two halves that share a
 * StoredTable. The reading half turns a select's result into typed cells and builds the matching
 * INSERT from the result's column names. The writing half prepares that text once and replays the
 * rows in the order they were read.
 */
#include "storedrows.h"

#include <cstdio>

namespace kv::bench {

StoredTable readStoredTable(sqlite3 *db, const std::string &table, const std::string &select)
{
    StoredTable t;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "stored rows: %s\n", sqlite3_errmsg(db));
        return t;
    }
    const int columns = sqlite3_column_count(st);
    std::string names, marks;
    for (int c = 0; c < columns; ++c) {
        // Columns a and b give the names "a","b" and the marks ?,? so each cell's position matches
        // its placeholder.
        names += std::string(c ? ",\"" : "\"") + sqlite3_column_name(st, c) + "\"";
        marks += c ? ",?" : "?";
    }
    t.insert = "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")";
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Cell> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // SQLite types each value, not the column, so the type is asked again for every row.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row[size_t(c)] = sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                row[size_t(c)] = sqlite3_column_double(st, c);
                break;
            // The cell stays std::monostate, which insertStoredTable binds as NULL.
            case SQLITE_NULL:
                break;
            default:
                row[size_t(c)] = std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                             size_t(sqlite3_column_bytes(st, c)));
            }
        }
        t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return t;
}

void insertStoredTable(sqlite3 *db, const StoredTable &t)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, t.insert.c_str(), -1, &st, nullptr);
    for (const std::vector<Cell> &row : t.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            // Parameters count from 1, so cell 0 binds to parameter 1.
            const int i = int(c) + 1;
            if (const auto *n = std::get_if<sqlite3_int64>(&row[c]))
                sqlite3_bind_int64(st, i, *n);
            else if (const auto *d = std::get_if<double>(&row[c]))
                sqlite3_bind_double(st, i, *d);
            else if (const auto *s = std::get_if<std::string>(&row[c]))
                sqlite3_bind_text(st, i, s->data(), int(s->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(st, i);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
        // The statement must be reset before it can take the next row's values, also after a
        // failed step.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

} // namespace kv::bench
