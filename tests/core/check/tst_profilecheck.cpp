// A shop checked as each family's server loads it: a table of documents and
// profiles with the exact findings, and what is never flagged.

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/check/ProfileCheck.h"
#include "tests/support/CheckCatalog.h"

#include <QStringEncoder>
#include <QtTest>

#include <limits>

using profile::Server;

// The tables pass Server values through QTest columns and QFETCH, which look a type up by its meta
// type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(profile::Server)

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");

// A shop of one entry: `ingredient` and `production` are the attributes
// after each element's name, `item` the item's.
QString shop(const QString &ingredient, const QString &production, const QString &item = QStringLiteral(" id=\"1\""),
             const QString &list = QString())
{
    return kDeclaration + QStringLiteral("<list%1>\n<item%2>\n<ingredient%3/>\n<production%4/>\n</item>\n</list>\n")
                              .arg(list, item, ingredient, production);
}

// Our own format's entry, as the editor writes it.
const QString kOurs = shop(QStringLiteral(" id=\"1\" count=\"1\" enchant=\"0\""),
                           QStringLiteral(" id=\"2\" count=\"1\" enchant=\"0\""));
// The schema family's own form of the same entry.
const QString kSchemaList =
    QStringLiteral(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\"");
// The empty third argument replaces the default id="1" of the item, because the schema allows no
// id there.
const QString kSchemaForm = shop(QStringLiteral(" id=\"1\" count=\"1\""), QStringLiteral(" id=\"2\" count=\"1\""),
                                 QString(), kSchemaList);

// Runs one family's check and gives each finding as "line:column: severity: message". Without
// bytes of its own the document is passed as UTF-8. Bytes given here are what the server would
// read, while the text stays the decoded document. Empty bytes count as not given, so an empty
// file cannot be tested this way. The Russian texts are left out; other tests look at them.
QStringList findingsOf(Server server, const QString &document, const QByteArray &bytes = QByteArray())
{
    const Catalog catalog = Catalog::fromIni(IniFile::fromBytes(checktest::kCatalog));
    const profilecheck::Result result = profilecheck::check(server, u"3001.xml", bytes.isEmpty() ? document.toUtf8() : bytes,
                                                            document, catalog, std::numeric_limits<qsizetype>::max());
    QStringList out;
    for (const shopcheck::Finding &f : result.findings)
        out << QStringLiteral("%1:%2: %3: %4")
                   .arg(QString::number(f.line), QString::number(f.column), shopcheck::severityName(f.severity), f.message);
    return out;
}

} // namespace

class TestProfileCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void contradictingMark();
    void fileNameComesFirst();
    // The windows speak Russian: no finding of the table, nor of a name or a
    // folder a server will not take, is left without its Russian text.
    void everyFindingIsSaidInRussian_data() { findings_data(); }
    void everyFindingIsSaidInRussian();
    void everyNameFaultIsSaidInRussian();
};

