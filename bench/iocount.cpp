/*
 * Puts a thin SQLite VFS in front of the default one. xOpen() wraps each opened file in a
 * CountedFile, whose method table times reads, writes and syncs and forwards the other calls
 * unchanged. The figures collect in g_counts under g_lock, which ioCounts() and resetIoCounts()
 * take as well.
 */
#include "iocount.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace kv::bench {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_lock;
IoCounts g_counts;
sqlite3_vfs *g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this has to live as long as the
// process.
sqlite3_vfs g_vfs;

// SQLite allocates szOsFile bytes per file and handles them as a sqlite3_file, so base must stay
// the first member. The real VFS's file object lies directly behind this struct in the same block,
// which is where real() points.
struct CountedFile
{
    sqlite3_file base;
    IoFigures *figures; // nullptr: not counted (journals, temporary files)
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

CountedFile *counted(sqlite3_file *f)
{
    return reinterpret_cast<CountedFile *>(f);
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The member pointers select which call count, byte count and time to raise; bytes is null for
// syncs. n is the size asked for, so a short or failed read counts in full.
void add(IoFigures *f, std::int64_t IoFigures::*calls, std::int64_t IoFigures::*bytes,
         double IoFigures::*secs, std::int64_t n, double s)
{
    if (!f)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    ++(f->*calls);
    if (bytes)
        f->*bytes += n;
    f->*secs += s;
}

int xClose(sqlite3_file *f)
{
    // Without a method table the real file has nothing to close. Nothing is freed here, as SQLite
    // owns the block.
    const int rc = counted(f)->real()->pMethods ? counted(f)->real()->pMethods->xClose(counted(f)->real())
                                                : SQLITE_OK;
    return rc;
}

int xRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 off)
{
    const Clock::time_point t = Clock::now();
    const int rc = counted(f)->real()->pMethods->xRead(counted(f)->real(), buf, n, off);
    // since(t) is evaluated before add() is entered, so waiting for g_lock is not counted as disk
    // time.
    add(counted(f)->figures, &IoFigures::reads, &IoFigures::readBytes, &IoFigures::readSeconds, n, since(t));
    return rc;
}

int xWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off)
{
    const Clock::time_point t = Clock::now();
    const int rc = counted(f)->real()->pMethods->xWrite(counted(f)->real(), buf, n, off);
    add(counted(f)->figures, &IoFigures::writes, &IoFigures::writeBytes, &IoFigures::writeSeconds, n,
        since(t));
    return rc;
}

int xSync(sqlite3_file *f, int flags)
{
    const Clock::time_point t = Clock::now();
    const int rc = counted(f)->real()->pMethods->xSync(counted(f)->real(), flags);
    add(counted(f)->figures, &IoFigures::syncs, nullptr, &IoFigures::syncSeconds, 0, since(t));
    return rc;
}

// Defines a method that calls its namesake on the real file. The first parameter must be called f,
// and args must pass the real file in its place.
#define KV_FORWARD(name, params, args)                                                             \
    int name params { return counted(f)->real()->pMethods->name args; }

KV_FORWARD(xTruncate, (sqlite3_file * f, sqlite3_int64 size), (counted(f)->real(), size))
KV_FORWARD(xFileSize, (sqlite3_file * f, sqlite3_int64 *size), (counted(f)->real(), size))
KV_FORWARD(xLock, (sqlite3_file * f, int l), (counted(f)->real(), l))
KV_FORWARD(xUnlock, (sqlite3_file * f, int l), (counted(f)->real(), l))
KV_FORWARD(xCheckReservedLock, (sqlite3_file * f, int *out), (counted(f)->real(), out))
KV_FORWARD(xFileControl, (sqlite3_file * f, int op, void *arg), (counted(f)->real(), op, arg))
KV_FORWARD(xSectorSize, (sqlite3_file * f), (counted(f)->real()))
KV_FORWARD(xDeviceCharacteristics, (sqlite3_file * f), (counted(f)->real()))
KV_FORWARD(xShmMap, (sqlite3_file * f, int pg, int sz, int extend, void volatile **out),
           (counted(f)->real(), pg, sz, extend, out))
KV_FORWARD(xShmLock, (sqlite3_file * f, int offset, int n, int flags), (counted(f)->real(), offset, n, flags))
KV_FORWARD(xShmUnmap, (sqlite3_file * f, int del), (counted(f)->real(), del))
KV_FORWARD(xFetch, (sqlite3_file * f, sqlite3_int64 off, int n, void **out), (counted(f)->real(), off, n, out))
KV_FORWARD(xUnfetch, (sqlite3_file * f, sqlite3_int64 off, void *p), (counted(f)->real(), off, p))
#undef KV_FORWARD

void xShmBarrier(sqlite3_file *f)
{
    // Written out because the macro makes only functions that return int.
    counted(f)->real()->pMethods->xShmBarrier(counted(f)->real());
}

// Filled by position, so the order must follow sqlite3_io_methods. Version 3 tells SQLite that the
// shared-memory methods, which WAL needs, and xFetch/xUnfetch are present.
const sqlite3_io_methods g_methods = {3,          xClose,     xRead,       xWrite,    xTruncate, xSync,
                                      xFileSize,  xLock,      xUnlock,     xCheckReservedLock,
                                      xFileControl, xSectorSize, xDeviceCharacteristics,
                                      xShmMap,    xShmLock,   xShmBarrier, xShmUnmap, xFetch,    xUnfetch};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    CountedFile *c = counted(f);
    // Zeroing leaves figures null, so a file that matches neither flag below stays uncounted.
    std::memset(c, 0, sizeof(CountedFile));
    // The real VFS gets its own object, not the wrapper's, and opens into the space behind c.
    const int rc = g_real->xOpen(g_real, name, c->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        // A null table tells SQLite that there is no open file to close.
        c->base.pMethods = nullptr;
        return rc;
    }
    if (flags & SQLITE_OPEN_MAIN_DB)
        c->figures = &g_counts.db;
    else if (flags & SQLITE_OPEN_WAL)
        c->figures = &g_counts.wal;
    c->base.pMethods = &g_methods;
    return rc;
}

} // namespace

void installIoCounter()
{
    // A second pass would find g_vfs itself as the default, and xOpen() would then call itself
    // without end.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the platform's functions and data for all that is not replaced below, such as
    // deleting files and making paths absolute.
    g_vfs = *g_real;
    g_vfs.iVersion = g_real->iVersion;
    // Room for the wrapper plus the real file object that real() expects behind it.
    g_vfs.szOsFile = int(sizeof(CountedFile)) + g_real->szOsFile;
    g_vfs.zName = "kvcount";
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

IoCounts ioCounts()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_counts;
}

void resetIoCounts()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Assigned in place: open files hold pointers to db and wal inside g_counts, and these stay
    // valid.
    g_counts = IoCounts();
}

} // namespace kv::bench
