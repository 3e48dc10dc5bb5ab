#pragma once

// The transfer drive: the first removable volume, and whether it is the one registered for
// this shop in MSysDV (volume name and serial number).

#include "platform/db/database.h"
#include "platform/drives/drives.h"

#include <QString>

#include <functional>
#include <vector>

namespace kv::hoexchange {

struct TransferDrive
{
    bool found = false;
    bool registered = false;
    QString root;
    QString label;
    QString serial;
};

// Walks the volumes in order: one that is not ready or not removable is passed over; the
// first removable one ends the scan, registered or not. Throws kv::db::DbError.
TransferDrive findTransferDrive(kv::db::Database &db, const std::vector<kv::drives::Volume> &volumes);

// The volumes the scan looks at: the folder [Exchange] TransferDrive standing in for the drive
// when it is set, else the mounted volumes. Tests replace it; nullptr restores it.
using VolumeSource = std::function<std::vector<kv::drives::Volume>()>;
void setVolumeSource(VolumeSource source);
std::vector<kv::drives::Volume> currentVolumes();

// True while the drive found at `root` is still there: the folder standing in for it exists,
// or the volume is still mounted and ready there (a mount point left behind after the stick
// was pulled is not the drive).
bool transferDriveIsThere(const QString &root);

// The refusals of a drive that is not the registered one, or of none.
// "Removable device does not match.", then where a drive is registered.
QString driveNotMatchingMessage();
QString noDriveMessage(); // "There is no removale device conected."

} // namespace kv::hoexchange

// The transfer drive state of the last scan (written only by zunik_FindTransferDrive).
extern bool gTransferDriveFound;
extern bool gTransferDriveRegistered;
extern QString gTransferDriveRoot; // kept from an earlier scan when none is found

// Scans for the transfer drive on the shop connection and sets the state above.
void zunik_FindTransferDrive();
