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

struct PacketTable
{
    QString name;
    std::vector<PacketColumn> columns;
};

// The eight tables of the goods packet, in the order the import reads them.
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

// Opens the packet of the current exchange on gExchangeConnection (closing what it held):
// the send packet while gExchangeDirection is "-1", the goods packet of gPacketName
// otherwise; binds gExchangeCommand to it. Reports nothing; the connection stays closed when
// the file cannot be opened.
void zunik_OpenExchangeDatabase();
