/*
 * Scans text for a small set of bytes in 64-byte steps, through an AVX2 loop or one built on
 * blockMask() that gives the same answer. findBlock() chooses between them and stops at the first
 * block with a hit, or at the short rest, which is what tailMask() takes.
 */
#include "core/io/ByteScan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BYTESCAN_AVX2 1
#endif

namespace bytescan {

namespace {

const char *findBlockPlain(const char *block, const char *end, const ByteSet &set, std::uint64_t &mask) noexcept
{
    for (; end - block >= kBlock; block += kBlock) {
        if (const std::uint64_t m = blockMask(block, set); m != 0) {
            mask = m;
            return block;
        }
    }
    mask = 0;
    return block;
}

#if defined(BYTESCAN_AVX2)
// The attribute lets this one function use AVX2 in a build for plainer processors, so it may run
// only after findBlock() has checked for it.
__attribute__((target("avx2"))) const char *findBlockAvx2(const char *block, const char *end, const ByteSet &set,
                                                           std::uint64_t &mask) noexcept
{
    __m256i wanted[ByteSet::kMaxBytes];
    for (int i = 0; i < set.count; ++i)
        wanted[i] = _mm256_set1_epi8(char(set.bytes[size_t(i)]));
    for (; end - block >= kBlock; block += kBlock) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + 32));
        // Starting from wanted[0] needs at least one byte in the set; findBlock() answers an empty
        // set itself.
        __m256i inLo = _mm256_cmpeq_epi8(lo, wanted[0]);
        __m256i inHi = _mm256_cmpeq_epi8(hi, wanted[0]);
        for (int i = 1; i < set.count; ++i) {
            inLo = _mm256_or_si256(inLo, _mm256_cmpeq_epi8(lo, wanted[i]));
            inHi = _mm256_or_si256(inHi, _mm256_cmpeq_epi8(hi, wanted[i]));
        }
        // The casts through uint32_t stop a hit in byte 31, the sign bit, from spreading into the
        // upper half. A hit at block[40] is bit 8 of the second mask and so bit 40 here.
        const std::uint64_t m = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(inLo)))
                                | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(inHi))) << 32;
        if (m != 0) {
            mask = m;
            return block;
        }
    }
    mask = 0;
    return block;
}
#endif

} // namespace

std::uint64_t tailMask(const char *from, const char *end, const ByteSet &set) noexcept
{
    // Must stay below 64, as the shift at the end is undefined from there on; a size of 3 keeps
    // bits 0 to 2.
    const auto size = end - from;
    char tail[kBlock] = {};
    if (size > 0) // an empty text may have no address at all
        std::memcpy(tail, from, size_t(size));
    // The padding may be one of the bytes: its bits go.
    return blockMask(tail, set) & ((std::uint64_t(1) << size) - 1);
}

const char *findBlock(const char *block, const char *end, const ByteSet &set, std::uint64_t &mask) noexcept
{
    if (set.count == 0) {
        mask = 0;
        // Where the loops would have stopped: of 150 bytes, 128 are passed over and 22 remain.
        return block + (end - block) / kBlock * kBlock;
    }
#if defined(BYTESCAN_AVX2)
    static const bool haveAvx2 = __builtin_cpu_supports("avx2");
    if (haveAvx2)
        return findBlockAvx2(block, end, set, mask);
#endif
    return findBlockPlain(block, end, set, mask);
}

} // namespace bytescan