// Each row names a family, a document and the complete list of findings expected, in order. An
// empty list therefore claims that nothing at all is reported. The number after an element's name
// in a message is its id: "production 2" is the production with id="2", not the second one.
void TestProfileCheck::findings_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");

    // What refusing a file looks like in the messages; it fills the %1 in the expected texts
    // below. Some families go further and stop the loading of every shop, and those texts are
    // written out in full.
    const QString refused = QStringLiteral("the server refuses this file");
    const QString ignored = QStringLiteral("the enchant level \"5\" is ignored (handed out at +0)");

    // Our own format: loaded as meant by all but schema.
    for (const Server s : {Server::Enchant, Server::Numbered, Server::Long, Server::Decode, Server::Exact})
        QTest::addRow("ours, %s", qPrintable(profile::name(s))) << s << kOurs << QStringList();
    // One finding for each thing the schema does not accept, in document order: the list without a
    // schema, the item's id, and both enchant attributes, even though their value is 0.
    QTest::newRow("ours, schema")
        << Server::Schema << kOurs
        << QStringList{QStringLiteral("2:1: error: list: %1: it names no schema (xsi:noNamespaceSchemaLocation on <list>)").arg(refused),
                       QStringLiteral("3:7: error: item 1: %1: its schema allows no attribute \"id\" here").arg(refused),
                       QStringLiteral("4:30: error: ingredient 1: %1: its schema allows no attribute \"enchant\" here").arg(refused),
                       QStringLiteral("5:30: error: production 2: %1: its schema allows no attribute \"enchant\" here").arg(refused)};
    // The schema's own form: clean there; numbered needs the item id.
    QTest::newRow("schema form, schema") << Server::Schema << kSchemaForm << QStringList();
    QTest::newRow("schema form, long") << Server::Long << kSchemaForm << QStringList();
    // A missing attribute has no position of its own, so the finding points at the element, 3:1.
    // An id that is there but wrong is reported at 3:7, as in the row with the id "x" further
    // down.
    QTest::newRow("schema form, numbered")
        << Server::Numbered << kSchemaForm
        << QStringList{QStringLiteral("3:1: error: item: %1: attribute \"id\" is missing").arg(refused)};

    // An enchant level the server never reads.
    const QString enchanted = shop(QStringLiteral(" id=\"1\" count=\"1\" enchant=\"0\""),
                                   QStringLiteral(" id=\"2\" count=\"1\" enchant=\"5\""));
    // This family reads enchant, so a level of 5 is handed out as written and there is nothing to
    // report.
    QTest::newRow("enchant 5, enchant") << Server::Enchant << enchanted << QStringList();
    // The same attribute with the value 0 gives no finding in these families, as the rows of our
    // own format show. Only a level that would be lost is worth a warning.
    for (const Server s : {Server::Numbered, Server::Long, Server::Exact})
        QTest::addRow("enchant 5, %s", qPrintable(profile::name(s)))
            << s << enchanted
            << QStringList{QStringLiteral("5:30: warning: production 2: the server never reads enchant: ") + ignored};
    // Decode loses the level too, but for another reason: it looks for a different attribute name,
    // and the message says which.
    QTest::newRow("enchant 5, decode")
        << Server::Decode << enchanted
        << QStringList{QStringLiteral("5:30: warning: production 2: the server reads enchantmentLevel, not enchant: ") + ignored};
    // 99999999999 is above 2147483647, the largest 32-bit number. Since this family does read
    // enchant, the value is an error here and not merely ignored.
    QTest::newRow("enchant past an int, enchant")
        << Server::Enchant
        << shop(QStringLiteral(" id=\"1\" count=\"1\" enchant=\"99999999999\""), QStringLiteral(" id=\"2\" count=\"1\""))
        << QStringList{QStringLiteral("4:30: error: ingredient 1: %1: enchant \"99999999999\" is not a number it reads "
                                      "(a whole number from -2147483648 to 2147483647)").arg(refused)};

    // Counts past 32 bits.
    const QString big = shop(QStringLiteral(" id=\"1\" count=\"2147483648\""), QStringLiteral(" id=\"2\" count=\"1\""));
    // 2147483648 is one more than the largest signed 32-bit number, so it tells families that read
    // counts in 64 bits from those that read 32. Schema is not in the list because this document,
    // with its item id and no schema, is refused there anyway.
    for (const Server s : {Server::Enchant, Server::Long, Server::Decode})
        QTest::addRow("count 2147483648, %s", qPrintable(profile::name(s))) << s << big << QStringList();
    QTest::newRow("count 2147483648, numbered")
        << Server::Numbered << big
        << QStringList{QStringLiteral("4:20: error: ingredient 1: %1: count \"2147483648\" is not a number it reads "
                                      "(a whole number from -2147483648 to 2147483647)").arg(refused)};
    // Too large a count costs more here than in numbered: not just this file but all shops fail to
    // load, so the message has other words.
    QTest::newRow("count 9999999999, exact")
        << Server::Exact
        << shop(QStringLiteral(" id=\"1\" count=\"9999999999\""), QStringLiteral(" id=\"2\" count=\"1\""))
        << QStringList{QStringLiteral("4:20: error: ingredient 1: the server stops the loading of every shop: count "
                                      "\"9999999999\" is not a number it reads (a whole number from -2147483648 to 2147483647)")};

    // Decoded numbers: octal, hex; the plain grammars take them as written.
    const QString octal = shop(QStringLiteral(" id=\"1\" count=\"010\""), QStringLiteral(" id=\"2\" count=\"08\""));
    // A leading 0 means octal: "010" is 1 times 8 plus 0, so it loads as 8 and is only a warning.
    // "08" has a digit that octal lacks, so it cannot be read and the file is refused.
    QTest::newRow("010 and 08, decode")
        << Server::Decode << octal
        << QStringList{QStringLiteral("4:20: warning: ingredient 1: count \"010\" is read as 8"),
                       QStringLiteral("5:20: error: production 2: %1: count \"08\" is not a number it reads (a whole number "
                                      "of at most 64 bits; a leading 0 makes it octal, 0x or # hex)").arg(refused)};
    // The same document gives no finding here: leading zeros do not change a decimal number.
    QTest::newRow("010 and 08, long") << Server::Long << octal << QStringList();
    // 0x and # both introduce hex, so each of these counts is 16. They load, but not as the ten a
    // reader may take them for, hence the warnings.
    QTest::newRow("hex, decode")
        << Server::Decode << shop(QStringLiteral(" id=\"1\" count=\"0x10\""), QStringLiteral(" id=\"2\" count=\"#10\""))
        << QStringList{QStringLiteral("4:20: warning: ingredient 1: count \"0x10\" is read as 16"),
                       QStringLiteral("5:20: warning: production 2: count \"#10\" is read as 16")};
    // A leading plus sign and a digit three from another script. Both look wrong but are numbers
    // to the families below, so flagging them would be a false alarm.
    const QString plusAndDigits =
        shop(QStringLiteral(" id=\"1\" count=\"+5\""), QStringLiteral(" id=\"2\" count=\"\u0663\""));
    for (const Server s : {Server::Enchant, Server::Numbered, Server::Long, Server::Exact})
        QTest::addRow("+5 and an Arabic-Indic 3, %s", qPrintable(profile::name(s))) << s << plusAndDigits << QStringList();

    // The decode family's own attributes.
    QTest::newRow("enchantmentLevel 200 and chance 150, decode")
        << Server::Decode
        << shop(QStringLiteral(" id=\"1\" count=\"1\" enchantmentLevel=\"200\""),
                QStringLiteral(" id=\"2\" count=\"1\" chance=\"150\""))
        << QStringList{QStringLiteral("4:30: error: ingredient 1: %1: enchantmentLevel \"200\" is not a number it reads "
                                      "(a whole number from -128 to 127; a leading 0 makes it octal, 0x or # hex)").arg(refused),
                       QStringLiteral("5:30: warning: production 2: the server drops this product: chance \"150\" is outside 0 to 100")};
    // The number itself can be read, so this is no error at 4:20. The ingredient is dropped as a
    // whole, and the finding stands at the element, 4:1.
    QTest::newRow("a count of 0, decode")
        << Server::Decode << shop(QStringLiteral(" id=\"1\" count=\"0\""), QStringLiteral(" id=\"2\" count=\"1\""))
        << QStringList{QStringLiteral("4:1: warning: ingredient 1: the server drops this ingredient: its count is below 1")};

    // A document type declaration.
    const QString doctype = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE list>\n<list>\n<item>\n"
                                           "<ingredient id=\"1\" count=\"1\"/>\n<production id=\"2\" count=\"1\"/>\n</item>\n</list>\n");
    QTest::newRow("doctype, enchant") << Server::Enchant << doctype << QStringList();
    QTest::newRow("doctype, long")
        << Server::Long << doctype
        << QStringList{QStringLiteral("2:1: error: %1: it cannot read a document type declaration").arg(refused)};
    QTest::newRow("doctype, exact")
        << Server::Exact << doctype
        << QStringList{QStringLiteral("2:1: error: the server stops the loading of every shop: it cannot read a document type declaration")};

    // Element names in another case.
    const QString upper = kDeclaration + QStringLiteral("<list>\n<ITEM>\n<ingredient id=\"1\" count=\"1\"/>\n"
                                                        "<production id=\"2\" count=\"1\"/>\n</ITEM>\n</list>\n");
    // Here element names match in any case, so <ITEM> is an ordinary entry.
    QTest::newRow("ITEM, long") << Server::Long << upper << QStringList();
    QTest::newRow("ITEM, exact")
        << Server::Exact << upper
        << QStringList{QStringLiteral("2:1: warning: list: it has no entry: the server loads an empty shop"),
                       QStringLiteral("3:1: warning: <ITEM>: the server does not read it as <item>: element names are exact (case matters)")};

    // Entries the enchant family drops, an empty list.
    QTest::newRow("no production, enchant")
        << Server::Enchant
        << kDeclaration + QStringLiteral("<list>\n<item id=\"1\">\n<ingredient id=\"1\" count=\"1\"/>\n</item>\n</list>\n")
        << QStringList{QStringLiteral("3:1: warning: item: the server drops this entry: it has no production")};
    const QString empty = kDeclaration + QStringLiteral("<list>\n</list>\n");
    // An empty list loads as an empty shop, so it is a warning. For schema, next, the same
    // emptiness is an error and refuses the file.
    QTest::newRow("empty list, numbered")
        << Server::Numbered << empty
        << QStringList{QStringLiteral("2:1: warning: list: it has no entry: the server loads an empty shop")};
    // The list names its schema, so the missing entry is the only fault left to report.
    QTest::newRow("empty list, schema")
        << Server::Schema << kDeclaration + QStringLiteral("<list%1>\n</list>\n").arg(kSchemaList)
        << QStringList{QStringLiteral("2:1: error: list: %1: it has no entry").arg(refused)};

    // The item id: required by numbered, never read elsewhere.
    const QString itemIds = kDeclaration + QStringLiteral("<list>\n<item id=\"007\">\n<ingredient id=\"1\" count=\"1\"/>\n"
                                                          "<production id=\"2\" count=\"1\"/>\n</item>\n<item id=\"7\">\n"
                                                          "<ingredient id=\"1\" count=\"1\"/>\n<production id=\"2\" count=\"1\"/>\n"
                                                          "</item>\n</list>\n");
    // "007" and "7" are the same number, but this family never reads the item's id, so the
    // repetition has no effect and must not be flagged.
    QTest::newRow("duplicate padded item ids, long") << Server::Long << itemIds << QStringList();
    // The id cannot be read as a number, yet the message still uses its text to say which item is
    // meant: "item x".
    QTest::newRow("item id a word, numbered")
        << Server::Numbered << shop(QStringLiteral(" id=\"1\" count=\"1\""), QStringLiteral(" id=\"2\" count=\"1\""),
                                    QStringLiteral(" id=\"x\""))
        << QStringList{QStringLiteral("3:7: error: item x: %1: id \"x\" is not a number it reads (a whole number from "
                                      "-2147483648 to 2147483647)").arg(refused)};

    // A root other than list; one in another case where names are any case.
    const QString shopRoot = kDeclaration + QStringLiteral("<shop>\n<item/>\n</shop>\n");
    // With another root nothing inside is read, so the bare <item/> gets no finding of its own.
    // This family loads no entry and warns; schema, next, refuses the file.
    QTest::newRow("root shop, long")
        << Server::Long << shopRoot
        << QStringList{QStringLiteral("2:1: warning: the server reads no entry: the root element is <shop>, not <list>")};
    QTest::newRow("root shop, schema")
        << Server::Schema << shopRoot
        << QStringList{QStringLiteral("2:1: error: %1: the root element is <shop>, not <list>").arg(refused)};
    // Root, entry and ingredient are each spelled in another case and all are read. Opening and
    // closing tags still have to agree with each other, since XML itself tells case apart.
    QTest::newRow("root LIST, decode")
        << Server::Decode
        << kDeclaration + QStringLiteral("<LIST>\n<Item>\n<INGREDIENT id=\"1\" count=\"1\"/>\n<production id=\"2\" count=\"1\"/>\n</Item>\n</LIST>\n")
        << QStringList();
    // The document has the schema's own form apart from this value, so the list holds just the one
    // error. It is at column 30, where the third attribute starts.
    QTest::newRow("a boolean that is not, schema")
        << Server::Schema
        << shop(QStringLiteral(" id=\"1\" count=\"1\" maintainIngredient=\"yes\""), QStringLiteral(" id=\"2\" count=\"1\""),
                QString(), kSchemaList)
        << QStringList{QStringLiteral("4:30: error: ingredient 1: %1: maintainIngredient \"yes\" is not true, false, 1 or 0").arg(refused)};

    // The npcs a shop is sold by, where they are read.
    const QString npcs = kDeclaration + QStringLiteral("<list>\n<npcs>\n<npc>30001</npc>\n<npc> 30002</npc>\n</npcs>\n<item>\n"
                                                       "<ingredient id=\"1\" count=\"1\"/>\n<production id=\"2\" count=\"1\"/>\n"
                                                       "</item>\n</list>\n");
    QTest::newRow("an npc with a blank, long") << Server::Long << npcs << QStringList();
    QTest::newRow("an npc with a blank, decode")
        << Server::Decode << npcs
        << QStringList{QStringLiteral("5:1: error: npc: %1: its text \" 30002\" is not a number it reads").arg(refused)};
    QTest::newRow("an npc with a blank, exact")
        << Server::Exact << npcs
        << QStringList{QStringLiteral("5:1: error: npc: the server stops the loading of every shop: its text \" 30002\" is not "
                                      "a number it reads")};

    // The catalog is still asked: item 3 is listed as "Error!".
    QTest::newRow("not an item of the catalog, long")
        << Server::Long << shop(QStringLiteral(" id=\"3\" count=\"1\""), QStringLiteral(" id=\"2\" count=\"1\""))
        << QStringList{QStringLiteral("4:13: warning: ingredient id \"3\" is not an item of the catalog (item 3 is listed as \"Error!\")")};
    // Not well-formed: numbered hands the shop the file before.
    QTest::newRow("not well-formed, numbered")
        << Server::Numbered << kDeclaration + QStringLiteral("<list>\n<item id=\"1\">\n</list>\n")
        << QStringList{QStringLiteral("4:7: error: not well-formed XML: Opening and ending tag mismatch."),
                       QStringLiteral("4:7: error: the server refuses this file, and the shop gets the previous file's contents")};
}

