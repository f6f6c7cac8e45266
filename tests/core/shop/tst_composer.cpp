// Entry blocks, the shop text they are appended to, and the shop's resets.

#include "core/shop/EntryComposer.h"
#include "core/shop/ShopState.h"

#include <QtTest>

#include <limits>

using namespace shop;

namespace {

Slots clearedSlots()
{
    Slots s;
    s.fill(clearedSlot());
    return s;
}

// The fields of the usual first entry: product 12 "Sword", slot 1 57 x100,
// slot 2 91 x5, the other slots untouched.
void fillSwordEntry(Product &product, Slots &ingredients)
{
    product = {QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Sword")};
    ingredients = clearedSlots();
    ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    ingredients[1] = {QStringLiteral("91"), QStringLiteral("5"), QStringLiteral("0")};
}

const QStringList kSwordBlock = {
    QString(),
    QStringLiteral("  <!-- Sword -->"),
    QStringLiteral("  <item id=\"1\">"),
    QStringLiteral("    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>"),
    QStringLiteral("    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>"),
    QStringLiteral("    <production id=\"12\" count=\"1\" enchant=\"0\"/>"),
    QStringLiteral("  </item>"),
};

} // namespace

class TestComposer : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void composeEntry_data();
    void composeEntry();
    void emptyProductIdAddsNothing();
    void clearFieldsResetsSlots();
    void secondEntryWithoutDescription();
    void counter_data();
    void counter();
    void appendLines_data();
    void appendLines();
    void blocksInShopText();
    void splitLines_data();
    void splitLines();
    void resets();
    void placeholderRule_data();
    void placeholderRule();
};

void TestComposer::workedExample()
{
    Product product;
    Slots ingredients;
    fillSwordEntry(product, ingredients);
    const Slots slotsBefore = ingredients;
    std::int32_t counter = 0;
    QStringList block;

    QVERIFY(addEntry(product, ingredients, false, counter, block));

    QCOMPARE(block, kSwordBlock);
    // Indentation, line by line: none, 2, 2, 4, 4, 4, 2 blanks.
    const int blanks[] = {0, 2, 2, 4, 4, 4, 2};
    for (int i = 0; i < block.size(); ++i) {
        const QString &line = block[i];
        int lead = 0;
        while (lead < line.size() && line[lead] == u' ')
            ++lead;
        QCOMPARE(lead, blanks[i]);
    }

    QCOMPARE(counter, 1);
    QVERIFY(product.id.isEmpty());
    QCOMPARE(product.count, QStringLiteral("1"));
    QCOMPARE(product.ench, QStringLiteral("0"));
    QVERIFY(product.desc.isEmpty());
    QVERIFY(ingredients == slotsBefore); // check box off: slots kept
}

// composeEntry with slots given as "n:id|count|ench" (n from 1 to 9; slots not
// named keep their cleared texts) and the product as "id|count|ench|desc".
void TestComposer::composeEntry_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("expected");

    const QString head = QStringLiteral("  <!-- d -->");
    const auto item = [](int n) { return QStringLiteral("  <item id=\"%1\">").arg(n); };
    const QString prod = QStringLiteral("    <production id=\"12\" count=\"1\" enchant=\"0\"/>");
    const QString tail = QStringLiteral("  </item>");

    QTest::newRow("no slot filled: five lines")
        << "12|1|0|d" << QStringList() << 1 << QStringList{QString(), head, item(1), prod, tail};

    QTest::newRow("id with default count and enchant is written")
        << "12|1|0|d" << QStringList{"3:57|0|0"} << 1
        << QStringList{QString(), head, item(1), "    <ingredient id=\"57\" count=\"0\" enchant=\"0\"/>", prod,
                       tail};

    QTest::newRow("incomplete slots left out")
        << "12|1|0|d" << QStringList{"1:57||0", "2:58|1|", "3:|5|0", "4:||", "5:60|2|3"} << 1
        << QStringList{QString(), head, item(1), "    <ingredient id=\"60\" count=\"2\" enchant=\"3\"/>", prod,
                       tail};

    QTest::newRow("slot order, not fill order")
        << "12|1|0|d" << QStringList{"9:99|9|9", "2:22|2|2"} << 1
        << QStringList{QString(), head, item(1), "    <ingredient id=\"22\" count=\"2\" enchant=\"2\"/>",
                       "    <ingredient id=\"99\" count=\"9\" enchant=\"9\"/>", prod, tail};

    QStringList allNine;
    QStringList allNineLines{QString(), head, item(7)};
    for (int n = 1; n <= kSlotCount; ++n) {
        allNine << QStringLiteral("%1:%1|%1|0").arg(n);
        allNineLines << QStringLiteral("    <ingredient id=\"%1\" count=\"%1\" enchant=\"0\"/>").arg(n);
    }
    allNineLines << prod << tail;
    QTest::newRow("all nine slots") << "12|1|0|d" << allNine << 7 << allNineLines;

    QTest::newRow("product with empty count and enchant is still written")
        << "12|||d" << QStringList() << 1
        << QStringList{QString(), head, item(1), "    <production id=\"12\" count=\"\" enchant=\"\"/>", tail};

    QTest::newRow("empty description: two blanks between the markers")
        << "12|1|0|" << QStringList() << 1 << QStringList{QString(), "  <!--  -->", item(1), prod, tail};

    QTest::newRow("no escaping")
        << "<&\"|a&b|--|x < y & \"z\" -- w" << QStringList{"1:\"<|&amp;|--"} << 1
        << QStringList{QString(), "  <!-- x < y & \"z\" -- w -->", item(1),
                       "    <ingredient id=\"\"<\" count=\"&amp;\" enchant=\"--\"/>",
                       "    <production id=\"<&\"\" count=\"a&b\" enchant=\"--\"/>", tail};

    QTest::newRow("no trimming, no number check")
        << " 12 | one |0x1|  Cyrillic: Меч  " << QStringList{"1: 5 | 1 | +0 "} << 1
        << QStringList{QString(), QStringLiteral(u"  <!--   Cyrillic: Меч   -->"), item(1),
                       "    <ingredient id=\" 5 \" count=\" 1 \" enchant=\" +0 \"/>",
                       "    <production id=\" 12 \" count=\" one \" enchant=\"0x1\"/>", tail};

    QTest::newRow("entry number is the counter, negative too")
        << "12|1|0|d" << QStringList() << -5 << QStringList{QString(), head, item(-5), prod, tail};
}

