#include "core/catalog/NameSearch.h"

#include "core/io/ByteScan.h"

#include "core/io/TextCodec.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>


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

// fold() of every Windows-1251 byte, decoded.
const std::array<char32_t, 256> &folded1251()
{
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = NameSearch::fold(textcodec::windows1251ToUnicode(uchar8(b)));
        return t;
    }();
    return table;
}

// (fold(c), c) for every character c that fold() changes, sorted: what a
// folded character may stand for in a UTF-8 name. Made once, by asking
// fold() itself about every character, so it cannot disagree with it.
const std::vector<std::pair<char32_t, char32_t>> &unfoldings()
{
    static const std::vector<std::pair<char32_t, char32_t>> pairs = [] {
        std::vector<std::pair<char32_t, char32_t>> v;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == 0xD800)
                c = 0xE000; // surrogates are in no valid UTF-8 and in no text toUcs4() gives
            if (const char32_t f = NameSearch::fold(c); f != c)
                v.emplace_back(f, c);
        }
        std::sort(v.begin(), v.end());
        return v;
    }();
    return pairs;
}

// Every character of the file's encoding that fold() turns into `folded`,
// in that encoding.
std::vector<std::string> spellingsOf(char32_t folded, bool utf8)
{
    std::vector<std::string> out;
    if (!utf8) {
        const auto &table = folded1251();
        for (int b = 0; b < 256; ++b) {
            if (table[size_t(b)] == folded)
                out.emplace_back(1, char(b));
        }
        return out;
    }
    if (NameSearch::fold(folded) == folded)
        out.push_back(encodeUtf8(folded));
    const auto &pairs = unfoldings();
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char32_t, char32_t>(folded, 0));
    for (; it != pairs.end() && it->first == folded; ++it)
        out.push_back(encodeUtf8(it->second));
    return out;
}

// Which byte of a spelling the scan looks for: one that is rare in the
// catalogs' text, mostly Russian and English. Every Cyrillic letter starts
// with D0 or D1 in UTF-8, so there the last byte tells the letter; of any
// other character the lead byte is the rare one (its last byte is one many
// Cyrillic letters end with too).
int scanIndexOf(const std::string &bytes) noexcept
{
    const auto lead = uchar8(bytes[0]);
    return bytes.size() == 2 && (lead == 0xD0 || lead == 0xD1) ? 1 : 0;
}

// Finds, in order, every position of a text that holds one of a few bytes,
// in one pass however many bytes, with the byte scanner's masks.
class ByteSetScanner
{
public:
    ByteSetScanner(const uchar8 *from, const uchar8 *end, const std::vector<uchar8> &bytes) noexcept
        : m_rest(reinterpret_cast<const char *>(from)), m_end(reinterpret_cast<const char *>(end))
    {
        for (const uchar8 byte : bytes)
            m_everyByte = m_everyByte || !m_set.add(byte);
    }

    // The next such position, or end.
    const uchar8 *next() noexcept
    {
        while (m_mask == 0) {
            if (!refill())
                return reinterpret_cast<const uchar8 *>(m_end);
        }
        const char *hit = m_block + std::countr_zero(m_mask);
        m_mask &= m_mask - 1;
        return reinterpret_cast<const uchar8 *>(hit);
    }

private:
    // The next block with a hit, or the last bytes; false at the end.
    bool refill() noexcept
    {
        if (m_set.count == 0 || m_rest >= m_end)
            return false;
        if (m_everyByte) { // more bytes than a set holds: every place is a candidate
            m_block = m_rest;
            const auto size = std::min<std::ptrdiff_t>(m_end - m_rest, bytescan::kBlock);
            m_mask = size == bytescan::kBlock ? ~std::uint64_t(0) : (std::uint64_t(1) << size) - 1;
            m_rest += size;
            return true;
        }
        m_block = bytescan::findBlock(m_rest, m_end, m_set, m_mask);
        if (m_mask != 0) {
            m_rest = m_block + bytescan::kBlock;
            return true;
        }
        m_mask = bytescan::tailMask(m_block, m_end, m_set);
        m_rest = m_end;
        return true;
    }

    bytescan::ByteSet m_set;
    bool m_everyByte = false;
    const char *m_rest; // where the text not yet looked at starts
    const char *m_end;
    const char *m_block = nullptr; // the 64 bytes m_mask describes
    std::uint64_t m_mask = 0;      // positions there not yet returned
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

