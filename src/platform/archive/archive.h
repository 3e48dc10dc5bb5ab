#pragma once

// Archives (RAR, ZIP, 7-Zip, tar…, recognised by their content, not their name): one named
// entry taken out safely, and ZIP archives written from files.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace kv::archive {

struct Limits
{
    qint64 maxArchiveBytes = 64LL * 1024 * 1024;
    qint64 maxEntryBytes = 256LL * 1024 * 1024;
    // The entries together may inflate to this many times the archive's size, or to
    // inflationFloorBytes when that is more; beyond it the archive is taken as damaged (a
    // packet compresses a few dozen times at most, a bomb thousands of times).
    qint64 maxInflationRatio = 100;
    qint64 inflationFloorBytes = 16LL * 1024 * 1024;
};

enum class ExtractStatus {
    Extracted,
    NotFound, // a readable archive without the entry asked for
    Damaged,  // not an archive, truncated, or unreadable
    Unsafe,   // an entry with an absolute path, a ".." step, or a link
    TooLarge, // the archive or an entry is above its limit
    Cancelled // stopped from outside before it ended
};

struct ExtractResult
{
    ExtractStatus status = ExtractStatus::Damaged;
    QString detail; // the reader's own wording, for the log; never shown as the message
    // TooLarge: the path of the entry above its limit, empty when the archive itself is.
    QString entry;
};

// The entry's path as a comparable key: "\" read as "/", lower case, no leading "./".
QString entryKey(const QString &path);

// Reads the archive at `archivePath` and writes the entry whose path matches `wantedEntry`
// (either slash, any case) to `targetFile`, which must not exist yet. The whole archive is
// read: any entry with an absolute path, a ".." step or a link refuses it. Folder entries
// are checked by their path only; the data of every file is inflated (that proves the
// archive whole), and the reading stops as soon as an entry's declared or inflated size
// passes its limit or the entries together inflate beyond the bounded ratio. The target
// stays only when the archive is Extracted; a partly written one is removed on any failure.
// `cancel`, when given, is looked at between blocks: once it is set the reading stops with
// Cancelled.
ExtractResult extractOne(const QString &archivePath, const QString &wantedEntry,
                         const QString &targetFile, const Limits &limits = {},
                         const std::atomic<bool> *cancel = nullptr);

struct Entry
{
    QString name;   // path inside the archive, "/" separated
    QString source; // file on disk
};

// Writes a ZIP archive of the files; false with the writer's wording on failure.
bool writeZip(const QString &archivePath, const QList<Entry> &entries, QString *error = nullptr);

} // namespace kv::archive
