/*
 * Takes one named entry out of an archive and writes ZIP archives, both through libarchive.
 * extractOne() makes a single pass: an entry's header gives a path, isUnsafe() checks it,
 * entryKey() compares it with the wanted one, and a file's data is inflated block by block against
 * the limits, the wanted file being written on the way. A later entry can still refuse the
 * archive, so the target counts only once the end is reached. writeZip() goes the other way, one
 * source file to an entry. Smart pointers own the libarchive handles, so an early return frees
 * them.
 */
#include "archive.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

// libarchive's functions are named here, loaded with the library on first use.
#include "platform/lazylib.h"

// These macros must stay below the libarchive headers: above them they would rewrite the headers'
// own declarations. A newly used libarchive function needs its line here too.
#define KV_ARCHIVE(name) KV_LAZY("libarchive.so.13", name)
#define archive_entry_filetype KV_ARCHIVE(archive_entry_filetype)
#define archive_entry_free KV_ARCHIVE(archive_entry_free)
#define archive_entry_hardlink KV_ARCHIVE(archive_entry_hardlink)
#define archive_entry_new KV_ARCHIVE(archive_entry_new)
#define archive_entry_pathname KV_ARCHIVE(archive_entry_pathname)
#define archive_entry_pathname_utf8 KV_ARCHIVE(archive_entry_pathname_utf8)
#define archive_entry_set_filetype KV_ARCHIVE(archive_entry_set_filetype)
#define archive_entry_set_pathname_utf8 KV_ARCHIVE(archive_entry_set_pathname_utf8)
#define archive_entry_set_perm KV_ARCHIVE(archive_entry_set_perm)
#define archive_entry_set_size KV_ARCHIVE(archive_entry_set_size)
#define archive_entry_size KV_ARCHIVE(archive_entry_size)
#define archive_entry_size_is_set KV_ARCHIVE(archive_entry_size_is_set)
#define archive_entry_symlink KV_ARCHIVE(archive_entry_symlink)
#define archive_error_string KV_ARCHIVE(archive_error_string)
#define archive_read_data KV_ARCHIVE(archive_read_data)
#define archive_read_free KV_ARCHIVE(archive_read_free)
#define archive_read_new KV_ARCHIVE(archive_read_new)
#define archive_read_next_header KV_ARCHIVE(archive_read_next_header)
#define archive_read_open_filename KV_ARCHIVE(archive_read_open_filename)
#define archive_read_support_filter_all KV_ARCHIVE(archive_read_support_filter_all)
#define archive_read_support_format_all KV_ARCHIVE(archive_read_support_format_all)
#define archive_write_close KV_ARCHIVE(archive_write_close)
#define archive_write_data KV_ARCHIVE(archive_write_data)
#define archive_write_free KV_ARCHIVE(archive_write_free)
#define archive_write_header KV_ARCHIVE(archive_write_header)
#define archive_write_new KV_ARCHIVE(archive_write_new)
#define archive_write_open_filename KV_ARCHIVE(archive_write_open_filename)
#define archive_write_set_format_zip KV_ARCHIVE(archive_write_set_format_zip)

#include <algorithm>
#include <memory>

namespace kv::archive {

namespace {

using Reader = std::unique_ptr<struct archive, decltype(archive_read_free)>;
using Writer = std::unique_ptr<struct archive, decltype(archive_write_free)>;

// Turns on every filter and format libarchive has, so the content decides how the file is read, in
// blocks of 64 KiB. On failure the reader comes back null and its error text is gone with it, so
// the caller supplies the wording.
Reader openReader(const QString &path)
{
    Reader a(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024)
        != ARCHIVE_OK)
        return Reader(nullptr, archive_read_free);
    return a;
}

QString errorOf(struct archive *a)
{
    // libarchive gives null when it has recorded no message.
    const char *text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unreadable archive");
}

QString entryPath(struct archive_entry *e)
{
    // The UTF-8 form is missing when the stored name cannot be converted; the raw bytes are then
    // read in the system's encoding. With neither, the path is empty, which isUnsafe() refuses.
    if (const char *utf8 = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(utf8);
    if (const char *raw = archive_entry_pathname(e))
        return QString::fromLocal8Bit(raw);
    return {};
}

bool isUnsafe(struct archive_entry *e, const QString &path)
{
    if (archive_entry_hardlink(e) || archive_entry_symlink(e))
        return true;
    // Only plain files and folders pass; devices, pipes and sockets are refused.
    const mode_t type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR)
        return true;
    // Backslashes become slashes before the checks, so "a\..\b" is seen as the steps "a", "..",
    // "b" and refused. A colon in second place is a drive letter, as in "C:x". Only a whole ".."
    // step counts: "a..b" passes.
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.isEmpty() || p.startsWith(u'/') || (p.size() > 1 && p.at(1) == u':'))
        return true;
    const QStringList steps = p.split(u'/');
    return steps.contains(QStringLiteral(".."));
}

} // namespace

// Both the wanted name and the entries' paths go through here, so ".\Data\A.TXT" and "data/a.txt"
// meet as "data/a.txt". The loop also takes off a repeated "././".
QString entryKey(const QString &path)
{
    QString k = path;
    k.replace(u'\\', u'/');
    while (k.startsWith(QLatin1String("./")))
        k.remove(0, 2);
    return k.toLower();
}

