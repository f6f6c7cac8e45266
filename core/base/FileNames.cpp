/*
 * Turns a file name's bytes into a QString and back without losing any, and writes text so that it
 * fits on one line of output. fromNative() decodes valid UTF-8 and holds each other byte as a lone
 * low surrogate, which toNative() turns back into that byte. isEscapedByte() tells such a
 * surrogate from the second half of a pair; toNative() and printable() both rely on it, so its
 * range must match what fromNative() produces.
 */
#include "core/base/FileNames.h"

#include <algorithm>

namespace filenames {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + a byte of 0x80..0xFF

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when
// the byte there starts none (overlong forms and surrogates are not valid).
int sequenceAt(const unsigned char *at, qsizetype left, char32_t &code)
{
    const unsigned char lead = at[0];
    int length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(at[i]))
            return 0;
        code = (code << 6) | (at[i] & 0x3F);
    }
    // E0 80 80 has the right shape but decodes to 0, below its minimum of 0x800. ED B2 80 decodes
    // to U+DC80, which toNative() would take for the single byte 80; refused here, its three bytes
    // are escaped one by one and come back whole.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// U+1F480 is the pair D83D DC80: its second half lies in the escape range, and only the high
// surrogate before it shows that it is no escaped byte.
bool isEscapedByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

QString fromNative(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    if (std::all_of(data, data + size, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int length = sequenceAt(data + i, size - i, code);
        if (length == 0) {
            // A byte below 0x80 is a valid sequence by itself, so only 0x80..0xFF come here: a
            // name ending in the byte E9 gets U+DCE9.
            out += QChar(char16_t(kEscapeBase + data[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += length;
    }
    return out;
}

QByteArray toNative(QStringView name)
{
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); }))
        return name.toUtf8();
    QByteArray out;
    out.reserve(name.size() * 3);
    qsizetype plain = 0; // the start of the run not yet converted
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        // "caf" and U+DCE9 give 63 61 66 E9. Cutting the run here cannot part a surrogate pair, as
        // a low half after a high one is no escape.
        out += name.sliced(plain, i - plain).toUtf8();
        out += char(name[i].unicode() - kEscapeBase);
        plain = i + 1;
    }
    out += name.sliced(plain).toUtf8();
    return out;
}

QString printable(QStringView text)
{
    const auto needsEscape = [](char16_t c) {
        return c < 0x20 || c == 0x7F || c == u'\\' || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029
               || (c >= 0xD800 && c <= 0xDFFF);
    };
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return needsEscape(c.unicode()); }))
        return text.toString();
    QString out;
    out.reserve(text.size() + 16);
    const auto hex = [](unsigned n, int digits) { return QString::number(n, 16).rightJustified(digits, u'0'); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Pairs are taken first because needsEscape() is true of each half, and an ordinary emoji
        // would otherwise come out as two escapes.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else if (!needsEscape(c)) {
            out += text[i];
        } else if (c == u'\\') {
            out += QStringView(u"\\\\");
        } else if (c == u'\n') {
            out += QStringView(u"\\n");
        } else if (c == u'\r') {
            out += QStringView(u"\\r");
        } else if (c == u'\t') {
            out += QStringView(u"\\t");
        } else if (c < 0x80) {
            out += QStringLiteral("\\x") + hex(c, 2);
        } else if (isEscapedByte(text, i)) {
            out += QStringLiteral("\\x") + hex(c - kEscapeBase, 2);
        } else {
            out += QStringLiteral("\\u") + hex(c, 4);
        }
    }
    return out;
}

} // namespace filenames
