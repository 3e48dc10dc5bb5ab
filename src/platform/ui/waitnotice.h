#pragma once

// While a statement waits for the embedded database's file held by another program (or
// another till), the clerk sees that the program waits and for what: the busy pointer, and a
// line of text across the foot of the window being worked in, saying which file and how long
// the program waits at most. The wait holds the window's thread, so the line is painted at
// once, without the event loop; it goes when the wait is over. Only waits of the window's own
// thread show: work on another thread says what it waits for in its own window.

#include <QString>

namespace kv::ui {

// Installed by installScreenKit().
void installWaitNotice();

// The line the notice shows now, or empty when none is shown (tests).
QString waitNoticeShown();

} // namespace kv::ui
