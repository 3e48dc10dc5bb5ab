#pragma once

// Archives (RAR, ZIP, 7-Zip, tar…, recognised by their content, not their name): one named
// entry taken out safely, and ZIP archives written from files.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kv::archive {

struct Limits
{
    qint64 maxArchiveBytes = 64LL * 1024 * 1024;
    qint64 maxEntryBytes = 256LL * 1024 * 1024;
};

enum class ExtractStatus {
    Extracted,
    NotFound, // a readable archive without the entry asked for
    Damaged,  // not an archive, truncated, or unreadable
    Unsafe,   // an entry with an absolute path, a ".." step, or a link
    TooLarge  // the archive or the entry is above its limit
};

struct ExtractResult
{
    ExtractStatus status = ExtractStatus::Damaged;
    QString detail; // the reader's own wording, for the log; never shown as the message
};

// The entry's path as a comparable key: "\" read as "/", lower case, no leading "./".
QString entryKey(const QString &path);

// Reads the archive at `archivePath` and writes the entry whose path matches `wantedEntry`
// (either slash, any case) to `targetFile`, which must not exist yet. The whole archive is
// read first: any entry with an absolute path, a ".." step or a link refuses it, and nothing
// is written then. A partly written target is removed on any failure.
ExtractResult extractOne(const QString &archivePath, const QString &wantedEntry,
                         const QString &targetFile, const Limits &limits = {});

struct Entry
{
    QString name;   // path inside the archive, "/" separated
    QString source; // file on disk
};

// Writes a ZIP archive of the files; false with the writer's wording on failure.
bool writeZip(const QString &archivePath, const QList<Entry> &entries, QString *error = nullptr);

} // namespace kv::archive
