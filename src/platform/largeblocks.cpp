/*
 * Leaves small blocks to malloc and gives larger ones aligned, whole huge pages; std::free
 * releases both.
 */
#include "largeblocks.h"

#include <sys/mman.h>

namespace kv {

void *allocateLargeBlock(std::size_t bytes)
{
    if (bytes < HugePage)
        return std::malloc(bytes);
    // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void *p = std::aligned_alloc(HugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

} // namespace kv
