// The checks of a shop document: a table of documents with their exact
// findings (place, severity, English text), the Russian texts and the limit
// on what is reported. (The fast pass is held to libxml2's pass by the
// fuzz_shopxml target.)

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/check/ShopCheck.h"
#include "core/xml/ShopXml.h"
#include "core/base/Translations.h"
#include "tests/support/CheckCatalog.h"
#include "tests/support/XmlParts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>
#include <utility>
#include <vector>

namespace {

// Built anew from the bytes of kCatalog at each call, so no test depends on what another left
// behind. The expected texts below lean on its content: IDs run from 1 to 5, item 3 is listed as
// "Error!", and 1, 2, 4 and 5 have the names the messages show. A change to kCatalog has to be
// carried into those texts.
Catalog testCatalog()
{
    return Catalog::fromIni(IniFile::fromBytes(checktest::kCatalog));
}

// Joins with a bare LF and puts none after the last entry, so the n-th string of a list is line n
// of the document, which is how the line numbers in the expected findings are to be counted.
QString lines(const QStringList &list)
{
    return list.join(u'\n');
}

// Every finding of `document`, as the check reports them.
QList<shopcheck::Finding> findingsOf(const QString &document, const Catalog &catalog)
{
    // With the largest qsizetype as the limit no warning is held back, so a table row has to
    // account for the whole outcome. The handler is given an rvalue and moves it into the list, in
    // the order of the reports; nothing is sorted here.
    QList<shopcheck::Finding> findings;
    shopcheck::check(document, catalog, std::numeric_limits<qsizetype>::max(),
                     [&findings](shopcheck::Finding &&f) { findings.append(std::move(f)); });
    return findings;
}

// Turns findings into "line:column: severity: text", the form the tables are written in. `russian`
// picks messageRu in place of message; the severity word stays the same either way.
QStringList shown(const QList<shopcheck::Finding> &findings, bool russian = false)
{
    QStringList out;
    // The four values go in through one arg() call, which replaces the markers in a single pass.
    // Chained calls would search the text already put in, and a "%1" coming from a document's own
    // value would be taken for a marker.
    for (const shopcheck::Finding &f : findings)
        out << QStringLiteral("%1:%2: %3: %4")
                   .arg(QString::number(f.line), QString::number(f.column), shopcheck::severityName(f.severity),
                        russian ? f.messageRu : f.message);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, each one that has a twin ending
// in _data once for every row of that twin. The English translations from initTestCase() hold for
// the whole run, so a slot that installs another language has to put English back before it ends.
class TestShopCheck : public QObject
{
    Q_OBJECT

private slots:
    // The English texts, as --check prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void findings_data();
    void findings();
    void wellFormedAsXmlIs_data();
    void wellFormedAsXmlIs();
    void entitiesOutsideTheTextNeverRead_data();
    void entitiesOutsideTheTextNeverRead();
    void russianTexts();
    void ourXmlFaultInTheWindowsLanguage();
    void limit();
    void linesCountedOnAsFoundAtOnce_data();
    void linesCountedOnAsFoundAtOnce();
    void oneReadRestartedWhereTheFastPassGivesUp_data();
    void oneReadRestartedWhereTheFastPassGivesUp();
    void itemIdOfReplacedReferencesOutlivesItsTag();
};

// Each row gives a document and its complete list of findings in order. Lines and columns count
// from 1. A fault in an attribute is placed at the attribute's name, a missing attribute or a
// missing production at the "<" of the tag: after four spaces "<ingredient" fills columns 5 to 15,
// so its first attribute is at 17 and a missing one is reported at 5.
void TestShopCheck::findings_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");

    // The baseline: the XML declaration, comments, blank lines and CR LF line ends draw no finding
    // when each ID is in the catalog, each count is above 0 and each enchant is 0.
    QTest::newRow("the program's own document, CR LF")
        << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\r\n"
                          "<!-- Created with Tradeloom maker v1.2 by Orvend -->\r\n\r\n<list>\r\n\r\n"
                          "  <!-- Sword -->\r\n  <item id=\"1\">\r\n"
                          "    <ingredient id=\"2\" count=\"100\" enchant=\"0\"/>\r\n"
                          "    <production id=\"1\" count=\"1\" enchant=\"0\"/>\r\n  </item>\r\n\r\n</list>\r\n")
        << QStringList();

