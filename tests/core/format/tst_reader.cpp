// Reading a multisell document back into the editor's state.

#include "tests/support/FileTestSupport.h"
#include "core/base/AppError.h"
#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "core/format/MultisellReader.h"
#include "core/io/TextCodec.h"
#include "core/base/Translations.h"
#include "core/xml/ShopXml.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

using filetest::readAll;
using filetest::writeBytes;

namespace {

using multisell::documentText;

// What saving an editor state writes.
QByteArray savedBytes(const QString &description, const QString &shopText, const QString &listTag = QString())
{
    // An empty listTag stands for a plain "<list>": the reader gives "" back for one, so a tag
    // read from a file can be passed in here as it is.
    return multisell::fileBytes(documentText(description, shopText, listTag));
}

// The shop text as the reader gives it back: the same lines, each ended by "\n".
QString canonical(const QString &shopText)
{
    // No lines must give an empty text: joining nothing and adding u'\n' would make "\n", which is
    // another state, a shop of one empty line. "a\nb" and "a\nb\n" both become "a\nb\n".
    const QStringList lines = shop::splitLines(shopText);
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// Returns the message of the AppError that reading throws, or an empty string when the bytes are
// accepted, so comparing with an expected message also fails when nothing was thrown. Other
// exceptions pass through to Qt Test.
QString readError(const QByteArray &bytes)
{
    try {
        multisell::readDocument(bytes, QStringLiteral("1.xml"));
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

// Like readError, but through the file system, so it also catches refusals that come before a
// single byte is parsed, such as a missing file or one too large.
QString openError(const QString &path)
{
    try {
        multisell::openDocument(path);
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

// Takes the array by value, so the caller's bytes stay as they were for the next variant. Only
// whole "\r\n" pairs are replaced, the line end that saved documents use.
QByteArray withLineEnds(QByteArray bytes, const char *lineEnd)
{
    return bytes.replace("\r\n", lineEnd);
}

// Seeded generator of editor states: entries added with the composer, lines
// typed by hand, descriptions and names with Cyrillic and XML's own marks.
class ShopGenerator
{
public:
    // The same seed gives the same states on each run, so the seed printed by a failed check is
    // enough to get the state back. The draws share one sequence: calling shopText() before
    // description() would give other states.
    explicit ShopGenerator(quint32 seed) : m_random(seed) {}

    QString description()
    {
        // Of six equal cases, 0 is no description, 1 a plain fixed one, and 2 to 5 a phrase of one
        // to four words that may hold a line break.
        switch (m_random.bounded(6)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("New multisell shop");
        default:
            return phrase(1 + int(m_random.bounded(4)), true);
        }
    }

    // A shop text and the largest item id written in it (0 when none).
    QString shopText(std::int32_t &maxId)
    {
        QString text;
        maxId = 0;
        // Tells "no entry yet" from an id, so that the first id is taken as it is and 0 stays the
        // answer for a text without entries.
        bool any = false;
        // One run in three starts 47 below the largest 32-bit number, 2147483647, to try long ids
        // near the bound. With at most seven steps there is room for the entries added.
        std::int32_t counter = std::int32_t(m_random.bounded(3)) == 0 ? 2147483600 : 0;
        const int steps = int(m_random.bounded(8));
        for (int s = 0; s < steps; ++s) {
            // Kinds 0 and 1 add a composed entry, 2 a typed line, 3 an empty line, and 4 takes the
            // last line break away, so two steps in five are entries.
            const quint32 kind = m_random.bounded(5);
            if (kind <= 1) {
                // The elements of a braced list are evaluated from left to right, so these draws
                // keep a fixed order and the seed stays repeatable. The name gets none to two
                // words and, with false, no line break.
                shop::Product product{QString::number(m_random.bounded(100000)), QString::number(m_random.bounded(5)),
                                      QString::number(m_random.bounded(16)), phrase(int(m_random.bounded(3)), false)};
                shop::Slots ingredients;
                // Each slot starts cleared, because the loop below fills only about one in three.
                // An entry may so have no ingredient, or gaps between filled slots.
                ingredients.fill(shop::clearedSlot());
                for (shop::Slot &slot : ingredients) {
                    if (m_random.bounded(3) == 0)
                        slot = {QString::number(m_random.bounded(10000)), QStringLiteral("1"), QStringLiteral("0")};
                }
                QStringList block;
                // The counter is passed on from entry to entry, and after the call it holds the id
                // just written, which is what maxId takes below.
                shop::addEntry(product, ingredients, false, counter, block);
                shop::appendLines(text, block);
                maxId = any ? std::max(maxId, counter) : counter;
                any = true;
            } else if (kind == 2) {
                // Typed by hand, maybe without a final line break.
                text += handTypedLine();
                // One typed line in three stays open, so that a later step can go on in the same
                // line or the text can end without a line break.
                if (m_random.bounded(3) != 0)
                    text += u'\n';
            } else if (kind == 3) {
                text += u'\n';
            } else if (!text.isEmpty() && text.back() == u'\n') {
                // The emptiness test in the condition comes first because back() may not be called
                // on an empty string. On a text that is empty or has an open last line this step
                // does nothing.
                text.chop(1); // the last line break deleted
            }
        }
        return text;
    }

private:
    QString handTypedLine()
    {
        // Lines that look like the layout's own tags, broken markup, blanks, and characters such
        // as U+2028 that could be taken for a line end. None of the literals is an item tag, so
        // shopText() follows only the ids of composed entries.
        static const QStringList lines{
            QStringLiteral("</list>"),
            QStringLiteral("<list>"),
            QStringLiteral(""),
            QStringLiteral("   "),
            QStringLiteral("\t<!-- заметка -->"),
            QStringLiteral(u"  <!-- Кольцо \"мудрости\" -->"),
            filetest::creditLine(),
            QStringLiteral("&amp; <![CDATA[ </list> ]]>"),
            QStringLiteral("<<not xml"),
            QStringLiteral("-->"),
            QStringLiteral(u"Привет, мир"),
            QStringLiteral("\xA0nbsp and \u2028 separator"),
        };
        // bounded(n) gives 0 to n - 1, so the index stays inside the list. The cast to quint32
        // picks the unsigned overload.
        return lines.at(qsizetype(m_random.bounded(quint32(lines.size()))));
    }

    // Joins words drawn from the pool; with words 0 it returns an empty string. With allowBreak,
    // one phrase in twelve also gets a "\n" anywhere from before its first character to after its
    // last. Without it no number is drawn for the break, since && stops early.
    QString phrase(int words, bool allowBreak)
    {
        // Besides plain words the pool holds what XML treats specially, a character outside the
        // 16-bit range, and single "-" signs, which can meet to form "--".
        static const QStringList pool{
            QStringLiteral("Shop"),      QStringLiteral(u"Лавка"),   QStringLiteral(u"оружейника"),
            QStringLiteral("-->"),       QStringLiteral("--"),       QStringLiteral("<list>"),
            QStringLiteral("&"),         QStringLiteral("\"q\""),    QStringLiteral("'"),
            QStringLiteral(" "),         QStringLiteral("-"),        QStringLiteral(u"Ёж"),
            QStringLiteral("\U0001F5E1"), QStringLiteral("</list>"), QStringLiteral("\t"),
        };
        QString out;
        for (int w = 0; w < words; ++w) {
            // One gap in four has no space, so two neighbours can grow together: "-" and "-"
            // become "--", which XML does not allow inside a comment.
            if (w > 0)
                out += m_random.bounded(4) == 0 ? QString() : QStringLiteral(" ");
            out += pool.at(qsizetype(m_random.bounded(quint32(pool.size()))));
        }
        // A one-line field may still be given a line break by pasting.
        if (allowBreak && m_random.bounded(12) == 0)
            out.insert(qsizetype(m_random.bounded(quint32(out.size() + 1))), QStringLiteral("\n"));
        return out;
    }

    // Each draw moves this state on, so adding or removing a draw anywhere changes the states that
    // follow it for a seed.
    QRandomGenerator m_random;
};

} // namespace

// Checks the reader from both sides: documents the program saves must come back to a state that
// saves the same bytes, and documents written elsewhere must be understood or refused with an
// exact message. Qt Test runs initTestCase first, which the English messages compared here depend
// on, then calls each function once per row of the table filled by its _data partner. The read
// tests pass bytes and a file name directly; the open tests go through real files in a temporary
// folder.
class TestReader : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void roundTrip();
    void ambiguousStates_data();
    void ambiguousStates();
    void foreignFiles_data();
    void foreignFiles();
    void listTagAndDropped_data();
    void listTagAndDropped();
    void refused_data();
    void refused();
    void shopId_data();
    void shopId();
    void openFile();
    void openRefused_data();
    void openRefused();
    void openTooLarge();
};

// Every state the editor can save comes back so that saving again writes the
// same bytes; the same document with other line ends or a byte-order mark
// reads the same, when it is well-formed.
void TestReader::roundTrip()
{
    int wellFormed = 0;
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        // A new generator per seed makes each state independent of the ones before it, so a single
        // seed can be rerun alone.
        ShopGenerator generate(seed);
        const QString description = generate.description();
        std::int32_t maxId = 0;
        const QString shopText = generate.shopText(maxId);
        const QByteArray bytes = savedBytes(description, shopText);

        const multisell::OpenedShop read = multisell::readDocument(bytes, QStringLiteral("3001.xml"));
        // The two texts go into one arg() call on purpose: both are filled in at once, so a "%3"
        // inside a description would not be taken for a place to fill.
        const auto context = [&] {
            return QStringLiteral("seed %1\ndescription [%2]\nshop text [%3]").arg(seed).arg(description, shopText);
        };
        // The strongest demand, made of malformed documents too: whatever state the reader chose,
        // it must save to the very bytes it came from.
        QVERIFY2(savedBytes(read.description, read.shopText) == bytes, qPrintable(context()));
        QVERIFY2(read.shopId == QStringLiteral("3001"), qPrintable(context()));
        QVERIFY2(read.maxItemId == maxId, qPrintable(context()));
        // A description with a line break can imitate the end of its own comment and the start of
        // the list, so the reader may divide the bytes elsewhere. For such a state only the equal
        // bytes, the shop id and the largest item id are demanded.
        if (!description.contains(u'\n')) {
            QVERIFY2(read.description == description, qPrintable(context()));
            // An empty description is read back as no description at all, so the flag must follow
            // the text here.
            QVERIFY2(read.hasDescription == !description.isEmpty(), qPrintable(context()));
            QVERIFY2(read.shopText == canonical(shopText), qPrintable(context()));
        }

        // A description holding "--" in a well-formed document ends its
        // comment and starts another; only the last is read as a description
        // from a file written elsewhere.
        if (description.contains(QStringLiteral("--")) || shopxml::check(documentText(description, shopText)).has_value())
            continue;
        // From here on the document is accepted as XML and its description cannot have split the
        // comment, so a reading that goes by XML's rules must find the same state.
        ++wellFormed;
        // Bytes with bare LF, with bare CR, and with the UTF-8 mark before the unchanged CR LF
        // text. None of them equals the saved bytes any more.
        const QList<QByteArray> variants{withLineEnds(bytes, "\n"), withLineEnds(bytes, "\r"),
                                         QByteArray("\xEF\xBB\xBF") + bytes};
        for (const QByteArray &variant : variants) {
            // Compared with the first reading and not with the generated state, since that reading
            // already has its line ends in the canonical form.
            const multisell::OpenedShop other = multisell::readDocument(variant, QStringLiteral("3001.xml"));
            QVERIFY2(other.description == read.description, qPrintable(context()));
            QVERIFY2(other.hasDescription == read.hasDescription, qPrintable(context()));
            QVERIFY2(other.shopText == read.shopText, qPrintable(context()));
            QVERIFY2(other.maxItemId == read.maxItemId, qPrintable(context()));
        }
    }
    // The generator must reach both kinds of document.
    QVERIFY(wellFormed > 300);
    // Below 2700 of 3000 means that over 300 seeds took the early continue, so the checks above it
    // also met many documents that are malformed or hold "--" in the description.
    QVERIFY(wellFormed < 2700);
}

// States the saved bytes cannot tell apart come back as one of them, which
// saves the same bytes again.
void TestReader::ambiguousStates_data()
{
    // The values of each row follow the order of these columns, and QFETCH finds them by the same
    // names and types.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shopText");
    QTest::addColumn<QString>("readDescription");
    QTest::addColumn<QString>("readShopText");

    // Saving ends the last line either way, so the missing line break cannot be known afterwards
    // and comes back as present.
    QTest::newRow("last line without a line break") << "d" << "a\nb" << "d" << "a\nb\n";
    // CR LF and a lone CR each end one line, so "a\r\nb\r" is the two lines "a" and "b".
    QTest::newRow("CR LF typed into the text") << "d" << "a\r\nb\r" << "d" << "a\nb\n";
    // An empty last line is content and must not be trimmed: the lines are "a" and "", which join
    // to "a\n" and get one more "\n".
    QTest::newRow("empty last line") << "d" << "a\n\n" << "d" << "a\n\n";
    QTest::newRow("one empty line") << "" << "\n" << "" << "\n";
    QTest::newRow("empty shop") << "" << "" << "" << "";
    // The first </list> in the document is text here. A reader that stopped at it would lose the
    // lines after it.
    QTest::newRow("</list> and <list> as lines") << "d" << "</list>\n<list>\n\n</list>" << "d"
                                                 << "</list>\n<list>\n\n</list>\n";
    // The saved bytes hold "x -->", an empty line, "<list>" and then "y -->". The reader ends the
    // description at the first place that fits the layout, so "x" is the description and the rest,
    // from "y -->" on, becomes shop text.
    QTest::newRow("description that looks like the layout")
        << "x -->\n\n<list>\ny" << "z\n" << "x" << "y -->\n\n<list>\nz\n";
    QTest::newRow("description with CR LF") << "a\r\nb" << "" << "a\nb" << "";
    // The blanks must survive: cutting them would turn this into the state without a description
    // and save other bytes.
    QTest::newRow("description of blanks") << "  " << "" << "  " << "";
    QTest::newRow("description ending the comment") << " -- -->" << "" << " -- -->" << "";
}

void TestReader::ambiguousStates()
{
    QFETCH(QString, description);
    QFETCH(QString, shopText);
    QFETCH(QString, readDescription);
    QFETCH(QString, readShopText);

    // Both directions are checked from these bytes: the state they are read as, and that this
    // state saves to them again.
    const QByteArray bytes = savedBytes(description, shopText);
    const multisell::OpenedShop read = multisell::readDocument(bytes, QStringLiteral("x.xml"));
    QCOMPARE(read.description, readDescription);
    QCOMPARE(read.hasDescription, !readDescription.isEmpty());
    QCOMPARE(read.shopText, readShopText);
    QCOMPARE(savedBytes(read.description, read.shopText), bytes);
}

void TestReader::foreignFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("hasDescription");
    QTest::addColumn<QString>("shopText");
    QTest::addColumn<int>("maxItemId");

    // Has an item with id 7 around a production with id 57, so that a reader counting ids of other
    // elements would report 57 instead of 7.
    const QByteArray item = "  <item id=\"7\">\n    <production id=\"57\" count=\"1\"/>\n  </item>\n";
    const QString itemText = QString::fromLatin1(item);

    QTest::newRow("LF, no description")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n<list>\n") + item + "</list>\n" << "" << false
        << itemText << 7;
    // After <list> the rest of its line goes, and so does the empty line before </list>. The empty
    // line between <list> and the item is content and stays, which gives the leading "\n".
    QTest::newRow("CR line ends")
        << QByteArray("<?xml version=\"1.0\"?>\r<!-- Shop -->\r<list>\r\r  <item id=\"2\"/>\r\r</list>\r") << "Shop"
        << true << "\n  <item id=\"2\"/>\n" << 2;
    QTest::newRow("byte-order mark, CR LF")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- \xD0\x9B\xD0\xB0\xD0\xB2\xD0\xBA"
                      "\xD0\xB0 -->\r\n<list>\r\n  <item id=\"10\"/>\r\n</list>\r\n")
        << QStringLiteral(u"Лавка") << true << "  <item id=\"10\"/>\n" << 10;
    // Each Cyrillic letter is one byte here, and the bytes must be decoded by the declaration both
    // in the description and inside the list.
    QTest::newRow("Windows-1251 declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- \xCB\xE0\xE2\xEA\xE0 -->\n<list>\n"
                      "  <!-- \xCC\xE5\xF7 -->\n  <item id=\"3\"/>\n</list>\n")
        << QStringLiteral(u"Лавка") << true << QStringLiteral(u"  <!-- Меч -->\n  <item id=\"3\"/>\n") << 3;
    QTest::newRow("UTF-16LE with its mark")
        << filetest::utf16le(QStringLiteral(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<list>\n  <!-- Щит -->\n"
                                            u"</list>\n"))
        << "" << false << QStringLiteral(u"  <!-- Щит -->\n") << 0;
    // The tag's own attributes are no part of the shop text. The id '0012' counts as 12, and the
    // ingredient's id is not looked at.
    QTest::newRow("tabs, attributes and elements of others, kept as they stand")
        << QByteArray("<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation=\"multisell.xsd\">\n"
                      "\t<config showall=\"true\"/>\n"
                      "\t<item id='0012' note=\"a &amp; b\"><ingredient id=\"1\"   count=\"2\"/><extra>"
                      "<![CDATA[ <x> ]]></extra></item>\n"
                      "</list>")
        << "" << false
        << "\t<config showall=\"true\"/>\n\t<item id='0012' note=\"a &amp; b\"><ingredient id=\"1\"   count=\"2\"/>"
           "<extra><![CDATA[ <x> ]]></extra></item>\n"
        << 12;
    // The comment right behind <list> already belongs to the shop text. The item with id 99 stands
    // inside a comment, so it is kept as text but does not count, and the largest id is 1.
    QTest::newRow("comments everywhere: the last one before <list> describes")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- licence: free -->\n<!--Weapons-->\n<list><!-- in -->\n"
                      "<item id=\"1\"/>\n  <!-- <item id=\"99\"/> -->\n</list>\n<!-- after -->\n")
        << "Weapons" << true << "<!-- in -->\n<item id=\"1\"/>\n  <!-- <item id=\"99\"/> -->\n" << 1;
    QTest::newRow("our credit line is not a description")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n" + filetest::creditLine().toUtf8() + "\n"
                      "\n<list>\n\n</list>\n")
        << "" << false << "" << 0;
    QTest::newRow("a comment of several lines")
        << QByteArray("<!--\r\n  Shop of the smith\r\n-->\r\n<list/>") << "\n  Shop of the smith\n" << true << "" << 0;
    // Here the flag and the text part ways: there is a comment, so hasDescription is true though
    // the description is empty.
    QTest::newRow("empty comment") << QByteArray("<!---->\n<list></list>") << "" << true << "" << 0;
    // The largest id is wanted, not the last: 5 stands before 4. The text has no line break of its
    // own and gets one at the end.
    QTest::newRow("all on one line") << QByteArray("<list><item id=\"5\"/><item id=\"4\"/></list>") << "" << false
                                     << "<item id=\"5\"/><item id=\"4\"/>\n" << 5;
    // Blanks after <list>, one blank line before </list> and the indent of </list> are dropped;
    // the two empty lines at the top stay.
    QTest::newRow("blank edges, indented </list>")
        << QByteArray("<list>  \n\n\n  <item id=\"1\"/>\n \n    </list>") << "" << false << "\n\n  <item id=\"1\"/>\n"
        << 1;
    // "0x20" is not decimal, 2147483648 is one above the 32-bit bound, and the plus sign is not
    // taken. That leaves -5, which must win over 0, since 0 is the answer only when no id counts.
    QTest::newRow("item ids: only whole numbers of 32 bits count (not \"+6\"), at any depth")
        << QByteArray("<list><item id=\"0x20\"/><item id=\"2147483648\"/><item id=\"-5\"/><group><item id=\"+6\"/>"
                      "</group><item/><ingredient id=\"900\"/></list>")
        << "" << false
        << "<item id=\"0x20\"/><item id=\"2147483648\"/><item id=\"-5\"/><group><item id=\"+6\"/></group><item/>"
           "<ingredient id=\"900\"/>\n"
        << -5;
    QTest::newRow("only negative ids") << QByteArray("<list><item id=\"-2147483648\"/></list>") << "" << false
                                       << "<item id=\"-2147483648\"/>\n" << int(INT32_MIN);
    // Not XML, but it keeps the saved layout down to its last CR LF, so it is read by that layout.
    // Without a parse, ids are found in the text: 42 counts despite the extra blanks and single
    // quotes, while <itemx> is another name, so its 90 does not.
    QTest::newRow("our layout broken by hand in the final check: kept, ids by their look")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\r\n" + filetest::creditLine().toUtf8() + ""
                      "\r\n\r\n<!-- a -- b -->\r\n\r\n<list>\r\n  <item id=\"41\">\r\n  <item  id = '42' x=\"1\"/>\r\n"
                      "<itemx id=\"90\">\r\n\r\n</list>\r\n")
        << "a -- b" << true << "  <item id=\"41\">\n  <item  id = '42' x=\"1\"/>\n<itemx id=\"90\">\n" << 42;
}