    for (std::string &bytes : spellingsOf(m_needle[0], m_utf8)) {
        const int scanIndex = scanIndexOf(bytes);
        m_firstSpellings.push_back({std::move(bytes), scanIndex});
    }
    m_possible = !m_firstSpellings.empty();
    for (size_t i = 1; m_possible && i < m_needle.size(); ++i)
        m_possible = !spellingsOf(m_needle[i], m_utf8).empty();
}

bool NameSearch::inRange(int fromRow) const noexcept
{
    return !m_needle.empty() && fromRow >= 1 && fromRow < m_catalog.rowCount();
}

char32_t NameSearch::nextFolded(const uchar8 *&p, const uchar8 *end) const noexcept
{
    return m_utf8 ? fold(nextUtf8(p, end)) : folded1251()[*p++];
}

bool NameSearch::matchesAt(const uchar8 *p, const uchar8 *end) const noexcept
{
    if (end - p < qsizetype(m_needle.size()))
        return false; // every character takes a byte at least
    if (m_utf8) {
        for (const char32_t want : m_needle) {
            if (p >= end || fold(nextUtf8(p, end)) != want)
                return false;
        }
        return true;
    }
    const auto &table = folded1251();
    for (const char32_t want : m_needle) {
        if (table[*p++] != want)
            return false;
    }
    return true;
}

bool NameSearch::containedIn(const uchar8 *begin, const uchar8 *end) const noexcept
{
    for (const uchar8 *p = begin; p < end;) {
        if (matchesAt(p, end))
            return true;
        nextFolded(p, end);
    }
    return false;
}

int NameSearch::findFrom(int fromRow) const
{
    if (!inRange(fromRow))
        return 0;
    return canScan() ? scanFrom(fromRow) : walkFrom(fromRow);
}

int NameSearch::findNext(int row) const
{
    if (const int found = findFrom(std::max(row + 1, 1)))
        return found;
    return findFrom(1);
}

bool NameSearch::canScan() const noexcept
{
    return !m_matchesErrorName && m_catalog.namesInFileOrder();
}

int NameSearch::walkFrom(int fromRow) const
{
    if (!inRange(fromRow) || (!m_possible && !m_matchesErrorName))
        return 0;
    const QByteArray &text = m_catalog.ini().text();
    const auto *base = reinterpret_cast<const uchar8 *>(text.constData());
    for (int row = fromRow; row < m_catalog.rowCount(); ++row) {
        IniFile::Span span;
        if (!m_catalog.nameSpan(row, span)) {
            if (m_matchesErrorName)
                return row;
            continue;
        }
        if (m_possible && containedIn(base + span.offset, base + span.offset + span.length))
            return row;
    }
    return 0;
}

int NameSearch::scanFrom(int fromRow) const
{
    if (!inRange(fromRow) || !m_possible)
        return 0;
    // Names lie in the text in row order: the first match in the text from
    // the first name on is the first matching row.
    const int startRow = m_catalog.firstRowWithName(fromRow);
    if (startRow == 0)
        return 0;
    IniFile::Span first;
    m_catalog.nameSpan(startRow, first);
    const QByteArray &text = m_catalog.ini().text();
    const auto *base = reinterpret_cast<const uchar8 *>(text.constData());
    const uchar8 *const begin = base + first.offset;
    const uchar8 *const end = base + text.size();

    std::vector<uchar8> scanBytes;
    for (const Spelling &s : m_firstSpellings) {
        const auto byte = uchar8(s.bytes[size_t(s.scanIndex)]);
        if (std::find(scanBytes.begin(), scanBytes.end(), byte) == scanBytes.end())
            scanBytes.push_back(byte);
    }
    ByteSetScanner scanner(begin, end, scanBytes);
    for (const uchar8 *hit = scanner.next(); hit < end; hit = scanner.next()) {
        for (const Spelling &s : m_firstSpellings) {
            const auto length = qsizetype(s.bytes.size());
            const uchar8 *start = hit - s.scanIndex;
            if (uchar8(s.bytes[size_t(s.scanIndex)]) != *hit || start < begin || end - start < length
                || std::memcmp(start, s.bytes.data(), size_t(length)) != 0)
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
