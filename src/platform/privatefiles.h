#pragma once

// Files that hold the shop's data (the database, its backups): readable by the shop's own
// account only, and replaced in one step so that a crash or a kill leaves the old file or
// the new one, never a part of either.

#include <QByteArray>
#include <QString>

namespace kv::files {

// Creates an empty file that only the owner may read and write (0600). Fails when the file
// is already there.
bool createPrivateFile(const QString &path, QString *error = nullptr);

// Makes the folder and any missing parents; the folders it makes are the owner's only (0700).
bool makePrivatePath(const QString &path);

// Puts `temp` (a finished file in the same folder) in place of `target` in one step: the
// file is flushed to disk, renamed over the target, and the folder flushed so that the
// rename survives a power cut. `temp` is gone afterwards, whether it worked or not.
bool replaceFile(const QString &temp, const QString &target, QString *error = nullptr);

// Writes `bytes` as the whole new content of `path` (owner-only) through temporaryFor(path)
// and replaceFile().
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes `bytes` as the whole new content of `path`, with the rights a new file of the
// program gets: written beside it and put in its place only once every byte is on disk, so a
// write that fails (a full disk) leaves the file there before as it was. False with the
// reason in plain words (the disk named when it is full).
bool replaceContent(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// True when the disk that holds `path` (a file or a folder) has no room left for this program
// to speak of, as a write that failed there finds it.
bool diskFull(const QString &path);
// "the disk of the folder '<folder>' is full"
QString diskFullReason(const QString &folder);

// The name of the temporary file replaceFile() users write beside `target`. A file of this
// name is a leftover of an interrupted write and may be removed before the next one.
QString temporaryFor(const QString &target);

} // namespace kv::files
