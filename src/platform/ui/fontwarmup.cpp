#include "fontwarmup.h"

#include <mutex>

#include <dlfcn.h>

namespace kv::ui {

namespace {

std::mutex g_mutex;
std::shared_future<void> g_running; // the warm-up under way

void readFontConfiguration()
{
    // Only the fontconfig that Qt's font database brought in: nothing is loaded here.
    void *fontconfig = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!fontconfig)
        return;
    // The call Qt's font database starts with: the configuration it reads stays the
    // process's current one, and Qt's own call then finds it there.
    if (auto init = reinterpret_cast<int (*)()>(::dlsym(fontconfig, "FcInit")))
        init();
    ::dlclose(fontconfig);
}

} // namespace

FontWarmUp::FontWarmUp()
    : m_done(std::async(std::launch::async, readFontConfiguration).share())
{
    const std::lock_guard lock(g_mutex);
    g_running = m_done;
}

FontWarmUp::~FontWarmUp()
{
    wait();
    const std::lock_guard lock(g_mutex);
    g_running = {};
}

void FontWarmUp::wait()
{
    m_done.wait();
}

void awaitFontWarmUp()
{
    std::shared_future<void> running;
    {
        const std::lock_guard lock(g_mutex);
        running = g_running;
    }
    if (running.valid())
        running.wait();
}

} // namespace kv::ui
