/*
 * Finds the removable volume used for transfers and decides whether it is the shop's registered
 * one. currentVolumes asks a replaced source first, then the folder setting, then the mounted
 * volumes; findTransferDrive picks one volume and looks it up in MSysDV. zunik_FindTransferDrive
 * joins the two and leaves the result in three globals, while transferDriveIsThere asks for the
 * volumes afresh and does not read those globals.
 */
#include "transferdrive.h"

#include "core/session.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>

bool gTransferDriveFound = false;
bool gTransferDriveRegistered = false;
QString gTransferDriveRoot;

namespace kv::hoexchange {

namespace {

VolumeSource &source()
{
    // Built on first use and empty until setVolumeSource fills it; currentVolumes takes an empty
    // function to mean no replacement.
    static VolumeSource s;
    return s;
}

} // namespace

TransferDrive findTransferDrive(kv::db::Database &db, const std::vector<kv::drives::Volume> &volumes)
{
    for (const kv::drives::Volume &v : volumes) {
        if (!v.ready || v.kind != kv::drives::VolumeKind::Removable)
            continue;
        TransferDrive d;
        d.found = true;
        d.root = v.root;
        d.label = v.label;
        d.serial = v.serial;
        // Label and serial must match in the same MSysDV row. With no such row the drive is still
        // returned as found, but unregistered.
        d.registered = !db.query(QStringLiteral("SELECT dVolumeName FROM MSysDV WHERE "
                                                "dVolumeName = ? AND dSerialNumber = ?"),
                                 {v.label, v.serial})
                            .isEmpty();
        return d;
    }
    return {};
}

void setVolumeSource(VolumeSource s)
{
    source() = std::move(s);
}

std::vector<kv::drives::Volume> currentVolumes()
{
    if (source())
        return source()();
    const QString folder = kv::setting(QStringLiteral("Exchange/TransferDrive")).toString().trimmed();
    if (!folder.isEmpty())
        return {kv::drives::folderVolume(folder)};
    return kv::drives::mountedVolumes();
}

bool transferDriveIsThere(const QString &root)
{
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    // Both paths are made absolute and cleaned before comparing, so /media/stick/ and /media/stick
    // count as the same place.
    const QString wanted = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    for (const kv::drives::Volume &v : currentVolumes())
        if (v.ready && QDir::cleanPath(QFileInfo(v.root).absoluteFilePath()) == wanted)
            return true;
    return false;
}

QString driveNotMatchingMessage()
{
    return QStringLiteral("Removable device does not match. Use the drive registered for this "
                          "shop, or register this one: View, Option, Change Device, Show, then "
                          "Update.");
}

QString noDriveMessage()
{
    return QStringLiteral("There is no removale device conected.");
}

} // namespace kv::hoexchange

void zunik_FindTransferDrive()
{
    const kv::hoexchange::TransferDrive d
        = kv::hoexchange::findTransferDrive(gShopConnection, kv::hoexchange::currentVolumes());
    gTransferDriveFound = d.found;
    gTransferDriveRegistered = d.registered;
    if (d.found)
        gTransferDriveRoot = d.root;
}
