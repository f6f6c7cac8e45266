#include "core/Prefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace prefault {

void forWriting(void *data, std::size_t bytes) noexcept
{
    if (bytes < kMinBytes)
        return;
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (to <= from)
        return;
    // The same pointer moved up to the page: no integer turned into a pointer.
    void *const start = static_cast<char *>(data) + (from - reinterpret_cast<std::uintptr_t>(data));
    const std::size_t length = to - from;
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

} // namespace prefault
