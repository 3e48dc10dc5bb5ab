#pragma once

// The computer's volumes as a transfer drive is looked for among them: each with its kind,
// whether it can be read, its label and its serial number as Windows shows a volume's.

#include <QString>

#include <vector>

namespace kv::drives {

enum class VolumeKind { Fixed, Removable, CdRom, Network };

struct Volume
{
    QString root;   // where its files are (a mount point, or a folder standing in for one)
    QString device; // the block device ("/dev/sdb1"), empty for a stand-in
    VolumeKind kind = VolumeKind::Fixed;
    bool ready = true; // false: present but unreadable (a card reader without a card)
    QString label;
    QString serial; // as the shop database keeps it (see serialFromUuid)
};

// The serial number of a volume from its file-system UUID: a FAT serial "XXXX-XXXX" and the
// low 32 bits of an NTFS serial (16 hex digits) as a signed 32-bit decimal ("-1412567036");
// any other UUID as it is.
QString serialFromUuid(const QString &uuid);

// The mounted volumes in device order; removable ones are those whose disk says so in
// /sys/block/<disk>/removable. `sysRoot` and `devRoot` are "/sys" and "/dev" except in tests.
std::vector<Volume> mountedVolumes(const QString &sysRoot = QStringLiteral("/sys"),
                                   const QString &devRoot = QStringLiteral("/dev"));

// A folder standing in for a removable drive: its label is the folder's name and its serial
// "0".
Volume folderVolume(const QString &folder);

} // namespace kv::drives
