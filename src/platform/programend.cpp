#include "programend.h"

#include <cstdlib>

namespace kv {

namespace {
std::function<void(int)> g_handler;
}

void endProgram(int code)
{
    if (g_handler) {
        g_handler(code);
        throw ProgramEnded{code};
    }
    std::exit(code);
}

void setProgramEndHandler(std::function<void(int)> handler)
{
    g_handler = std::move(handler);
}

} // namespace kv
