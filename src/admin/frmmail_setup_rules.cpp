/*
 * Loads, checks and saves the one MediaSetup row, and words what the setup window tells its user.
 * The window shows what loadMediaSetup returns, passes its entry to checkMediaSetup, and calls
 * saveMediaSetup only when no refusal comes back. The save repeats none of those checks, so
 * another caller must run them first. Whether the user may edit the mail and SMS settings is
 * decided in one function, which both the save and its closing notice ask, so the message matches
 * what was written.
 */
#include "frmmail_setup_rules.h"

#include "core/zunik.h"

namespace kv::admin {

using kv::ui::Icon;
using kv::ui::Notice;

namespace {

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// An address column may hold the literal word "Null", which shows as an empty box. The match is
// exact: "null" in small letters would be shown as it stands.
QString address(const QVariant &v)
{
    const QString t = text(v);
    return t == QLatin1String("Null") ? QString() : t;
}

} // namespace

QStringList transferMedia()
{
    return {QStringLiteral("By Pen Drive"), QStringLiteral("By E-mail"), QStringLiteral("By FTP"),
            QStringLiteral("By HTTP")};
}

// The spelling must stay equal to the second entry of transferMedia: the colours, the save and the
// notice all compare the chosen medium with this text. The static gives the returned reference a
// lifetime beyond the call.
const QString &byEmail()
{
    static const QString medium = QStringLiteral("By E-mail");
    return medium;
}

// Without a row the result keeps exists false and proposes the pen drive, so the caller can warn
// and still show a medium. With several rows the first one returned counts.
MediaShown loadMediaSetup(kv::db::Database &db)
{
    MediaShown m;
    const kv::db::RecordSet rs = db.query(QStringLiteral("SELECT * FROM MediaSetup"));
    if (rs.eof()) {
        m.medium = QStringLiteral("By Pen Drive");
        return m;
    }
    m.exists = true;
    // Fields are read by position from SELECT *, so the table's column order matters: 0 is the SMS
    // number, 1 and 2 the POP3 and SMTP servers, 3 and 4 the sender and recipient, 5 and 6 the two
    // passwords, 7 the medium.
    m.boxes = {text(rs.field(0)), text(rs.field(1)), text(rs.field(2)), address(rs.field(3)),
               address(rs.field(4))};
    // Only the fact that a password is stored leaves this function, not its text; null and empty
    // both count as none.
    m.pop3PasswordStored = !text(rs.field(5)).isEmpty();
    m.smtpPasswordStored = !text(rs.field(6)).isEmpty();
    m.medium = text(rs.field(7));
    return m;
}

QString noMediaRowMessage()
{
    return QStringLiteral("Your mail setup is not properly.before use it please configure it.");
}

QString storedPasswordMask()
{
    return QStringLiteral("********");
}

// "By Pen Drive", "By FTP" and an empty choice match neither comparison and leave both flags
// false.
MediaColours mediaColours(const QString &medium)
{
    return {medium == byEmail(), medium == QLatin1String("By HTTP")};
}

std::optional<Notice> checkMediaSetup(const MediaEntry &e)
{
    // The text member refers into the entry, so the table must not outlive this call. The box
    // member is the object name that goes into the notice.
    struct Length
    {
        const QString &text;
        int most;
        const char *what;
        const char *box;
    };
    const Length lengths[] = {
        {e.boxes.pop3Host, kMailHostChars, "The POP3 server", "txtpopHost"},
        {e.boxes.smtpHost, kMailHostChars, "The SMTP server", "txtSMTPHost"},
        {e.boxes.sender, kMailAddressChars, "The sender address", "txtSender"},
        {e.boxes.recipient, kMailAddressChars, "The recipient address", "txtRecipient"},
    };
    // The limit itself is accepted: a server name of 255 characters passes, one of 256 is refused.
    // This runs whatever the medium is.
    for (const Length &l : lengths)
        if (l.text.size() > l.most)
            return Notice {QStringLiteral("%1 may have at most %2 characters; it has %3. Nothing "
                                          "was saved.")
                               .arg(QLatin1String(l.what))
                               .arg(l.most)
                               .arg(l.text.size()),
                           QStringLiteral("Media Setup"), Icon::Exclamation, QLatin1String(l.box)};
    if (!e.boxes.sender.isEmpty() && !zunik_IsValidEmail(e.boxes.sender))
        return Notice {QStringLiteral("Invalid sender E-mail Address"),
                       QStringLiteral("E-mail Address"), Icon::Exclamation,
                       QStringLiteral("txtSender")};
    if (!e.boxes.recipient.isEmpty() && !zunik_IsValidEmail(e.boxes.recipient))
        return Notice {QStringLiteral("Invalid recipient E-mail Address"),
                       QStringLiteral("E-mail Address"), Icon::Exclamation,
                       QStringLiteral("txtRecipient")};
    // A password nobody typed is absent here and passes; so does one typed as empty.
    const auto tooLong = [](const std::optional<QString> &typed) {
        return typed && typed->size() > kMailPasswordChars;
    };
    const auto passwordTooLong = [](const char *account, const char *box) {
        return Notice {QStringLiteral("The %1 password may have at most %2 characters. Nothing was "
                                      "saved.")
                           .arg(QLatin1String(account))
                           .arg(kMailPasswordChars),
                       QStringLiteral("Password"), Icon::Exclamation, QLatin1String(box)};
    };
    if (tooLong(e.pop3Password))
        return passwordTooLong("POP3", "txtrecepoient_password");
    if (tooLong(e.smtpPassword))
        return passwordTooLong("SMTP", "txtsenderpassword");
    return std::nullopt;
}

void saveMediaSetup(kv::db::Database &db, const MediaEntry &e, const QString &currentUser,
                    const QDate &today)
{
    kv::db::Transaction tx(db);
    // The insert gives the UPDATE below a row to work on. It fills just the medium and the date;
    // the other settings go through the same UPDATE as for an existing row.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM MediaSetup")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO MediaSetup (MediaType, ConfigDate) VALUES (?, ?)"),
                {e.medium, today});
    // Both lists must grow in step, since each value is bound to its question mark by position.
    // SYSTEM saving "By FTP" ends with three of each: medium, date and SMS number.
    QStringList sets {QStringLiteral("MediaType = ?"), QStringLiteral("ConfigDate = ?")};
    QVariantList values {e.medium, today};
    if (mayEditMailSettings(currentUser)) {
        sets << QStringLiteral("SMSHost = ?");
        values << e.boxes.sms;
        if (e.medium == byEmail()) {
            sets << QStringLiteral("POP3Host = ?") << QStringLiteral("SMTPHost = ?")
                 << QStringLiteral("SenderEmail = ?") << QStringLiteral("RecipientEmail = ?");
            values << e.boxes.pop3Host << e.boxes.smtpHost << e.boxes.sender << e.boxes.recipient;
            // A typed but emptied password is a value and overwrites the stored one; an absent one
            // leaves its column out of the UPDATE.
            if (e.pop3Password) {
                sets << QStringLiteral("POP3Password = ?");
                values << *e.pop3Password;
            }
            if (e.smtpPassword) {
                sets << QStringLiteral("SMTPPassword = ?");
                values << *e.smtpPassword;
            }
        }
    }
    // There is no WHERE clause, so this relies on the table holding one row. Only fixed column
    // texts are joined into the statement; the values are bound.
    db.exec(QStringLiteral("UPDATE MediaSetup SET ") + sets.join(QStringLiteral(", ")), values);
    tx.commit();
}

