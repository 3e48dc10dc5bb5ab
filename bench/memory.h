#pragma once

// Resident memory of the benchmark process, for peak-memory counters.

#include <cstdint>

namespace kv::bench {

// Resident memory now, in bytes (VmRSS).
std::int64_t residentBytes();
// Highest resident memory since the last resetPeak(), in bytes (VmHWM).
std::int64_t peakResidentBytes();
// Hands freed memory back to the system and starts a new peak from the memory in use now.
void resetPeak();

// Peak memory of a stretch of work above the memory in use when it started.
class PeakMeter
{
public:
    PeakMeter();
    // Bytes above the start, at the highest point so far.
    std::int64_t peakAboveStart() const;

private:
    std::int64_t m_start;
};

} // namespace kv::bench
