#pragma once

#include <QChar>
#include <QStringView>

#include <cstdint>

// XML's blanks, shared by the fast pass and the checks around libxml2.
namespace shopxml::detail {

inline bool isXmlSpace(char16_t c) noexcept
{
    // One test and a bit for the four, rather than four tests.
    constexpr std::uint64_t kSpaces = (1ull << u' ') | (1ull << u'\t') | (1ull << u'\n') | (1ull << u'\r');
    return c <= u' ' && ((kSpaces >> c) & 1) != 0;
}

} // namespace shopxml::detail
