// Finding items by a part of their name, in both encodings of the catalog.

#include "core/catalog/Catalog.h"
#include "core/catalog/NameSearch.h"
#include "core/io/TextCodec.h"

#include <QtTest>

namespace {

// Item lines "id=name", in the order given.
Catalog catalogOf(int count, const QStringList &itemLines, bool utf8, const QString &extra = {})
{
    // The count goes into itemscount by itself and need not match the number of item lines, so a
    // test can leave rows without a key. The extra text lands in [system], right before the
    // "[items]" header, and has to bring its own line end: "note=sword" without one would run into
    // the header.
    QString text = QStringLiteral("[system]\nitemscount=%1\n%2[items]\n").arg(count).arg(extra);
    for (const QString &line : itemLines)
        text += line + u'\n';
    // Only the bytes are passed on, with no word of their encoding, so IniFile has to tell the two
    // encodings apart by itself.
    return Catalog::fromIni(IniFile::fromBytes(utf8 ? text.toUtf8() : textcodec::encodeWindows1251(text)));
}

// Line n holds key n, so an expected row in the tables is simply the item's position here. Two
// names hold "sword" (1 and 4) and two hold "меч" (3 and 7), which lets a search from a later row
// be told from one that starts at the top.
const QStringList kItems = {
    QStringLiteral("1=Iron Sword"),      QStringLiteral("2=Лёгкий щит"),   QStringLiteral("3=МЕЧ рассвета"),
    QStringLiteral("4=Steel sword"),     QStringLiteral("5=Ёлочная игрушка"), QStringLiteral("6=\"Quoted\""),
    QStringLiteral("7=Старый меч"),      QStringLiteral("8=Bow"),          QStringLiteral("9=Arrow x20"),
};

} // namespace

class TstNameSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is added once per encoding. An expected row of 0 means no match.
    void findFrom_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("row");
        for (const bool utf8 : {true, false}) {
            const char *enc = utf8 ? "UTF-8" : "Windows-1251";
            QTest::addRow("%s: Latin, folded", enc) << utf8 << QStringLiteral("SWORD") << 1 << 1;
            // Starting at row 2 leaves out "Iron Sword" in row 1, so the answer has to be row 4.
            QTest::addRow("%s: from a later row", enc) << utf8 << QStringLiteral("sword") << 2 << 4;
            QTest::addRow("%s: Cyrillic capitals found by small letters", enc) << utf8 << QStringLiteral("меч") << 1 << 3;
            QTest::addRow("%s: Cyrillic small letters found by capitals", enc) << utf8 << QStringLiteral("МЕЧ") << 4 << 7;
            QTest::addRow("%s: yo folded", enc) << utf8 << QStringLiteral("ёлочная") << 1 << 5;
            QTest::addRow("%s: yo capital", enc) << utf8 << QStringLiteral("ЛЁГ") << 1 << 2;
            QTest::addRow("%s: whole name", enc) << utf8 << QStringLiteral("arrow x20") << 1 << 9;
            // In the file's bytes "Iron Sword" is followed by a line end and then "2=", so this
            // text does occur there. A scan of the raw bytes has to reject a match that runs over
            // the end of a name.
            QTest::addRow("%s: inside a name only", enc) << utf8 << QStringLiteral("d\n2") << 1 << 0;
            // The bytes "8=" stand in the file as the key of Bow, outside its name.
            QTest::addRow("%s: not the key", enc) << utf8 << QStringLiteral("8=") << 1 << 0;
            // The line reads 6="Quoted", but the name begins after the quote. The next row finds
            // the same word without it.
            QTest::addRow("%s: not the outer quotes", enc) << utf8 << QStringLiteral("\"quoted") << 1 << 0;
            QTest::addRow("%s: inside the quotes", enc) << utf8 << QStringLiteral("quoted") << 1 << 6;
            QTest::addRow("%s: no match", enc) << utf8 << QStringLiteral("axe") << 1 << 0;
            // Windows-1251 has no byte for this character. The search must come back with 0 there
            // and not match some replacement character.
            QTest::addRow("%s: not in the code page", enc) << utf8 << QStringLiteral("中") << 1 << 0;
            // Bow is in row 8 and the search starts at row 9. findFrom does not go back to the
            // top; findNext does that.
            QTest::addRow("%s: past the last row", enc) << utf8 << QStringLiteral("bow") << 9 << 0;
        }
    }

    void findFrom()
    {
        QFETCH(bool, utf8);
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, row);
        const Catalog inOrder = catalogOf(9, kItems, utf8);
        // Guards the comparison below: if the keys were not seen as in order, both halves of this
        // test would go the same way.
        QVERIFY(inOrder.namesInFileOrder());
        QCOMPARE(NameSearch(inOrder, text).findFrom(from), row);
        // Keys out of order take the row-by-row way: same answers.
        QStringList shuffled = kItems;
        // Reversing the copy puts key 9 first and key 1 last, while every name keeps its key. For
        // "sword" from row 1 the answer is still 1, although the line of row 4 now comes earlier
        // in the file: the order of rows counts, not the order of lines.
        std::reverse(shuffled.begin(), shuffled.end());
        const Catalog outOfOrder = catalogOf(9, shuffled, utf8);
        QVERIFY(!outOfOrder.namesInFileOrder());
        QCOMPARE(NameSearch(outOfOrder, text).findFrom(from), row);
    }

    // Every spelling that folds to the text's first character is found, by
    // the scan as by the walk: the scan once looked only for the small and
    // the capital letter. Rows for Windows-1251 where the name exists there.
    void everySpellingOfACharacter_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        struct Case
        {
            const char *label;
            const char16_t *name;
            const char16_t *text;
            bool found;
        };
        const Case cases[] = {
            {"title-case dz by small", u"\u01C5emal", u"\u01C6", true},
            {"title-case dz by capital", u"\u01C5emal", u"\u01C4", true},
            {"title-case dz by capital word", u"\u01C5emal", u"\u01C4EMAL", true},
            {"small dz by title case", u"\u01C6emal", u"\u01C5", true},
            {"dz is not d", u"\u01C5emal", u"d", false},
            {"final sigma by capital", u"x\u03C2x", u"\u03A3", true},
            {"final sigma by small", u"x\u03C2x", u"\u03C3", true},
            {"final sigma inside the text", u"x\u03C2x", u"X\u03A3X", true},
            {"small sigma by final", u"x\u03C3x", u"\u03C2", true},
            {"Kelvin sign by k", u"\u212A5", u"k5", true},
            {"k by Kelvin sign", u"k5", u"\u212A", true},
            {"long s by S", u"\u017Fword", u"S", true},
            {"capital sharp s by small", u"STRA\u1E9EE", u"\u00DFe", true},
            {"sharp s is not ss", u"Stra\u00DFe", u"strasse", false},
            {"rounded ve by capital ve", u"x\u1C80x", u"\u0412X", true},
            {"Deseret capital by small", u"\U00010400x", u"\U00010428X", true},
            {"micro sign by Greek mu", u"5\u00B5m", u"\u03BCm", true},
            {"micro sign by Greek capital mu", u"5\u00B5m", u"\u039CM", true},
            {"micro sign by itself", u"5\u00B5m", u"\u00B5", true},
            {"micro sign is not m", u"5\u00B5m", u"mm", false},
            {"capital ghe with upturn by small", u"\u0490\u0430\u043D\u043E\u043A", u"\u0491", true},
        };
        for (const Case &c : cases) {
            const QString name = QString::fromUtf16(c.name);
            QTest::addRow("UTF-8: %s", c.label) << true << name << QString::fromUtf16(c.text) << c.found;
            // A name goes into the Windows-1251 rows only if it survives encoding and decoding
            // unchanged. The searched text is not held to this: "k5" passes, so the Kelvin sign,
            // which the code page lacks, is still searched for there and has to find it.
            if (textcodec::decodeWindows1251(textcodec::encodeWindows1251(name)) == name)
                QTest::addRow("Windows-1251: %s", c.label) << false << name << QString::fromUtf16(c.text) << c.found;
        }
    }

    void everySpellingOfACharacter()
    {
        QFETCH(bool, utf8);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, found);
        // The name under test sits in row 2 between two Cyrillic names. These give the file bytes
        // outside ASCII even when the name is plain, as "k5" is, so that the two encodings really
        // produce different files.
        const Catalog catalog =
            catalogOf(3, {QStringLiteral("1=Лук"), QStringLiteral("2=") + name, QStringLiteral("3=Стрела")}, utf8);
        // Makes sure the row tests the encoding it is labelled with, and not the same one twice.
        QCOMPARE(catalog.ini().encoding() == IniFile::Encoding::Utf8, utf8);
        const NameSearch search(catalog, text);
        const int row = found ? 2 : 0;
        // scanFrom is called directly below, so the catalog must first be one that can be scanned.
        // All three calls have to agree, whichever way findFrom picks.
        QVERIFY(search.canScan());
        QCOMPARE(search.scanFrom(1), row);
        QCOMPARE(search.walkFrom(1), row);
        QCOMPARE(search.findFrom(1), row);
    }

    // Six rows are announced but only 1, 3 and 5 have lines. Rows 2, 4 and 6 go by the name
    // "Error!" and can be found by it, although that text is nowhere in the file.
    void rowsWithoutAKeyAreNamedError()
    {
        const Catalog catalog = catalogOf(6, {QStringLiteral("1=Terror blade"), QStringLiteral("3=Mirror"),
                                              QStringLiteral("5=Errand scroll")},
                                          true);
        // "Terror blade" holds "error" itself, so row 1 wins over the unnamed row 2. With the
        // exclamation mark, below, row 1 no longer matches and row 2 is the answer.
        QCOMPARE(NameSearch(catalog, QStringLiteral("error")).findFrom(1), 1);
        QCOMPARE(NameSearch(catalog, QStringLiteral("ERROR!")).findFrom(1), 2);
        QCOMPARE(NameSearch(catalog, QStringLiteral("rror")).findFrom(3), 3);
        // Row 6 lies after the last item line, so a search that ends with the file's text would
        // miss it.
        QCOMPARE(NameSearch(catalog, QStringLiteral("rror!")).findFrom(5), 6);
        QCOMPARE(NameSearch(catalog, QStringLiteral("err")).findFrom(5), 5);
    }

    void findNextWrapsAround()
    {
        const Catalog catalog = catalogOf(9, kItems, false);
        const NameSearch search(catalog, QStringLiteral("sword"));
        // findNext begins after the given row: from 1 it reaches 4, and from 4 it passes the end
        // and comes back to 1.
        QCOMPARE(search.findNext(1), 4);
        QCOMPARE(search.findNext(4), 1);
        QCOMPARE(search.findNext(0), 1); // from the header row
        const NameSearch single(catalog, QStringLiteral("bow"));
        QCOMPARE(single.findNext(8), 8); // the only match is the current row
        QCOMPARE(NameSearch(catalog, QStringLiteral("axe")).findNext(3), 0);
    }

    void emptyTextAndEmptyCatalogs()
    {
        const Catalog catalog = catalogOf(9, kItems, true);
        // An empty text would be part of every name. Here it finds nothing instead.
        QVERIFY(NameSearch(catalog, QString()).isEmpty());
        QCOMPARE(NameSearch(catalog, QString()).findFrom(1), 0);
        const Catalog none = catalogOf(0, {}, true);
        QCOMPARE(NameSearch(none, QStringLiteral("a")).findFrom(1), 0);
        QCOMPARE(NameSearch(none, QStringLiteral("a")).findNext(0), 0);
        // A catalog that was never filled is searched like an empty one and gives 0, even from row
        // 1.
        const Catalog unloaded;
        QCOMPARE(NameSearch(unloaded, QStringLiteral("a")).findNext(1), 0);
    }

    void namesAfterOtherSectionsAndComments()
    {
        // Text outside the item names never matches.
        const Catalog catalog = catalogOf(2, {QStringLiteral("; sword in a comment"), QStringLiteral("1=Bow"),
                                              QStringLiteral("2=Long sword")},
                                          true, QStringLiteral("note=sword\n"));
        // The word also stands in [system] and in a comment under [items], both ahead of row 2.
        // Neither may match, nor may the comment line shift the numbering of the rows.
        QCOMPARE(NameSearch(catalog, QStringLiteral("sword")).findFrom(1), 2);
        QCOMPARE(NameSearch(catalog, QStringLiteral("note")).findFrom(1), 0);
    }
};

QTEST_MAIN(TstNameSearch)
#include "tst_namesearch.moc"
