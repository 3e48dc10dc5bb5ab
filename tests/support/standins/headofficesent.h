#pragma once

// What a test of the head office's calls needs beside the stand-in: a wait for the session's
// head-office sender to be through with what it was handed, on its own sign, and the head
// office's limits shortened for a stand-in that never answers.

#include "core/headoffice.h"

namespace kv::test {

// Waits, the event loop running, until the session's head-office sender has made every call
// handed to it (a queue round asked for meanwhile included) and its reports have reached the
// windows: its own sign that it is idle. False when that did not come within `limitMs`.
bool headOfficeSent(int limitMs = 120000);

// The head office's limits shortened for a test (a silent stand-in is not waited for the
// shop's 15 seconds); the shop's back when it goes.
class ShortHeadOfficeLimits
{
public:
    explicit ShortHeadOfficeLimits(const kv::core::HeadOfficeLimits &limits)
    {
        kv::core::setHeadOfficeLimits(limits);
    }
    ~ShortHeadOfficeLimits() { kv::core::setHeadOfficeLimits({}); }
    ShortHeadOfficeLimits(const ShortHeadOfficeLimits &) = delete;
    ShortHeadOfficeLimits &operator=(const ShortHeadOfficeLimits &) = delete;
};

} // namespace kv::test
