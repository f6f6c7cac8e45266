// Fuzzes the picker's find by name: the scan of the catalog's text, the
// row-by-row walk and a plain reference (each row's name as the picker shows
// it, decoded, folded and searched) must give the same row for every start.
//
// The input is split at line feeds: the first line is the search text, the
// others are item names. The first byte chooses how they become a catalog:
//   bit 0     Windows-1251 instead of UTF-8 (mapped mode)
//   bit 1     raw: the lines' bytes are used as they are (the file's
//             encoding is then whatever the reader makes of them); otherwise
//             each byte is mapped to a character, many of them ones with
//             unusual case forms, and the catalog is encoded as bit 0 says
//   bit 2     neighbouring item lines swapped (keys out of order)
//   bit 3     only odd keys, so every second row has no key ("Error!")
//   bit 4     the first key repeated at the end with another name
//   bit 5     names in double quotes
//   bits 6-7  rows without a key after the last name

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/catalog/NameSearch.h"
#include "core/io/TextCodec.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, int from, int expected, int got)
{
    std::fprintf(stderr, "name search mismatch: %s (from row %d: reference %d, got %d)\n", what, from, expected,
                 got);
    std::abort();
}

// Characters for mapped bytes 0x00..0x3F: letters whose case forms are more
// than a small and a capital letter, characters of Windows-1251 that fold to
// one outside it, characters of three and four UTF-8 bytes, a lone
// surrogate, and the text of rows without a key.
constexpr char32_t kSpecial[64] = {
    0x01C4, 0x01C5, 0x01C6, 0x01C7, 0x01C8, 0x01C9, 0x01F1, 0x01F2, // DŽ Dž dž LJ Lj lj DZ Dz
    0x03A3, 0x03C3, 0x03C2, 0x039C, 0x03BC, 0x00B5, 0x0398, 0x03B8, // Σ σ ς Μ μ µ Θ θ
    0x03D1, 0x03F4, 0x0399, 0x03B9, 0x0345, 0x1FBE, 0x017F, 0x212A, // ϑ ϴ Ι ι ypogegrammeni ι long-s Kelvin
    0x212B, 0x00C5, 0x00E5, 0x00DF, 0x1E9E, 0x0130, 0x0131, 0x1C80, // Ångström Å å ß ẞ İ ı rounded-ve
    0x1C82, 0x1C83, 0x1C84, 0x0432, 0x043E, 0x0442, 0x0412, 0x041E, // rounded o, es, te; в о т В О
    0x13A0, 0xAB70, 0x10400, 0x10428, 0x1E900, 0x1E922, 0xFFFD, 0x0098, // Cherokee, Deseret, Adlam
    0x00A0, 0x2116, 0x4E2D, 0x1F600, 0x0490, 0x0491, 0x0401, 0x0451, // nbsp № 中 emoji Ґ ґ Ё ё
    0xD800, '!', '"', '=', 'E', 'r', 'o', ' ',
};

char32_t mapped(std::uint8_t byte)
{
    if (byte < 0x40)
        return kSpecial[byte];
    if (byte < 0x80)
        return byte == 0x7F ? char32_t('\t') : char32_t(byte); // @, Latin letters, signs
    return 0x0400 + (byte - 0x80); // Cyrillic, the historic letters too
}

void append(QString &text, char32_t c)
{
    if (c > 0xFFFF)
        text += QString::fromUcs4(&c, 1);
    else
        text += QChar(char16_t(c)); // a lone surrogate stays one
}

struct Input
{
    std::uint8_t flags = 0;
    QByteArray needleBytes;
    std::vector<QByteArray> nameBytes;
};

Input split(const std::uint8_t *data, std::size_t size)
{
    Input in;
    in.flags = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<QByteArray> lines = rest.split('\n');
    in.needleBytes = lines.value(0);
    for (qsizetype i = 1; i < lines.size() && i <= 200; ++i)
        in.nameBytes.push_back(lines[i]);
    return in;
}

