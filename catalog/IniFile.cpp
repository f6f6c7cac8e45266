#include "catalog/IniFile.h"

#include "catalog/IntConv.h"
#include "catalog/TextCodec.h"

#include <QFile>

#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using ini_detail::isBlank;

namespace ini_detail {

bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace ini_detail

namespace {

void trim(const char *&begin, const char *&end) noexcept
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
}

const char *findOrEnd(const char *from, const char *end, char c) noexcept
{
    const void *hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char *>(hit) : end;
}

// Where the line from `p` on ends (its first CR or LF, or `end`) and its
// first '=' (or the line's end), found in one pass, sixteen bytes at a time
// where the processor allows.
Q_ALWAYS_INLINE const char *scanLine(const char *p, const char *end, const char *&equalsOut) noexcept
{
    const char *equals = nullptr;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eq = _mm_set1_epi8('=');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const auto breaks =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        if (!equals) {
            auto eqs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, eq)));
            if (breaks != 0)
                eqs &= (breaks & (0u - breaks)) - 1; // only those before the line break
            if (eqs != 0)
                equals = p + __builtin_ctz(eqs);
        }
        if (breaks != 0) {
            p += __builtin_ctz(breaks);
            equalsOut = equals ? equals : p;
            return p;
        }
        p += 16;
    }
#endif
    for (; p < end && *p != '\r' && *p != '\n'; ++p) {
        if (*p == '=' && !equals)
            equals = p;
    }
    equalsOut = equals ? equals : p;
    return p;
}

} // namespace

IniFile IniFile::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A buffer of exactly the file's size: readAll() rounds its buffer up to
    // the next power of two, and a catalog keeps the text for the whole run.
    const qint64 size = file.size();
    if (size <= 0 || size >= qint64(std::numeric_limits<qsizetype>::max()))
        return fromBytes(file.readAll()); // size unknown (a device) or too large
    QByteArray raw(qsizetype(size), Qt::Uninitialized);
    const qint64 got = file.read(raw.data(), size);
    if (got <= 0)
        return fromBytes(QByteArray());
    raw.resize(qsizetype(got));
    if (got == size && !file.atEnd())
        raw += file.readAll(); // the file grew while we read
    return fromBytes(std::move(raw));
}

IniFile IniFile::fromBytes(QByteArray raw)
{
    IniFile ini;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        // Dropping the front of an unshared array moves its start: no copy.
        raw.remove(0, 3);
        ini.m_text = std::move(raw);
        ini.m_encoding = Encoding::Utf8;
        // The mark promises UTF-8 but the bytes may not keep the promise:
        // whatever is not UTF-8 becomes U+FFFD here, once, so the text read in
        // place is valid UTF-8 and a value cut at 2047 characters keeps 2047.
        if (!textcodec::isValidUtf8(ini.m_text))
            ini.m_text = QString::fromUtf8(ini.m_text).toUtf8();
    } else if (raw.startsWith("\xFF\xFE")) {
        // UTF-16LE: converted once to UTF-8, which the rest reads in place.
        const qsizetype units = (raw.size() - 2) / 2;
        QString wide(units, Qt::Uninitialized);
        std::memcpy(wide.data(), raw.constData() + 2, size_t(units) * 2);
        ini.m_text = wide.toUtf8();
        ini.m_encoding = Encoding::Utf8;
    } else {
        ini.m_encoding = textcodec::isValidUtf8(raw) ? Encoding::Utf8 : Encoding::Windows1251;
        ini.m_text = std::move(raw);
    }
    return ini;
}

IniFile::LineReader::LineReader(const QByteArray &text) noexcept
    : m_pos(text.constData()), m_end(text.constData() + text.size())
{
}

Q_ALWAYS_INLINE bool IniFile::LineReader::next(Line &line) noexcept
{
    if (m_pos >= m_end)
        return false;
    const char *const lineEnd = scanLine(m_pos, m_end, line.equals);
    line.begin = m_pos;
    line.end = lineEnd;
    if (lineEnd == m_end) {
        m_pos = m_end;
    } else {
        m_pos = lineEnd + 1;
        if (*lineEnd == '\r' && m_pos < m_end && *m_pos == '\n')
            ++m_pos;
    }
    return true;
}

bool IniFile::seekSection(LineReader &reader, QByteArrayView section) const noexcept
{
    Line line;
    while (reader.next(line)) {
        const char *p = line.begin;
        while (p < line.end && isBlank(*p))
            ++p;
        if (p == line.end || *p != '[')
            continue;
        const char *nameBegin = p + 1;
        const char *nameEnd = findOrEnd(nameBegin, line.end, ']');
        trim(nameBegin, nameEnd);
        if (ini_detail::equalsIgnoringAsciiCase(QByteArrayView(nameBegin, nameEnd), section))
            return true;
    }
    return false;
}

Q_ALWAYS_INLINE IniFile::Span IniFile::valueSpan(const char *begin, const char *end) const noexcept
{
    if (end - begin >= 2 && (*begin == '"' || *begin == '\'') && end[-1] == *begin) {
        ++begin;
        --end;
    }
    qsizetype length = end - begin;
    if (length > kMaxValueChars) {
        length = m_encoding == Encoding::Utf8
                     ? textcodec::utf8PrefixForUnits(QByteArrayView(begin, length), kMaxValueChars)
                     : kMaxValueChars;
    }
    return {begin - m_text.constData(), length};
}

bool IniFile::nextKey(LineReader &reader, QByteArrayView &key, Span &value) const noexcept
{
    Line line;
    while (reader.next(line)) {
        const char *p = line.begin;
        while (p < line.end && isBlank(*p))
            ++p;
        if (p == line.end || *p == ';')
            continue;
        if (*p == '[')
            return false; // the next section
        if (line.equals == line.end)
            continue;
        const char *keyEnd = line.equals;
        while (keyEnd > p && isBlank(keyEnd[-1]))
            --keyEnd;
        key = QByteArrayView(p, keyEnd);
        const char *valueBegin = line.equals + 1;
        const char *valueEnd = line.end;
        trim(valueBegin, valueEnd);
        value = valueSpan(valueBegin, valueEnd);
        return true;
    }
    return false;
}

QString IniFile::decode(Span span) const
{
    const QByteArrayView bytes(m_text.constData() + span.offset, span.length);
    return m_encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : textcodec::decodeWindows1251(bytes);
}

QString IniFile::readString(QByteArrayView section, QByteArrayView key, const QString &defaultValue) const
{
    QString result = defaultValue;
    forEachKey(section, [&](QByteArrayView k, Span value) {
        if (!ini_detail::equalsIgnoringAsciiCase(k, key))
            return true;
        result = decode(value);
        return false;
    });
    return result;
}

std::int32_t IniFile::readInteger(QByteArrayView section, QByteArrayView key, std::int32_t defaultValue) const
{
    bool found = false;
    QString text;
    forEachKey(section, [&](QByteArrayView k, Span value) {
        if (!ini_detail::equalsIgnoringAsciiCase(k, key))
            return true;
        found = true;
        text = decode(value);
        return false;
    });
    if (!found)
        return defaultValue;
    return tryStrToInt(text).value_or(defaultValue);
}
