#include "core/io/TextCodec.h"

#include <QList>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace textcodec {

namespace {

// 0x80..0xFF; 0x98, unassigned in the code page, maps to U+0098 as Windows does.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

bool isContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

} // namespace

char16_t windows1251ToUnicode(unsigned char byte) noexcept
{
    return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

int unicodeToWindows1251(char32_t c) noexcept
{
    if (c < 0x80)
        return int(c);
    for (int i = 0; i < 128; ++i) {
        if (kHighHalf[i] == c)
            return 0x80 + i;
    }
    return -1;
}

QByteArray encodeWindows1251(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const int byte = unicodeToWindows1251(c);
        out += byte >= 0 ? char(byte) : '?';
    }
    return out;
}

QString decodeWindows1251(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes)
        *dst++ = windows1251ToUnicode(static_cast<unsigned char>(c));
    return out;
}

namespace {

// The byte-by-byte check: for short texts and processors without AVX2.
bool isValidUtf8Scalar(QByteArrayView bytes) noexcept
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        // Plain ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        qsizetype length;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (qsizetype k = 1; k < length; ++k) {
            if (!isContinuation(p[k]))
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEXTCODEC_HAVE_AVX2_CHECK 1

// The same rules checked 32 bytes at a time, after Keiser and Lemire,
// "Validating UTF-8 In Less Than One Instruction Per Byte" (2021): three
// table lookups classify every pair of adjacent bytes by the high nibble of
// the first, its low nibble and the high nibble of the second; a pair is an
// error when all three lookups share a bit. Third and fourth bytes of longer
// sequences are matched against their lead bytes two and three places back.
namespace avx2 {

constexpr std::uint8_t kTooShort = 1 << 0;  // a lead byte, then ASCII or another lead
constexpr std::uint8_t kTooLong = 1 << 1;   // ASCII, then continuation
constexpr std::uint8_t kOverlong3 = 1 << 2; // E0, then 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;  // F4 then 90..BF, or F5..FF then 90..BF
constexpr std::uint8_t kSurrogate = 1 << 4; // ED, then A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5; // C0 or C1, then a continuation
constexpr std::uint8_t kTooLarge1000 = 1 << 6; // F5..FF, then 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;    // F0, then 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // continuation, then continuation
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i table(std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                                                     std::uint8_t t3, std::uint8_t t4, std::uint8_t t5,
                                                     std::uint8_t t6, std::uint8_t t7, std::uint8_t t8,
                                                     std::uint8_t t9, std::uint8_t t10, std::uint8_t t11,
                                                     std::uint8_t t12, std::uint8_t t13, std::uint8_t t14,
                                                     std::uint8_t t15)
{
    return _mm256_setr_epi8(char(t0), char(t1), char(t2), char(t3), char(t4), char(t5), char(t6), char(t7),
                            char(t8), char(t9), char(t10), char(t11), char(t12), char(t13), char(t14), char(t15),
                            char(t0), char(t1), char(t2), char(t3), char(t4), char(t5), char(t6), char(t7),
                            char(t8), char(t9), char(t10), char(t11), char(t12), char(t13), char(t14), char(t15));
}

struct Checker
{
    __m256i byte1High;
    __m256i byte1Low;
    __m256i byte2High;
    __m256i lowNibble = _mm256_set1_epi8(0x0F);
    __m256i previous = _mm256_setzero_si256(); // as if the text followed ASCII
    __m256i error = _mm256_setzero_si256();

    __attribute__((target("avx2"))) Checker()
        : byte1High(table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                          kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                          kTooShort | kOverlong3 | kSurrogate,
                          kTooShort | kTooLarge | kTooLarge1000 | kOverlong4))
        , byte1Low(table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                         kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000))
        , byte2High(table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                          kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                          kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                          kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                          kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort,
                          kTooShort, kTooShort))
    {
    }

    __attribute__((target("avx2"))) inline __m256i highNibble(__m256i v) const
    {
        return _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble);
    }

    __attribute__((target("avx2"))) inline void check(__m256i input)
    {
        // The 32 bytes before each byte's position, one, two and three back.
        const __m256i shifted = _mm256_permute2x128_si256(previous, input, 0x21);
        const __m256i prev1 = _mm256_alignr_epi8(input, shifted, 15);
        const __m256i prev2 = _mm256_alignr_epi8(input, shifted, 14);
        const __m256i prev3 = _mm256_alignr_epi8(input, shifted, 13);
        const __m256i special = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(byte1High, highNibble(prev1)),
                             _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, lowNibble))),
            _mm256_shuffle_epi8(byte2High, highNibble(input)));
        // Bytes that must be continuations: two after E0..FF, three after F0..FF.
        const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
        const __m256i mustContinue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
        previous = input;
    }
};

__attribute__((target("avx2"))) bool isValidUtf8(QByteArrayView bytes) noexcept
{
    Checker checker;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    for (unsigned block = 1; end - p >= 32; p += 32, ++block) {
        checker.check(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
        // Windows-1251 text fails at its first letters: stop early.
        if (block % 64 == 0 && !_mm256_testz_si256(checker.error, checker.error))
            return false;
    }
    // The rest, padded with NULs: a sequence cut short at the end meets them
    // and is caught like any other.
    alignas(32) unsigned char tail[32] = {};
    std::memcpy(tail, p, size_t(end - p));
    checker.check(_mm256_load_si256(reinterpret_cast<const __m256i *>(tail)));
    return _mm256_testz_si256(checker.error, checker.error);
}

} // namespace avx2
#endif

} // namespace

bool isValidUtf8(QByteArrayView bytes) noexcept
{
#ifdef TEXTCODEC_HAVE_AVX2_CHECK
    static const bool haveAvx2 = __builtin_cpu_supports("avx2");
    if (haveAvx2 && bytes.size() >= 64)
        return avx2::isValidUtf8(bytes);
#endif
    return isValidUtf8Scalar(bytes);
}

qsizetype utf8PrefixForUnits(QByteArrayView bytes, qsizetype maxUnits) noexcept
{
    qsizetype units = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const qsizetype charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > maxUnits)
            break;
        units += charUnits;
        i += length;
    }
    return i < n ? i : n;
}

} // namespace textcodec
