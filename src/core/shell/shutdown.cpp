#include "shutdown.h"

#include "core/machinesettings.h"
#include "core/opendatabase.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/ui/net.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>

namespace kv::core {

namespace {

// Why the copy into the backup folder failed. A full disk or a folder that cannot be written
// there is the backup's, not the shop file's the database names.
QString backupReason(const kv::db::DbError &e)
{
    switch (e.cause()) {
    case kv::db::Cause::DiskFull:
        return QStringLiteral("the disk is full");
    case kv::db::Cause::ReadOnly:
    case kv::db::Cause::DiskFault:
        return QStringLiteral("the folder cannot be written");
    default:
        return kv::ui::plainReason(e);
    }
}

// Application-wide: a program cannot hook the whole desktop's keyboard here, so the key is
// kept from every window of this program.
class PrintScreenFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Print)
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Owned by the application, so it never outlives it. The filter is what blocks the key;
// gKeyboardHook only names it, and a session started afresh forgets the name, not the filter.
QPointer<PrintScreenFilter> g_printScreenFilter;

} // namespace

std::intptr_t korv_InstallKeyboardHook()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return gKeyboardHook;
    if (!g_printScreenFilter) {
        g_printScreenFilter = new PrintScreenFilter(app);
        app->installEventFilter(g_printScreenFilter);
    }
    gKeyboardHook = reinterpret_cast<std::intptr_t>(g_printScreenFilter.data());
    return gKeyboardHook;
}

void korv_RemoveKeyboardHook()
{
    delete g_printScreenFilter.data(); // a deleted filter leaves the application's list
    gKeyboardHook = 0;
}

QString backupFolder()
{
    const QString configured = kv::setting(QStringLiteral("Backup/Folder")).toString().trimmed();
    if (configured.isEmpty())
        return kv::programPath(QStringLiteral("Backup"));
    return QDir(kv::programFolder()).absoluteFilePath(configured);
}

std::vector<BackupDrive> backupDrives(const std::vector<kv::drives::Volume> &volumes)
{
    std::vector<BackupDrive> drives {{QStringLiteral("d:"), backupFolder(), QString()}};
    char letter = 'e';
    for (const kv::drives::Volume &v : volumes) {
        if (!v.ready || v.kind == kv::drives::VolumeKind::CdRom || letter > 'z')
            continue;
        drives.push_back({QString(QLatin1Char(letter)) + QLatin1Char(':'), v.root, v.label});
        ++letter;
    }
    return drives;
}

std::vector<BackupDrive> backupDrives()
{
    return backupDrives(kv::drives::mountedVolumes());
}

QByteArray backupStampText(const QDateTime &at)
{
    const QLocale locale = QLocale::system();
    const QString text = QLatin1Char('"') + QStringLiteral("Date : ")
        + locale.toString(at.date(), QLocale::LongFormat) + QStringLiteral("\r\n Time : ")
        + locale.toString(at.time(), QLocale::LongFormat) + QStringLiteral("\r\n Email: ")
        + contactEmail() + QStringLiteral("\r\n") + legalCopyright() + QStringLiteral("\"\r\n");
    return text.toUtf8();
}

bool restore_backup(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString letter;
    try {
        const kv::db::RecordSet drive
            = readMachineSettings(gShopConnection, gComputerName, QStringLiteral("backupdrive"));
        if (drive.eof())
            return true; // no settings row of this computer: no backup
        letter = drive.field(0).toString().trimmed().toLower();
    } catch (const kv::db::DbError &e) {
        // Kept: the exit goes on without a backup; its message says why.
        return fail(
            QStringLiteral("The backup drive could not be read: %1.").arg(kv::ui::plainReason(e)));
    }

    // The drive: "d:" is the backup folder (our default folder is made on first use, a
    // configured one must exist); another letter is the volume the drive list showed under it.
    QString driveFolder = backupFolder();
    if (!letter.isEmpty() && letter != QLatin1String("d:")) {
        driveFolder.clear();
        for (const BackupDrive &d : backupDrives()) {
            if (d.letter == letter)
                driveFolder = d.root;
        }
        if (driveFolder.isEmpty())
            return fail(QStringLiteral("The backup drive %1 is not there.").arg(letter));
    } else if (!QFileInfo(driveFolder).isDir()) {
        const bool isDefault
            = kv::setting(QStringLiteral("Backup/Folder")).toString().trimmed().isEmpty();
        if (!isDefault || !kv::files::makePrivatePath(driveFolder))
            return fail(QStringLiteral("The backup folder %1 is not there.")
                            .arg(QDir::toNativeSeparators(driveFolder)));
    }
    const QString folder = QDir(driveFolder).filePath(productName());
    if (!kv::files::makePrivatePath(folder))
        return fail(QStringLiteral("Could not create the folder %1.")
                        .arg(QDir::toNativeSeparators(folder)));

    // A consistent copy of the open database, not a copy of its file. It is made beside the
    // backup and replaces it in one step: a backup interrupted at any point leaves the last
    // whole one in place (and a leftover copy that the next backup clears away).
    const QString target = QDir(folder).filePath(QFileInfo(shopDatabaseFile()).fileName());
    const QString temp = kv::files::temporaryFor(target);
    QFile::remove(temp);
    QString why;
    if (!kv::files::createPrivateFile(temp, &why))
        return fail(why);
    try {
        gShopConnection.exec(QStringLiteral("VACUUM INTO ?"), {QDir::toNativeSeparators(temp)});
    } catch (const kv::db::DbError &e) {
        // Kept: a full disk or a read-only folder is the backup's, not the shop file's: the
        // backup file is named, and the last whole backup stays.
        QFile::remove(temp);
        return fail(QStringLiteral("Could not write %1: %2")
                        .arg(QDir::toNativeSeparators(target), backupReason(e)));
    }
    if (!kv::files::replaceFile(temp, target, &why))
        return fail(why);

    // The stamp follows the copy it dates.
    if (!kv::files::writeFileAtomically(QDir(folder).filePath(QStringLiteral("Date_Time.txt")),
                                        backupStampText(kv::clock::now()),
                                        &why))
        return fail(why);
    return true;
}

bool mainWindowQueryClose()
{
    korv_RemoveKeyboardHook();
    const kv::ui::Answer answer = kv::ui::msgBox(QStringLiteral("Are you sure about to close now?"),
                                                 kv::ui::Icon::Question,
                                                 kv::ui::Buttons::YesNo);
    const bool closing = answer == kv::ui::Answer::Yes;
    if (closing) {
        if (gServerName.isEmpty() && gUserStatus < 2 && gShopConnection.isOpen()
            && gShopConnection.engine() == kv::db::Engine::Sqlite) {
            QString error;
            if (!restore_backup(&error))
                kv::ui::msgBox(QStringLiteral("The exit backup could not be written.\n") + error,
                               kv::ui::Icon::Exclamation);
        }
        gShopConnection.close();
        gAppConfig = {};
        stopAnnouncingCopy();
    }
    if (gHeadOfficeConnection.isOpen()) {
        gHeadOfficeConnection.close();
        gHeadOfficeOnline = false;
    }
    return closing;
}

} // namespace kv::core
