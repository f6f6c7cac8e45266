// Documents held to our copy of the multisell schema, as the servers that
// validate their shops hold them: what each refuses for, and where.

#include "core/format/SchemaCheck.h"

#include <QtTest>

namespace {

// Must stay on one line without a break, because the line numbers in the findings below count on
// it.
const QByteArray kReference = "<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\">";

// A document: the declaration on line 1, `list` on line 2, `body` from line 3.
QByteArray document(const QByteArray &body, const QByteArray &list = kReference)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n" + list + "\n" + body + "</list>\n";
}

// Five lines that validate without a finding, so a row using them can blame any finding on what it
// changes around them.
const QByteArray kEntry = "  <!-- Sword -->\n"
                          "  <item>\n"
                          "    <ingredient id=\"57\" count=\"100\"/>\n"
                          "    <production id=\"12\" count=\"1\"/>\n"
                          "  </item>\n";

} // namespace

// Runs documents through the schema check and compares what it reports, finding by finding, with
// short expectations of place and words. Most rows are built by document(), which fixes the line
// of each element, so a place such as "4:5" can be worked out from the body: its second line,
// after four blanks. The last test covers the two ways to pass a document, as text and as bytes.
class TestSchemaCheck : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void textOfAnotherDeclaredEncoding();
};

void TestSchemaCheck::validate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // "line:column: a part of the message" for each finding, in order; none: taken.
    QTest::addColumn<QStringList>("findings");

    QTest::newRow("a shop in the schema's form") << document(kEntry) << QStringList();
    // The id -1 and the boolean written as "1" are valid too, and CR LF must not lead to findings.
    QTest::newRow("every list attribute, npcs, two of each part, CR LF")
        << document("  <npcs>\r\n    <npc>30001</npc>\r\n  </npcs>\r\n  <item>\r\n"
                    "    <ingredient id=\"57\" count=\"100\" maintainIngredient=\"true\"/>\r\n"
                    "    <ingredient id=\"-1\" count=\"5\"/>\r\n    <production id=\"12\" count=\"1\"/>\r\n"
                    "    <production id=\"13\" count=\"2\"/>\r\n  </item>\r\n",
                    "<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\" applyTaxes=\"false\" "
                    "maintainEnchantment=\"1\" useRate=\"1.5\">")
        << QStringList();
    QTest::newRow("an entry's id")
        << document("  <item id=\"1\">\n    <ingredient id=\"57\" count=\"100\"/>\n"
                    "    <production id=\"12\" count=\"1\"/>\n  </item>\n")
        << QStringList{QStringLiteral("3:3: The attribute 'id' is not allowed")};
    QTest::newRow("an enchant level")
        << document("  <item>\n    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                    "    <production id=\"12\" count=\"1\"/>\n  </item>\n")
        << QStringList{QStringLiteral("4:5: The attribute 'enchant' is not allowed")};
    // The missing reference is reported at the start tag, and the entries are still validated; as
    // they fit, nothing follows.
    QTest::newRow("no schema reference")
        << document(kEntry, "<list>")
        << QStringList{QStringLiteral("2:1: names no schema")};
    // One finding does not end the check: all four come back, in the order of the document.
    QTest::newRow("our own format: each of the three")
        << document("  <item id=\"1\">\n    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                    "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n  </item>\n",
                    "<list>")
        << QStringList{QStringLiteral("2:1: names no schema"), QStringLiteral("3:3: attribute 'id' is not allowed"),
                       QStringLiteral("4:5: attribute 'enchant' is not allowed"),
                       QStringLiteral("5:5: attribute 'enchant' is not allowed")};
    // There is no child to point at, so the place is that of the list itself.
    QTest::newRow("an empty list") << document(QByteArray())
                                   << QStringList{QStringLiteral("2:1: Missing child element(s)")};
    QTest::newRow("an entry with no ingredient")
        << document("  <item>\n    <production id=\"12\" count=\"1\"/>\n  </item>\n")
        << QStringList{QStringLiteral("4:5: This element is not expected")};
    // Only the production is reported, where the order first breaks; the ingredient after it
    // brings no finding of its own.
    QTest::newRow("an ingredient after the product")
        << document("  <item>\n    <production id=\"12\" count=\"1\"/>\n"
                    "    <ingredient id=\"57\" count=\"100\"/>\n  </item>\n")
        << QStringList{QStringLiteral("4:5: This element is not expected")};
    QTest::newRow("a count of 0, an id that is no number")
        << document("  <item>\n    <ingredient id=\"5x\" count=\"100\"/>\n"
                    "    <production id=\"12\" count=\"0\"/>\n  </item>\n")
        << QStringList{QStringLiteral("4:5: '5x' is not a valid value of the atomic type 'xs:integer'"),
                       QStringLiteral("5:5: '0' is not a valid value of the atomic type 'xs:positiveInteger'")};
    // A boolean is true, false, 1 or 0, so "yes" fails by its value. On the production the
    // attribute itself is refused, though its value would be valid.
    QTest::newRow("a product keeping itself, a boolean that is not one")
        << document("  <item>\n    <ingredient id=\"57\" count=\"1\" maintainIngredient=\"yes\"/>\n"
                    "    <production id=\"12\" count=\"1\" maintainIngredient=\"true\"/>\n  </item>\n")
        << QStringList{QStringLiteral("4:5: 'yes' is not a valid value of the atomic type 'xs:boolean'"),
                       QStringLiteral("5:5: The attribute 'maintainIngredient' is not allowed")};
    // XML names are case-sensitive. The whole element is one finding, and its children add none.
    QTest::newRow("upper-case names")
        << document("  <ITEM>\n    <ingredient id=\"57\" count=\"1\"/>\n"
                    "    <production id=\"12\" count=\"1\"/>\n  </ITEM>\n")
        << QStringList{QStringLiteral("3:3: Element 'ITEM': This element is not expected")};
    // Two blanks and the six characters of <npcs> come first, so <npc> starts in column 9.
    QTest::newRow("an npc that is not digits")
        << document("  <npcs><npc>3a</npc></npcs>\n" + kEntry)
        << QStringList{QStringLiteral("3:9: '3a' is not accepted by the pattern")};
    QTest::newRow("not well-formed")
        << document("  <item>\n    <ingredient id=\"57\" count=\"1\">\n  </item>\n")
        << QStringList{QStringLiteral("5:10: Opening and ending tag mismatch")};
    // Built without document(), because that always closes with </list>.
    QTest::newRow("a root other than list")
        << QByteArray("<shop xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\"/>\n")
        << QStringList{QStringLiteral("1:1: No matching global declaration")};
}

