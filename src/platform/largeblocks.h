#pragma once

// Memory for large blocks filled once with many small things (a year of rows, the stock
// rebuild's groups): in whole huge pages where the system has them, so that a fresh block
// costs a few page faults instead of one every 4 KB.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kv {

// A huge page: blocks this large or larger are given in whole ones.
constexpr std::size_t HugePage = std::size_t(2) << 20;

// A block of `bytes`, freed with std::free; null when there is no memory.
void *allocateLargeBlock(std::size_t bytes);

// For a container that grows large (std::vector<T, LargeBlocks<T>>): each of its blocks from
// allocateLargeBlock.
template <class T> struct LargeBlocks
{
    using value_type = T;
    LargeBlocks() = default;
    template <class U> LargeBlocks(const LargeBlocks<U> &) {}
    T *allocate(std::size_t n)
    {
        if (void *p = allocateLargeBlock(n * sizeof(T)))
            return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, std::size_t) { std::free(p); }
    template <class U> bool operator==(const LargeBlocks<U> &) const { return true; }
};

} // namespace kv