void TestComposer::composeEntry()
{
    QFETCH(QString, product);
    QFETCH(QStringList, filled);
    QFETCH(int, number);
    QFETCH(QStringList, expected);

    const QStringList p = product.split(u'|');
    QCOMPARE(p.size(), 4);
    Slots ingredients = clearedSlots();
    for (const QString &s : filled) {
        const int colon = s.indexOf(u':');
        const int n = s.left(colon).toInt();
        const QStringList t = s.mid(colon + 1).split(u'|');
        QVERIFY(n >= 1 && n <= kSlotCount && t.size() == 3);
        ingredients[n - 1] = {t[0], t[1], t[2]};
    }

    QCOMPARE(shop::composeEntry({p[0], p[1], p[2], p[3]}, ingredients, number), expected);
}

void TestComposer::emptyProductIdAddsNothing()
{
    Product product{QString(), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("Kept")};
    Slots ingredients = clearedSlots();
    ingredients[4] = {QStringLiteral("57"), QStringLiteral("1"), QStringLiteral("0")};
    const Product productBefore = product;
    const Slots slotsBefore = ingredients;
    std::int32_t counter = 4;
    QStringList block{QStringLiteral("untouched")};

    QVERIFY(!addEntry(product, ingredients, true, counter, block));
    QCOMPARE(counter, 4);
    QCOMPARE(block, QStringList{QStringLiteral("untouched")});
    QVERIFY(product == productBefore);
    QVERIFY(ingredients == slotsBefore); // not cleared, even with the check box on

    // A blank is not empty: the entry is added as typed.
    product.id = QStringLiteral(" ");
    QVERIFY(addEntry(product, ingredients, false, counter, block));
    QCOMPARE(counter, 5);
    QCOMPARE(block.at(block.size() - 2), QStringLiteral("    <production id=\" \" count=\"3\" enchant=\"2\"/>"));
}

void TestComposer::clearFieldsResetsSlots()
{
    Product product;
    Slots ingredients;
    fillSwordEntry(product, ingredients);
    ingredients[8] = {QString(), QStringLiteral("7"), QStringLiteral("7")};
    std::int32_t counter = 0;
    QStringList block;

    QVERIFY(addEntry(product, ingredients, true, counter, block));
    QCOMPARE(block, kSwordBlock); // the block is built before anything is cleared
    QVERIFY(product == clearedProduct());
    QVERIFY(ingredients == clearedSlots());
}

void TestComposer::secondEntryWithoutDescription()
{
    Product product;
    Slots ingredients;
    fillSwordEntry(product, ingredients);
    std::int32_t counter = 0;
    QStringList first;
    QStringList second;

    QVERIFY(addEntry(product, ingredients, false, counter, first));
    product.id = QStringLiteral("13");
    QVERIFY(addEntry(product, ingredients, false, counter, second));

    QCOMPARE(second, (QStringList{QString(), QStringLiteral("  <!--  -->"), QStringLiteral("  <item id=\"2\">"),
                                  kSwordBlock[3], kSwordBlock[4],
                                  QStringLiteral("    <production id=\"13\" count=\"1\" enchant=\"0\"/>"),
                                  QStringLiteral("  </item>")}));
}

