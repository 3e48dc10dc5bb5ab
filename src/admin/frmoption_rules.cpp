/*
 * Turns what the options window holds into stored settings, and stored settings into what it
 * displays. The interval functions take the box's text and answer with new text or with a limit
 * notice, so the caller needs no arithmetic of its own. Backup choice and drive registration are
 * read and written through a database passed in, by computer name except where a registration goes
 * to all rows. The head-office functions turn counts and refusals into a short link text and a
 * longer notice.
 */
#include "frmoption_rules.h"

#include "core/machinesettings.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/outsidewords.h"

namespace kv::admin {

using kv::ui::Icon;
using kv::ui::Notice;

// Text that is no integer reads as 0 in toInt(), so "abc" becomes "5" just as an empty box does,
// while "60" is still kept as typed.
QString intervalOnLeave(const QString &text)
{
    const int value = text.toInt();
    return text.isEmpty() || value == 0 || value > 60 ? QStringLiteral("5") : text;
}

std::variant<QString, Notice> intervalUp(const QString &text)
{
    const int value = text.toInt();
    // 59 is the last value that may grow: "59" gives "60", and "60" gives the notice. Text that is
    // no number counts as 0 and becomes "1".
    if (value > 59)
        return Notice {QStringLiteral("Backup interval may not be gratter than 60 minute."),
                       QString(), Icon::Information, QString()};
    return QString::number(value + 1);
}

std::variant<QString, Notice> intervalDown(const QString &text)
{
    const int value = text.toInt();
    // "2" gives "1"; "1", an empty box or text that is no number gives the notice, so stepping
    // down never yields a value below 1.
    if (value >= 2)
        return QString::number(value - 1);
    return Notice {QStringLiteral("Backup interval may not be less than 1 minute."), QString(),
                   Icon::Information, QString()};
}

Notice intervalKeyNotice()
{
    return {QStringLiteral("Backup interval should be integer number,like [1,2,3...]."),
            QStringLiteral("Backup Interval"), Icon::Exclamation,
            QStringLiteral("txtbacupinterval")};
}

BackupChoice storedBackup(kv::db::Database &db, const QString &computerName)
{
    const kv::db::RecordSet rs
        = kv::core::readMachineSettings(db, computerName, QStringLiteral("backupdrive"));
    // A missing row, a null field and a blank field all end as an empty string here and so count
    // as automatic. Trimming and lower case make " E: " come back as "e:".
    const QString drive = rs.eof() ? QString() : rs.field(0).toString().trimmed().toLower();
    // The mode is not stored by itself but derived from the drive, so a manual choice of D: reads
    // back as automatic.
    if (drive.isEmpty() || drive == QLatin1String("d:"))
        return {true, QStringLiteral("d:")};
    return {false, drive};
}

void storeBackup(kv::db::Database &db, const QString &computerName, bool automatic,
                 const QString &driveEntry, const QString &interval)
{
    // The order must match the two placeholders below, drive before interval. Only the first two
    // characters of the entry are kept: one that starts "E: " is stored as "e:", the form
    // storedBackup() compares with.
    const QVariantList values = automatic
        ? QVariantList {QStringLiteral("d:"), QStringLiteral("10")}
        : QVariantList {driveEntry.left(2).toLower(), interval};
    kv::core::writeMachineSettings(db, computerName,
                                   QStringLiteral("backupdrive = ?, backupinterval = ?"), values);
}

Registration storedRegistration(kv::db::Database &db, const QString &computerName)
{
    const kv::db::RecordSet rs = kv::core::readMachineSettings(
        db, computerName, QStringLiteral("dVolumeName, dSerialNumber"));
    // Without a row both strings stay empty, the same result as a row with empty fields.
    if (rs.eof())
        return {};
    return {rs.field(0).toString(), rs.field(1).toString()};
}

void registerTransferDrive(kv::db::Database &db, const QString &volumeName,
                           const QString &serialNumber)
{
    // There is no WHERE clause, so one registration applies to all computers that have a row;
    // storedRegistration() then reads it from the row of one computer.
    db.exec(QStringLiteral("UPDATE MSysDV SET dVolumeName = ?, dSerialNumber = ?"),
            {volumeName.trimmed(), serialNumber.trimmed()});
}

Notice driveAlreadyRegisteredNotice()
{
    return {QStringLiteral("Conected Removable Device allrady exist."),
            QStringLiteral("Removable Device Exist"), Icon::Information, QString()};
}

Notice noRemovableDriveNotice()
{
    return {QStringLiteral("There is no Removable Device conected."),
            QStringLiteral("Removable Device Not Found"), Icon::Critical, QString()};
}

Notice driveRegisteredNotice()
{
    return {QStringLiteral("Removable Device Change Sucuccessfull."),
            QStringLiteral("  Device Change"), Icon::Information, QString()};
}

bool mayViewScanLog(int userStatus)
{
    return userStatus > 0;
}

QString headOfficeKeptLink(const kv::core::KeptHeadOfficeCalls &kept)
{
    // The empty text tells the caller that there is nothing to show. Otherwise 1 kept gives "Head
    // office: 1 call kept", and the refused part is added only above 0.
    if (kept.kept == 0)
        return {};
    QString text = QStringLiteral("Head office: %1 %2 kept")
                       .arg(kept.kept)
                       .arg(kept.kept == 1 ? QStringLiteral("call") : QStringLiteral("calls"));
    if (kept.refused > 0)
        text += QStringLiteral(", %1 refused").arg(kept.refused);
    return text;
}

Notice headOfficeKeptNotice(const kv::core::KeptHeadOfficeCalls &kept)
{
    const auto when = [](const QDateTime &at) {
        return at.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    QStringList lines;
    // Filled only by refusals that were shortened, so with none cut the joined details stay empty.
    QStringList whole; // the refusals cut in the lines, for the box's Details
    lines << (kept.kept == 1 ? QStringLiteral("1 call is kept for the head office.")
                             : QStringLiteral("%1 calls are kept for the head office.").arg(kept.kept))
                 + QStringLiteral(" They go, oldest first, once the head office answers after "
                                  "a start of the program.");
    if (kept.refused > 0) {
        lines << (kept.refused == 1
                      ? QStringLiteral("The head office refused 1 of them:")
                      : QStringLiteral("The head office refused %1 of them:").arg(kept.refused));
        for (const kv::core::RefusedHeadOfficeCall &call : kept.refusedShown) {
            bool cut = false;
            // All values go into one arg() call, which replaces the markers in a single pass; a
            // "%1" inside the head office's own words is therefore left as it is.
            lines << QStringLiteral("%1 %2, kept since %3, refused %4 (last on %5): %6")
                         .arg(call.procedure, call.recordKey, when(call.keptSince),
                              call.refusals == 1 ? QStringLiteral("once")
                                                 : QStringLiteral("%1 times").arg(call.refusals),
                              when(call.refusedAt),
                              kv::outsideWords(call.refusal, kRefusalShown, &cut));
            if (cut)
                whole << QStringLiteral("%1 %2: %3")
                             .arg(call.procedure, call.recordKey,
                                  kv::outsideWords(call.refusal, kv::kOutsideWordsKept));
        }
        // `refused` counts all refusals while `refusedShown` may hold fewer: 12 refused with 10
        // shown ends in "... and 2 more."
        if (kept.refused > int(kept.refusedShown.size()))
            lines << QStringLiteral("... and %1 more.").arg(kept.refused - int(kept.refusedShown.size()));
        lines << QStringLiteral("Each is tried again at the next start; ask the head office why it "
                                "refuses them.");
    }
    return {lines.join(QLatin1Char('\n')), QStringLiteral("Head Office"), Icon::Information,
            QString(), whole.join(QStringLiteral("\n\n"))};
}

QString optionDisplayMessage(const QString &companyPart, const QString &mark)
{
    // Nothing is put between company part, mark and product name, so a blank wanted there must
    // come with the arguments.
    return companyPart + mark + kv::core::productName() + QLatin1Char(' ')
        + kv::core::programCopyright();
}

} // namespace kv::admin