ExtractResult extractOne(const QString &archivePath, const QString &wantedEntry,
                         const QString &targetFile, const Limits &limits,
                         const std::atomic<bool> *cancel)
{
    const QFileInfo info(archivePath);
    if (!info.isFile())
        return {ExtractStatus::Damaged, QStringLiteral("no archive")};
    if (info.size() > limits.maxArchiveBytes)
        return {ExtractStatus::TooLarge, QStringLiteral("archive above its limit")};
    const QString wanted = entryKey(wantedEntry);
    // With the default limits, a 100 KiB archive times 100 stays below the floor and may inflate
    // to 16 MiB; a 1 MiB archive may inflate to 100 MiB.
    const qint64 inflationAllowance
        = std::max(limits.inflationFloorBytes, limits.maxInflationRatio * info.size());
    // Relaxed order is enough: the flag carries no other data with it.
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    Reader a = openReader(archivePath);
    if (!a)
        return {ExtractStatus::Damaged, QStringLiteral("not an archive")};
    // This check returns directly and stands before fail(), which deletes the target: a file found
    // here must be left as it is.
    QFile out(targetFile);
    if (out.exists())
        return {ExtractStatus::Damaged, QStringLiteral("the target file is there already")};
    // Also removes a target that was already written in full and closed, when a later entry turns
    // out to be damaged or refused.
    auto fail = [&](ExtractStatus s, const QString &why) {
        if (out.isOpen() || out.exists()) {
            out.close();
            out.remove();
        }
        return ExtractResult {s, why, {}};
    };
    auto tooLarge = [&](const QString &path) {
        ExtractResult r = fail(ExtractStatus::TooLarge, path);
        r.entry = path;
        return r;
    };

    bool found = false;
    qint64 inflated = 0;
    struct archive_entry *e = nullptr;
    int r = ARCHIVE_OK;
    // The entry belongs to the reader and is good only until the next header is read. Any result
    // but ARCHIVE_OK ends the loop, a warning included, and the check after it sorts the real end
    // from the rest.
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        if (cancelled())
            return fail(ExtractStatus::Cancelled, {});
        const QString path = entryPath(e);
        if (isUnsafe(e, path))
            return fail(ExtractStatus::Unsafe, path);
        const bool isWanted = entryKey(path) == wanted;
        if (archive_entry_filetype(e) != AE_IFREG) {
            // A folder entry: its path is checked; it has no data to read (RAR 5 refuses to
            // inflate one), and the reader passes over whatever it declares.
            if (isWanted)
                return fail(ExtractStatus::Unsafe, path);
            continue;
        }
        // A declared size refuses the entry before anything is inflated. Some entries declare
        // none, so the bytes are counted below as well.
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.maxEntryBytes)
            return tooLarge(path);
        // The first entry of the name is the one taken.
        const bool writing = isWanted && !found;
        // NewOnly makes the open fail rather than overwrite a file that appeared since the check
        // above.
        if (writing && !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(ExtractStatus::Damaged, QStringLiteral("cannot create the target file"));
        // Inflating every file proves the archive whole (a truncated one fails here).
        qint64 entryBytes = 0;
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n < 0)
                return fail(ExtractStatus::Damaged, errorOf(a.get()));
            if (n == 0)
                break;
            // Counted and checked before the write, so the block that passes a limit does not
            // reach the target. Reaching a limit exactly is allowed.
            entryBytes += n;
            inflated += n;
            if (entryBytes > limits.maxEntryBytes)
                return tooLarge(path);
            if (inflated > inflationAllowance)
                return fail(ExtractStatus::Damaged, QStringLiteral("the entries inflate beyond %1 times the archive")
                                                         .arg(limits.maxInflationRatio));
            if (cancelled())
                return fail(ExtractStatus::Cancelled, {});
            if (writing && out.write(buf, n) != n)
                return fail(ExtractStatus::Damaged, out.errorString());
        }
        if (writing) {
            // QFile buffers its writes, so a full disk may show only at this flush.
            if (!out.flush())
                return fail(ExtractStatus::Damaged, out.errorString());
            out.close();
            found = true;
        }
    }
    if (r != ARCHIVE_EOF)
        return fail(ExtractStatus::Damaged, errorOf(a.get()));
    // No target was created on this path, so there is nothing for fail() to remove.
    if (!found)
        return {ExtractStatus::NotFound, {}};
    return {ExtractStatus::Extracted, {}};
}

// Stops at the first file that cannot be read or written; `error` may be null.
bool writeZip(const QString &archivePath, const QList<Entry> &entries, QString *error)
{
    Writer a(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(a.get());
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (archive_write_open_filename(a.get(), QFile::encodeName(archivePath).constData())
        != ARCHIVE_OK)
        return failed(errorOf(a.get()));
    for (const Entry &item : entries) {
        QFile in(item.source);
        if (!in.open(QIODevice::ReadOnly))
            return failed(in.errorString());
        // The file is read whole into memory, because its size goes into the header ahead of the
        // data.
        const QByteArray bytes = in.readAll();
        std::unique_ptr<struct archive_entry, decltype(archive_entry_free)> e(archive_entry_new(),
                                                                                archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), item.name.toUtf8().constData());
        archive_entry_set_size(e.get(), bytes.size());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        // Read and write for the owner alone.
        archive_entry_set_perm(e.get(), 0600);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK
            || archive_write_data(a.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
            return failed(errorOf(a.get()));
    }
    // Closing writes the ZIP's central directory and can fail. Left to the deleter, that failure
    // would go unseen.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return failed(errorOf(a.get()));
    return true;
}

} // namespace kv::archive