// The catalog file: a "[system]" count, then the item lines.
QByteArray catalogFile(const Input &in)
{
    const bool raw = in.flags & 0x02;
    const auto text = [&](const QByteArray &bytes) {
        if (raw)
            return bytes;
        QString s;
        for (const char c : bytes)
            append(s, mapped(std::uint8_t(c)));
        return (in.flags & 0x01) ? textcodec::encodeWindows1251(s) : s.toUtf8();
    };
    std::vector<QByteArray> lines;
    int lastKey = 0;
    for (size_t i = 0; i < in.nameBytes.size(); ++i) {
        lastKey = (in.flags & 0x08) ? int(2 * i + 1) : int(i + 1);
        QByteArray name = text(in.nameBytes[i]);
        if (in.flags & 0x20)
            name = '"' + name + '"';
        lines.push_back(QByteArray::number(lastKey) + '=' + name);
    }
    if (in.flags & 0x04) {
        for (size_t i = 0; i + 1 < lines.size(); i += 2)
            std::swap(lines[i], lines[i + 1]);
    }
    if ((in.flags & 0x10) && !lines.empty())
        lines.push_back("1=" + text(in.needleBytes));
    const int count = lastKey + (in.flags >> 6);
    QByteArray file = "[system]\nitemscount=" + QByteArray::number(count) + "\n[items]\n";
    for (const QByteArray &line : lines)
        file += line + "\r\n";
    return file;
}

std::u32string folded(const QString &text)
{
    std::u32string out;
    for (const char32_t c : text.toUcs4()) {
        // The quick ways for Latin and Cyrillic letters must be the Unicode folding.
        if (NameSearch::fold(c) != QChar::toCaseFolded(c)) {
            std::fprintf(stderr, "name search mismatch: fold(U+%04X) is not the Unicode folding\n", unsigned(c));
            std::abort();
        }
        out += NameSearch::fold(c);
    }
    return out;
}

void check(const Catalog &catalog, const QString &text)
{
    const NameSearch search(catalog, text);
    const std::u32string needle = folded(text);
    const int rows = catalog.rowCount();
    // firstFrom[r]: the first matching row from r on, by the reference.
    std::vector<int> firstFrom(size_t(rows) + 1, 0);
    for (int row = rows - 1; row >= 1; --row) {
        const bool match = !needle.empty() && folded(catalog.name(row)).find(needle) != std::u32string::npos;
        firstFrom[size_t(row)] = match ? row : firstFrom[size_t(row) + 1];
    }
    for (int from = 0; from <= rows; ++from) {
        const int expected = from >= 1 ? firstFrom[size_t(from)] : 0;
        if (const int got = search.walkFrom(from); got != expected)
            fail("walk", from, expected, got);
        if (search.canScan()) {
            if (const int got = search.scanFrom(from); got != expected)
                fail("scan", from, expected, got);
        }
        if (const int got = search.findFrom(from); got != expected)
            fail("findFrom", from, expected, got);
        const int next = from + 1 < rows && firstFrom[size_t(from) + 1] ? firstFrom[size_t(from) + 1]
                         : rows > 1                                      ? firstFrom[1]
                                                                         : 0;
        if (const int got = search.findNext(from); got != next)
            fail("findNext", from, next, got);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Input in = split(data, size);
    const Catalog catalog = Catalog::fromIni(IniFile::fromBytes(catalogFile(in)));

    QString text;
    if (in.flags & 0x02) {
        text = QString::fromUtf8(in.needleBytes);
    } else {
        for (const char c : in.needleBytes)
            append(text, mapped(std::uint8_t(c)));
    }
    check(catalog, text);
    // Shorter texts from the same start find more: the scan's first
    // character meets more places.
    if (text.size() > 1)
        check(catalog, text.left(1 + int(data[0] & 0x01)));
    return 0;
}
