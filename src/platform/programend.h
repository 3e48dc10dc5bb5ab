#pragma once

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

} // namespace kv
