#pragma once

#include <cstddef>
#include <new>

// Large buffers that are about to be filled whole (a file read into memory,
// the catalog's item table) get their pages from the kernel in one call
// rather than one trap per 4 KiB page on first write: in a fresh process those
// traps cost more than the filling itself, and most of all in a virtual
// machine. Huge pages are asked for too, where the system gives them on
// request. Only the buffer's whole pages are touched, and nothing in it
// changes; where the kernel cannot (older than 5.14, or no memory to spare
// right now) the pages come one by one as they are written, as before.
namespace prefault {

// Buffers smaller than this are not worth the calls (a few hundred page
// faults cost less than changing the mapping).
inline constexpr std::size_t kMinBytes = std::size_t(4) << 20;

void forWriting(void *data, std::size_t bytes) noexcept;

// The kernel gives a huge page only to a whole, aligned stretch of 2 MiB: a
// large buffer placed at such a boundary, and holding whole stretches, gets
// nothing but huge pages (in a virtual machine a 4 KiB page costs about a
// sixteenth of what a 2 MiB one does to bring in, not a 512th). allocate()
// gives such a buffer from the heap when `bytes` reaches kMinBytes, a plain
// one below; release() frees either.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
void *allocate(std::size_t bytes);
void release(void *data) noexcept;
// `bytes` rounded up to whole huge pages, for buffers from allocate() of at
// least kMinBytes: what forWriting() may cover.
inline std::size_t wholeHugePages(std::size_t bytes) noexcept
{
    return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}
// How far `data` lies before the next huge page boundary (0 on one).
std::size_t toHugeBoundary(const void *data) noexcept;

// A standard allocator of such buffers, for large tables.
template <typename T>
struct Allocator
{
    using value_type = T;
    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(prefault::allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { prefault::release(p); }
    template <typename U>
    bool operator==(const Allocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace prefault
