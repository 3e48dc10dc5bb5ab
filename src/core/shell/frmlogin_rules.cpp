/*
 * Decides at start-up whether the program may go on with the shop database and whether a typed
 * user may enter. The functions keep no state between calls: each reads its arguments, the
 * database or the settings, and hands back a verdict that the caller turns into messages, focus
 * and cleared boxes. Besides answering, they write in three places: a raised version in
 * AppConfigure, a first row for SYSTEM in the table login, and a fresh hash over an older form of
 * a password.
 */
#include "frmlogin_rules.h"

#include "core/passwords.h"
#include "core/shopprofile.h"

#include "platform/programfolder.h"

namespace kv::core {

// ---- Version check

QString versionRefusedMessage()
{
    return QStringLiteral(
        "Application version does not support.Please contract your software vendor.");
}

// With a program at 120 and "118" stored, an ordinary user gets Recorded and the row then holds
// "120". The user "AD" gets Refused for the same pair, and a stored "121" is Refused for
// everybody.
VersionOutcome checkProgramVersion(kv::db::Database &db,
                                   const kv::db::RecordSet &profile,
                                   int programVersion,
                                   const QString &currentUser)
{
    const QVariant stored = profile.field(QStringLiteral("Appversion"));
    // A null, blank or non-numeric value counts as 0, so any positive program version is newer
    // than it.
    const int storedNumber = stored.toString().trimmed().toInt();
    if (programVersion > storedNumber && currentUser != QLatin1String("AD")) {
        const QString newVersion = QString::number(programVersion);
        // In SQL a comparison with NULL is not true, so a missing version needs its own IS NULL
        // statement. The other statement names the old text, so a version changed since the
        // profile was read is not overwritten.
        if (stored.isNull())
            db.exec(QStringLiteral("Update AppConfigure set Appversion=? Where Appversion IS NULL"),
                    {newVersion});
        else
            db.exec(QStringLiteral("Update AppConfigure set Appversion=? Where Appversion=?"),
                    {newVersion, stored.toString()});
        return VersionOutcome::Recorded;
    }
    // Reached when the program is not newer, or when it is newer but "AD" is in; any difference
    // left here is a refusal.
    if (programVersion != storedNumber)
        return VersionOutcome::Refused;
    return VersionOutcome::Same;
}

// ---- Login

namespace {

// A shop set up before SYSTEM had a login row of its own: its password may be given once as a
// hash in [Master] System. A login as SYSTEM with that password makes the row (an
// administrator, the password hashed afresh), which from then on is SYSTEM's login.
bool systemFromSettings(kv::db::Database &db, const QString &userName, const QString &password)
{
    if (userName.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) != 0)
        return false;
    const QString kept = kv::setting(QStringLiteral("Master/System")).toString();
    // The setting counts only when it holds a hash; a password written there in plain text opens
    // nothing.
    if (kept.isEmpty() || !isPasswordHash(kept) || !verifyPassword(kept, password))
        return false;
    // The look-up is repeated inside the transaction, so a row added since the caller's query is
    // left as it is and no second one is inserted.
    kv::db::Transaction tx(db);
    if (db.query(db.dialect().selectForUpdate(
                     QStringLiteral("Initial FROM login WHERE Initial = ?")),
                 {QStringLiteral("SYSTEM")})
            .eof())
        db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) VALUES "
                               "(?, ?, ?, ?)"),
                {QString(""), QStringLiteral("SYSTEM"), hashPassword(password), 1});
    tx.commit();
    return true;
}

} // namespace

LoginResult checkLogin(kv::db::Database &db, const QString &userName, const QString &password)
{
    using kv::ui::Icon;
    using Focus = LoginRefusal::Focus;
    LoginResult r;
    if (userName.trimmed().isEmpty()) {
        // The four flags at the end are, in order: trim the name, trim the password, clear the
        // name, clear the password. An unknown user clears both boxes, a wrong password only its
        // own.
        r.refusal = {QStringLiteral("Please insert your login name."),
                     QStringLiteral("User Name"),
                     Icon::Exclamation,
                     Focus::UserName,
                     true,
                     false,
                     false,
                     false};
        return r;
    }
    if (password.trimmed().isEmpty()) {
        r.refusal = {QStringLiteral("Please insert your user password."),
                     QStringLiteral("Password"),
                     Icon::Exclamation,
                     Focus::Password,
                     false,
                     true,
                     false,
                     false};
        return r;
    }
    const kv::db::RecordSet row
        = db.query(QStringLiteral("Select * from login where initial=?"), {userName});
    // The settings are asked only when the table has no row for the name. Status 1 is what the new
    // row receives as ustatus, so this first login and later ones agree.
    if (row.eof() && systemFromSettings(db, userName, password)) {
        r.accepted = true;
        r.userStatus = 1;
        return r;
    }
    if (row.eof()) {
        r.refusal = {QStringLiteral("Invalid user name and password. Access Denied !!"),
                     QStringLiteral("Invalid User Name"),
                     Icon::Critical,
                     Focus::UserName,
                     false,
                     false,
                     true,
                     true};
        return r;
    }
    // Fields are taken by position from "Select *": 1 is Initial, 2 the password and 3 the status.
    // A change in the table's column order would break these reads.
    const QString stored = row.field(2).toString();
    bool plain = false;
    if (!verifyPassword(stored, password, &plain)) {
        r.refusal = {QStringLiteral("Invalid user password. Access Denied !!"),
                     QStringLiteral("Invalid Password"),
                     Icon::Exclamation,
                     Focus::Password,
                     false,
                     false,
                     false,
                     true};
        return r;
    }
    // The WHERE names the value just verified, so a password changed in the meantime is not
    // replaced by the older one.
    if (plain || needsRehash(stored)) {
        // An account from before hashing, or hashed with less work than now: keep the
        // password, store it with a fresh hash from now on.
        db.exec(QStringLiteral("UPDATE login SET Password=? WHERE Initial=? AND Password=?"),
                {hashPassword(password), row.field(1), stored});
    }
    r.accepted = true;
    r.userStatus = std::int16_t(row.field(3).toInt());
    return r;
}

MasterRoad masterRoad(const QString &userName, const QString &password)
{
    // The name must match exactly, capitals included, and neither value is trimmed.
    if (userName != QLatin1String("AD") || password.isEmpty())
        return MasterRoad::None;
    // Session is tried first, so it wins if both settings accept the password.
    const QString session = kv::setting(QStringLiteral("Master/Session")).toString();
    if (!session.isEmpty() && isPasswordHash(session) && verifyPassword(session, password))
        return MasterRoad::Session;
    const QString tool = kv::setting(QStringLiteral("Master/AdminTool")).toString();
    if (!tool.isEmpty() && isPasswordHash(tool) && verifyPassword(tool, password))
        return MasterRoad::AdminTool;
    return MasterRoad::None;
}

} // namespace kv::core