void TestReader::foreignFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    QFETCH(bool, hasDescription);
    QFETCH(QString, shopText);
    QFETCH(int, maxItemId);

    const multisell::OpenedShop read = multisell::readDocument(bytes, QStringLiteral("shop.xml"));
    QCOMPARE(read.description, description);
    QCOMPARE(read.hasDescription, hasDescription);
    QCOMPARE(read.shopText, shopText);
    QCOMPARE(read.maxItemId, std::int32_t(maxItemId));

    // Saved back it is our layout, which reads back to the same state, and
    // well-formed when the file was.
    const QByteArray saved = savedBytes(read.description, read.shopText);
    // A second opinion from Qt's own parser on the original bytes. The loop also stops on an
    // error, because atEnd() turns true then.
    QXmlStreamReader input(bytes);
    while (!input.atEnd())
        input.readNext();
    // check() holds a value when it found a fault, so both sides say "well-formed" and must agree:
    // reading and saving neither breaks a good document nor hides a broken one.
    QCOMPARE(!shopxml::check(documentText(read.description, read.shopText)).has_value(), !input.hasError());
    const multisell::OpenedShop again = multisell::readDocument(saved, QStringLiteral("shop.xml"));
    QCOMPARE(again.shopText, read.shopText);
    // hasDescription is left out of this second comparison, because an empty comment is read as a
    // description but comes back from saving as none.
    QCOMPARE(again.description, read.description);
    QCOMPARE(savedBytes(again.description, again.shopText), saved);
}