void TestSchemaCheck::validate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, findings);
    const QList<schemacheck::Finding> got = schemacheck::validate(bytes);
    QStringList shown;
    for (const schemacheck::Finding &f : got)
        shown << QStringLiteral("%1:%2: %3").arg(f.line).arg(f.column).arg(f.message);
    // Comes before the loop, which indexes both lists by the same i. On a mismatch all findings
    // are printed, not just the first.
    QVERIFY2(got.size() == findings.size(), qPrintable(shown.join(u'\n')));
    for (qsizetype i = 0; i < findings.size(); ++i) {
        // Splits at the first blank only: "3:3: The attribute 'id' is not allowed" gives the place
        // "3:3:" and, below, the rest with its blanks.
        const QString place = findings[i].section(u' ', 0, 0);
        const QString words = findings[i].section(u' ', 1);
        // The place must match in full, and its last colon keeps "3:3:" from matching "3:30:". The
        // words may stand anywhere in the message.
        QVERIFY2(shown[i].startsWith(place + u' ') && shown[i].contains(words), qPrintable(shown.join(u'\n')));
    }
}

// A text is validated as the text it is, whatever encoding its declaration
// names; bytes in the encoding they declare.
void TestSchemaCheck::textOfAnotherDeclaredEncoding()
{
    const QString text = QStringLiteral("<?xml version='1.0' encoding='windows-1251'?>\n") + QString::fromUtf8(kReference)
                         + QStringLiteral("\n  <!-- Щит -->\n") + QString::fromUtf8(kEntry) + QStringLiteral("</list>\n");
    // As text it holds letters already decoded, so the windows-1251 in the declaration must not be
    // applied to them again.
    QCOMPARE(schemacheck::validate(text), QList<schemacheck::Finding>());
    QByteArray cp1251 = text.toUtf8();
    // The only word outside ASCII is put into the declared encoding; everything else has the same
    // bytes in UTF-8 and windows-1251, so the whole array now fits its declaration.
    cp1251.replace("Щит", "\xD9\xE8\xF2");
    QCOMPARE(schemacheck::validate(cp1251), QList<schemacheck::Finding>());
}

QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