    // An ID can fail in several ways, each with its own text: out of range, in range but listed as
    // an error, not a number, empty, or absent. Leading zeros are no fault, since "05" is read as
    // item 5 and the production line brings no finding.
    QTest::newRow("ids that are not items")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\">"),
                  QStringLiteral("    <ingredient id=\"0\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient id=\"-5\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient id=\"6\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient id=\"3\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient id=\"abc\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient id=\"\" count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <ingredient count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("    <production id=\"05\" count=\"1\" enchant=\"0\"/>"), QStringLiteral("  </item>"),
                  QStringLiteral("</list>")})
        << QStringList{
               QStringLiteral("3:17: warning: ingredient id \"0\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("4:17: warning: ingredient id \"-5\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("5:17: warning: ingredient id \"6\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral(
                   "6:17: warning: ingredient id \"3\" is not an item of the catalog (item 3 is listed as \"Error!\")"),
               QStringLiteral("7:17: warning: ingredient id \"abc\" is not a whole number"),
               QStringLiteral("8:17: warning: ingredient: attribute \"id\" is empty"),
               QStringLiteral("9:5: warning: ingredient: attribute \"id\" is missing"),
           };

    // Counts and enchants are digits only, so "+1" and " 0" are refused while "007" passes. Size
    // is no fault either: the count of twenty nines is more than 64 bits hold and still brings no
    // finding, so a conversion to an integer that fails on overflow would break this row. An ID
    // outside the catalog has no name to show, hence "ingredient 9:", and its count is checked all
    // the same.
    QTest::newRow("counts and enchants, naming the item")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\">"),
                  QStringLiteral("    <ingredient id=\"1\" count=\"0\" enchant=\"-1\"/>"),
                  QStringLiteral("    <ingredient id=\"4\" count=\"-1\" enchant=\"+1\"/>"),
                  QStringLiteral("    <ingredient id=\"5\" count=\"1.5\" enchant=\" 0\"/>"),
                  QStringLiteral("    <ingredient id=\"1\" count=\"\" enchant=\"\"/>"),
                  QStringLiteral("    <ingredient id=\"1\"/>"),
                  QStringLiteral("    <ingredient id=\"9\" count=\"x\" enchant=\"0\"/>"),
                  QStringLiteral("    <production id=\"2\" count=\"99999999999999999999\" enchant=\"007\"/>"),
                  QStringLiteral("  </item>"), QStringLiteral("</list>")})
        << QStringList{
               QStringLiteral("3:24: warning: ingredient 1 (Iron Sword): count \"0\" is not a whole number above 0"),
               QStringLiteral(
                   "3:34: warning: ingredient 1 (Iron Sword): enchant \"-1\" is not a whole number of 0 or more"),
               QStringLiteral("4:24: warning: ingredient 4 (Кусок руды): count \"-1\" is not a whole number above 0"),
               QStringLiteral(
                   "4:35: warning: ingredient 4 (Кусок руды): enchant \"+1\" is not a whole number of 0 or more"),
               QStringLiteral("5:24: warning: ingredient 5 (Bow): count \"1.5\" is not a whole number above 0"),
               QStringLiteral("5:36: warning: ingredient 5 (Bow): enchant \" 0\" is not a whole number of 0 or more"),
               QStringLiteral("6:24: warning: ingredient 1 (Iron Sword): attribute \"count\" is empty"),
               QStringLiteral("6:33: warning: ingredient 1 (Iron Sword): attribute \"enchant\" is empty"),
               QStringLiteral("7:5: warning: ingredient 1 (Iron Sword): attribute \"count\" is missing"),
               QStringLiteral("7:5: warning: ingredient 1 (Iron Sword): attribute \"enchant\" is missing"),
               QStringLiteral("8:17: warning: ingredient id \"9\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("8:24: warning: ingredient 9: count \"x\" is not a whole number above 0"),
           };

    QTest::newRow("items: no production, ids used twice or not numbers")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\">"),
                  QStringLiteral("    <production id=\"1\" count=\"1\" enchant=\"0\"/>"), QStringLiteral("  </item>"),
                  QStringLiteral("  <item id=\"2\">"),
                  QStringLiteral("    <ingredient id=\"1\" count=\"0\" enchant=\"0\"/>"), QStringLiteral("  </item>"),
                  QStringLiteral("  <item id=\"01\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>"),
                  QStringLiteral("  <item id=\"x1\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>"),
                  QStringLiteral("  <item><production id=\"1\" count=\"1\" enchant=\"0\"/></item>"),
                  QStringLiteral("  <item id=\"-0\"/>"),
                  QStringLiteral("  <item id=\"0\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>"),
                  QStringLiteral("</list>")})
        << QStringList{
               // Reported at the item's start, before what it holds.
               QStringLiteral("5:3: warning: item 2 has no production"),
               QStringLiteral("6:24: warning: ingredient 1 (Iron Sword): count \"0\" is not a whole number above 0"),
               QStringLiteral("8:9: warning: item id \"01\" is already used on line 2"),
               QStringLiteral("9:9: warning: item id \"x1\" is not a number"),
               QStringLiteral("10:3: warning: item: attribute \"id\" is missing"),
               QStringLiteral("11:3: warning: item -0 has no production"),
               QStringLiteral("12:9: warning: item id \"0\" is already used on line 11"),
           };

    QTest::newRow("attributes found in any order, not inside other values")
        << lines({QStringLiteral("<list>"), QStringLiteral("    <ingredient count='2' enchant=\"0\" id='0'/>"),
                  QStringLiteral("    <ingredient note=\"id=x\" id\n=\n'0' count=\"1\" enchant=\"0\"/>"),
                  QStringLiteral("</list>")})
        << QStringList{
               QStringLiteral("2:39: warning: ingredient id \"0\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("3:29: warning: ingredient id \"0\" is not an item of the catalog (IDs 1 to 5)"),
           };

    QTest::newRow("CR and CR LF line ends, columns in UTF-16 units")
        << QStringLiteral("<list>\r\n  <!-- Щит 😀 --><production id=\"0\" count=\"1\" enchant=\"0\"/>\r"
                          "<ingredient id=\"1\" count=\"0\" enchant=\"0\"/>\r\n</list>")
        << QStringList{
               QStringLiteral("2:30: warning: production id \"0\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("3:20: warning: ingredient 1 (Iron Sword): count \"0\" is not a whole number above 0"),
           };

    // The warning found before the fault stays valid and comes first. The error is placed at the
    // ">" of "</itm>", column 8, just past the name that does not match.
    QTest::newRow("not well-formed: the findings before the fault, then the error")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\">"),
                  QStringLiteral("    <production id=\"0\" count=\"1\" enchant=\"0\"/>"), QStringLiteral("  </itm>"),
                  QStringLiteral("</list>")})
        << QStringList{
               QStringLiteral("3:17: warning: production id \"0\" is not an item of the catalog (IDs 1 to 5)"),
               QStringLiteral("4:8: error: not well-formed XML: Opening and ending tag mismatch."),
           };

    // ID 12 is outside the catalog, but no warning tells of it: a tag that XML refuses is not
    // checked for its attributes, even those written before the fault. Only the error remains, at
    // the "$".
    QTest::newRow("an attribute name XML refuses")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\">"),
                  QStringLiteral("    <production id=\"12\" count=\"1\" enchant=\"0\" $x=\"y\"/>"),
                  QStringLiteral("  </item>"), QStringLiteral("</list>")})
        << QStringList{QStringLiteral("3:47: error: not well-formed XML: Invalid XML name.")};
    // The place is that of the "$", column 9, where the name should begin, and not that of the
    // "<?" at 7.
    QTest::newRow("a processing instruction's name XML refuses")
        << QStringLiteral("<list><?$x?></list>")
        << QStringList{QStringLiteral("1:9: error: not well-formed XML: Invalid XML name.")};
    // Inside the root "<!" opens only a comment or CDATA, so the "!" at column 8 is read as the
    // first character of an element name and refused as such.
    QTest::newRow("a DOCTYPE inside the list")
        << QStringLiteral("<list><!DOCTYPE list></list>")
        << QStringList{QStringLiteral("1:8: error: not well-formed XML: Invalid XML name.")};
    // The fault is at the first thing that does not belong there, the xmlns at column 21, after a
    // version that is itself in order.
    QTest::newRow("more than version, encoding and standalone in the declaration")
        << QStringLiteral("<?xml version=\"1.0\" xmlns='u'?><list/>")
        << QStringList{QStringLiteral("1:21: error: not well-formed XML: The XML declaration is not well-formed.")};
    // The document is well-formed, so this error has its own text, without the XML prefix. The
    // item inside has an ID that is not a number and no production, and neither is reported.
    QTest::newRow("a root other than list: nothing inside is checked")
        << lines({QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<shop>"),
                  QStringLiteral("  <item id=\"x\"/>"), QStringLiteral("</shop>")})
        << QStringList{QStringLiteral("2:1: error: not a multisell list: the root element is <shop>, not <list>")};
    // The names run from a1 up to the bound and differ from each other, because a repeated name
    // would be a fault of its own and hide the one under test.
    QString full;
    for (int i = 1; i <= shopxml::kMaxAttributes; ++i)
        full += QStringLiteral(" a%1=\"1\"").arg(i);
    // Exactly on the bound is accepted; the element is an unknown <x>, which the check passes over
    // without a finding.
    QTest::newRow("as many attributes as an element may have")
        << QStringLiteral("<list><x") + full + QStringLiteral("/></list>") << QStringList();
    // The id comes on top of the same attributes, 257 in all, one more than allowed. The error is
    // placed at the tag's "<", column 3, not at the attribute that is one too many, and the item's
    // missing production is not reported.
    QTest::newRow("an element with too many attributes, refused before it is read")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=\"1\"") + full + QStringLiteral("/>"),
                  QStringLiteral("</list>")})
        << QStringList{QStringLiteral("2:3: error: not well-formed XML: An element has more than 256 attributes.")};
    // Nesting: 256 levels are read; the 257th start tag is refused, by the
    // fast pass and by libxml2's pass (a namespace sends the text to it) alike,
    // and the reading stops there.
    for (const QString &root : {QStringLiteral("<list>"), QStringLiteral("<list xmlns:p=\"u\">")}) {
        // "<list>" is six characters long, so a longer root is the one with the namespace
        // declaration. The suffix keeps the row names of the two rounds apart.
        const QString kind = root.size() > 6 ? QStringLiteral(", libxml2") : QStringLiteral(", the fast pass");
        // The root counts as level 1, so 255 nested elements reach level 256, the last one
        // allowed.
        QTest::newRow(qPrintable(QStringLiteral("nested 256 levels deep") + kind))
            << root + QStringLiteral("<a>").repeated(255) + QStringLiteral("</a>").repeated(255) + QStringLiteral("</list>")
            << QStringList();
        // Places the error at the start tag of level 257: past the root and 255 tags of three
        // characters. For "<list>" that is 6 + 765 + 1 = 772. The other 99,745 start tags, never
        // closed, add no further finding.
        QTest::newRow(qPrintable(QStringLiteral("nested deeper than 256 levels, never closed") + kind))
            << root + QStringLiteral("<a>").repeated(100'000)
            << QStringList{QStringLiteral("1:%1: error: not well-formed XML: Elements are nested more than 256 levels deep.")
                               .arg(root.size() + 3 * 255 + 1)};
        // An element closed at once still takes a level. The line feed after the root makes the
        // column the same for both roots: 255 tags of three characters, then 765 + 1 = 766.
        QTest::newRow(qPrintable(QStringLiteral("an empty element at level 257") + kind))
            << root + QStringLiteral("\n") + QStringLiteral("<a>").repeated(255) + QStringLiteral("<b/>") + QStringLiteral("</a>").repeated(255) + QStringLiteral("</list>")
            << QStringList{QStringLiteral("2:766: error: not well-formed XML: Elements are nested more than 256 levels deep.")};
    }
    // Distinct names from b0 on, exactly as many as the bound. The string is used for the accepted
    // document first and made longer further down for the refused one, so the order of these steps
    // matters.
    QString declared;
    for (int i = 0; i < shopxml::kMaxDeclaredAttributes; ++i)
        declared += QStringLiteral(" b%1 CDATA \"1\"").arg(i);
    QTest::newRow("as many attributes declared as a DOCTYPE may have")
        << QStringLiteral("<!DOCTYPE list [<!ATTLIST list") + declared + QStringLiteral(">]><list/>") << QStringList();
    // The loop runs up to and including the bound, which makes 4097 declarations, e0 to e4096.
    QString entities;
    for (int i = 0; i <= shopxml::kMaxDeclaredEntities; ++i)
        entities += QStringLiteral("<!ENTITY e%1 \"x\">").arg(i);
    // The 16 is the length of "<!DOCTYPE list [". Taking off the last declaration and adding 1
    // gives the column where e4096 begins, so the expected place is the declaration past the
    // bound, not the end of the DOCTYPE.
    QTest::newRow("a DOCTYPE declaring too many entities, refused at the one past the bound")
        << QStringLiteral("<!DOCTYPE list [") + entities + QStringLiteral("]><list/>")
        << QStringList{QStringLiteral("1:%1: error: not well-formed XML: The DOCTYPE declares more than 4096 entities.")
                           .arg(16 + entities.size() - QStringLiteral("<!ENTITY e4096 \"x\">").size() + 1)};
    // Entities that expand, in all, into more text than the document holds
    // (at least 1,048,576 characters): refused at the reference past that.
    const QString expanding = QStringLiteral("<!DOCTYPE list [<!ENTITY k \"") + QString(4000, u'x')
                              + QStringLiteral("\">]>\n<list><!-- &k; -->") + QStringLiteral("&k;").repeated(262);
    // 262 references of 4000 characters make 1,048,000, which is within 1,048,576. The "&k;" in
    // the comment is no reference and must not be counted: with it the sum would be 1,052,000 and
    // this row would fail.
    QTest::newRow("entities expanding into no more than the bound")
        << expanding + QStringLiteral("</list>") << QStringList();
    // The 263rd reference, this time in an attribute value, brings the sum to 1,052,000, so
    // content and attribute values share one count. Column 811 is its "&": 6 for the root, 12 for
    // the comment, 786 for the references and 6 for the start of the tag come before it.
    QTest::newRow("entities expanding past the bound")
        << expanding + QStringLiteral("<a b=\"&k;\"/></list>")
        << QStringList{QStringLiteral("2:811: error: not well-formed XML: The entities expand into more than 1048576 characters.")};
    // Counted by words: refused once they cannot be fewer than that.
    for (int i = shopxml::kMaxDeclaredAttributes; i <= shopxml::kMaxDeclaredAttributes * 3 / 2; ++i)
        declared += QStringLiteral(" b%1 CDATA \"1\"").arg(i);
    QTest::newRow("a DOCTYPE declaring too many attributes, refused before it is read")
        << QStringLiteral("<!DOCTYPE list [<!ATTLIST list c CDATA #IMPLIED>\n<!ATTLIST list") + declared + QStringLiteral(">]><list/>")
        << QStringList{QStringLiteral("2:1: error: not well-formed XML: The DOCTYPE declares more than 4096 attributes.")};

    // Entities that expand exponentially: refused at the reference, before
    // libxml2 reads their text (which it would read again for each one).
    QString laughs = QStringLiteral("<!DOCTYPE list [<!ENTITY a0 \"lol\">");
    // Each entity holds ten references to the one before it, so a1 is 30 characters, a2 is 300 and
    // a10 would be 3 times 10 to the 10th power, from a DOCTYPE of a few hundred characters.
    for (int i = 1; i <= 10; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>\n");
    // Refused at the "&" of the one reference, column 7. Declaring the entities is no fault in
    // itself; only using them is.
    QTest::newRow("entities expanding exponentially, in content")
        << laughs + QStringLiteral("<list>&a10;</list>")
        << QStringList{QStringLiteral("2:7: error: not well-formed XML: The entities expand into more than 1048576 characters.")};
    // The same limit holds where the text would become an ID; the place is again the reference,
    // column 17, not the attribute's name at 13.
    QTest::newRow("entities expanding exponentially, in an attribute value")
        << laughs + QStringLiteral("<list><item id=\"&a10;\"/></list>")
        << QStringList{QStringLiteral("2:17: error: not well-formed XML: The entities expand into more than 1048576 characters.")};

    // A document of no characters still has a place to report, the first line and column.
    QTest::newRow("empty document")
        << QString() << QStringList{QStringLiteral("1:1: error: not well-formed XML: Premature end of document.")};

    // The list and the item are not closed either, but reading stops at the first fault, so a
    // single error comes out, at the "1" in column 12.
    QTest::newRow("an unquoted value")
        << lines({QStringLiteral("<list>"), QStringLiteral("  <item id=1>")})
        << QStringList{QStringLiteral("2:12: error: not well-formed XML: AttValue: \" or ' expected.")};
}

// The comparison covers order and number as well as text: a finding too many, one missing or two
// swapped fail the row.
void TestShopCheck::findings()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    const Catalog catalog = testCatalog();
    QCOMPARE(shown(findingsOf(document, catalog)), expected);
}

