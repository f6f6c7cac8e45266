/*
 * Prepares memory for large fills: forWriting() has the kernel bring in a buffer's pages early,
 * and allocate() places big buffers where huge pages fit. The advice calls go unchecked, since the
 * buffer works the same without them.
 */
#include "core/io/Prefault.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace prefault {

void forWriting(void *data, std::size_t bytes) noexcept
{
    if (bytes < kMinBytes)
        return;
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Rounded inwards, so pages shared with neighbouring data stay out: with 4096-byte pages, an
    // address of 5000 starts at 8192.
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (to <= from)
        return;
    // The same pointer moved up to the page: no integer turned into a pointer.
    void *const start = static_cast<char *>(data) + (from - reinterpret_cast<std::uintptr_t>(data));
    // Huge pages are requested before populating, which would otherwise bring in small ones.
    const std::size_t length = to - from;
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

void *allocate(std::size_t bytes)
{
    void *data = bytes >= kMinBytes ? std::aligned_alloc(kHugePageBytes, wholeHugePages(bytes)) : std::malloc(bytes);
    // malloc(0) may return null without having failed.
    if (!data && bytes != 0)
        throw std::bad_alloc();
    return data;
}

void release(void *data) noexcept
{
    std::free(data);
}

std::size_t toHugeBoundary(const void *data) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    return ((at + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1)) - at;
}

} // namespace prefault
