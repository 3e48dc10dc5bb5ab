#pragma once

// What every road of the exchange shares: the packet files and folders, the private staging
// folder of the network media, the goods packet's tables, and how a packet is opened.
//
// Packets are SQLite files (the names of files, folders and tables and the column positions
// are the head office's; the column names and types are ours).

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kv::hoexchange {

QString goodsPacketFileName(); // "Recive Product.dll"
QString sendPacketFileName();  // "Send Data.dll"

// <program folder>/<shop name>G, and the goods packet in it.
QString incomingFolder(const QString &shopName);
QString incomingPacket(const QString &shopName);
// True when the shop name can name a folder of its own under the program folder: not empty,
// no separator, not "." or "..".
bool isFolderName(const QString &shopName);
// <program folder>/<shop name>, and the send packet in it.
QString outgoingFolder(const QString &shopName);
QString outgoingPacket(const QString &shopName);

// The private staging folder of the network media: [Exchange] Staging, by default
// "kelvora-exchange" under the user's cache folder; made the owner's only (0700) when missing.
// Empty when it cannot be made.
QString stagingFolder();

// One column of a packet table, in packet position order.
struct PacketColumn
{
    QString name;
    kv::db::ColumnKind kind;
    bool blob = false; // holds bytes (the employee's photo)
};

// A packet table, declared once: what makes it, fills it, reads it and stores it reads this.
struct PacketTable
{
    QString name;
    std::vector<PacketColumn> columns;
    // A master list: the position of the column it is keyed on, -1 for none. A master list is
    // read in the order of its key, and each of its rows overwrites the first shop row of its
    // key (or is added); the pull puts one row of a key into the packet.
    int key = -1;
    // Only the shop's current row of a key is overwritten (an employee's posting with Status
    // "1"); the packet then holds every row of a key (each posting of an employee).
    bool currentOnly = false;

    bool isMasterList() const { return key >= 0; }
    // The key column's name; empty for none.
    QString keyColumn() const { return key >= 0 ? columns.at(size_t(key)).name : QString(); }
};

// The eight tables of the goods packet, in the order the import reads them: the challan's
// lines and pieces, then the master lists, stored in this order.
const std::vector<PacketTable> &goodsPacketTables();
const PacketTable &goodsPacketTable(const QString &name);

// A packet table shaped like a shop table: its first `columnCount` columns (all when -1), in
// stored order.
PacketTable shopShapedPacketTable(const QString &shopTable, int columnCount = -1);

// Creates an empty goods packet at `path` (replacing none: the file must not exist).
// Throws kv::db::DbError.
void createGoodsPacket(const QString &path);
// Creates an empty packet with these tables at `path` (the file must not exist).
// Throws kv::db::DbError.
void createPacket(const QString &path, const std::vector<PacketTable> &tables);

// Opens an existing packet file on `db` (never creating one). False with the reason when the
// file is missing or is not a database.
bool openPacket(kv::db::Database &db, const QString &path, QString *error = nullptr);

} // namespace kv::hoexchange
