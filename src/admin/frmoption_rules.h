#pragma once

// Options: the backup interval box and its up-down control, the backup mode of this
// computer's MSysDV row, and the registration of the removable transfer drive in every row.

#include "core/headofficequeue.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QString>

#include <optional>
#include <variant>

namespace kv::admin {

// Leaving the interval box: empty, 0 or above 60 becomes "5".
QString intervalOnLeave(const QString &text);
// The up-down control: the new text, or the message of its limit.
std::variant<QString, kv::ui::Notice> intervalUp(const QString &text);
std::variant<QString, kv::ui::Notice> intervalDown(const QString &text);
kv::ui::Notice intervalKeyNotice();

// The backup drive stored in this computer's row: automatic for "d:" / "D:" (or none).
struct BackupChoice
{
    bool automatic = true;
    QString drive; // lower case, with its colon
};
BackupChoice storedBackup(kv::db::Database &db, const QString &computerName);
// "&Select": automatic stores "d:" and "10"; manual the drive entry's letter and colon (lower
// case) and the interval; on this computer's row only.
void storeBackup(kv::db::Database &db, const QString &computerName, bool automatic,
                 const QString &driveEntry, const QString &interval);

// The registered transfer drive of this computer's row.
struct Registration
{
    QString volumeName;
    QString serialNumber;
};
Registration storedRegistration(kv::db::Database &db, const QString &computerName);
// The new registration in every MSysDV row.
void registerTransferDrive(kv::db::Database &db, const QString &volumeName,
                           const QString &serialNumber);

kv::ui::Notice driveAlreadyRegisteredNotice();
kv::ui::Notice noRemovableDriveNotice();
kv::ui::Notice driveRegisteredNotice();

// "View Scan log" is shown above status 0.
bool mayViewScanLog(int userStatus);
// The head-office calls the shop keeps (administrators see them beside the scan log): the
// link's text, empty when none is kept ("Head office: 3 calls kept, 1 refused"), and what its
// click tells: how many are kept and, for those the head office refused (the first
// `kKeptCallsTold` of them), which record, since when, how often and when last, and the head
// office's words, cut to `kRefusalShown` characters (those cut go whole into the notice's
// details).
inline constexpr int kKeptCallsTold = 10;
inline constexpr int kRefusalShown = 150;
QString headOfficeKeptLink(const kv::core::KeptHeadOfficeCalls &kept);
kv::ui::Notice headOfficeKeptNotice(const kv::core::KeptHeadOfficeCalls &kept);

// The display message: company part, mark, product name, a blank, the copyright line.
QString optionDisplayMessage(const QString &companyPart, const QString &mark);

} // namespace kv::admin
