#pragma once

// How long a test on a display waits for a sign (of the program: a window shown, taken away,
// exposed, made active or moved, a row or a file written, its end; of the display; of the
// window manager; of a server) before it fails. Each wait ends as soon as its sign is there, so
// the bound only ends a test that will not go on; it suits a machine busy with a whole test
// run beside the test, where a display, a window manager and a first window took many times
// what they take on an idle one. Qt's own waits default to a few seconds: a test passes the
// bound to each (qWaitForWindowExposed, qWaitForWindowActive, qWaitFor, QTRY_..._WITH_TIMEOUT).

namespace kv::test {

inline constexpr int kSignBound = 60000;

} // namespace kv::test
