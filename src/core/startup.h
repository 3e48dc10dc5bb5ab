#pragma once

// The rules of the program's start: version check, login check, master user, one running
// copy, the shaped windows' outline and the exit-backup time stamp. Widget-free, so that
// the start-up windows stay thin.

#include "platform/db/database.h"
#include "platform/dialogs.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <memory>

class QLocalServer;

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

// ---- One running copy

// The caption of the main window of the shop whose profile is loaded: the company part,
// the registration mark, a blank and the product name.
QString mainCaption(const QString &companyPart, const QString &mark);
QString mainCaptionFromProfile();

// The local socket a copy with its main window open listens on, for this caption.
QString runningCopyName(const QString &caption);
// True when another copy of the program has its main window open under this caption.
bool isCopyRunning(const QString &caption);
// Tells later copies that this copy's main window is open under the caption (until
// stopAnnouncingCopy() or the end of the program).
bool announceRunningCopy(const QString &caption);
void stopAnnouncingCopy();

// ---- Shaped windows

// The region of every pixel that is not of the colour of the top-left pixel, built from
// one rectangle per run of such pixels in each row. Colours compare exactly.
QRegion make_window_region(const QImage &picture);

// ---- Texts of the program's version information

QString legalCopyright();
QString contactEmail();

// Splits the shop name at every "-" (element 0, trimmed, is the company part).
QStringList splitShopName(const QString &shopName);

} // namespace kv::core
