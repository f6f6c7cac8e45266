// Fuzzes the INI reader and the catalog built on it.
//
// Each input is loaded exactly as given, as the bytes of an "items.ini", and
// again behind a "[system]" section whose "itemscount" is made from the
// input's first bytes, so that small, huge, negative and capped counts all
// meet whatever "[items]" section the rest holds. One input in four also
// makes a name of the input's bytes around the 2047-character cut. After
// each load the rows must keep their invariants, and the catalog must agree
// with plain lookups through the INI reader.

#include "core/base/IntConv.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/io/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, long long row = -1)
{
    std::fprintf(stderr, "catalog invariant broken: %s (row %lld)\n", what, row);
    std::abort();
}

void checkRow(const Catalog &catalog, int row)
{
    if (catalog.idText(row) != QString::number(row))
        fail("row r is not ID r", row);
    const QString name = catalog.name(row);
    if (name.size() > IniFile::kMaxValueChars)
        fail("name longer than 2047 characters", row);
    // The catalog's name is what a direct lookup of the key returns.
    const QString direct =
        catalog.ini().value("items", QByteArray::number(row)).value_or(QStringLiteral("Error!"));
    if (name != direct)
        fail("name differs from the INI reader's value", row);
}

// Well-formed UTF-8 as the Unicode standard's table of byte sequences gives
// it: the range of the second byte depends on the first, the others are
// plain continuation bytes.
bool referenceValidUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c <= 0x7F) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = 3;
        } else if (c == 0xED) {
            length = 3;
            hi = 0x9F;
        } else if (c == 0xF0) {
            length = 4;
            lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4;
            hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lo || second > hi)
            return false;
        for (qsizetype k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

void checkCatalog(const QByteArray &bytes)
{
    // The reader's encoding decision rests on the UTF-8 check; whatever it
    // reads as UTF-8 must be valid UTF-8, as the 2047-character cut counts
    // characters on that assumption.
    if (textcodec::isValidUtf8(bytes) != referenceValidUtf8(bytes))
        fail("isValidUtf8 differs from the reference");
    for (qsizetype from = 1; from < 4 && from < bytes.size(); ++from) {
        const QByteArrayView shifted = QByteArrayView(bytes).sliced(from); // other alignments
        if (textcodec::isValidUtf8(shifted) != referenceValidUtf8(shifted))
            fail("isValidUtf8 differs from the reference (shifted)");
    }
    const IniFile ini = IniFile::fromBytes(bytes);
    if (ini.encoding() == IniFile::Encoding::Utf8 && !referenceValidUtf8(ini.text()))
        fail("text read as UTF-8 is not valid UTF-8");
    // "itemscount" as a plain lookup gives it: missing or not an integer, one item.
    const std::optional<QString> countText = ini.value("system", "itemscount");
    const std::optional<std::int32_t> countValue = countText ? tryStrToInt(*countText) : std::nullopt;
    const std::int32_t count = countValue.value_or(1);

    const Catalog catalog = Catalog::fromIni(ini);
    const int rows = catalog.rowCount();
    // The count asked for shows in the rows (below), and past the bound in
    // the reason given.
    if (catalog.isCapped() != (count > Catalog::kMaxCount))
        fail("capped differs from the count the INI reader gives");
    if (catalog.isCapped()
        && !catalog.countFaultReason().startsWith(QStringLiteral("itemscount=%1 ").arg(count)))
        fail("the reason does not name the count the INI reader gives");
    const Catalog::CountFault countFault = !countText    ? Catalog::CountFault::Missing
                                           : !countValue ? Catalog::CountFault::NotInteger
                                                         : Catalog::CountFault::None;
    if (catalog.countFault() != countFault)
        fail("count fault differs from the INI reader's value");
    if (rows < 1)
        fail("fewer than one row");
    if (rows > Catalog::kMaxCount + 1)
        fail("more rows than the bound allows");
    const std::int32_t expectedRows = count <= 0 ? 1 : std::min(count, Catalog::kMaxCount) + 1;
    if (rows != expectedRows)
        fail("row count is not the capped count plus one");
    if (!catalog.idText(0).isEmpty() || !catalog.name(0).isEmpty())
        fail("row 0 is not empty", 0);
    // Outside the rows there is nothing.
    if (!catalog.idText(rows).isEmpty() || !catalog.name(rows).isEmpty() || !catalog.name(-1).isEmpty())
        fail("text outside the rows", rows);

    // The rows worth looking at: the first few, the last few, and those the
    // "[items]" section names (bounded: every check is a scan of the text).
    std::vector<int> sample;
    for (int r = 1; r < rows && r <= 8; ++r)
        sample.push_back(r);
    for (int r = std::max(9, rows - 3); r < rows; ++r)
        sample.push_back(r);
    ini.forEachKey("items", [&](QByteArrayView key, IniFile::Span) {
        bool ok = false;
        const qlonglong id = key.toLongLong(&ok);
        if (ok && id >= 1 && id < rows)
            sample.push_back(int(id));
        return sample.size() < 48;
    });
    for (const int r : sample)
        checkRow(catalog, r);
}

// The count line: a value from the input, written in one of the forms the
// file may use.
QByteArray countLine(const std::uint8_t *data)
{
    static const std::int64_t interesting[] = {
        0, -1, 1, 2, 3, 7, 64, 1000, Catalog::kMaxCount, std::int64_t(Catalog::kMaxCount) + 1,
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
        0x7FFFFFFF, 0xFFFFFFFF, 0x100000000, -2147483649LL,
    };
    const unsigned selector = data[0];
    std::int64_t value;
    if (selector & 0x80) {
        value = interesting[selector % (sizeof interesting / sizeof *interesting)];
    } else {
        // Small counts, where every row can be checked.
        value = std::int64_t(data[1]) | (std::int64_t(data[2] & 0x3) << 8);
        if (selector & 0x40)
            value = -value;
    }
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(-value) : std::uint64_t(value);
    QByteArray text;
    switch ((data[3] >> 4) % 6) {
    case 0: text = QByteArray::number(value); break;
    case 1: text = (negative ? "-$" : "$") + QByteArray::number(magnitude, 16); break;
    case 2: text = (negative ? "-0x" : "0X") + QByteArray::number(magnitude, 16).toUpper(); break;
    case 3: text = "x" + QByteArray::number(magnitude & 0xFFFFFFFFu, 16); break;
    case 4: text = "\"  " + QByteArray::number(value) + "\""; break;
    default: text = QByteArray::number(value) + " 1"; break; // not an integer
    }
    static const char *const ends[] = {"\n", "\r\n", "\r"};
    const char *end = ends[(data[3] & 0x0F) % 3];
    return QByteArray("[SYSTEM]") + end + " itemscount = " + text + end;
}

// A name around the 2047-character cut: the input's bytes, line ends taken
// out, repeated to a length near the cut, with or without a UTF-8 mark in
// front. Random inputs seldom grow lines this long by themselves.
QByteArray longName(const std::uint8_t *data, const QByteArray &rest)
{
    QByteArray unit = rest;
    unit.replace('\r', ' ');
    unit.replace('\n', ' ');
    if (unit.isEmpty())
        unit = "x";
    const qsizetype length = 2000 + qsizetype(data[0]) * 8; // 2000..4040 bytes
    QByteArray name;
    name.reserve(length + unit.size());
    while (name.size() < length)
        name += unit;
    name.truncate(length);
    const QByteArray mark = (data[1] & 1) ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return mark + "[system]\nitemscount=2\n[items]\n1=" + name + "\n2=" + name.left(data[1]) + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkCatalog(raw);
    if (size >= 4) {
        checkCatalog(countLine(data) + raw.mid(4));
        if ((data[2] & 0x0C) == 0)
            checkCatalog(longName(data, raw.mid(2, 512)));
    }
    return 0;
}