// Documents on which a reader of ours once judged otherwise than XML 1.0 and
// libxml2 do, and the few where libxml2 takes what XML refuses: each with its
// findings.
void TestShopCheck::wellFormedAsXmlIs_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");

    const QString internalSubset = QStringLiteral("<!DOCTYPE list [\n<!ENTITY e 'x'>\n<!ELEMENT %1 ANY>\n"
                                                  "<!ATTLIST %2 CDATA #IMPLIED>\n]>\n<list a='&e;'/>");
    // U+FEFF and U+1F600 inside or after a name and U+2070 at its start are all name characters of
    // XML 1.0, so element, attribute and processing instruction names with them are accepted.
    QTest::newRow("name characters of today's XML the reader's tables lack")
        << QStringLiteral("<list><ite\uFEFFm \u2070a='1'/><x\U0001F600/><?p\uFEFF?></list>") << QStringList();
    // The messages show the value as XML delivers it: the tab becomes a space and "&amp;" becomes
    // "&". The column still counts the text as written, 12 for the id.
    QTest::newRow("values as written beside such a name")
        << QStringLiteral("<list>\n<item \u2070='' id='x\u00E9\t&amp;'/>\n</list>")
        << QStringList{QStringLiteral("2:1: warning: item \"x\u00E9 &\" has no production"),
                       QStringLiteral("2:12: warning: item id \"x\u00E9 &\" is not a number")};
    QTest::newRow("colons in a DOCTYPE's element and attribute declarations")
        << internalSubset.arg(QStringLiteral(":list"), QStringLiteral("list p:a")) << QStringList();
    QTest::newRow("a colon in the DOCTYPE's name")
        << QStringLiteral("<!DOCTYPE p:list><list/>") << QStringList();
    // U+2028 is neither a name character nor white space to XML, so the name ends after the "l"
    // and the fault is at column 12. The colon that follows must not lead a reader to take the
    // whole for one name.
    QTest::newRow("the DOCTYPE's name run into what follows, before a colon")
        << QStringLiteral("<!DOCTYPE l\u2028:t [\n<!ENTITY e 'x'>\n]>\n<list/>")
        << QStringList{QStringLiteral("1:12: error: not well-formed XML: DOCTYPE improperly terminated.")};
    QTest::newRow("a later XML 1.x version")
        << QStringLiteral("<?xml version='1.1'?><list/>") << QStringList();
    // The version itself is no fault. Column 21 is the "e" of encoding, which follows the closing
    // quote without the white space that has to part them.
    QTest::newRow("a later XML 1.x version, longer than 1.0")
        << QStringLiteral("<?xml version='1.70'encoding='utf-8'?><list/>")
        << QStringList{QStringLiteral("1:21: error: not well-formed XML: The XML declaration is not well-formed.")};
    QTest::newRow("a character XML refuses, in a DOCTYPE")
        << internalSubset.arg(QStringLiteral("li\uFFFFst"), QStringLiteral("list a"))
        << QStringList{QStringLiteral("3:13: error: not well-formed XML: Invalid XML character.")};
    // The code unit is added as a QChar because a C++ string literal may not name a lone
    // surrogate. The "a" before it shows that the place is the bad character, column 8, and not
    // the start of the text.
    QTest::newRow("half a surrogate pair in text")
        << QStringLiteral("<list>a") + QChar(0xDE00) + QStringLiteral("</list>")
        << QStringList{QStringLiteral("1:8: error: not well-formed XML: Invalid XML character.")};
    QTest::newRow("a declared element name run into what follows")
        << internalSubset.arg(QStringLiteral("l\u0085ist"), QStringLiteral("list a"))
        << QStringList{QStringLiteral("3:12: error: not well-formed XML: Space required after the element name.")};
    QTest::newRow("a declared attribute name XML refuses")
        << internalSubset.arg(QStringLiteral("list"), QStringLiteral("list $"))
        << QStringList{QStringLiteral("4:16: error: not well-formed XML: Invalid XML name.")};
    QTest::newRow("a declared attribute name run into what follows")
        << internalSubset.arg(QStringLiteral("list"), QStringLiteral("list a$"))
        << QStringList{QStringLiteral("4:17: error: not well-formed XML: Space required after the attribute name.")};
    // The "<" of the CDATA section counts although it would only bring in plain text. This fault
    // is placed after the reference, at the closing quote in column 59, unlike the expansion
    // limit, which points at the "&".
    QTest::newRow("an entity holding a \"<\" in an attribute value")
        << QStringLiteral("<!DOCTYPE list [<!ENTITY e 'x<![CDATA[x]]>'>]><list a='&e;'/>")
        << QStringList{QStringLiteral("1:59: error: not well-formed XML: '<' in entity 'e' is not allowed in attributes values.")};
    QTest::newRow("two DOCTYPEs")
        << QStringLiteral("<!DOCTYPE list [<!ELEMENT list ANY>]><!DOCTYPE list><list/>")
        << QStringList{QStringLiteral("1:39: error: not well-formed XML: Invalid XML name.")};
    // A repeated attribute is known only once it has been read, so the place is just after the
    // second one, at the "/" in column 26.
    QTest::newRow("a namespace declared twice")
        << QStringLiteral("<list xmlns='u' xmlns='v'/>")
        << QStringList{QStringLiteral("1:26: error: not well-formed XML: Attribute xmlns redefined.")};
    QTest::newRow("a prefixed namespace declared twice")
        << QStringLiteral("<list xmlns:p='u' xmlns:p='v'/>")
        << QStringList{QStringLiteral("1:30: error: not well-formed XML: Attribute xmlns:p redefined.")};
    // As a plain XML name "xml:0ang" would pass, since a digit may stand anywhere but first. It is
    // the namespace rule that refuses it: the part after the colon has to be a name by itself,
    // hence column 17, the "0".
    QTest::newRow("a qualified name whose local part is not a name")
        << QStringLiteral("<list><item xml:0ang='en'/></list>")
        << QStringList{QStringLiteral("1:17: error: not well-formed XML: Invalid XML name.")};

    // What libxml2 takes but XML refuses, and so do we.
    QTest::newRow("no space between DOCTYPE and its name")
        << QStringLiteral("<!DOCTYPElist><list/>")
        << QStringList{QStringLiteral("1:10: error: not well-formed XML: A blank must follow \"<!DOCTYPE\".")};
    // The sequence is not in the content as written, only in what the entity puts there, so the
    // error is placed just past the reference, at column 46.
    QTest::newRow("\"]]>\" brought into content by an entity")
        << QStringLiteral("<!DOCTYPE list [<!ENTITY e ']]>x'>]><list>&e;</list>")
        << QStringList{QStringLiteral("1:46: error: not well-formed XML: Sequence ']]>' not allowed in content.")};
    // The place is after the closing quote, column 19: the value is read to its end before it is
    // judged.
    QTest::newRow("version 1. with no digits")
        << QStringLiteral("<?xml version='1.'?><list/>")
        << QStringList{QStringLiteral("1:19: error: not well-formed XML: The XML declaration is not well-formed.")};
    QTest::newRow("no space before standalone")
        << QStringLiteral("<?xml version='1.0' encoding='UTF-8'standalone='yes'?><list/>")
        << QStringList{QStringLiteral("1:37: error: not well-formed XML: The XML declaration is not well-formed.")};
}

