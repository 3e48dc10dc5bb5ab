/*
 * Finds a library's function by name at run time, keeping opened libraries in one map under a
 * mutex, so that threads can share it and later lookups reuse the handle.
 */
#include "lazylib.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kv::lazylib {

void *symbol(const char *library, const char *name)
{
    static std::mutex mutex;
    static std::map<std::string, void *> loaded;
    std::lock_guard lock(mutex);
    // A failed load leaves the entry null, so the next call tries again.
    void *&handle = loaded[library];
    if (!handle) {
        handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(std::string("The library ") + library
                                     + " could not be loaded: " + ::dlerror());
    }
    void *function = ::dlsym(handle, name);
    if (!function)
        throw std::runtime_error(std::string("The library ") + library + " has no function "
                                 + name + ".");
    return function;
}

} // namespace kv::lazylib
