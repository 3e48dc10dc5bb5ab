#include "runningcopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace kv::core {

namespace {

std::unique_ptr<RunningCopyMark> g_ownMark;

QByteArray markFile(const QString &caption)
{
    return QFile::encodeName(QDir(QDir::tempPath()).filePath(runningCopyName(caption)));
}

// Opens the caption's file; close-on-exec, so that no program this copy starts holds the
// lock after it.
int openMark(const QString &caption, int flags)
{
    int fd;
    do
        fd = ::open(markFile(caption).constData(), flags | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int lockMark(int fd, int how)
{
    int r;
    do
        r = ::flock(fd, how | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

QString runningCopyName(const QString &caption)
{
    const QByteArray digest = QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kelvora-main-") + QString::fromLatin1(digest.toHex().left(24))
         + QStringLiteral(".lock");
}

RunningCopyMark::RunningCopyMark(const QString &caption)
    : m_caption(caption)
{
    // The file stays behind when the copy ends: removing it could let two copies lock two
    // different files under the same name.
    const int fd = openMark(caption, O_RDWR | O_CREAT);
    if (fd < 0)
        return;
    if (lockMark(fd, LOCK_EX) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RunningCopyMark::~RunningCopyMark()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

bool isCopyRunning(const QString &caption)
{
    if (g_ownMark && g_ownMark->caption() == caption)
        return false; // that is this copy
    const int fd = openMark(caption, O_RDONLY);
    if (fd < 0)
        return false; // no copy has ever announced itself under this caption
    const bool found = lockMark(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return found;
}

bool announceRunningCopy(const QString &caption)
{
    stopAnnouncingCopy();
    auto mark = std::make_unique<RunningCopyMark>(caption);
    if (!mark->held())
        return false;
    g_ownMark = std::move(mark);
    return true;
}

void stopAnnouncingCopy()
{
    g_ownMark.reset();
}

} // namespace kv::core
