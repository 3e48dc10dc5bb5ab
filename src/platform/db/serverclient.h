#pragma once

// The server's client library under the portable layer's driver, for the database layer's
// own use (cursor_server.cpp, copyin.cpp, serverclient.cpp): the driver has loaded the library
// already, and its functions are looked up there at their first use (lazylib.h), so the
// program does not link it. Each file names the further functions it calls the same way.

#include "database.h"

#include <QSqlError>

#include <libpq-fe.h>

#include "platform/lazylib.h"

#define PQresultStatus KV_LAZY("libpq.so.5", PQresultStatus)
#define PQresultErrorField KV_LAZY("libpq.so.5", PQresultErrorField)
#define PQerrorMessage KV_LAZY("libpq.so.5", PQerrorMessage)
#define PQstatus KV_LAZY("libpq.so.5", PQstatus)
#define PQclear KV_LAZY("libpq.so.5", PQclear)

namespace kv::db {

// The driver's own connection to the server, where it is the client library's; none on the
// embedded database.
PGconn *serverConnection(const Database &db);

// A statement's failure on `conn` (`sqlState`: the server's code for it, or none) as the
// portable layer's driver words it, a connection's failure where the connection is gone; for
// Database::failed() to tell.
QSqlError serverError(PGconn *conn, const char *sqlState);
// The same worded with `message` (the server's own words for it).
QSqlError serverError(PGconn *conn, const char *sqlState, const char *message);
// The failure a result of the client library's holds, in its own words (the connection's
// last words where it has none): a result read back among others sent together, whose words
// the connection no longer holds.
QSqlError resultError(PGconn *conn, const PGresult *result);

} // namespace kv::db
