#pragma once

// Libraries the program needs only for some of its work (mail, archives) are loaded the first
// time that work runs rather than at start: each brings a few dozen libraries of its own, whose
// loading would hold up the login window. A file that calls such a library includes the
// library's headers, then this one, and then names each function it calls:
//
//     #define curl_easy_perform KV_LAZY("libcurl.so.4", curl_easy_perform)
//
// A call (or the function's name taken as a pointer) then reaches the library's function,
// looked up once per place of use. Take the function as a value, never with "&".

namespace kv::lazylib {

// The function `name` of the shared library `library`, the library loaded at the first call.
// A library or function that cannot be found throws, naming it: the window's net tells the
// clerk, and the program goes on without that work.
void *symbol(const char *library, const char *name);

} // namespace kv::lazylib

#define KV_LAZY(library, name)                                                                     \
    ([]() {                                                                                        \
        static const auto function                                                                 \
            = reinterpret_cast<decltype(&::name)>(::kv::lazylib::symbol(library, #name));         \
        return function;                                                                           \
    }())
