#pragma once

// This computer's row of MSysDV (toolbar, backup drive and interval): the row whose
// ComputerName is this computer's name, else the first row, as the toolbar switch reads it.

#include "platform/db/database.h"

#include <QString>
#include <QVariantList>

namespace kv::core {

// The given columns ("backupdrive, backupinterval") of this computer's row; no row when the
// table is empty. Throws kv::db::DbError.
kv::db::RecordSet readMachineSettings(kv::db::Database &db, const QString &computerName,
                                      const QString &columns);
// "col = ?, ..." with their values on this computer's row only; the rows changed.
int writeMachineSettings(kv::db::Database &db, const QString &computerName,
                         const QString &assignments, const QVariantList &values);

} // namespace kv::core
