#include "receivegoods.h"

#include "exchangefiles.h"
#include "goodsimport.h"

#include "platform/outsidewords.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kv::hoexchange {

using kv::ui::Icon;
using kv::ui::Notice;

Medium mediumOf(const QString &transferMedia)
{
    if (transferMedia == QLatin1String("By Pen Drive"))
        return Medium::PenDrive;
    if (transferMedia == QLatin1String("By E-mail"))
        return Medium::Email;
    return Medium::Http;
}

QString noDataMessage(const QString &shopName, const QString &lookedFor)
{
    QString text = QStringLiteral("There is no data for ") + shopName + QLatin1Char('.');
    if (!lookedFor.isEmpty())
        text += QStringLiteral("\n\n") + lookedFor
              + QStringLiteral("\n\nThe shop's name is written exactly as this program keeps it "
                               "(Application Initialization shows it); the head office must "
                               "use the same name, letter for letter.");
    return text;
}

QString noInternetMessage()
{
    return QStringLiteral("There is no available internet conection to receive data.");
}

QString notForShopMessage(const QString &shopName)
{
    return QStringLiteral("The received packet is not for ") + shopName + QLatin1Char('.');
}

QString damagedPacketMessage()
{
    return QStringLiteral("The received packet is damaged.");
}

QString checkingPacketMessage()
{
    return QStringLiteral("Checking the received packet...");
}

kv::archive::Limits packetLimits()
{
    const qint64 mib = 1024 * 1024;
    kv::archive::Limits l;
    l.maxArchiveBytes = kv::setting(QStringLiteral("Exchange/MaxArchiveMiB"), 64).toLongLong() * mib;
    l.maxEntryBytes = kv::setting(QStringLiteral("Exchange/MaxPacketMiB"), 256).toLongLong() * mib;
    return l;
}

namespace {

// What is above its limit: the archive, the packet in it, or another file beside the packet.
QString tooLargeMessage(const QString &entry, const QString &wanted, const kv::archive::Limits &limits)
{
    const qint64 mib = 1024 * 1024;
    if (entry.isEmpty())
        return archiveTooLargeMessage(limits.maxArchiveBytes);
    if (kv::archive::entryKey(entry) == kv::archive::entryKey(wanted))
        return QStringLiteral("The received packet is larger than %1 MiB.").arg(limits.maxEntryBytes / mib);
    return QStringLiteral("The received archive is refused: besides the packet it holds \"%1\", "
                          "which is larger than %2 MiB.")
        .arg(kv::outsideWords(entry, kv::kOutsideValueShown))
        .arg(limits.maxEntryBytes / mib);
}

// The packet file of `source` becomes the incoming packet (the folder made afresh).
std::optional<Notice> putInPlace(const QString &source, const QString &shopName)
{
    const QString folder = incomingFolder(shopName);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder) || !QFile::copy(source, incomingPacket(shopName)))
        return Notice {QStringLiteral("The received packet could not be put in %1.").arg(folder),
                       {}, Icon::Critical, {}};
    QFile::setPermissions(incomingPacket(shopName), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::nullopt;
}

} // namespace

std::optional<Notice> unpackGoodsArchive(const QString &archive, const QString &shopName,
                                         const kv::archive::Limits &limits,
                                         const std::atomic<bool> *cancel, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Notice {scratch.errorString(), {}, Icon::Critical, {}};
    const QString unpacked = scratch.filePath(goodsPacketFileName());
    const QString wanted = shopName + QStringLiteral("G/") + goodsPacketFileName();
    const kv::archive::ExtractResult r = kv::archive::extractOne(archive, wanted, unpacked, limits, cancel);
    switch (r.status) {
    case kv::archive::ExtractStatus::Extracted:
        // The last look: a stop asked for now still leaves nothing in place.
        if (cancel && cancel->load())
            break;
        return putInPlace(unpacked, shopName);
    case kv::archive::ExtractStatus::Cancelled:
        break;
    case kv::archive::ExtractStatus::NotFound:
        return Notice {notForShopMessage(shopName), {}, Icon::Exclamation, {}};
    case kv::archive::ExtractStatus::TooLarge:
        return Notice {tooLargeMessage(r.entry, wanted, limits), {}, Icon::Exclamation, {}};
    case kv::archive::ExtractStatus::Damaged:
    case kv::archive::ExtractStatus::Unsafe:
        return Notice {damagedPacketMessage(), {}, Icon::Exclamation, {}};
    }
    if (cancelled)
        *cancelled = true;
    return std::nullopt;
}

std::optional<Notice> copyFromDrive(const QString &driveRoot, const QString &shopName)
{
    const QString folder = QDir(driveRoot).filePath(shopName + QLatin1Char('G'));
    const QFileInfo packet(QDir(folder).filePath(goodsPacketFileName()));
    if (!QFileInfo(folder).isDir() || !packet.isFile() || packet.isSymLink())
        return Notice {noDataMessage(shopName,
                                     QStringLiteral("No %2 was found in the folder %1 on the drive.")
                                         .arg(QDir::toNativeSeparators(folder),
                                              goodsPacketFileName())),
                       {}, Icon::Information, {}};
    if (packet.size() > packetLimits().maxEntryBytes)
        return Notice {QStringLiteral("The received packet is larger than %1 MiB.")
                           .arg(packetLimits().maxEntryBytes / (1024 * 1024)),
                       {}, Icon::Exclamation, {}};
    return putInPlace(packet.filePath(), shopName);
}

