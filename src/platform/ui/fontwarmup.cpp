#include "fontwarmup.h"

#include <deque>
#include <mutex>
#include <system_error>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

namespace kv::ui {

// The warm-up under way: the reading, and the work handed to its thread meanwhile.
struct detail::WarmUp
{
    std::shared_future<void> read;
    std::deque<std::function<void()>> work;
    bool taking = true; // its thread still takes work
    pthread_t thread {};
    bool joined = false;
    cpu_set_t cores {}; // the starter's, where it may use more than one
    bool several = false;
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

// What the warm-up's thread is started with.
struct Start
{
    WarmUp *w = nullptr;
    std::function<void()> reading;
    std::promise<void> read;
    std::promise<void> done;
    cpu_set_t cores {}; // the starting thread's, given back to the new one once it runs
    bool kept = false; // kept off the starting thread's core to begin with
};

void *warmUpThread(void *arg)
{
    const std::unique_ptr<Start> s(static_cast<Start *>(arg));
    if (s->kept)
        ::sched_setaffinity(0, sizeof s->cores, &s->cores);
    try {
        warmUp(s->w, s->reading, std::move(s->read));
        s->done.set_value();
    } catch (...) {
        s->done.set_exception(std::current_exception());
    }
    return nullptr;
}

// Starts the warm-up's thread on another core than the window's thread's where the program may
// use more than one. A new thread is queued first on its starter's core, and a machine that
// keeps threads together on few cores (virtual machines do) leaves it there until its next
// balancing: the two threads then took turns on one core for 10 to 30 ms of the start while
// the other core idled. Once running, the thread may go to any core the program may. A thread
// that waits for it lends it its own core meanwhile (detail::CoreLent): the other core may be
// busy with other work, which the warm-up then shares, while the waiter's stands idle.
void startWarmUp(std::unique_ptr<Start> s)
{
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    const int here = ::sched_getcpu();
    if (here >= 0 && ::sched_getaffinity(0, sizeof s->cores, &s->cores) == 0
        && CPU_ISSET(here, &s->cores) && CPU_COUNT(&s->cores) > 1) {
        cpu_set_t others = s->cores;
        CPU_CLR(here, &others);
        s->kept = ::pthread_attr_setaffinity_np(&attr, sizeof others, &others) == 0;
    }
    WarmUp *const w = s->w;
    const cpu_set_t cores = s->cores;
    const bool several = s->kept;
    pthread_t thread {};
    int failed = ::pthread_create(&thread, &attr, warmUpThread, s.get());
    ::pthread_attr_destroy(&attr);
    if (failed && s->kept) { // the cores beside refused: anywhere, then
        s->kept = false;
        failed = ::pthread_create(&thread, nullptr, warmUpThread, s.get());
    }
    if (failed)
        throw std::system_error(failed, std::generic_category(), "the font warm-up's thread");
    s.release(); // the thread's now, and may already be gone
    const std::lock_guard lock(g_mutex);
    w->thread = thread;
    w->cores = cores;
    w->several = several;
}

} // namespace

FontWarmUp::FontWarmUp()
    : FontWarmUp(readFontConfiguration)
{
}

FontWarmUp::FontWarmUp(std::function<void()> reading)
    : m_shared(std::make_unique<WarmUp>())
{
    auto start = std::make_unique<Start>();
    start->w = m_shared.get();
    start->reading = std::move(reading);
    m_shared->read = start->read.get_future().share();
    m_thread = start->done.get_future();
    {
        const std::lock_guard lock(g_mutex);
        g_warmUp = m_shared.get();
    }
    try {
        startWarmUp(std::move(start));
    } catch (...) {
        const std::lock_guard lock(g_mutex);
        g_warmUp = nullptr;
        throw;
    }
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
    if (!m_shared->joined) {
        ::pthread_join(m_shared->thread, nullptr);
        m_shared->joined = true;
    }
}

void awaitFontWarmUp()
{
    std::shared_future<void> read;
    {
        const std::lock_guard lock(g_mutex);
        if (g_warmUp)
            read = g_warmUp->read;
    }
    if (!read.valid() || read.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return;
    const detail::CoreLent lent;
    read.wait();
}

// Under the lock while the thread still takes work: it has not ended then.
detail::CoreLent::CoreLent()
{
    const int here = ::sched_getcpu();
    const std::lock_guard lock(g_mutex);
    if (here < 0 || !g_warmUp || !g_warmUp->several || !g_warmUp->taking
        || !CPU_ISSET(here, &g_warmUp->cores))
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    m_lent = ::pthread_setaffinity_np(g_warmUp->thread, sizeof one, &one) == 0;
}

detail::CoreLent::~CoreLent()
{
    if (!m_lent)
        return;
    const std::lock_guard lock(g_mutex);
    if (g_warmUp && g_warmUp->taking)
        ::pthread_setaffinity_np(g_warmUp->thread, sizeof g_warmUp->cores, &g_warmUp->cores);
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
