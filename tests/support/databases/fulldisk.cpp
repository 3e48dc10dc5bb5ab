/*
 * Lays a small tmpfs over a folder and fills it, so that writes there meet a real lack of space.
 * The constructor gives the thread its own mount namespace, keeps a copy of the files, mounts, and
 * copies them back; the destructor unmounts. The mount is seen by the constructing thread and by
 * threads it starts later, not by threads already running.
 */
#include "support/databases/fulldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kv::test {

namespace {

// Reads errno, so it must be called straight after the failed call.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// This thread's own mount namespace, once, with nothing it mounts passed on to the system's.
bool ownMountNamespace(QString &error)
{
    // Kept per thread because unshare moves only the calling thread. It is set after both steps
    // succeed, so a half-finished attempt is tried again.
    thread_local bool own = false;
    if (own)
        return true;
    if (::unshare(CLONE_NEWNS) != 0) {
        error = systemError("a mount namespace of the test's own");
        return false;
    }
    // A new namespace can still share mount events with the old one; making every mount under /
    // private stops that.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = systemError("keeping the test's mounts to itself");
        return false;
    }
    own = true;
    return true;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        const QFileInfo info(path);
        // QFile::copy does not overwrite, so the target must not already hold these files.
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
        QFile::setPermissions(target, info.permissions());
    }
    return true;
}

} // namespace

FullDisk::FullDisk(const QString &folder, qint64 bytes)
    : m_folder(QFileInfo(folder).absoluteFilePath())
{
    if (!ownMountNamespace(m_error))
        return;
    // The mount hides the folder's files, so they wait here in between; this copy is deleted when
    // the constructor ends.
    QTemporaryDir keep;
    if (!keep.isValid() || !copyTree(m_folder, keep.path())) {
        m_error = QStringLiteral("the files of %1 could not be kept").arg(m_folder);
        return;
    }
    const QFile::Permissions rights = QFileInfo(m_folder).permissions();
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("kelvora-full", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                options.constData())
        != 0) {
        m_error = systemError("a small disk for the test");
        return;
    }
    // Set before the files are copied back, so the destructor unmounts even when that copy fails.
    m_mounted = true;
    QFile::setPermissions(m_folder, rights);
    if (!copyTree(keep.path(), m_folder))
        m_error = QStringLiteral("the files of %1 could not be put on the small disk").arg(m_folder);
}

FullDisk::~FullDisk()
{
    // MNT_DETACH takes the mount away even while files on it are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Large blocks first, then smaller ones, down to the last byte there is room for.
    static const char block[64 * 1024] = {};
    // Sizes run 65536, 32768 and so on to 1, each repeated until a write falls short or fails;
    // halving 1 gives 0 and ends the loop.
    for (size_t size = sizeof block; size >= 1; size /= 2)
        while (::write(fd, block, size) == ssize_t(size)) {
        }
    ::close(fd);
}

} // namespace kv::test
