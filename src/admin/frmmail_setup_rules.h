#pragma once

// The transfer medium and the mail and SMS settings of the one MediaSetup row. The mail
// passwords stay in the row (the mail transports need them) but never reach a box: a stored
// one shows a fixed mask and is written only when SYSTEM typed a new one.

#include "core/zunik.h"
#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::admin {

QStringList transferMedia(); // "By Pen Drive", "By E-mail", "By FTP", "By HTTP"
const QString &byEmail();

// The SMS number and the mail settings other than the passwords, as the boxes show them.
struct MailBoxes
{
    QString sms;
    QString pop3Host;
    QString smtpHost;
    QString sender;
    QString recipient;
};

struct MediaShown
{
    bool exists = false;
    QString medium;
    MailBoxes boxes;
    bool pop3PasswordStored = false;
    bool smtpPasswordStored = false;
};
MediaShown loadMediaSetup(kv::db::Database &db);
QString noMediaRowMessage();
// The fixed text a password box shows for a stored password.
QString storedPasswordMask();

// How a medium colours the boxes: whether the mail boxes are used (white) and the WEB box.
struct MediaColours
{
    bool mailBoxesUsed = false;
    bool webBoxUsed = false;
};
MediaColours mediaColours(const QString &medium);

struct MediaEntry
{
    QString medium;
    MailBoxes boxes;
    std::optional<QString> pop3Password; // nothing: keep the stored one
    std::optional<QString> smtpPassword;
};

// The longest mail password the settings take: a mail server's password is stored whole, and
// a longer one is refused at Save, never cut.
inline constexpr int kMailPasswordChars = 255;
// The longest mail server (a host name, or host:port) and mail address the settings take. The
// boxes cut nothing: a longer value is refused at Save with a message naming its box.
inline constexpr int kMailHostChars = 255;
inline constexpr int kMailAddressChars = kv::core::kEmailAddressChars;

// The first refusal of Save (the lengths of the servers and addresses, the two addresses, then
// the length of a newly typed password), or nothing.
std::optional<kv::ui::Notice> checkMediaSetup(const MediaEntry &entry);
// Writes the row (inserts it when there is none): the medium and the date for every user; the
// SMS number and, with "By E-mail", the mail settings only for SYSTEM, who alone may edit them.
// Throws kv::db::DbError.
void saveMediaSetup(kv::db::Database &db, const MediaEntry &entry, const QString &currentUser,
                    const QDate &today);
// Whether the user may edit the SMS and mail settings (SYSTEM alone).
bool mayEditMailSettings(const QString &currentUser);
// What Save tells once the row is written: for SYSTEM with the mail medium that the record was
// updated; otherwise what was saved, the medium (and SYSTEM's SMS number), the mail settings
// being left as they were. When the medium saved is not the one this run of the program
// exchanges by, also that the new one is used from the program's next start.
kv::ui::Notice mediaSavedNotice(const QString &savedMedium, const QString &mediumInUse,
                                const QString &currentUser);

} // namespace kv::admin