QStringList packedChallans(kv::db::Database &packet)
{
    const kv::db::RecordSet rows = packet.query(
        QStringLiteral("SELECT DISTINCT Billno FROM ReceiveProduct ORDER BY Billno"));
    QStringList challans;
    for (int i = 0; i < rows.recordCount(); ++i)
        challans << rows.value(i, 0).toString();
    return challans;
}

std::optional<QString> firstReceivedChallan(kv::db::Database &shop, const QStringList &challans)
{
    for (const QString &billNo : challans) {
        if (!shop.query(QStringLiteral("SELECT Billno FROM ReceiveProduct WHERE Billno = ?"), {billNo})
                 .isEmpty())
            return billNo;
    }
    return std::nullopt;
}

double countPackedPieces(kv::db::Database &packet)
{
    return packet
        .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE Pid IS NOT NULL AND Pid <> ''"))
        .toDouble();
}

std::optional<Notice> fetchGoodsPacket(const QString &shopName, const QString &staging,
                                       const kv::archive::Limits &limits, const PacketFetch &fetch,
                                       const std::atomic<bool> &cancel, bool *cancelled,
                                       const std::function<void()> &checking)
{
    *cancelled = false;
    if (staging.isEmpty())
        return Notice {QStringLiteral("The staging folder could not be made."), {}, Icon::Critical, {}};
    const QString archive = QDir(staging).filePath(goodsArchiveName(shopName));
    QFile::remove(archive);
    const FetchResult fetched = fetch(archive, cancel);
    if (fetched.status == FetchResult::Status::Cancelled || cancel.load()) {
        QFile::remove(archive);
        *cancelled = true;
        return std::nullopt;
    }
    if (fetched.status == FetchResult::Status::Failed) {
        QFile::remove(archive);
        return Notice {fetched.error, {}, Icon::Critical, {}};
    }
    if (!QFileInfo(archive).isFile())
        return Notice {noDataMessage(shopName, fetched.lookedFor), {}, Icon::Information, {}};
    if (checking)
        checking();
    const std::optional<Notice> unpacked = unpackGoodsArchive(archive, shopName, limits, &cancel, cancelled);
    QFile::remove(archive);
    return unpacked;
}

ReceiveOutcome acceptGoodsPacket(kv::db::Database &shop, kv::db::Database &packet, const QString &shopName)
{
    auto dropPacket = [&](const QString &text) {
        packet.close();
        QDir(incomingFolder(shopName)).removeRecursively();
        return ReceiveOutcome {Notice {text, {}, Icon::Exclamation, {}}, std::nullopt};
    };
    packet.close();
    if (!openPacket(packet, incomingPacket(shopName)))
        return dropPacket(damagedPacketMessage());
    QStringList challans;
    double pieces = 0;
    try {
        challans = packedChallans(packet);
        pieces = countPackedPieces(packet);
    } catch (const kv::db::DbError &) {
        // Kept: a packet that cannot be read is damaged; it is dropped with that message.
        return dropPacket(damagedPacketMessage());
    }
    // The shop's own database failing is not the packet's fault: that goes to the net.
    if (firstReceivedChallan(shop, challans))
        return dropPacket(alreadyReceivedMessage());
    return {std::nullopt, ReceiveSession {shopName, incomingFolder(shopName), pieces}};
}

ReceiveOutcome receiveGoods(kv::db::Database &shop, kv::db::Database &packet, const ReceiveRoads &roads)
{
    const QString shopName = roads.shopName;
    auto refuse = [](const QString &text, Icon icon) {
        return ReceiveOutcome {Notice {text, {}, icon, {}}, std::nullopt};
    };
    packet.close();

    if (roads.medium != Medium::PenDrive) {
        if (!roads.internetConnected())
            return refuse(noInternetMessage(), Icon::Critical);
        const std::atomic<bool> never {false};
        bool cancelled = false;
        if (std::optional<Notice> refused
            = fetchGoodsPacket(shopName, stagingFolder(), packetLimits(), roads.fetch, never, &cancelled))
            return {refused, std::nullopt};
    } else {
        const TransferDrive drive = findTransferDrive(shop, roads.volumes());
        gTransferDriveFound = drive.found;
        gTransferDriveRegistered = drive.registered;
        if (drive.found)
            gTransferDriveRoot = drive.root;
        if (!drive.registered)
            return drive.found ? refuse(driveNotMatchingMessage(), Icon::Exclamation)
                               : refuse(noDriveMessage(), Icon::Critical);
        if (std::optional<Notice> copied = copyFromDrive(drive.root, shopName))
            return {copied, std::nullopt};
    }
    return acceptGoodsPacket(shop, packet, shopName);
}

} // namespace kv::hoexchange
