/*
 * Decodes Windows-1251 through a lookup table, and checks and measures UTF-8 without converting
 * it. The validity check can tell the two encodings apart, since text that fails it is not UTF-8.
 * The prefix measure reads character lengths from lead bytes alone, so it relies on text that has
 * already passed that check.
 */
#include "catalog/TextCodec.h"

#include <cstdint>
#include <cstring>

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
    // The table starts at 0x80, so byte 0x98 reads index 24.
    return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

QString decodeWindows1251(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the loop fills the whole uninitialized buffer.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes)
        *dst++ = windows1251ToUnicode(static_cast<unsigned char>(c));
    return out;
}

bool isValidUtf8(QByteArrayView bytes) noexcept
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        // Plain ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            // Copying avoids an unaligned read, as p can stand at any address.
            std::memcpy(&chunk, p, 8);
            // A set top bit in one of the eight bytes means the chunk is not pure ASCII.
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        // Reached by ASCII ahead of a longer character in the chunk, or in a tail under eight
        // bytes.
        if (c < 0x80) {
            ++p;
            continue;
        }
        qsizetype length;
        std::uint32_t cp;
        // 0xC0 and 0xC1 could only start overlong forms, so two-byte characters need no range
        // check later.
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
        // A character cut off by the end of the text is refused before its missing bytes are read.
        if (end - p < length)
            return false;
        for (qsizetype k = 1; k < length; ++k) {
            if (!isContinuation(p[k]))
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // The lead byte alone cannot settle these: E0 80 80 gives 0, an overlong form, ED A0 80
        // gives the surrogate U+D800, and F4 90 80 80 gives 0x110000.
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

qsizetype utf8PrefixForUnits(QByteArrayView bytes, qsizetype maxUnits) noexcept
{
    qsizetype units = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // Four-byte characters lie above U+FFFF and take a surrogate pair. With a limit of 2, "a"
        // followed by such a character stops at one byte, since 1 + 2 exceeds the limit.
        const qsizetype charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > maxUnits)
            break;
        units += charUnits;
        i += length;
    }
    // A last character cut short would carry i past the end, so the result is capped at the size.
    return i < n ? i : n;
}

} // namespace textcodec
