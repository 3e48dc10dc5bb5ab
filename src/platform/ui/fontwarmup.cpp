#include "fontwarmup.h"

#include <dlfcn.h>

namespace kv::ui {

FontWarmUp::FontWarmUp()
{
    m_thread = std::thread([] {
        // Only the fontconfig that Qt's font database brought in: nothing is loaded here.
        void *fontconfig = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!fontconfig)
            return;
        // The call Qt's font database starts with: the configuration it reads stays the
        // process's current one, and Qt's own call then finds it there.
        if (auto init = reinterpret_cast<int (*)()>(::dlsym(fontconfig, "FcInit")))
            init();
        ::dlclose(fontconfig);
    });
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kv::ui