// Holds two ways into the reader to one answer: the shop check with its findings, and
// shopxml::check(), which returns a fault or nothing. Rows that expect only warnings count as
// well-formed for the second.
void TestShopCheck::wellFormedAsXmlIs()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    QCOMPARE(shown(findingsOf(document, testCatalog())), expected);
    // The front-end's verdict alone says the same.
    const bool refused = !expected.filter(QStringLiteral(": error: not well-formed XML: ")).isEmpty();
    QCOMPARE(shopxml::check(document).has_value(), refused);
}

// A document names files for its entities and its DOCTYPE: none is read,
// whether in content, in an attribute value, as the external subset or as a
// parameter entity (each file holds entries that would be found wanting).
void TestShopCheck::entitiesOutsideTheTextNeverRead_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");

    // Had the file been read, its two empty items would each bring a missing id and a missing
    // production. The empty list therefore shows that the reference is passed over without a fault
    // and without its content.
    QTest::newRow("in content") << QStringLiteral("<!DOCTYPE list [<!ENTITY e SYSTEM \"%1\">]><list>&e;</list>") << QStringList();
    // Here the reference is itself a fault, since XML allows no external entity in an attribute
    // value. The error must come from the declaration alone, without the file being opened.
    QTest::newRow("in an attribute value")
        << QStringLiteral("<!DOCTYPE list [<!ENTITY e SYSTEM \"%1\">]><list><item id=\"&e;\"/></list>")
        << QStringList{QStringLiteral("1:N: error: not well-formed XML: Attribute references external entity 'e'.")};
    QTest::newRow("the external subset") << QStringLiteral("<!DOCTYPE list SYSTEM \"%2\"><list>&q;</list>")
                                         << QStringList();
    // "&q;" is declared nowhere in the text, and it has to stay undefined: a definition could only
    // have come from outside the document.
    QTest::newRow("a parameter entity")
        << QStringLiteral("<!DOCTYPE list [<!ENTITY % p SYSTEM \"%2\"> %p;]><list>&q;</list>")
        << QStringList{QStringLiteral("1:N: error: not well-formed XML: Entity 'q' not defined.")};
}

