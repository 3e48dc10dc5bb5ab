/*
 * Lists the mounted volumes whose device lies under the device root, with label, serial and kind.
 * Each mount is matched by its device's file name, such as "sda1", to a UUID link and to its entry
 * in the sys tree. Both roots are parameters, so the lookups can run on another folder tree,
 * though the mounts themselves come from QStorageInfo.
 */
#include "drives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace kv::drives {

namespace {

// Empty both for a file that cannot be opened and for a blank line; callers take either as no
// answer.
QString readLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readLine()).trimmed();
}

// The device's disk in /sys/class/block: a partition's parent folder holds "removable".
bool isRemovableDevice(const QString &sysRoot, const QString &deviceName)
{
    // The class entry is a link; resolving it gives the real path, where a partition lies inside
    // its disk's folder.
    const QString node = QFileInfo(sysRoot + QStringLiteral("/class/block/") + deviceName)
                             .canonicalFilePath();
    if (node.isEmpty())
        return false;
    // The node itself is tried first, for a whole disk; for "sda1" the flag is found one folder
    // up, in "sda".
    for (const QString &dir : {node, QFileInfo(node).path()}) {
        const QString flag = readLine(dir + QStringLiteral("/removable"));
        if (!flag.isEmpty())
            return flag == QLatin1String("1");
    }
    return false;
}

// UUIDs by device, from the /dev/disk/by-uuid links.
QHash<QString, QString> uuidsByDevice(const QString &devRoot)
{
    QHash<QString, QString> byDevice;
    // QDir::System is needed because the links lead to device nodes, which are not regular files.
    QDirIterator it(devRoot + QStringLiteral("/disk/by-uuid"), QDir::Files | QDir::System);
    while (it.hasNext()) {
        it.next();
        byDevice.insert(QFileInfo(it.fileInfo().canonicalFilePath()).fileName(), it.fileName());
    }
    return byDevice;
}

} // namespace

// Gives the UUID's 32-bit serial as a signed decimal: both halves of the 4-4 form, or the last
// eight of sixteen hex digits. Any other text, the empty one included, comes back unchanged.
QString serialFromUuid(const QString &uuid)
{
    static const QRegularExpression fat(QStringLiteral("^([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})$"));
    static const QRegularExpression ntfs(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    QString hex;
    if (const auto m = fat.match(uuid); m.hasMatch())
        hex = m.captured(1) + m.captured(2);
    else if (ntfs.match(uuid).hasMatch())
        hex = uuid.right(8);
    else
        return uuid;
    // Eight hex digits always fit 32 bits; from the top bit up the number turns negative:
    // "FFFF-FFFE" gives "-2".
    const quint32 value = hex.toUInt(nullptr, 16);
    return QString::number(qint32(value));
}

std::vector<Volume> mountedVolumes(const QString &sysRoot, const QString &devRoot)
{
    const QHash<QString, QString> uuids = uuidsByDevice(devRoot);
    std::vector<Volume> out;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QString device = QString::fromLocal8Bit(s.device());
        // Leaves out mounts with no device node behind them, such as proc or tmpfs.
        if (!device.startsWith(devRoot + QLatin1Char('/')))
            continue;
        const QString name = QFileInfo(device).fileName();
        Volume v;
        v.root = s.rootPath();
        v.device = device;
        v.ready = s.isValid() && s.isReady();
        v.label = s.name();
        v.serial = serialFromUuid(uuids.value(name));
        const QByteArray fs = s.fileSystemType();
        // The file system decides first, so a disc is CdRom even where its drive is flagged
        // removable.
        if (fs == "iso9660" || fs == "udf")
            v.kind = VolumeKind::CdRom;
        else if (isRemovableDevice(sysRoot, name))
            v.kind = VolumeKind::Removable;
        out.push_back(v);
    }
    // Stable, so several mounts of one device keep the order the system listed them in.
    std::stable_sort(out.begin(), out.end(),
                     [](const Volume &a, const Volume &b) { return a.device < b.device; });
    return out;
}

// Presents a plain folder as a removable volume; `device` is not set, and a folder that does not
// exist gives ready = false.
Volume folderVolume(const QString &folder)
{
    Volume v;
    v.root = folder;
    v.kind = VolumeKind::Removable;
    v.ready = QFileInfo(folder).isDir();
    v.label = QDir(folder).dirName();
    v.serial = QStringLiteral("0");
    return v;
}

} // namespace kv::drives
