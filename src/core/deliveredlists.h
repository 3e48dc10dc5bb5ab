#pragma once

// The lists the head office delivers with a shop (headofficelists.h: areas, the chain's shops,
// product groups, designations, discount cards, banks, expense heads, customers, employees and
// their posts, and products), and its own name and the chain code (sysinfo's hoName and
// hoInitial). They come as files in Help/Delivered/ beside the program, one CSV file per list
// named after its table ("Product.csv", "sysinfo.csv"): UTF-8, the first line the table's column
// names, then one row a line; dates as yyyy-mm-dd, amounts and numbers with a point and no
// grouping. A list is filled from its file when its table holds no rows: when the shop database
// is made, in the same transaction as its tables, and at a later start for a list still waiting
// then. The head office's name and chain code are its word: at every start, a sysinfo.csv that
// holds another name or chain code than the settings row replaces them (a chain code the head
// office corrected); a name that differs from the row's by direction marks alone, which no one
// sees, is the row's. A file is read as a stream, each row written as it is read; a fault
// anywhere undoes every row of its file.

#include "schema.h"

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <optional>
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

// The head office's name and chain code as the settings row held them before the head office's
// sysinfo.csv replaced them, and after.
struct HeadOfficeChange
{
    QString file; // the file's path
    QString nameBefore, codeBefore;
    QString nameAfter, codeAfter;
};

struct DeliveredLoad
{
    QStringList filled; // the tables filled from their files ("sysinfo": its row changed)
    std::vector<ListRefusal> refused;
    std::optional<HeadOfficeChange> headOffice; // the settings row's name or chain code changed
    void add(const DeliveredLoad &other);
};

// Fills every delivered list that waits for its file in `folder`, when there is one, and puts the
// head office's name and chain code of its sysinfo.csv into the settings row when they differ from
// it, inside the caller's transaction, telling `progress` which file it reads and how far (about
// every tenth of a second). A file that cannot be read whole (a column the table does not have, a
// value not of its column's kind, a key twice, a line with more or fewer values than the first line
// names; an empty chain code, one of one character or more than three, or not of letters and
// digits (an invisible character in it named, and where it stands); an empty or too long head
// office's name) is refused at its first fault, and nothing of it stays written. Throws
// kv::db::DbError when the database fails.
DeliveredLoad loadDeliveredLists(kv::db::Database &db, const QString &folder,
                                 const SchemaProgressObserver &progress = {});

// Makes a new shop database (createShopSchema) with the lists whose files `folder` holds filled
// in the same transaction; nothing when another till made it meanwhile. Throws
// kv::db::DbError.
DeliveredLoad createShopWithLists(kv::db::Database &db, const QString &folder,
                                  const SchemaProgressObserver &progress = {});

// Whether a file in `folder` waits for its table (the table holds no rows; sysinfo.csv: it
// holds another name or chain code than the settings row, or it cannot be taken, which the load
// tells). Only reads.
bool deliveredListsWaiting(kv::db::Database &db, const QString &folder);

// A later start: the lists still empty whose file is there now are filled (and the head office's
// name and chain code taken when they differ), in one transaction,
// one till at a time (the server's lock of the tables' set-up). Nothing is locked when no file
// waits. Throws kv::db::DbError.
DeliveredLoad fillWaitingDeliveredLists(kv::db::Database &db, const QString &folder,
                                        const SchemaProgressObserver &progress = {});

// What the start tells, once, when the load brought the chain code or the employees and codes
// of the shop's employees (those whose current post is at the shop; before the shop is set up,
// or while none is posted there, the chain's, all of the head office's list) do not begin with
// the chain code, which card attendance looks for at the start of every identity card's code;
// empty otherwise. It says which of the two it counted.
QString chainCodeNotice(kv::db::Database &db, const DeliveredLoad &load);

// What the start tells when the head office's sysinfo.csv changed the name or chain code the
// shop had from the head office before: both, before and after. Empty when nothing changed, and
// when the row held the name and chain code a new shop database is made with (their delivery).
QString headOfficeChangeNotice(const DeliveredLoad &load);

// What the start tells of the refused files; empty when none was refused.
QString deliveredRefusalNotice(const DeliveredLoad &load);

} // namespace kv::core
