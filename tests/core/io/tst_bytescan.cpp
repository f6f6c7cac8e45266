// The byte scanner the INI reader and the name search share: every place of
// the bytes looked for is found, once, in order, wherever it falls against
// the 64-byte blocks, and nothing past the text's end is read or reported.

#include "core/io/ByteScan.h"

#include <QtTest>

#include <bit>
#include <vector>

using bytescan::ByteSet;

Q_DECLARE_METATYPE(bytescan::ByteSet)

namespace {

std::vector<qsizetype> expectedPlaces(const QByteArray &text, const ByteSet &set)
{
    std::vector<qsizetype> places;
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (int k = 0; k < set.count; ++k) {
            if (static_cast<unsigned char>(text[i]) == set.bytes[size_t(k)]) {
                places.push_back(i);
                break;
            }
        }
    }
    return places;
}

// The text with `byte` at each of `at`, and 'a' elsewhere.
QByteArray textWith(qsizetype size, std::initializer_list<qsizetype> at, char byte)
{
    QByteArray text(size, 'a');
    for (const qsizetype i : at)
        text[i] = byte;
    return text;
}

} // namespace

class TestByteScan : public QObject
{
    Q_OBJECT

private slots:
    void findsEveryPlace_data();
    void findsEveryPlace();
};

void TestByteScan::findsEveryPlace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ByteSet>("set");

    const ByteSet lineEnds{'\r', '\n'};
    QTest::newRow("empty text") << QByteArray() << lineEnds;
    QTest::newRow("shorter than a block, none") << textWith(10, {}, '\n') << lineEnds;
    QTest::newRow("shorter than a block, last byte") << textWith(10, {9}, '\n') << lineEnds;
    QTest::newRow("a block's first and last bytes") << textWith(64, {0, 63}, '\n') << lineEnds;
    QTest::newRow("either side of a block edge") << textWith(200, {63, 64, 127, 128}, '\r') << lineEnds;
    QTest::newRow("only in the last partial block") << textWith(64 * 3 + 5, {64 * 3, 64 * 3 + 4}, '\n')
                                                    << lineEnds;
    QTest::newRow("the text's last byte after whole blocks") << textWith(64 * 2, {127}, '\n') << lineEnds;
    QTest::newRow("none in many blocks") << textWith(64 * 10 + 33, {}, '\n') << lineEnds;
    QTest::newRow("every byte") << QByteArray(150, '=') << ByteSet{'='};
    QTest::newRow("NUL looked for: the padding of the last block is not text")
        << textWith(70, {1, 65}, '\0') << ByteSet{'\0'};
    QTest::newRow("bytes above 127, eight of them")
        << QByteArray("\xD0\x96 \xD1\x8F x \xC6\xE6\xC0\xE0\xA8\xB8 ") + textWith(120, {64, 100}, '\xB8')
        << ByteSet{0x96, 0x8F, 0xC6, 0xE6, 0xC0, 0xE0, 0xA8, 0xB8};
}

// As the INI reader reads them (whole blocks' masks, then the tail's) and as
// the name search does (the next block with a place, then the tail).
void TestByteScan::findsEveryPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(ByteSet, set);
    const std::vector<qsizetype> expected = expectedPlaces(text, set);

    // A copy of exactly the text's size, so that reading past it is caught
    // by the sanitizers.
    std::vector<char> bytes(text.begin(), text.end());
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();

    std::vector<qsizetype> blockwise;
    const char *block = begin;
    for (; end - block >= bytescan::kBlock; block += bytescan::kBlock) {
        for (std::uint64_t m = bytescan::blockMask(block, set); m != 0; m &= m - 1)
            blockwise.push_back(block - begin + std::countr_zero(m));
    }
    for (std::uint64_t m = bytescan::tailMask(block, end, set); m != 0; m &= m - 1)
        blockwise.push_back(block - begin + std::countr_zero(m));
    QCOMPARE(blockwise, expected);

    std::vector<qsizetype> found;
    const char *rest = begin;
    while (rest < end) {
        std::uint64_t mask = 0;
        const char *at = bytescan::findBlock(rest, end, set, mask);
        if (mask == 0) {
            mask = bytescan::tailMask(at, end, set);
            rest = end;
        } else {
            rest = at + bytescan::kBlock;
        }
        for (; mask != 0; mask &= mask - 1)
            found.push_back(at - begin + std::countr_zero(mask));
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TestByteScan)
#include "tst_bytescan.moc"