bool mayEditMailSettings(const QString &currentUser)
{
    return currentUser == QLatin1String("SYSTEM");
}

Notice mediaSavedNotice(const QString &savedMedium, const QString &mediumInUse,
                        const QString &currentUser)
{
    QString text;
    if (!mayEditMailSettings(currentUser))
        text = QStringLiteral("The transfer medium %1 was saved. The mail and SMS settings were "
                              "left as they were: only SYSTEM changes them.")
                   .arg(savedMedium);
    else if (savedMedium == byEmail())
        text = QStringLiteral("Record updated successfully.");
    else
        text = QStringLiteral("The transfer medium %1 and the SMS number were saved. The mail "
                              "settings were left as they were: they are used only with %2.")
                   .arg(savedMedium, byEmail());
    // Saving "By FTP" while "By E-mail" is in use ends the text with "; until then this program
    // exchanges By E-mail." With no medium in use it closes with a full stop.
    if (savedMedium != mediumInUse) {
        text += QStringLiteral("\n\nThe new medium, %1, is used once the program is started "
                               "again")
                    .arg(savedMedium);
        text += mediumInUse.isEmpty()
            ? QStringLiteral(".")
            : QStringLiteral("; until then this program exchanges %1.").arg(mediumInUse);
    }
    return {text, {}, Icon::Information, {}};
}

} // namespace kv::admin
