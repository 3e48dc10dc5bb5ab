#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kv::files {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncPath(const QString &path, bool folder)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString temporaryFor(const QString &target)
{
    return target + QStringLiteral(".new");
}

bool createPrivateFile(const QString &path, QString *error)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("Could not create %1: %2")
                            .arg(QDir::toNativeSeparators(path), systemError()));
        return false;
    }
    // The umask may only take rights away; make sure of the mode all the same.
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

bool makePrivatePath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivatePath(parent))
        return false;
    const QByteArray p = QFile::encodeName(absolute);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(absolute).isDir();
}

bool replaceFile(const QString &temp, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(target);
    if (!syncPath(temp, false) || std::rename(from.constData(), to.constData()) != 0) {
        setError(error, QStringLiteral("Could not write %1: %2")
                            .arg(QDir::toNativeSeparators(target), systemError()));
        QFile::remove(temp);
        return false;
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

bool diskFull(const QString &path)
{
    // Less than this is no room: a page or two of a database, a photo, a packet.
    constexpr unsigned long long kRoom = 1024 * 1024;
    QFileInfo info(path);
    const QString existing = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(existing).constData(), &disk) != 0)
        return false;
    return (unsigned long long)(disk.f_bavail) * disk.f_frsize < kRoom;
}

QString diskFullReason(const QString &folder)
{
    return QStringLiteral("the disk of the folder '%1' is full")
        .arg(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()));
}

bool replaceContent(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile keeps up to 16 KiB in its buffer, and a failure to write that out at commit
    // would not stop it from putting the short file in place: every byte is flushed and
    // synced first, and the file replaced only when that went well. Left uncommitted, the
    // file written beside is removed.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush()
        && ::fsync(f.handle()) == 0 && f.commit())
        return true;
    const int failure = errno;
    const QString folder = QFileInfo(path).absolutePath();
    if (failure == ENOSPC || diskFull(folder))
        setError(error, diskFullReason(folder));
    else
        setError(error, f.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(failure))
                                                  : f.errorString());
    return false;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString temp = temporaryFor(path);
    QFile::remove(temp);
    if (!createPrivateFile(temp, error))
        return false;
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        setError(error, QStringLiteral("Could not write %1: %2")
                            .arg(QDir::toNativeSeparators(path), f.errorString()));
        f.close();
        QFile::remove(temp);
        return false;
    }
    f.close();
    return replaceFile(temp, path, error);
}

} // namespace kv::files
