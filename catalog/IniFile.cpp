#include "catalog/IniFile.h"

#include "catalog/IntConv.h"
#include "catalog/TextCodec.h"

#include <QFile>

#include <cstring>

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

} // namespace

IniFile IniFile::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

IniFile IniFile::fromBytes(const QByteArray &raw)
{
    IniFile ini;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        ini.m_text = raw.mid(3);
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
        ini.m_text = raw;
        ini.m_encoding = textcodec::isValidUtf8(raw) ? Encoding::Utf8 : Encoding::Windows1251;
    }
    return ini;
}

IniFile::LineReader::LineReader(const QByteArray &text) noexcept
    : m_pos(text.constData()), m_end(text.constData() + text.size()), m_nextLf(nullptr), m_nextCr(nullptr)
{
}

bool IniFile::LineReader::next(Line &line) noexcept
{
    if (m_pos >= m_end)
        return false;
    if (!m_nextLf || m_nextLf < m_pos)
        m_nextLf = findOrEnd(m_pos, m_end, '\n');
    if (!m_nextCr || m_nextCr < m_pos)
        m_nextCr = findOrEnd(m_pos, m_end, '\r');
    line.begin = m_pos;
    if (m_nextCr < m_nextLf) {
        line.end = m_nextCr;
        m_pos = m_nextCr + 1;
        if (m_pos < m_end && *m_pos == '\n')
            ++m_pos;
    } else {
        line.end = m_nextLf;
        m_pos = m_nextLf < m_end ? m_nextLf + 1 : m_end;
    }
    return true;
}

bool IniFile::isSectionLine(Line line) noexcept
{
    const char *p = line.begin;
    while (p < line.end && isBlank(*p))
        ++p;
    return p < line.end && *p == '[';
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

bool IniFile::splitKeyLine(Line line, QByteArrayView &key, const char *&valueBegin,
                           const char *&valueEnd) noexcept
{
    const char *p = line.begin;
    while (p < line.end && isBlank(*p))
        ++p;
    if (p == line.end || *p == ';' || *p == '[')
        return false;
    const char *eq = findOrEnd(p, line.end, '=');
    if (eq == line.end)
        return false;
    const char *keyEnd = eq;
    while (keyEnd > p && isBlank(keyEnd[-1]))
        --keyEnd;
    key = QByteArrayView(p, keyEnd);
    valueBegin = eq + 1;
    valueEnd = line.end;
    trim(valueBegin, valueEnd);
    return true;
}

IniFile::Span IniFile::valueSpan(const char *begin, const char *end) const noexcept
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