// The list's start tag is kept as written and saved back; what saving drops
// outside the list is counted.
void TestReader::listTagAndDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listTag");
    QTest::addColumn<bool>("doctype");
    QTest::addColumn<int>("instructions");
    QTest::addColumn<int>("comments");

    // A bare <list> is reported as an empty tag, and the comment before it is kept as the
    // description, so nothing counts as dropped.
    QTest::newRow("plain") << QByteArray("<!-- desc -->\n<list>\n<item id=\"1\"/>\n</list>\n") << "" << false << 0 << 0;
    // The tag has to be saved back: without the declaration of g, the prefix used inside the list
    // would be undeclared.
    QTest::newRow("a namespace declared on <list> and used inside")
        << QByteArray("<list xmlns:g=\"urn:g\"><g:item id=\"1\"/></list>") << "<list xmlns:g=\"urn:g\">" << false << 0
        << 0;
    // The two instructions are xml-stylesheet and done; the XML declaration is not counted. The
    // two comments are "one" and "after", as "desc" is the description. The line break inside the
    // tag becomes "\n".
    QTest::newRow("schema attributes over two lines, and all that goes")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE list>\r\n<?xml-stylesheet href=\"a.xsl\"?>\r\n"
                      "<!-- one -->\r\n<!-- desc -->\r\n<list maxCount=\"10\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
                      "      xsi:noNamespaceSchemaLocation=\"multisell.xsd\">\r\n<item id=\"1\"/>\r\n</list>\r\n"
                      "<!-- after --><?done?>\r\n")
        << "<list maxCount=\"10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "      xsi:noNamespaceSchemaLocation=\"multisell.xsd\">"
        << true << 2 << 2;
    // An empty element is turned into a start tag, since saving puts lines and an end tag after
    // it; the slash and the blank before it go, the single quotes stay.
    QTest::newRow("an empty list with an attribute") << QByteArray("<list a='1' />") << "<list a='1'>" << false << 0 << 0;
    QTest::newRow("our layout with attributes")
        << savedBytes(QStringLiteral("Лавка"), QStringLiteral("  <item id=\"1\"/>\n"),
                      QStringLiteral("<list maxCount=\"10\">"))
        << "<list maxCount=\"10\">" << false << 0 << 0;
}

