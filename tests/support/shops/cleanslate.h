#pragma once

// Everything a test may have changed, back to the state of a program that has just started:
// the session (connections closed), the clock, the dialog answerer, the program-end handler,
// the screen and action registries, the internet probe, the running-copy announcement and
// every open window. A test holds one for its function (init/cleanup, or a local); it cleans
// both when made and when it goes.

namespace kv::test {

class CleanSlate
{
public:
    CleanSlate() { clean(); }
    ~CleanSlate() { clean(); }
    CleanSlate(const CleanSlate &) = delete;
    CleanSlate &operator=(const CleanSlate &) = delete;

    static void clean();
};

} // namespace kv::test
