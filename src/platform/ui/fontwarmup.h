#pragma once

// The system's fonts read on a thread of their own while the program starts.

#include <future>

namespace kv::ui {

// Reads the system's font configuration on a thread of its own, started before the
// application object while the window system connection opens: the first window that draws
// text then finds it read instead of reading it itself. Does nothing where Qt's font database
// does not use fontconfig. wait() (or the end of the object), or awaitFontWarmUp() on any
// thread, before the first text is measured or drawn, so that the configuration is read once.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    void wait();

private:
    std::shared_future<void> m_done;
};

// Waits for the warm-up under way, if any; from any thread.
void awaitFontWarmUp();

} // namespace kv::ui
