#include "archive.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace kv::archive {

namespace {

using Reader = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;

Reader openReader(const QString &path)
{
    Reader a(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024)
        != ARCHIVE_OK)
        return Reader(nullptr, &archive_read_free);
    return a;
}

QString errorOf(struct archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unreadable archive");
}

QString entryPath(struct archive_entry *e)
{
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
    const mode_t type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR)
        return true;
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.isEmpty() || p.startsWith(u'/') || (p.size() > 1 && p.at(1) == u':'))
        return true;
    const QStringList steps = p.split(u'/');
    return steps.contains(QStringLiteral(".."));
}

} // namespace

QString entryKey(const QString &path)
{
    QString k = path;
    k.replace(u'\\', u'/');
    while (k.startsWith(QLatin1String("./")))
        k.remove(0, 2);
    return k.toLower();
}

ExtractResult extractOne(const QString &archivePath, const QString &wantedEntry,
                         const QString &targetFile, const Limits &limits)
{
    const QFileInfo info(archivePath);
    if (!info.isFile())
        return {ExtractStatus::Damaged, QStringLiteral("no archive")};
    if (info.size() > limits.maxArchiveBytes)
        return {ExtractStatus::TooLarge, QStringLiteral("archive above its limit")};
    const QString wanted = entryKey(wantedEntry);

    // First pass: every header is looked at before anything is written.
    {
        Reader a = openReader(archivePath);
        if (!a)
            return {ExtractStatus::Damaged, QStringLiteral("not an archive")};
        struct archive_entry *e = nullptr;
        bool found = false;
        int r = ARCHIVE_OK;
        while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
            const QString path = entryPath(e);
            if (isUnsafe(e, path))
                return {ExtractStatus::Unsafe, path};
            if (entryKey(path) == wanted) {
                if (archive_entry_filetype(e) != AE_IFREG)
                    return {ExtractStatus::Unsafe, path};
                if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.maxEntryBytes)
                    return {ExtractStatus::TooLarge, path};
                found = true;
            }
            // Reading the data proves it whole (a truncated archive fails here).
            const void *buf = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int d = ARCHIVE_OK;
            while ((d = archive_read_data_block(a.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
            }
            if (d != ARCHIVE_EOF)
                return {ExtractStatus::Damaged, errorOf(a.get())};
        }
        if (r != ARCHIVE_EOF)
            return {ExtractStatus::Damaged, errorOf(a.get())};
        if (!found)
            return {ExtractStatus::NotFound, {}};
    }

    Reader a = openReader(archivePath);
    if (!a)
        return {ExtractStatus::Damaged, QStringLiteral("not an archive")};
    QFile out(targetFile);
    if (out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {ExtractStatus::Damaged, QStringLiteral("cannot create the target file")};
    auto fail = [&](ExtractStatus s, const QString &why) {
        out.close();
        out.remove();
        return ExtractResult {s, why};
    };
    struct archive_entry *e = nullptr;
    while (archive_read_next_header(a.get(), &e) == ARCHIVE_OK) {
        if (entryKey(entryPath(e)) != wanted)
            continue;
        qint64 written = 0;
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n < 0)
                return fail(ExtractStatus::Damaged, errorOf(a.get()));
            if (n == 0)
                break;
            written += n;
            if (written > limits.maxEntryBytes)
                return fail(ExtractStatus::TooLarge, QStringLiteral("entry above its limit"));
            if (out.write(buf, n) != n)
                return fail(ExtractStatus::Damaged, out.errorString());
        }
        if (!out.flush())
            return fail(ExtractStatus::Damaged, out.errorString());
        out.close();
        return {ExtractStatus::Extracted, {}};
    }
    return fail(ExtractStatus::Damaged, errorOf(a.get()));
}

bool writeZip(const QString &archivePath, const QList<Entry> &entries, QString *error)
{
    Writer a(archive_write_new(), &archive_write_free);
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
        const QByteArray bytes = in.readAll();
        std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                                &archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), item.name.toUtf8().constData());
        archive_entry_set_size(e.get(), bytes.size());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0600);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK
            || archive_write_data(a.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
            return failed(errorOf(a.get()));
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return failed(errorOf(a.get()));
    return true;
}

} // namespace kv::archive
