#pragma once

#include <QChar>
#include <QStringView>

#include <cstdint>

// XML 1.0's (fifth edition) blanks and name characters, shared by the fast
// pass and the checks around QXmlStreamReader.
namespace shopxml::detail {

inline bool isXmlSpace(char16_t c) noexcept
{
    // One test and a bit for the four, rather than four tests.
    constexpr std::uint64_t kSpaces = (1ull << u' ') | (1ull << u'\t') | (1ull << u'\n') | (1ull << u'\r');
    return c <= u' ' && ((kSpaces >> c) & 1) != 0;
}

// XML's NameStartChar within the Basic Multilingual Plane (characters beyond
// it come as surrogate pairs, taken by isXmlName).
inline bool isNameStart(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
           || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D
           || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

inline bool isNameChar(char16_t c) noexcept
{
    return isNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// How many code units of `t` from `from` make a Name (a surrogate pair of a
// character U+10000 to U+EFFFF counting as a name character).
qsizetype nameLength(QStringView t, qsizetype from) noexcept;

} // namespace shopxml::detail
