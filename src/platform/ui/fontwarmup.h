#pragma once

// The system's fonts read on a thread of their own while the program starts.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace kv::ui {

namespace detail {
struct WarmUp;
} // namespace detail

// Reads the system's font configuration on a thread of its own, started before the
// application object while the window system connection opens (on another core than the
// starting thread's, where the program may use more than one): the first window that draws
// text then finds it read instead of reading it itself. Does nothing where Qt's font database
// does not use fontconfig. awaitFontWarmUp() on any thread before the first text is measured or
// drawn, so that the configuration is read once. The thread then runs the work handed to it
// meanwhile (afterFontWarmUp()); wait(), or the end of the object, waits for that too. A thread
// that waits for the reading or the work lends the warm-up its own core for the wait.
class FontWarmUp
{
public:
    FontWarmUp();
    // The same with another reading in its place (for tests).
    explicit FontWarmUp(std::function<void()> reading);
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    void wait();

private:
    std::unique_ptr<detail::WarmUp> m_shared;
    std::future<void> m_thread;
};

// Waits for the warm-up's reading under way, if any; from any thread.
void awaitFontWarmUp();

namespace detail {
// Hands `work` to the warm-up's thread, to run once the configuration is read; false where no
// warm-up runs or its thread has ended (the work is not taken).
bool handToWarmUp(const std::function<void()> &work);
// While it lives, the warm-up's thread runs on the core of the thread that made it, which is
// about to wait for it, and on every core the program may again at its end.
class CoreLent
{
public:
    CoreLent();
    ~CoreLent();
    CoreLent(const CoreLent &) = delete;
    CoreLent &operator=(const CoreLent &) = delete;

private:
    bool m_lent = false;
};
} // namespace detail

// Runs `work` (it draws text off the window's thread) once the font configuration is read: on
// the warm-up's own thread while it runs, so that no other thread has to be woken at the
// reading's end (on a busy machine a woken thread waits for a core), else on a thread of its
// own. The result is taken from the future; where the work ran on a thread of its own, the
// future's end waits for it.
template<class Work> auto afterFontWarmUp(Work work) -> std::future<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> done = task->get_future();
    if (detail::handToWarmUp([task] { (*task)(); }))
        return done;
    return std::async(std::launch::async, [task, done = std::move(done)]() mutable {
        awaitFontWarmUp();
        (*task)();
        return done.get();
    });
}

// The result of work handed to afterFontWarmUp(), waited for where it is not ready yet.
template<class Result> Result takeAfterFontWarmUp(std::future<Result> &done)
{
    if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return done.get();
    const detail::CoreLent lent;
    return done.get();
}

} // namespace kv::ui
