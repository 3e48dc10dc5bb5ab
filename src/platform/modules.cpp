/*
 * Finds a module's shared library, loads it and asks its one exported function for the table of
 * the wanted version. Tables are cached by name under a lock, so later calls get the same pointer
 * without touching the disk. Failures leave as exceptions and are not cached, so the next call
 * tries again.
 */
#include "modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kv::modules {

namespace {

// The folder of the running program, from the kernel (no application object needed).
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length it returned sets the end of the text.
    const std::string file(path, size_t(n));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

void *open(const std::string &name, std::string *why)
{
    std::string folders[] = {programFolder(), KELVORA_MODULE_DIR};
    for (const std::string &folder : folders) {
        if (folder.empty())
            continue;
        const std::string file = folder + '/' + name + ".so";
        // Only an absent file moves the search on to the next folder. One that is there but does
        // not load ends it, so the reason given is about that file.
        if (::access(file.c_str(), F_OK) != 0)
            continue;
        // RTLD_NOW resolves the symbols at once, so a missing one fails here and not in the middle
        // of a later call.
        if (void *handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        *why = ::dlerror();
        return nullptr;
    }
    *why = "it is not in the program's folder " + programFolder();
    return nullptr;
}

} // namespace

const void *table(const char *name, int version)
{
    static std::mutex mutex;
    static std::map<std::string, const void *> loaded;
    std::lock_guard lock(mutex);
    // A reference into the map: a new name starts as null, and the assignment below fills the
    // cache itself.
    const void *&found = loaded[name];
    if (found)
        return found;
    std::string why;
    void *handle = open(name, &why);
    if (!handle)
        throw std::runtime_error(std::string("The program's module ") + name
                                 + " could not be loaded: " + why);
    using Entry = const void *(*)(int);
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "kelvora_module"));
    found = entry ? entry(version) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("The program's module ") + name
                                 + " belongs to another version of the program.");
    return found;
}

} // namespace kv::modules
