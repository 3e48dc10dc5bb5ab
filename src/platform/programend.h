#pragma once

// How the program ends: at once after a failure it has told, or when its last window goes.

#include <functional>

namespace kv {

// Thrown by endProgram() when a test's handler lets it return: the caller's flow stops there
// as the program's would.
struct ProgramEnded
{
    int code = 0;
};

// Ends the program at once (after a failure the user has been told about). Tests install a
// handler that records the end; when the handler returns, ProgramEnded is thrown.
[[noreturn]] void endProgram(int code = 0);
void setProgramEndHandler(std::function<void(int)> handler);

// The one rule for how long the program runs: while any of its windows is shown, whatever
// its kind (the splash, tool windows, the welcome window, message boxes all count). When the
// last one is gone the program ends with status 0 — `onLastWindowGone`, by default leaving
// the event loop. The check runs once the events of the moment are handled, so a window that
// opens the next one and then closes itself never ends the program. The program calls this
// once at start; Qt's own rule (which counts only some kinds of window) is switched off.
void endWithLastWindow(std::function<void()> onLastWindowGone = {});

// True while a window of the program is shown (menus and tooltips do not count).
bool anyWindowShown();

} // namespace kv