void TestShopCheck::entitiesOutsideTheTextNeverRead()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    // The folder and what is in it are removed when this goes out of scope, also when a failed
    // check leaves the function early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString entries = dir.filePath(QStringLiteral("entries.xml"));
    const QString declarations = dir.filePath(QStringLiteral("declarations.dtd"));
    // The files really exist and can be read, so a reader that did follow a reference would
    // succeed and show it in the findings. Each QFile is closed, and its data written out, at the
    // end of its round, before the document is checked.
    for (const auto &[path, text] : {std::pair{entries, QByteArray("<item/><item/>")},
                                     std::pair{declarations, QByteArray("<!ENTITY q \"<item/>\">")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }
    // Full encoding keeps spaces and other special characters of the folder's path from breaking
    // the quoted identifier or the URL.
    const QString text = document.arg(QUrl::fromLocalFile(entries).toString(QUrl::FullyEncoded),
                                      QUrl::fromLocalFile(declarations).toString(QUrl::FullyEncoded));
    QStringList got = shown(findingsOf(text, testCatalog()));
    // The column depends on the folder's name.
    for (QString &finding : got)
        finding.replace(QRegularExpression(QStringLiteral("^1:\\d+:")), QStringLiteral("1:N:"));
    QCOMPARE(got, expected);
}

void TestShopCheck::russianTexts()
{
    // One document for the spread of messages: a listed error, an unknown ID, text for an ID, zero
    // and negative values, a used ID, a missing production and an unfinished end tag. The
    // attribute x, unknown and empty, has no line in the expected list.
    const QString document = lines({
        QStringLiteral("<list>"),
        QStringLiteral("  <item id=\"1\">"),
        QStringLiteral("    <ingredient id=\"3\" count=\"1\" enchant=\"0\"/>"),
        QStringLiteral("    <ingredient id=\"7\" count=\"1\" enchant=\"0\"/>"),
        QStringLiteral("    <ingredient id=\"q\" count=\"1\"/>"),
        QStringLiteral("    <production id=\"2\" count=\"0\" enchant=\"-2\" x=\"\"/>"),
        QStringLiteral("  </item>"),
        QStringLiteral("  <item id=\"1\" />"),
        QStringLiteral("  <item id=\"z\"><production id=\"1\" count=\"1\" enchant=\"\"/></item>"),
        QStringLiteral("</list"),
    });
    const QStringList expected{
        QStringLiteral("3:17: warning: ingredient: id \"3\" — нет такого предмета в каталоге (предмет 3 указан как "
                       "\"Error!\")"),
        QStringLiteral("4:17: warning: ingredient: id \"7\" — нет такого предмета в каталоге (ID от 1 до 5)"),
        QStringLiteral("5:5: warning: ingredient \"q\": нет атрибута \"enchant\""),
        QStringLiteral("5:17: warning: ingredient: id \"q\" — не целое число"),
        QStringLiteral("6:24: warning: production 2 (Лёгкий щит): count \"0\" — не целое число больше 0"),
        QStringLiteral("6:34: warning: production 2 (Лёгкий щит): enchant \"-2\" — не целое число от 0 и больше"),
        QStringLiteral("8:3: warning: item 1: нет production"),
        QStringLiteral("8:9: warning: item: id \"1\" уже использован в строке 2"),
        QStringLiteral("9:9: warning: item: id \"z\" — не число"),
        QStringLiteral("9:45: warning: production 1 (Iron Sword): пустой атрибут \"enchant\""),
        QStringLiteral("10:6: error: Ошибка XML: Premature end of document."),
    };
    QCOMPARE(shown(findingsOf(document, testCatalog()), true), expected);
}

// A name XML refuses is told in the installed language, so that the Russian
// window shows no English sentence for the commonest fault of a hand edit.
void TestShopCheck::ourXmlFaultInTheWindowsLanguage()
{
    // Has to come before the check, because the sentence of the fault is made in the language
    // installed while the document is read.
    installTranslations(*QCoreApplication::instance(), Language::Russian);
    // A failed QCOMPARE returns from the function at once. The guard puts English back on that
    // path too; without it the slots that follow would be compared against Russian texts.
    const auto english = qScopeGuard([] { installTranslations(*QCoreApplication::instance(), Language::English); });
    const QString document = QStringLiteral("<list>\n  <item id=\"1\" $x=\"y\"/>\n</list>\n");
    QCOMPARE(shown(findingsOf(document, testCatalog()), true),
             QStringList{QStringLiteral(u"2:16: error: Ошибка XML: Недопустимое имя XML.")});
}

// At most `limit` warnings are reported, in order, the others counted; an
// error is reported past the limit too.
void TestShopCheck::limit()
{
    QString document = QStringLiteral("<list>\n");
    for (int i = 0; i < 5; ++i)
        document += QStringLiteral("<item/>\n");
    document += QStringLiteral("</lst>\n");
    QList<shopcheck::Finding> reported;
    const shopcheck::Counts counts = shopcheck::check(document, testCatalog(), 3, [&reported](shopcheck::Finding &&f) {
        reported.append(std::move(f));
    });
    QCOMPARE(shown(reported), (QStringList{
                                  QStringLiteral("2:1: warning: item: attribute \"id\" is missing"),
                                  QStringLiteral("2:1: warning: item has no production"),
                                  QStringLiteral("3:1: warning: item: attribute \"id\" is missing"),
                                  QStringLiteral("7:6: error: not well-formed XML: Opening and ending tag mismatch."),
                              }));
    // The total takes in the warnings held back, 3 reported and 7 not, while the error is kept
    // apart and counts in neither number.
    QCOMPARE(counts.warnings, 10);
    QCOMPARE(counts.unreported, 7);
    QVERIFY(counts.error);
}

// Line and column of places, asked in the order a reader meets them and in
// any other, against the plain count: CR, LF and CR LF, also astride the
// eight code units the count takes at a time and at the text's end.
void TestShopCheck::linesCountedOnAsFoundAtOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringLiteral("<list/>");
    QTest::newRow("LF, CR LF and CR") << QStringLiteral("a\nb\r\nc\rd\n\ne\r\rf");
    // The CR is code unit 7 and the LF code unit 8, so the pair is split between the first and
    // second block of eight and must still count as one line end. The last CR is code unit 32,
    // alone at the start of a block.
    QTest::newRow("CR LF astride a block") << QStringLiteral("1234567\r\n89\r") + QString(20, u'x') + QStringLiteral("\r");
    // The CR is code unit 15 and the LF 16: split between blocks again, this time with nothing
    // after it.
    QTest::newRow("ends in CR LF") << QString(15, u'y') + QStringLiteral("\r\n");
    QTest::newRow("ends in CR") << QString(16, u'z') + QStringLiteral("\r");
    QString mixed;
    // The fixed seed makes the text the same on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 600; ++i) {
        // Six characters and the literal's closing null; bounded(6) yields 0 to 5 and so never
        // picks the null. Line ends are a third of the choices, which brings CR LF, LF CR and runs
        // of either at many offsets.
        static const char16_t pick[] = u"ab\r\n\u0416\t";
        mixed += QChar(pick[random.bounded(6)]);
    }
    QTest::newRow("random") << mixed;
}