// The counter goes up before the block is built; nothing resets it (clearing
// the shop text leaves it alone, so numbering continues).
void TestComposer::counter_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("first entry is 1") << 0 << 1;
    QTest::newRow("continues after a cleared shop") << 41 << 42;
    QTest::newRow("wraps at the top") << std::numeric_limits<int>::max() << std::numeric_limits<int>::min();
}

void TestComposer::counter()
{
    QFETCH(int, before);
    QFETCH(int, after);

    Product product{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QString()};
    Slots ingredients = clearedSlots();
    std::int32_t counter = before;
    QStringList block;
    QVERIFY(addEntry(product, ingredients, false, counter, block));
    QCOMPARE(counter, after);
    QCOMPARE(block.at(2), QStringLiteral("  <item id=\"%1\">").arg(after));
}

void TestComposer::appendLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty text") << "" << QStringList{"a", "b"} << "a\nb\n";
    QTest::newRow("empty text, empty line") << "" << QStringList{""} << "\n";
    QTest::newRow("final line break") << "x\n" << QStringList{"a", "b"} << "x\na\nb\n";
    QTest::newRow("final CR LF") << "x\r\n" << QStringList{"a"} << "x\r\na\n";
    QTest::newRow("open last line") << "x" << QStringList{"a", "b"} << "x\na\nb";
    QTest::newRow("open last line, block starting empty") << "x" << QStringList{"", "c", "d"} << "x\nc\nd\n";
    QTest::newRow("open last line, empty line only") << "x" << QStringList{""} << "x\n";
    QTest::newRow("nothing appended") << "x" << QStringList() << "x";
    QTest::newRow("blank last line is open") << "x\n  " << QStringList{"a"} << "x\n  \na";
}

void TestComposer::appendLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);

    QCOMPARE(appendedText(textEnd(text), lines), expected.mid(text.size()));
    shop::appendLines(text, lines);
    QCOMPARE(text, expected);
}

// Whole blocks in the shop text, read back as its lines.
void TestComposer::blocksInShopText()
{
    QStringList second = kSwordBlock;
    second[2] = QStringLiteral("  <item id=\"2\">");

    QString text;
    shop::appendLines(text, kSwordBlock);
    QCOMPARE(text, kSwordBlock.join(u'\n') + u'\n');
    shop::appendLines(text, second);
    QVERIFY(text.endsWith(u'\n'));
    QCOMPARE(shop::splitLines(text), kSwordBlock + second);

    // A hand-typed last line without a break: the block's empty line only ends it.
    QString typed = QStringLiteral("<!-- by hand -->");
    shop::appendLines(typed, kSwordBlock);
    QVERIFY(typed.endsWith(u'\n'));
    QCOMPARE(shop::splitLines(typed), QStringList{QStringLiteral("<!-- by hand -->")} + kSwordBlock.mid(1));
}

void TestComposer::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one break") << "\n" << QStringList{""};
    QTest::newRow("no break") << "a" << QStringList{"a"};
    QTest::newRow("final break") << "a\n" << QStringList{"a"};
    QTest::newRow("final CR LF") << "a\r\n" << QStringList{"a"};
    QTest::newRow("final CR") << "a\r" << QStringList{"a"};
    QTest::newRow("empty last line") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("empty first line") << "\na" << QStringList{"", "a"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("CR CR") << "a\r\rb" << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blanks kept") << "  a  \n\t" << QStringList{"  a  ", "\t"};
}

void TestComposer::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(shop::splitLines(text), lines);
}

void TestComposer::resets()
{
    const Product initial = initialProduct();
    QVERIFY((initial == Product{QString(), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("New item")}));
    // A reset empties the description rather than restoring the placeholder.
    QVERIFY((clearedProduct() == Product{QString(), QStringLiteral("1"), QStringLiteral("0"), QString()}));
    const Slot slot = clearedSlot();
    QVERIFY(slot.id.isEmpty());
    QCOMPARE(slot.count, QStringLiteral("0"));
    QCOMPARE(slot.ench, QStringLiteral("0"));
    QVERIFY(!slot.isComplete());
}

void TestComposer::placeholderRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("clears");

    QTest::newRow("shop placeholder") << "New multisell shop" << kShopDescPlaceholder << true;
    QTest::newRow("item placeholder") << "New item" << kProdDescPlaceholder << true;
    QTest::newRow("other case") << "new item" << kProdDescPlaceholder << false;
    QTest::newRow("trailing blank") << "New item " << kProdDescPlaceholder << false;
    QTest::newRow("other text") << "Sword" << kProdDescPlaceholder << false;
    QTest::newRow("empty") << "" << kShopDescPlaceholder << false;
}

void TestComposer::placeholderRule()
{
    QFETCH(QString, text);
    QFETCH(QString, placeholder);
    QFETCH(bool, clears);
    QCOMPARE(clickClears(text, placeholder), clears);
}

QTEST_APPLESS_MAIN(TestComposer)
#include "tst_composer.moc"
