#include "fileturns.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::db {

namespace {

// Where the line keeps what it keeps. Locks: the gate on byte 0, place p on byte 1 + p.
// Contents: the next number in bytes 0-7, the looks of place p's holder in the 8 bytes at
// 8 × (1 + p).
constexpr off_t kGate = 0;
constexpr off_t placeLock(int place)
{
    return 1 + place;
}
constexpr off_t looksAt(int place)
{
    return 8 * (1 + off_t(place));
}

// A place's holder that has not looked at the file for this long, by the waiter's own looks,
// is not running (stopped, its computer asleep): it is passed by.
constexpr qint64 kStoppedMs = 1000;
// One look of the waiter counts towards that for no more than this: a pause of the whole
// machine (or of the disk both wait on) between two looks stopped the holder as well, and
// the holder has not yet had its turn to look again when the waiter is first to run.
constexpr qint64 kOneLookAtMostMs = 100;
// How long the gate, held only while a number is taken, is tried before a connection goes
// without a place (its holder stopped while it held it); its holder put aside by a busy
// machine, or its write of the next number kept waiting by the disk, lets go within that.
constexpr auto kGateAtMost = std::chrono::milliseconds(100);
// Tries before the gate's wait sleeps between its tries.
constexpr int kGateYields = 20;

// A lock of `type` on `length` bytes from `start`.
struct flock lockOn(short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

bool setLock(int fd, short type, off_t start, off_t length)
{
#ifdef F_OFD_SETLK
    struct flock lock = lockOn(type, start, length);
    int r;
    do
        r = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (r != 0 && errno == EINTR);
    return r == 0;
#else
    Q_UNUSED(fd) Q_UNUSED(type) Q_UNUSED(start) Q_UNUSED(length)
    return false;
#endif
}

// Whether another open of the file holds a lock on any byte of the range.
bool heldByOthers(int fd, off_t start, off_t length)
{
#ifdef F_OFD_GETLK
    struct flock lock = lockOn(F_WRLCK, start, length);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
#else
    Q_UNUSED(fd) Q_UNUSED(start) Q_UNUSED(length)
    return false;
#endif
}

// The line's file beside `database`; made (with the database file's permissions, as SQLite
// makes its journals) where `make`, else only opened where it is there. -1 without one.
int openLine(const QString &database, bool make)
{
    const QByteArray path = QFile::encodeName(database + QStringLiteral("-turns"));
    mode_t mode = 0600;
    struct stat file {};
    if (make && ::stat(QFile::encodeName(database).constData(), &file) == 0)
        mode = file.st_mode & 0777;
    int fd;
    do
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (make ? O_CREAT : 0), mode);
    while (fd < 0 && errno == EINTR);
    // A system without open file description locks keeps no line.
    if (fd >= 0 && !setLock(fd, F_UNLCK, kGate, 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FileTurns::~FileTurns()
{
    close();
}

void FileTurns::open(const QString &database)
{
    close();
    // A database in memory has no file to keep a line beside.
    if (database.isEmpty() || database == QLatin1String(":memory:")
        || database.startsWith(QLatin1String("file:")))
        return;
    m_database = database;
    m_fd = openLine(database, false);
}

void FileTurns::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // the kernel lets go of the place with it
    m_fd = -1;
    m_number = -1;
    m_database.clear();
}

bool FileTurns::opened(bool make)
{
    if (m_fd < 0 && !m_database.isEmpty())
        m_fd = openLine(m_database, make);
    return m_fd >= 0;
}

bool FileTurns::othersWaiting()
{
    // No line's file yet: no connection has ever waited for this file.
    return opened(false) && heldByOthers(m_fd, placeLock(0), kPlaces);
}

void FileTurns::join()
{
    if (m_number >= 0 || !opened(true))
        return;
    // The gate is held for a few calls at a time: tried until it comes free, for a moment at
    // most, never waited on without a bound (its holder may be stopped while it holds it).
    const auto began = std::chrono::steady_clock::now();
    for (int tries = 1; !setLock(m_fd, F_WRLCK, kGate, 1); ++tries) {
        if (std::chrono::steady_clock::now() - began >= kGateAtMost)
            return;
        if (tries < kGateYields)
            ::sched_yield();
        else
            ::usleep(500);
    }
    quint64 next = 0;
    if (::pread(m_fd, &next, sizeof next, 0) != ssize_t(sizeof next))
        next = 0;
    // A place still held from a round of the numbers before (its holder stopped) is skipped.
    for (int n = 0; n < kPlaces && m_number < 0; ++n)
        if (setLock(m_fd, F_WRLCK, placeLock(int((next + quint64(n)) % kPlaces)), 1))
            m_number = qint64(next + quint64(n));
    if (m_number >= 0) {
        const quint64 after = quint64(m_number) + 1;
        // Not written (a full disk): the next one takes the same number, finds its place held
        // and takes the next.
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, &after, sizeof after, 0);
        m_ahead.fill({});
        m_lookedMs = 0;
        m_lastWaitedMs = -1;
    }
    setLock(m_fd, F_UNLCK, kGate, 1);
}

bool FileTurns::mayGo(qint64 waitedMs)
{
    if (m_number < 0)
        return true;
    const int own = int(m_number % kPlaces);
    if (waitedMs >= 0) {
        // This connection is still looking: those behind it do not pass it by.
        ++m_looks;
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, &m_looks, sizeof m_looks, looksAt(own));
    }
    // The places of the numbers before this one, kAhead of them, around the ring.
    const int first = (own - kAhead + kPlaces) % kPlaces;
    const int straight = std::min(kAhead, kPlaces - first);
    // The time this connection has looked while holding its place, each look counting a
    // moment at most.
    if (waitedMs >= 0) {
        if (m_lastWaitedMs >= 0)
            m_lookedMs += std::clamp<qint64>(waitedMs - m_lastWaitedMs, 0, kOneLookAtMostMs);
        m_lastWaitedMs = waitedMs;
    }
    if (!anyHeldAhead(first, straight) && !anyHeldAhead(0, kAhead - straight))
        return true;
    const qint64 looked = m_lookedMs;
    bool wait = false;
    for (int back = 1; back <= kAhead; ++back) {
        const int place = (own - back + kPlaces) % kPlaces;
        Ahead &ahead = m_ahead[size_t(place)];
        if (ahead.passed || !placeHeld(place))
            continue;
        const quint64 looks = looksOf(place);
        if (ahead.sinceMs < 0 || looks != ahead.looks) {
            ahead.looks = looks;
            ahead.sinceMs = looked;
        } else if (looked - ahead.sinceMs >= kStoppedMs) {
            ahead.passed = true;
            continue;
        }
        wait = true;
    }
    return !wait;
}

void FileTurns::leave()
{
    if (m_number < 0)
        return;
    setLock(m_fd, F_UNLCK, placeLock(int(m_number % kPlaces)), 1);
    m_number = -1;
}

int FileTurns::placesHeld(const QString &database)
{
    const int fd = openLine(database, false);
    if (fd < 0)
        return 0;
    int held = 0;
    for (int place = 0; place < kPlaces; ++place)
        if (heldByOthers(fd, placeLock(place), 1))
            ++held;
    ::close(fd);
    return held;
}

bool FileTurns::anyHeldAhead(int from, int count) const
{
    return count > 0 && heldByOthers(m_fd, placeLock(from), count);
}

bool FileTurns::placeHeld(int place) const
{
    return heldByOthers(m_fd, placeLock(place), 1);
}

quint64 FileTurns::looksOf(int place) const
{
    quint64 looks = 0;
    if (::pread(m_fd, &looks, sizeof looks, looksAt(place)) != ssize_t(sizeof looks))
        looks = 0;
    return looks;
}

} // namespace kv::db