void TestShopCheck::linesCountedOnAsFoundAtOnce()
{
    QFETCH(QString, text);
    // The plain count, one code unit at a time.
    std::vector<std::pair<qsizetype, qsizetype>> expected;
    qsizetype line = 1, start = 0;
    // Runs one past the last code unit, because the end of the text is a place too, where an
    // unfinished document is reported. The entry is made before the line end is looked at, so CR
    // and LF belong to the line they close: in "a\r\nb" the places are 1:1, 1:2, 1:3 and 2:1.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        expected.emplace_back(line, i - start + 1);
        // A CR directly before an LF does not end the line; the LF does, and the pair counts once.
        // The test for the end of the text stands first so that text[i + 1] is not read past it.
        if (i < text.size() && (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))) {
            ++line;
            start = i + 1;
        }
    }
    // One object is asked for rising places, so each answer can build on the one before. Steps of
    // three do not keep to blocks of eight and can stop between a CR and its LF.
    shopxml::Lines inOrder(text);
    for (qsizetype i = 0; i <= text.size(); i += 3)
        QCOMPARE(inOrder.at(i), expected[size_t(i)]);
    // Back and forth, from a count that stopped part-way.
    shopxml::Lines anyOrder(text);
    QRandomGenerator random(11);
    // The upper bound of bounded() is not included, hence the + 1 to let the end of the text be
    // drawn. Places before the last one asked must be answered as well as those after it.
    for (int k = 0; k < 300; ++k) {
        const qsizetype i = random.bounded(int(text.size()) + 1);
        QCOMPARE(anyOrder.at(i), expected[size_t(i)]);
    }
    // After the jumps the end still has to come out right, whatever place was asked last.
    QCOMPARE(anyOrder.at(text.size()), expected.back());
}

