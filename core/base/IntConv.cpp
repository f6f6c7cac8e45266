/*
 * Reads a 32-bit integer from text in one pass from left to right: spaces, sign, hex prefix,
 * digits. tryStrToInt() answers a failure with an empty optional, and StrToInt() wraps it for
 * callers that want an exception.
 */
#include "core/base/IntConv.h"

#include "core/base/AppError.h"
#include <QCoreApplication>

namespace {

int hexDigit(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(QStringView text) noexcept
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    // Also reached by a lone sign or prefix, such as "-", "$" or "0x". A plain "0" is not taken
    // for a prefix and goes on as decimal.
    if (i == n)
        return std::nullopt; // no digits at all

    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i].unicode());
            if (d < 0)
                return std::nullopt;
            // Leading zeros do not count: "$00000000FF" has two significant digits and gives 255.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = (value << 4) | std::uint32_t(d);
        }
        // The pattern wraps to a signed value first; the sign applies after.
        const auto wrapped = static_cast<std::int32_t>(value);
        // "$FFFFFFFF" is -1, so "-$FFFFFFFF" is 1. Negating as unsigned keeps "-$80000000"
        // defined: it stays -2147483648, where a signed negation would overflow.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(wrapped)) : wrapped;
    }

    // Decimal: accumulate as a magnitude and check the range of the sign.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(const QString &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw AppError(QCoreApplication::translate("IntConv", "«%1» — не целое число").arg(text));
}
