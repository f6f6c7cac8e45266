/*
 * Prepares large memory buffers so that the kernel is asked for their pages in bulk. A range is
 * first narrowed to the whole pages inside it, and ranges under kMinBytes or without a whole page
 * are left alone. Memory from allocate goes back through release, whichever allocator served it.
 */
#include "core/Prefault.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace prefault {

namespace {

// The whole pages of `bytes` at `data`; false when there are none.
bool wholePages(void *data, std::size_t bytes, void *&start, std::size_t &length) noexcept
{
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // The start rounds up and the end rounds down: with 4096-byte pages, 10000 bytes at address
    // 5000 give 8192 to 12288, one page.
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (to <= from)
        return false;
    // The same pointer moved up to the page: no integer turned into a pointer.
    start = static_cast<char *>(data) + (from - reinterpret_cast<std::uintptr_t>(data));
    length = to - from;
    return true;
}

} // namespace

void forHugePages(void *data, std::size_t bytes) noexcept
{
    void *start;
    std::size_t length;
    if (bytes < kMinBytes || !wholePages(data, bytes, start, length))
        return;
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);
#endif
}

void forWriting(void *data, std::size_t bytes) noexcept
{
    void *start;
    std::size_t length;
    // Huge pages are requested before populating, because populating is what brings the pages in.
    if (bytes < kMinBytes || !wholePages(data, bytes, start, length))
        return;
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