void TestReader::listTagAndDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listTag);
    QFETCH(bool, doctype);
    QFETCH(int, instructions);
    QFETCH(int, comments);

    const multisell::OpenedShop read = multisell::readDocument(bytes, QStringLiteral("shop.xml"));
    QCOMPARE(read.listTag, listTag);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(read.dropped, (multisell::Dropped{doctype, instructions, comments}));
    // Saved back with the tag, well-formed, and read back the same.
    const QByteArray saved = savedBytes(read.description, read.shopText, read.listTag);
    QVERIFY(!shopxml::check(documentText(read.description, read.shopText, read.listTag)).has_value());
    const multisell::OpenedShop again = multisell::readDocument(saved, QStringLiteral("shop.xml"));
    QCOMPARE(again.listTag, read.listTag);
    QCOMPARE(again.shopText, read.shopText);
    // What could not be kept is gone after one saving, so the second reading must count nothing.
    QCOMPARE(again.dropped, multisell::Dropped());
    QCOMPARE(savedBytes(again.description, again.shopText, again.listTag), saved);
}

void TestReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("no list") << QByteArray("<?xml version=\"1.0\"?>\n<shop>\n</shop>\n")
                             << "Not a multisell list: line 2, column 1: The root element is <shop>, not <list>.";
    // Column 9 is the ">" of "</itme>", which starts in column 3 after two blanks.
    QTest::newRow("tag mismatch") << QByteArray("<list>\n  <item id=\"1\">\n  </itme>\n</list>\n")
                                  << "Not a multisell list: line 3, column 9: Opening and ending tag mismatch.";
    QTest::newRow("empty file") << QByteArray() << "Not a multisell list: line 1, column 1: Premature end of document.";
    QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>\n")
                                        << "Not a multisell list: line 2, column 1: Premature end of document.";
    QTest::newRow("unclosed list") << QByteArray("<list>\n<item id=\"1\"/>\n")
                                   << "Not a multisell list: line 3, column 1: Premature end of document.";
    QTest::newRow("text after the list")
        << QByteArray("<list/>\nmore") << "Not a multisell list: line 2, column 1: Extra content at end of document.";
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("<list>\n<!-- \xFF -->\n</list>")
        << "Not a multisell list: line 2, column 6: The text is not valid UTF-8.";
    // Columns count characters, not bytes. The three good letters take two bytes each but only
    // columns 8 to 10, so the first bad byte is in column 12; counted in bytes it would be 15.
    QTest::newRow("Windows-1251 bytes declared as UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<list>\r\n  <!-- \xD0\x9C\xD0\xB5\xD1\x87 "
                      "\xCC\xE5\xF7 -->\r\n</list>\r\n")
        << "Not a multisell list: line 3, column 12: The text is not valid UTF-8.";
    QTest::newRow("an encoding nobody knows") << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?><list/>")
                                              << "Not a multisell list: line 1, column 42: Encoding x-nothing is unsupported";
    // The file is well-formed by itself, but e is declared in the DOCTYPE, which saving drops. It
    // is refused on opening, so that it cannot turn into a document that no longer parses.
    QTest::newRow("an entity of the DOCTYPE used in the list")
        << QByteArray("<!DOCTYPE list [<!ENTITY e \"x\">]>\n<list>&e;</list>")
        << "Not a multisell list: it needs what stands outside <list> (a DOCTYPE), "
           "which is not kept: Entity 'e' not defined.";
    QTest::newRow("our header over text that is not a document")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\r\n" + filetest::creditLine().toUtf8() + ""
                      "\r\n\r\n<list>\r\n<item id=\"1\">\r\n\r\n</list>\r")
        << "Not a multisell list: line 7, column 7: Opening and ending tag mismatch.";
}

void TestReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    QCOMPARE(readError(bytes), error);
}

void TestReader::shopId_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shopId");

    QTest::newRow("five characters") << "12345.xml" << "12345";
    QTest::newRow("in a folder") << "/home/admin/export/3001.xml" << "3001";
    QTest::newRow("Cyrillic") << QStringLiteral(u"Лавка.xml") << QStringLiteral(u"Лавка");
    // Five characters is the longest name taken as an id; with six the id stays empty, and the
    // document is still read.
    QTest::newRow("six characters") << "123456.xml" << "";
    QTest::newRow("no name before .xml") << ".xml" << "";
    QTest::newRow("another extension") << "3001.txt" << "";
    QTest::newRow("upper-case extension: saving would propose another file") << "3001.XML" << "";
    QTest::newRow("no extension") << "3001" << "";
    // Only the last ".xml" is cut off, and earlier dots belong to the id.
    QTest::newRow("dots in the name") << "a.b.xml" << "a.b";
}

void TestReader::shopId()
{
    QFETCH(QString, fileName);
    QFETCH(QString, shopId);

    // The same empty shop serves each row, so only the file name can make a difference.
    const QByteArray bytes = savedBytes(QString(), QString());
    QCOMPARE(multisell::readDocument(bytes, fileName).shopId, shopId);
}

