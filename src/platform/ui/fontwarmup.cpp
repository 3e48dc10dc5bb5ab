#include "fontwarmup.h"

#include <deque>
#include <mutex>

#include <dlfcn.h>

namespace kv::ui {

// The warm-up under way: the reading, and the work handed to its thread meanwhile.
struct detail::WarmUp
{
    std::shared_future<void> read;
    std::deque<std::function<void()>> work;
    bool taking = true; // its thread still takes work
};

namespace {

using detail::WarmUp;

std::mutex g_mutex;
WarmUp *g_warmUp = nullptr; // while a FontWarmUp lives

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

// The warm-up's thread: the reading, then the work handed to it until none is left.
void warmUp(WarmUp *w, const std::function<void()> &reading, std::promise<void> read)
{
    reading();
    read.set_value();
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(g_mutex);
            if (w->work.empty()) {
                w->taking = false;
                return;
            }
            next = std::move(w->work.front());
            w->work.pop_front();
        }
        next();
    }
}

} // namespace

FontWarmUp::FontWarmUp()
    : FontWarmUp(readFontConfiguration)
{
}

FontWarmUp::FontWarmUp(std::function<void()> reading)
    : m_shared(std::make_unique<WarmUp>())
{
    std::promise<void> read;
    m_shared->read = read.get_future().share();
    {
        const std::lock_guard lock(g_mutex);
        g_warmUp = m_shared.get();
    }
    m_thread = std::async(
        std::launch::async, warmUp, m_shared.get(), std::move(reading), std::move(read));
}

FontWarmUp::~FontWarmUp()
{
    wait();
    const std::lock_guard lock(g_mutex);
    if (g_warmUp == m_shared.get())
        g_warmUp = nullptr;
}

void FontWarmUp::wait()
{
    m_thread.wait();
}

void awaitFontWarmUp()
{
    std::shared_future<void> read;
    {
        const std::lock_guard lock(g_mutex);
        if (g_warmUp)
            read = g_warmUp->read;
    }
    if (read.valid())
        read.wait();
}

bool detail::handToWarmUp(const std::function<void()> &work)
{
    const std::lock_guard lock(g_mutex);
    if (!g_warmUp || !g_warmUp->taking)
        return false;
    g_warmUp->work.push_back(work);
    return true;
}

} // namespace kv::ui
