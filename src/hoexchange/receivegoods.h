#pragma once

// The Receive Goods command as rules: the goods packet brought by the shop's medium into the
// incoming packet folder, opened, refused when a challan of it was received before, and its
// pieces counted for the receiving window.

#include "packetfetch.h"
#include "transferdrive.h"

#include "platform/archive/archive.h"
#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace kv::hoexchange {

// What the receiving window is handed: whose packet, where it is, how many pieces it holds.
// The live pull hands the same.
struct ReceiveSession
{
    QString shopName;
    QString packetFolder;
    double pieceCount = 0;
};

enum class Medium { PenDrive, Email, Http };
// "By Pen Drive", "By E-mail"; every other medium ("By HTTP", "By FTP", …) receives by HTTP.
Medium mediumOf(const QString &transferMedia);

// "There is no data for <shop>.", then what was looked for (a sentence) and how the shop's
// name is kept, which the head office's names must match.
QString noDataMessage(const QString &shopName, const QString &lookedFor);
QString noInternetMessage();                         // "There is no available internet conection to receive data."
QString notForShopMessage(const QString &shopName);  // "The received packet is not for <shop>."
QString damagedPacketMessage();                      // "The received packet is damaged."

// The size limits: [Exchange] MaxArchiveMiB (64) and [Exchange] MaxPacketMiB (256).
kv::archive::Limits packetLimits();

// The archive's <shop>G/Recive Product.dll (either slash, any case) put in place as the
// incoming packet, through a fresh temporary folder; nothing changes when it is refused or
// `cancel` stops the check (*cancelled is set then, and no notice is given).
std::optional<kv::ui::Notice> unpackGoodsArchive(const QString &archive, const QString &shopName,
                                                 const kv::archive::Limits &limits,
                                                 const std::atomic<bool> *cancel = nullptr,
                                                 bool *cancelled = nullptr);
// The packet of the drive's folder <root>/<shop>G put in place; the drive keeps its copy.
std::optional<kv::ui::Notice> copyFromDrive(const QString &driveRoot, const QString &shopName);

// The packet's challans, in order.
QStringList packedChallans(kv::db::Database &packet);
// The first of the challans the shop has received already, or nothing.
std::optional<QString> firstReceivedChallan(kv::db::Database &shop, const QStringList &challans);
// The packet's pieces that carry a goods id.
double countPackedPieces(kv::db::Database &packet);

struct ReceiveOutcome
{
    std::optional<kv::ui::Notice> notice;   // the refusal, when there is one
    std::optional<ReceiveSession> session;  // the packet accepted: open on `packet`
};

// Fetches the archive of the network medium into the file given; stops when the flag is set.
using PacketFetch = std::function<FetchResult(const QString &archive, const std::atomic<bool> &cancel)>;

// How the command reaches the world; the program's own roads unless a test gives others.
struct ReceiveRoads
{
    Medium medium = Medium::PenDrive;
    QString shopName;
    std::function<bool()> internetConnected;
    PacketFetch fetch;
    std::function<std::vector<kv::drives::Volume>()> volumes;
};

// The network road up to the packet in the incoming folder, off the window's thread: the
// archive fetched into `staging` (the staging folder), checked, and its packet put in place;
// the staging keeps nothing. A refusal, or nothing when the packet is in place or the work
// was stopped (*cancelled says which; nothing is put in place then). `checking` is called
// when the archive has come and its check begins.
std::optional<kv::ui::Notice> fetchGoodsPacket(const QString &shopName, const QString &staging,
                                               const kv::archive::Limits &limits,
                                               const PacketFetch &fetch,
                                               const std::atomic<bool> &cancel, bool *cancelled,
                                               const std::function<void()> &checking = {});
QString checkingPacketMessage(); // "Checking the received packet..."

// The packet in the incoming folder opened on `packet`, refused when a challan of it was
// received before, and its pieces counted (the window's thread: it reads the shop). A refused
// packet is closed and its incoming folder removed.
ReceiveOutcome acceptGoodsPacket(kv::db::Database &shop, kv::db::Database &packet, const QString &shopName);

// Runs the command up to the receiving window: fetch or copy, unpack, open on `packet`,
// check and count. A refused packet is closed and its incoming folder removed.
ReceiveOutcome receiveGoods(kv::db::Database &shop, kv::db::Database &packet, const ReceiveRoads &roads);

} // namespace kv::hoexchange