// A file saved by the program opens and saves back to the same file.
void TestReader::openFile()
{
    // The folder and what is in it are removed when dir goes out of scope, also when a check
    // returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("777.xml"));
    QString shopText;
    shop::Product product{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral(u"Меч")};
    shop::Slots ingredients;
    ingredients.fill(shop::clearedSlot());
    ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    // The entry is written with id 31, the number expected back as maxItemId below.
    shop::appendLines(shopText, shop::composeEntry(product, ingredients, 31));
    multisell::writeDocument(documentText(QStringLiteral(u"Лавка"), shopText), path);
    const QByteArray before = readAll(path);

    const multisell::OpenedShop read = multisell::openDocument(path);
    QCOMPARE(read.shopId, QStringLiteral("777"));
    QCOMPARE(read.description, QStringLiteral(u"Лавка"));
    QCOMPARE(read.shopText, shopText);
    QCOMPARE(read.maxItemId, 31);

    // Writes over the file just read, so this also covers replacing a file that exists.
    multisell::writeDocument(documentText(read.description, read.shopText), path);
    QCOMPARE(readAll(path), before);
}

void TestReader::openRefused_data()
{
    // Picks what openRefused() puts at the path before opening it; for "missing" it creates
    // nothing.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("a folder") << "folder" << "Is a directory";
    // Opening a pipe for reading normally waits until someone writes to it, so a reader that did
    // not look at the kind of file first would hang the test.
    QTest::newRow("a named pipe: refused at once, not waited on") << "fifo" << "Not a regular file";
}

void TestReader::openRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("1.xml"));
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("1.xml")));
    if (kind == QStringLiteral("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Path and reason are filled in by one call, so a percent sign in the temporary path cannot
    // disturb the second place.
    QCOMPARE(openError(path), QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

// The bound holds for the size found on opening; a sparse file costs no disk.
void TestReader::openTooLarge()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    {
        // The inner block closes the file before openError() opens it again.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over is the smallest size that must be refused, which pins the comparison to
        // the bound itself.
        QVERIFY(file.resize(multisell::kMaxDocumentBytes + 1));
    }
    QCOMPARE(openError(path), QStringLiteral("Cannot open file \"%1\". The file is larger than 64 MB").arg(path));

    // Exactly at the bound it is read (and then refused as not a list).
    {
        QFile file(path);
        // QFile can resize by name without being opened; this cuts off the one byte that was too
        // much.
        QVERIFY(file.resize(multisell::kMaxDocumentBytes));
    }
    // The other message shows that the size was accepted and the content was reached, where
    // parsing then fails.
    QVERIFY(openError(path).startsWith(QStringLiteral("Not a multisell list: ")));
}

// Gives the test a QCoreApplication without a display, which initTestCase() needs to install the
// translations.
QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
