#pragma once

#include <cstddef>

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

} // namespace prefault
