#pragma once

// The main window's close and the Print Screen block held while the program runs.

#include "platform/drives/drives.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace kv::core {

// The main window's close: removes the Print Screen block, asks "Are you sure about to
// close now?"; on Yes takes the exit backup (file database, users below master), closes
// the shop connection and returns true (the main window may close). On No returns false
// and the window stays. The head-office connection is closed after either answer.
bool mainWindowQueryClose();

// Swallows the Print Screen key (press and release, whatever modifiers are held) in this
// program while the main window is up. Installing twice does nothing; gKeyboardHook is
// non-zero while it is installed, and the install returns it.
std::intptr_t korv_InstallKeyboardHook();
void korv_RemoveKeyboardHook();
inline void installPrintScreenBlock()
{
    korv_InstallKeyboardHook();
}
inline void removePrintScreenBlock()
{
    korv_RemoveKeyboardHook();
}

// The folder that stands in for the backup drive: [Backup] Folder in the settings (a
// relative path is taken from the program folder), by default "Backup" beside the program.
QString backupFolder();

// The drives a backup may go to, as the backup drive list shows them: "d:" is the backup
// folder, then the readable mounted volumes (not CD-ROMs) in device order as "e:", "f:", ...
struct BackupDrive
{
    QString letter; // lower case, with its colon
    QString root;
    QString label;
};
std::vector<BackupDrive> backupDrives(const std::vector<kv::drives::Volume> &volumes);
std::vector<BackupDrive> backupDrives();

// The exit backup: when MSysDV has a row (this computer's, else the first), writes a
// consistent copy of the open file database and then Date_Time.txt into <drive>/Kelvora, each
// replacing its previous file in one step; the drive is the row's backup drive as
// backupDrives() names it ("d:" the backup folder) (owner-only files, owner-only folders where it makes them). Returns
// false with the reason when it could not be written (no MSysDV row is not a failure).
bool restore_backup(QString *error = nullptr);

// The text of Date_Time.txt for a backup taken at `at`.
QByteArray backupStampText(const QDateTime &at);

} // namespace kv::core
