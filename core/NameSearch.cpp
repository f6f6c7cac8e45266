#include "core/NameSearch.h"

#include "core/TextCodec.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

using uchar8 = unsigned char;

// Decodes one character and moves past it. The text is valid UTF-8.
char32_t nextUtf8(const uchar8 *&p, const uchar8 *end) noexcept
{
    const uchar8 c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && p < end)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

std::string encodeUtf8(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

// The text of rows without a key.
const std::u32string &errorName()
{
    static const std::u32string folded = [] {
        std::u32string s;
        for (const char c : std::string("Error!"))
            s += NameSearch::fold(char32_t(c));
        return s;
    }();
    return folded;
}

// Finds the next position of either byte; positions found are remembered, so
// a whole scan costs about two passes of memchr.
class TwoByteScanner
{
public:
    TwoByteScanner(const uchar8 *from, const uchar8 *end, int a, int b) noexcept
        : m_end(end), m_a(a), m_b(b), m_nextA(find(from, a)), m_nextB(b < 0 ? end : find(from, b))
    {
    }

    // The first position at or after `from` holding one of the bytes, or end.
    const uchar8 *next(const uchar8 *from) noexcept
    {
        if (m_nextA < from)
            m_nextA = find(from, m_a);
        if (m_b >= 0 && m_nextB < from)
            m_nextB = find(from, m_b);
        return std::min(m_nextA, m_nextB);
    }

private:
    const uchar8 *find(const uchar8 *from, int byte) const noexcept
    {
        if (from >= m_end)
            return m_end;
        const void *hit = std::memchr(from, byte, size_t(m_end - from));
        return hit ? static_cast<const uchar8 *>(hit) : m_end;
    }

    const uchar8 *m_end;
    int m_a;
    int m_b;
    const uchar8 *m_nextA;
    const uchar8 *m_nextB;
};

} // namespace

char32_t NameSearch::fold(char32_t c) noexcept
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c >= 0x0430 && c <= 0x045F)
        return c;
    return QChar::toCaseFolded(c);
}

NameSearch::NameSearch(const Catalog &catalog, QStringView text)
    : m_catalog(catalog), m_utf8(catalog.ini().encoding() == IniFile::Encoding::Utf8)
{
    for (const char32_t cp : text.toUcs4())
        m_needle += fold(cp);
    if (m_needle.empty())
        return;
    m_matchesErrorName = errorName().find(m_needle) != std::u32string::npos;

    // Every form of the first character that folds to it.
    std::vector<char32_t> forms{m_needle[0]};
    for (const char32_t upper : {char32_t(QChar::toUpper(m_needle[0])), char32_t(QChar::toTitleCase(m_needle[0]))}) {
        if (fold(upper) == m_needle[0] && std::find(forms.begin(), forms.end(), upper) == forms.end())
            forms.push_back(upper);
    }
    for (const char32_t form : forms) {
        if (m_utf8) {
            m_firstForms.push_back({encodeUtf8(form)});
        } else if (const int byte = textcodec::unicodeToWindows1251(form); byte >= 0) {
            m_firstForms.push_back({std::string(1, char(byte))});
        }
    }
    if (!m_utf8) {
        for (const char32_t cp : m_needle) {
            if (textcodec::unicodeToWindows1251(cp) < 0 && textcodec::unicodeToWindows1251(QChar::toUpper(cp)) < 0)
                m_representable = false;
        }
    }
    if (m_firstForms.empty())
        m_representable = false;
}

bool NameSearch::matchesAt(const uchar8 *p, const uchar8 *end) const noexcept
{
    for (const char32_t want : m_needle) {
        if (p >= end)
            return false;
        const char32_t got = m_utf8 ? nextUtf8(p, end) : textcodec::windows1251ToUnicode(*p++);
        if (fold(got) != want)
            return false;
    }
    return true;
}

bool NameSearch::containedIn(const uchar8 *begin, const uchar8 *end) const noexcept
{
    for (const uchar8 *p = begin; p < end;) {
        const uchar8 *start = p;
        if (matchesAt(start, end))
            return true;
        if (m_utf8)
            nextUtf8(p, end);
        else
            ++p;
    }
    return false;
}

int NameSearch::findFrom(int fromRow) const
{
    if (m_needle.empty() || fromRow < 1 || fromRow >= m_catalog.rowCount())
        return 0;
    // Rows without a key show "Error!", which only a row-by-row walk sees.
    if (!m_matchesErrorName && m_representable && m_catalog.namesInFileOrder())
        return scanText(fromRow);
    return walkRows(fromRow);
}

int NameSearch::findNext(int row) const
{
    if (const int found = findFrom(std::max(row + 1, 1)))
        return found;
    return findFrom(1);
}

int NameSearch::walkRows(int fromRow) const
{
    const QByteArray &text = m_catalog.ini().text();
    const auto *base = reinterpret_cast<const uchar8 *>(text.constData());
    for (int row = fromRow; row < m_catalog.rowCount(); ++row) {
        IniFile::Span span;
        if (!m_catalog.nameSpan(row, span)) {
            if (m_matchesErrorName)
                return row;
            continue;
        }
        if (m_representable && containedIn(base + span.offset, base + span.offset + span.length))
            return row;
    }
    return 0;
}

int NameSearch::scanText(int fromRow) const
{
    // Names lie in the text in row order: the first match in the text from
    // the first name on is the first matching row.
    const int startRow = m_catalog.firstRowWithName(fromRow);
    if (startRow == 0)
        return 0;
    IniFile::Span first;
    m_catalog.nameSpan(startRow, first);
    const QByteArray &text = m_catalog.ini().text();
    const auto *base = reinterpret_cast<const uchar8 *>(text.constData());
    const uchar8 *const end = base + text.size();

    // Scan for the last byte of each form of the first character: for UTF-8
    // Cyrillic that byte tells the letter, where the lead byte does not.
    const Variant &v0 = m_firstForms[0];
    const int byteA = uchar8(v0.bytes.back());
    const int byteB = m_firstForms.size() > 1 ? int(uchar8(m_firstForms[1].bytes.back())) : -1;
    TwoByteScanner scanner(base + first.offset, end, byteA, byteB);
    for (const uchar8 *hit = scanner.next(base + first.offset); hit < end; hit = scanner.next(hit + 1)) {
        for (const Variant &form : m_firstForms) {
            const auto length = qsizetype(form.bytes.size());
            const uchar8 *start = hit - (length - 1);
            if (uchar8(form.bytes.back()) != *hit || start < base + first.offset
                || std::memcmp(start, form.bytes.data(), size_t(length)) != 0)
                continue;
            // The cheap check first; only a match needs to know its row.
            if (!matchesAt(start, end))
                continue;
            const int row = m_catalog.rowAtTextOffset(start - base);
            if (row == 0)
                continue;
            IniFile::Span span;
            m_catalog.nameSpan(row, span);
            if (matchesAt(start, base + span.offset + span.length))
                return row;
        }
    }
    return 0;
}
