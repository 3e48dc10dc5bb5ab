#include "lazylib.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace kv::lazylib {

void *symbol(const char *library, const char *name)
{
    static std::mutex mutex;
    static std::map<std::string, void *> loaded;
    std::lock_guard lock(mutex);
    void *&handle = loaded[library];
    if (!handle) {
        handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            qFatal("The library %s could not be loaded: %s", library, ::dlerror());
    }
    void *function = ::dlsym(handle, name);
    if (!function)
        qFatal("The library %s has no function %s.", library, name);
    return function;
}

} // namespace kv::lazylib
