#pragma once

// What SQLite asks of the disk: a file layer over the platform's own that counts and times
// the reads, writes and syncs of the main files and of the write-ahead logs. Installed as the
// default, it sees every connection of the process, QtSql's as well as a bare handle's.

#include <cstdint>

namespace kv::bench {

struct IoFigures
{
    std::int64_t reads = 0, readBytes = 0, writes = 0, writeBytes = 0, syncs = 0;
    double readSeconds = 0, writeSeconds = 0, syncSeconds = 0;
};

struct IoCounts
{
    IoFigures db;  // the main database files
    IoFigures wal; // their write-ahead logs
};

// Makes the counting layer the default for connections opened from now on.
void installIoCounter();

// The figures since the last reset.
IoCounts ioCounts();
void resetIoCounts();

} // namespace kv::bench