// The lists are joined into one text, so a failure prints both of them whole and not just the
// first place where they differ.
void TestProfileCheck::findings()
{
    QFETCH(Server, server);
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    const QStringList got = findingsOf(server, document);
    QCOMPARE(got.join(u'\n'), expected.join(u'\n'));
}

// A UTF-16 mark on a file that says it is UTF-8: the parser refuses it,
// in every family.
void TestProfileCheck::contradictingMark()
{
    // The encoder puts a UTF-16 byte-order mark in front, while the text it encodes still declares
    // utf-8.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = utf16.encode(kOurs);
    for (const Server s : profile::kAll) {
        // The text passed along is the plain document, so the contradiction can only be seen in
        // the bytes.
        const QStringList got = findingsOf(s, kOurs, bytes);
        // Only the first finding is compared, and it has to be this one at 1:1. What a family may
        // report after it is left open. The test for an empty list comes first, so first() is not
        // called on one.
        QVERIFY2(!got.isEmpty() && got.first() == QStringLiteral("1:1: error: the server refuses this file: its UTF-16 "
                                                                 "byte-order mark contradicts the encoding it declares"),
                 qPrintable(got.join(u'\n')));
    }
    // A second encoder is needed because an encoder keeps its state and writes the mark only at
    // the start of its output. The one above has already done so, and its next output would have
    // no mark.
    QStringEncoder same(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // replace() changes the string it is called on, so it works on a copy of the constant. Now the
    // declaration and the mark agree, and the document must come through without a finding, as it
    // does in UTF-8.
    const QString declared16 = QString(kOurs).replace(QStringLiteral("utf-8"), QStringLiteral("UTF-16"));
    QCOMPARE(findingsOf(Server::Long, declared16, same.encode(declared16)), QStringList());
}

// A file the server never reads as a shop is that one finding.
void TestProfileCheck::fileNameComesFirst()
{
    // The name is not one this family accepts. The bytes are empty and the item has no id, which
    // numbered would also report, so further findings would appear if the contents were looked at.
    const Catalog catalog = Catalog::fromIni(IniFile::fromBytes(checktest::kCatalog));
    const profilecheck::Result result =
        profilecheck::check(Server::Numbered, u"abc.xml", QByteArray(), QStringLiteral("<list><item/></list>"), catalog, 10);
    // Exactly one, although up to 10 are allowed by the last argument: the check ends at the name.
    // This also makes the front() below valid.
    QCOMPARE(result.findings.size(), size_t(1));
    QVERIFY(result.counts.error);
    QVERIFY(result.findings.front().message.startsWith(QStringLiteral("the server stops the loading of every shop")));
}

// Goes through the rows of findings_data again, so a row added there is tested for its Russian
// text as well. Rows without findings pass with nothing to look at.
void TestProfileCheck::everyFindingIsSaidInRussian()
{
    QFETCH(Server, server);
    QFETCH(QString, document);
    const Catalog catalog = Catalog::fromIni(IniFile::fromBytes(checktest::kCatalog));
    const profilecheck::Result result =
        profilecheck::check(server, u"3001.xml", document.toUtf8(), document, catalog, std::numeric_limits<qsizetype>::max());
    // Comparing with the English text catches a message that was merely copied over instead of
    // translated.
    for (const shopcheck::Finding &f : result.findings)
        QVERIFY2(!f.messageRu.isEmpty() && f.messageRu != f.message, qPrintable(f.message));
}

void TestProfileCheck::everyNameFaultIsSaidInRussian()
{
    const Catalog catalog = Catalog::fromIni(IniFile::fromBytes(checktest::kCatalog));
    // Every family is tried with every name. They need not agree on which names they refuse, and
    // no number of findings is asserted: whatever is reported, about the name or the contents,
    // must have its Russian text.
    for (const Server s : profile::kAll) {
        for (const QString &name : {QStringLiteral("abc.xml"), QStringLiteral("3001.XML"), QStringLiteral("99999999999.xml"),
                                    QStringLiteral("a/b/3001.xml"), QStringLiteral("other/3001.xml"),
                                    QStringLiteral(".svn/3001.xml"), QStringLiteral("1xml.xml")}) {
            // The contents are our own format, which all families but schema load without a
            // finding, so for those a finding here comes from the name.
            const profilecheck::Result result = profilecheck::check(s, name, kOurs.toUtf8(), kOurs, catalog, 10);
            for (const shopcheck::Finding &f : result.findings)
                QVERIFY2(!f.messageRu.isEmpty() && f.messageRu != f.message, qPrintable(name + u' ' + f.message));
        }
    }
}

// Runs the tests without creating an application object. A test added here that needs an event
// loop needs another main macro.
QTEST_APPLESS_MAIN(TestProfileCheck)
#include "tst_profilecheck.moc"