// A handler that can start over is read in one pass: where the fast pass
// gives the document up part-way, it is told to forget and is fed again
// from the start, ending with what a handler fed once is given.
void TestShopCheck::oneReadRestartedWhereTheFastPassGivesUp_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("restarts");
    QTest::addColumn<QString>("fault"); // empty: well-formed
    // Comments, line feeds and plain elements are within the fast pass, so nothing has to be
    // started over.
    QTest::newRow("plain, one pass") << QStringLiteral("<list>\n<!-- a -->\n<item id=\"1\"/>\n</list>") << 0 << "";
    // An item has already been handed over when the CDATA section turns up. The restart must drop
    // it, or it would appear twice.
    QTest::newRow("CDATA after elements") << QStringLiteral("<list><item id=\"1\"/><![CDATA[x]]><item id=\"2\"/></list>") << 1 << "";
    QTest::newRow("a namespace at the end") << QStringLiteral("<list><item/><x:y xmlns:x=\"u\"/></list>") << 1 << "";
    // The fast pass gives no verdict on a faulty document: it gives up, and the second reading
    // finds the fault. That is why this row, too, has one restart.
    QTest::newRow("a fault after elements") << QStringLiteral("<list><item id=\"1\"/><item></list>") << 1
                                             << "Opening and ending tag mismatch.";
}

