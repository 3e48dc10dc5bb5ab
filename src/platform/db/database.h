#pragma once

// The database layer: connections, transactions, statements and record sets over QtSql, the
// same on both engines.
//
// Rows are read one of two ways:
// - a small result (a look-up, a list for a box, a few sums) with query(): a RecordSet
//   holding its rows, read by position or name and walked as often as wanted; firstRow()
//   and scalar() for one row or one value;
// - many rows (a report's lines, a period's bills, a table copied or checked row by row) with
//   kv::db::Cursor (cursor.h): one statement walked forward once, its columns read by type,
//   natively on the embedded database, never holding the rows there.
//
// This header gives the whole layer's core; each part stands in a header of its own, by what
// it is about: one connection (connection.h: Database, ConnectionSpec, the waits for a held
// file or held rows, Command), the units of work on it (transaction.h: Transaction,
// SessionWork, ReadThenWrite, ReadSnapshot, LargerPageCache), the rows of a small result
// (recordset.h: RecordSet) and the failures (dberror.h: DbError, SentCommit, OutcomeUnknown).

#include "connection.h"
#include "dberror.h"
#include "recordset.h"
#include "transaction.h"
