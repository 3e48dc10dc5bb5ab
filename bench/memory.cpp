/*
 * Takes the process's resident size and its peak from the text of /proc/self/status; PeakMeter
 * resets the peak and then notes the starting size.
 */
#include "memory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace kv::bench {

namespace {

std::int64_t statusField(const char *name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(name);
    while (std::getline(in, line)) {
        // The colon test keeps a name from matching a longer field that starts with it. 1234 kB
        // becomes 1263616 bytes; a field not found gives 0.
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::stoll(line.substr(n + 1)) * 1024; // "VmRSS:  1234 kB"
    }
    return 0;
}

} // namespace

std::int64_t residentBytes()
{
    return statusField("VmRSS");
}

std::int64_t peakResidentBytes()
{
    return statusField("VmHWM");
}

void resetPeak()
{
    // Trimmed first, so freed memory does not count in the new peak.
    malloc_trim(0);
    // Writing 5 to clear_refs resets the high-water mark to the current resident size.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

PeakMeter::PeakMeter()
{
    resetPeak();
    m_start = residentBytes();
}

std::int64_t PeakMeter::peakAboveStart() const
{
    return peakResidentBytes() - m_start;
}

} // namespace kv::bench
