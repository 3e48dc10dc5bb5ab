#pragma once

// The lists the head office delivers with a shop: areas, the chain's shops, product groups,
// designations, discount cards, banks, expense heads, customers, employees and their posts,
// and products. They come as files in Help/Delivered/ beside the program, one CSV file per
// list named after its table ("Product.csv"): UTF-8, the first line the table's column names,
// then one row a line; dates as yyyy-mm-dd, amounts and numbers with a point and no grouping.
// A list is filled from its file when its table holds no rows: when the shop database is made,
// in the same transaction as its tables, and at a later start for a list still empty then.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kv::core {

// The delivered lists' tables, in the order they are filled.
const QStringList &deliveredTables();
// Help/Delivered beside the program.
QString deliveredFolder();

// A file that could not be read whole: where (its line, and the column to blame when there is
// one) and why.
struct ListRefusal
{
    QString file; // the file's path
    int line = 0; // 0: the file as a whole
    int column = 0; // from 1; 0: the line as a whole
    QString columnName;
    QString why;
    // "<file>, line 4, column 6 (CreationDate): <why>"
    QString text() const;
};

struct DeliveredLoad
{
    QStringList filled; // the tables filled from their files
    std::vector<ListRefusal> refused;
    void add(const DeliveredLoad &other);
};

// Fills every delivered table that holds no rows from its file in `folder`, when there is one,
// inside the caller's transaction. A file is read whole before anything of it is written: one
// that cannot be (a column the table does not have, a value not of its column's kind, a key
// twice, a line with more or fewer values than the first line names) is refused, and nothing
// of it is written. Throws kv::db::DbError when the database fails.
DeliveredLoad loadDeliveredLists(kv::db::Database &db, const QString &folder);

// Whether a file in `folder` waits for its table (the table holds no rows). Only reads.
bool deliveredListsWaiting(kv::db::Database &db, const QString &folder);

// A later start: the lists still empty whose file is there now are filled, in one transaction,
// one till at a time (the server's lock of the tables' set-up). Nothing is locked when no file
// waits. Throws kv::db::DbError.
DeliveredLoad fillWaitingDeliveredLists(kv::db::Database &db, const QString &folder);

// What the start tells of the refused files; empty when none was refused.
QString deliveredRefusalNotice(const DeliveredLoad &load);

} // namespace kv::core
