// Fuzzes the integer conversion against a slow reference of its own.
//
// The input is read three ways: as Latin-1 (every byte one character), as
// UTF-8 (invalid sequences become U+FFFD) and as raw UTF-16 code units, so
// that non-ASCII digits, lone surrogates and NULs all reach the parser.

#include "core/base/AppError.h"
#include "core/base/IntConv.h"
#include "fuzz/FuzzStart.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The reference works on a plain std::u16string, step by step as the rules
// are written, and does its arithmetic on digit strings and 64-bit numbers
// that cannot overflow for the lengths it lets through.
bool isDec(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexValue(char16_t c)
{
    const std::u16string digits = u"0123456789abcdef";
    const std::u16string upper = u"0123456789ABCDEF";
    for (int k = 0; k < 16; ++k) {
        if (c == digits[size_t(k)] || c == upper[size_t(k)])
            return k;
    }
    return -1;
}

// Reduces any value to the signed 32-bit integer with the same low 32 bits.
std::int32_t wrap32(__int128 v)
{
    const __int128 m = __int128(1) << 32;
    v %= m;
    if (v < 0)
        v += m;
    if (v >= (__int128(1) << 31))
        v -= m;
    return std::int32_t(std::int64_t(v));
}

std::optional<std::int32_t> reference(const std::u16string &s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == u' ') // only the space; a tab is no blank here
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    const std::u16string rest = s.substr(i);

    std::u16string hexDigits;
    bool hex = false;
    if (!rest.empty() && (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X')) {
        hex = true;
        hexDigits = rest.substr(1);
    } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        hex = true;
        hexDigits = rest.substr(2);
    }

    if (hex) {
        if (hexDigits.empty())
            return std::nullopt;
        for (char16_t c : hexDigits) {
            if (hexValue(c) < 0)
                return std::nullopt;
        }
        size_t first = 0;
        while (first < hexDigits.size() && hexDigits[first] == u'0')
            ++first;
        const std::u16string significant = hexDigits.substr(first);
        if (significant.size() > 8)
            return std::nullopt;
        __int128 value = 0;
        for (char16_t c : significant)
            value = value * 16 + hexValue(c);
        // The digits are a 32-bit pattern; the sign applies to the signed value.
        const std::int32_t pattern = wrap32(value);
        return negative ? wrap32(-__int128(pattern)) : pattern;
    }

    if (rest.empty())
        return std::nullopt;
    for (char16_t c : rest) {
        if (!isDec(c))
            return std::nullopt;
    }
    size_t first = 0;
    while (first < rest.size() && rest[first] == u'0')
        ++first;
    const std::u16string significant = rest.substr(first);
    if (significant.size() > 10)
        return std::nullopt;
    __int128 value = 0;
    for (char16_t c : significant)
        value = value * 10 + (c - u'0');
    if (negative)
        value = -value;
    if (value < -__int128(2147483648LL) || value > __int128(2147483647LL))
        return std::nullopt;
    return std::int32_t(std::int64_t(value));
}

[[noreturn]] void mismatch(const QString &text, std::optional<std::int32_t> got, std::optional<std::int32_t> want,
                           const char *what)
{
    std::fprintf(stderr, "%s mismatch on '%s' (%lld units): got %s%lld, expected %s%lld\n", what,
                 text.toUtf8().constData(), static_cast<long long>(text.size()), got ? "" : "failure ",
                 got ? static_cast<long long>(*got) : 0LL, want ? "" : "failure ",
                 want ? static_cast<long long>(*want) : 0LL);
    std::abort();
}

void check(const QString &text)
{
    const std::u16string plain(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
    const std::optional<std::int32_t> want = reference(plain);
    const std::optional<std::int32_t> got = tryStrToInt(text);
    if (got != want)
        mismatch(text, got, want, "tryStrToInt");

    // The throwing form agrees, and its message quotes the whole text.
    try {
        const std::int32_t value = StrToInt(text);
        if (!want || value != *want)
            mismatch(text, value, want, "StrToInt");
    } catch (const AppError &error) {
        if (want)
            mismatch(text, std::nullopt, want, "StrToInt");
        const QString expected = u'\'' + text + QStringLiteral("' is not a valid integer value");
        if (error.message() != expected) {
            std::fprintf(stderr, "StrToInt message mismatch: '%s'\n", error.message().toUtf8().constData());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto n = static_cast<qsizetype>(size);
    check(QString::fromLatin1(bytes, n));
    check(QString::fromUtf8(bytes, n));
    QString units(n / 2, Qt::Uninitialized);
    if (n >= 2)
        std::memcpy(units.data(), bytes, size_t(n / 2) * 2);
    check(units);
    return 0;
}
