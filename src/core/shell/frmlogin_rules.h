#pragma once

// The login window's rules: the version check, the login check and the master user's two
// roads. Widget-free, so that the window stays thin.

#include "platform/db/database.h"
#include "platform/dialogs.h"

#include <QString>

#include <cstdint>

namespace kv::core {

// ---- Version check

enum class VersionOutcome {
    Same, // equal numbers: nothing written
    Recorded, // the program is newer: the stored version was raised
    Refused // the program is older (or newer while the master user is in): must not run
};

// Compares the program's version number with AppConfigure.Appversion of the profile row
// and raises the stored one when the program is newer (not while `currentUser` is "AD").
VersionOutcome checkProgramVersion(kv::db::Database &db,
                                   const kv::db::RecordSet &profile,
                                   int programVersion,
                                   const QString &currentUser);
QString versionRefusedMessage();

// ---- Login

struct LoginRefusal
{
    enum class Focus { UserName, Password };
    QString text;
    QString title;
    kv::ui::Icon icon = kv::ui::Icon::Exclamation;
    Focus focus = Focus::UserName;
    bool trimUserName = false; // set the user box to its trimmed text
    bool trimPassword = false; // set the password box to its trimmed text
    bool clearUserName = false;
    bool clearPassword = false;
};

struct LoginResult
{
    bool accepted = false;
    LoginRefusal refusal; // when not accepted
    std::int16_t userStatus = 0;
};

// Checks a typed user against the table login. The user name is looked up as it stands in
// the box. A good login on a row still holding a plain password, or a hash made with fewer
// iterations than new ones get, rewrites it as a fresh hash.
LoginResult checkLogin(kv::db::Database &db, const QString &userName, const QString &password);

// The master user's two roads, opened by the user name "AD" and one of the two passwords
// kept (hashed) in the settings: [Master] Session and [Master] AdminTool.
enum class MasterRoad { None, Session, AdminTool };
MasterRoad masterRoad(const QString &userName, const QString &password);

} // namespace kv::core
