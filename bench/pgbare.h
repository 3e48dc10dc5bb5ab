#pragma once

// A connection of the server's own client library, for the bare runs a benchmark pairs the
// program's work with on PostgreSQL.

#include "platform/db/database.h"

#include <QString>

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace kv::bench {

// Connected to `spec`'s database; throws when the server cannot be reached.
inline PGconn *pgConnect(const kv::db::ConnectionSpec &spec)
{
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                .arg(spec.host)
                                .arg(spec.port)
                                .arg(spec.user, spec.database)
                                .toUtf8();
    PGconn *db = PQconnectdb(info.constData());
    if (PQstatus(db) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the server: ") + PQerrorMessage(db));
    return db;
}

} // namespace kv::bench
