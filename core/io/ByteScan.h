#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finds a few given bytes in text 64 bytes at a time: a block of text becomes
// a bit mask of where the bytes are (bit i: block[i] is one of them), read
// off a bit per place found. The INI reader looks for line ends and '=' this
// way, the name search for the spellings of a letter.
namespace bytescan {

inline constexpr int kBlock = 64;

// The bytes looked for, at most kMaxBytes of them.
struct ByteSet
{
    static constexpr int kMaxBytes = 8; // a letter has at most four spellings
    std::array<unsigned char, kMaxBytes> bytes{};
    int count = 0;

    constexpr ByteSet() = default;
    constexpr ByteSet(std::initializer_list<unsigned char> list) noexcept
    {
        for (const unsigned char b : list)
            add(b);
    }
    // False, and nothing added, when the set is full.
    constexpr bool add(unsigned char b) noexcept
    {
        if (count == kMaxBytes)
            return false;
        bytes[size_t(count++)] = b;
        return true;
    }
};

// The mask of a whole block: the 64 bytes at `block` must all be readable.
inline std::uint64_t blockMask(const char *block, const ByteSet &set) noexcept
{
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + std::ptrdiff_t(16) * part));
        __m128i in = _mm_setzero_si128();
        for (int i = 0; i < set.count; ++i)
            in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(set.bytes[size_t(i)]))));
        mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(in))) << (16 * part);
    }
#else
    for (int k = 0; k < kBlock; ++k) {
        bool in = false;
        for (int i = 0; i < set.count; ++i)
            in = in || static_cast<unsigned char>(block[k]) == set.bytes[size_t(i)];
        mask |= std::uint64_t(in) << k;
    }
#endif
    return mask;
}

// The mask of the last bytes [from, end), fewer than 64: nothing past `end`
// is read, and no bit is set from `end - from` on.
std::uint64_t tailMask(const char *from, const char *end, const ByteSet &set) noexcept;

// The first whole block from `block` on, inside `end`, that holds one of the
// bytes, and its mask; when none does, where fewer than 64 bytes remain, and
// mask 0. Uses the widest vectors the processor has.
const char *findBlock(const char *block, const char *end, const ByteSet &set, std::uint64_t &mask) noexcept;

} // namespace bytescan