void TestShopCheck::oneReadRestartedWhereTheFastPassGivesUp()
{
    QFETCH(QString, document);
    // The same document is read into two handlers: `once`, which can be told to start over, and
    // `looked`, a plain Recorder that is fed a single time and serves as the measure.
    xmlparts::RestartingRecorder once;
    const std::optional<shopxml::Fault> fault = shopxml::read(document, once);
    xmlparts::Recorder looked;
    const std::optional<shopxml::Fault> lookedFault = shopxml::read(document, looked);
    QTEST(once.restarts, "restarts");
    // Equal parts show that nothing of the abandoned pass is left and nothing came twice. For the
    // faulty row this covers what was handed over before the fault.
    QCOMPARE(once.inner.parts, looked.parts);
    // QString() equals the empty string of the table, so a document without a fault matches its
    // row.
    QTEST(fault ? fault->message : QString(), "fault");
    QCOMPARE(lookedFault.has_value(), fault.has_value());
}

// An item's id kept until its end, to name it in "has no production": a
// value whose references were replaced lives with its tag, not the text.
void TestShopCheck::itemIdOfReplacedReferencesOutlivesItsTag()
{
    // The references stand for "x" and "y", so the value is not found anywhere in the document and
    // needs storage of its own. Two more tags with values follow before the item ends; were that
    // storage reused for them, the message would name something else than "xy".
    const QString document = QStringLiteral("<list>\n<item id=\"&#120;&#121;\">\n<ingredient id=\"1\" count=\"1\" enchant=\"0\"/>\n"
                                            "<ingredient id=\"1\" count=\"1\" enchant=\"0\"/>\n</item>\n</list>\n");
    QCOMPARE(shown(findingsOf(document, testCatalog())),
             (QStringList{QStringLiteral("2:1: warning: item \"xy\" has no production"),
                          QStringLiteral("2:7: warning: item id \"xy\" is not a number")}));
}

// Sets up a QCoreApplication without a GUI, the instance on which the translations are installed.
// As the class with Q_OBJECT is defined in a .cpp file, the output of moc has to be included after
// it.
QTEST_GUILESS_MAIN(TestShopCheck)
#include "tst_shopcheck.moc"
