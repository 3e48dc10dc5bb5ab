#pragma once

// Users and rights: who may create, remove and change, the checks of each action in their
// order, and the writes (passwords stored as salted hashes, never shown).

#include "boxrefusal.h"

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kv::admin {

// The caption of the action button of a tab (1 Create, 2 Remove, 3 Change Password).
QString userActionCaption(int tab, std::int16_t userStatus);
// Whether the "Allow Administator" box is shown (only to the user named exactly SYSTEM).
bool mayMakeAdministrators(const QString &currentUser, std::int16_t userStatus);
kv::ui::Notice noPrivilegeNotice();

// Leaving the employee-code box: a refusal (box emptied), or the code to show (upper case).
// An empty box passes unchanged.
struct LeaveResult
{
    std::optional<BoxRefusal> refusal;
    QString text;
};
LeaveResult leaveEmployeeCode(kv::db::Database &db, const QString &code);
// Leaving the user-name box (also empty): taken, or "AD" in any case, is refused.
LeaveResult leaveUserName(kv::db::Database &db, const QString &name);

struct NewUser
{
    QString employeeCode;
    QString userName;
    QString password;
    QString confirm;
    bool administrator = false;
};

// Create: Created (the boxes are cleared), or a refusal of one box; AlreadyUser means the
// insert step found the employee or the name (the boxes are cleared after its message).
struct CreateResult
{
    enum class Kind { Created, Refused, AlreadyUser } kind = Kind::Refused;
    BoxRefusal refusal;
};
CreateResult createUser(kv::db::Database &db, const NewUser &user, const QString &currentUser,
                        std::int16_t userStatus);

// The users of the Remove User list.
QStringList userNames(kv::db::Database &db);

// What the Remove User tab shows for a chosen user; the password box only ever shows a fixed
// mask. SYSTEM shows fixed texts and may not be removed.
struct UserShown
{
    QString passwordMask;
    QString fullName;
    QString designation;
    QString workOn;
    bool administrator = false;
    bool builtIn = false;
};
UserShown userShown(kv::db::Database &db, const QString &name);
QString passwordMask();

// Delete: a refusal, or "Record deleted successfuly." when a row went. When none went (another
// till removed the user first) the list is to be refilled and "Please select a user name." told.
struct DeleteResult
{
    bool removed = false;
    BoxRefusal told;
};
DeleteResult deleteUser(kv::db::Database &db, const QString &chosen, const QString &passwordBox,
                        std::int16_t userStatus);

// Change Password of `user` (the name the tab put into the hidden box): nullopt when the
// password was changed (no message), else the refusal.
std::optional<BoxRefusal> changePassword(kv::db::Database &db, const QString &user,
                                         const QString &oldTyped, const QString &newTyped);

} // namespace kv::admin
