// Entries and documents in each server's form: the default form is today's
// to the byte, and a shop goes to every form and back.

#include "core/base/AppError.h"
#include "core/base/Translations.h"
#include "core/format/MultisellDocument.h"
#include "core/format/ProfileForm.h"
#include "core/format/SchemaCheck.h"
#include "core/shop/EntryComposer.h"

#include <QtTest>

using profile::Server;
using namespace shop;

// Lets a Server travel in a QVariant, which is how test columns are stored and fetched. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(profile::Server)

namespace {

// The exact spelling, attribute order and single space are part of what is tested, as the rows
// compare whole tags as text.
const QString kReference = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\"");

// Keeps a product and its ingredients together, so that one level can be applied to both and the
// same input composed in different forms.
struct Fields
{
    Product product;
    Slots ingredients;
};

// Product 12 "Sword" at +`level`, slot 1 57 x100 at +0, slot 3 91 x5 at
// +`level` (slot 2 incomplete, so left out).
Fields sword(const QString &level)
{
    Fields f;
    f.product = {QStringLiteral("12"), QStringLiteral("1"), level, QStringLiteral("Sword")};
    f.ingredients.fill(clearedSlot());
    f.ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    // Has an id and a count but no level, which makes the slot incomplete. Composing skips it and
    // still goes on to the next one, so ingredient 91 must appear.
    f.ingredients[1] = {QStringLiteral("58"), QStringLiteral("1"), QString()};
    f.ingredients[2] = {QStringLiteral("91"), QStringLiteral("5"), level};
    return f;
}

// A shop of `entries` entries numbered 1…, each the sword at +`level`,
// composed in the profile's form.
QString shopText(Server server, int entries, const QString &level)
{
    // Each composed block begins with an empty line, so the entries end up separated by one blank
    // line without any joining code here. With a count of zero the text stays empty.
    QString text;
    const Fields f = sword(level);
    for (int i = 1; i <= entries; ++i)
        appendLines(text, profileform::composeEntry(server, f.product, f.ingredients, i));
    return text;
}

} // namespace

// The tests compose the same sample fields in every form and compare the text, then convert whole
// documents back and forth, and last take single entries into fields and write them back. Expected
// lines are mostly spelt out; the round trip instead checks conversion against composition, so it
// relies on the composing tests.
class TestProfileForm : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }

    void defaultIsTodays_data();
    void defaultIsTodays();
    void composeEntry_data();
    void composeEntry();
    void roundTrip_data();
    void roundTrip();
    void lostLevelsAndAttributes();
    void listTag_data();
    void listTag();
    void notWellFormed();
    void takeAndPutBack_data();
    void takeAndPutBack();
};

void TestProfileForm::defaultIsTodays_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("listTag");
    // An empty tag stands for the bare list tag without attributes, both when passed in and when a
    // conversion returns one.
    QTest::newRow("+0, plain list") << QStringLiteral("0") << QString();
    QTest::newRow("+5, attributes") << QStringLiteral("5") << QStringLiteral("<list applyTaxes=\"true\">");
    // The level is text and must come out as typed, not as 5. The schema reference also stays,
    // because documentText uses the tag it is given; removing the reference is the work of
    // listTag.
    QTest::newRow("a level as typed, a schema reference kept")
        << QStringLiteral("+05") << QStringLiteral("<list ") + kReference + u'>';
}

// With `enchant` nothing differs from the composer and the builder, and the
// conversion to it leaves our own form as it is.
void TestProfileForm::defaultIsTodays()
{
    QFETCH(QString, level);
    QFETCH(QString, listTag);
    const Fields f = sword(level);
    // The first pair compares a single entry and the next a whole document, so a difference can be
    // traced to the composer or to the builder.
    QCOMPARE(profileform::composeEntry(Server::Enchant, f.product, f.ingredients, 7), shop::composeEntry(f.product, f.ingredients, 7));
    const QString text = shopText(Server::Enchant, 3, level);
    QCOMPARE(profileform::documentText(Server::Enchant, QStringLiteral("Shop"), text, listTag),
             multisell::documentText(QStringLiteral("Shop"), text, listTag));
    // Converting to the form the text already has must change nothing, not even a level typed as
    // +05, and must report no losses.
    const profileform::ConvertedShop same = profileform::convertShop(Server::Enchant, text);
    QCOMPARE(same.shopText, text);
    QCOMPARE(same.listTag, QString());
    QVERIFY(same.losses.isEmpty());
}

void TestProfileForm::composeEntry_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("lines"); // item, ingredients and production lines

    // The form without levels: neither line mentions one, although the sample is composed at +5 in
    // the rows that follow. Slot 2 is incomplete and missing here as well.
    const QStringList plain{QStringLiteral("  <item id=\"4\">"), QStringLiteral("    <ingredient id=\"57\" count=\"100\"/>"),
                            QStringLiteral("    <ingredient id=\"91\" count=\"5\"/>"),
                            QStringLiteral("    <production id=\"12\" count=\"1\"/>")};
    QTest::newRow("enchant") << Server::Enchant << QStringLiteral("5")
                             << QStringList{QStringLiteral("  <item id=\"4\">"),
                                            QStringLiteral("    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>"),
                                            QStringLiteral("    <ingredient id=\"91\" count=\"5\" enchant=\"5\"/>"),
                                            QStringLiteral("    <production id=\"12\" count=\"1\" enchant=\"5\"/>")};
    // These three share one composed form, so each gets the same expected lines and a row named
    // after its profile.
    for (const Server s : {Server::Numbered, Server::Long, Server::Exact})
        QTest::newRow(qPrintable(profile::name(s))) << s << QStringLiteral("5") << plain;
    QStringList schema = plain;
    // The schema's form differs from the plain one only in the item line, which loses its id.
    schema[0] = QStringLiteral("  <item>");
    QTest::newRow("schema") << Server::Schema << QStringLiteral("5") << schema;
    // The level goes under another attribute name, and only where it is not zero: ingredient 57 at
    // +0 has none, while 91 and the product at +5 do.
    QTest::newRow("decode, +5") << Server::Decode << QStringLiteral("5")
                                << QStringList{QStringLiteral("  <item id=\"4\">"),
                                               QStringLiteral("    <ingredient id=\"57\" count=\"100\"/>"),
                                               QStringLiteral("    <ingredient id=\"91\" count=\"5\" enchantmentLevel=\"5\"/>"),
                                               QStringLiteral("    <production id=\"12\" count=\"1\" enchantmentLevel=\"5\"/>")};
    // With every level at zero the result is the same as the plain form, unlike the default form,
    // which writes a zero out.
    QTest::newRow("decode, +0 left out") << Server::Decode << QStringLiteral("0") << plain;
}

void TestProfileForm::composeEntry()
{
    QFETCH(Server, server);
    QFETCH(QString, level);
    QFETCH(QStringList, lines);
    const Fields f = sword(level);
    const QStringList block = profileform::composeEntry(server, f.product, f.ingredients, 4);
    // The blank line, the comment and the closing tag are the same in every form, so the rows list
    // only the four lines between them. A null QString compares equal to an empty one.
    const QStringList expected = QStringList{QString(), QStringLiteral("  <!-- Sword -->")} + lines + QStringList{QStringLiteral("  </item>")};
    QCOMPARE(block, expected);
}

void TestProfileForm::roundTrip_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("level"); // a level the profile keeps
    // Level 0 is the one that each profile can carry without loss: leaving it out means the same
    // as writing it. Higher levels get rows only for the two profiles that write them, since the
    // others would drop them and could not come back to the same bytes.
    for (const Server s : profile::kAll)
        QTest::newRow(qPrintable(profile::name(s))) << s << QStringLiteral("0");
    QTest::newRow("decode, +7") << Server::Decode << QStringLiteral("7");
    QTest::newRow("enchant, +7") << Server::Enchant << QStringLiteral("7");
}

// Our document converted to the profile is what composing in its form
// builds, and back to ours it is the same bytes; the schema's form passes the
// schema.
void TestProfileForm::roundTrip()
{
    QFETCH(Server, server);
    QFETCH(QString, level);
    const QString desc = QStringLiteral("Weapons");
    // The entries are numbered 1 to 3 without gaps. This is what lets the schema's form, which has
    // no ids, return to identical bytes: numbering starts again at 1 in the same order.
    const QByteArray ours = multisell::fileBytes(multisell::documentText(desc, shopText(Server::Enchant, 3, level)));
    const QByteArray theirs =
        multisell::fileBytes(profileform::documentText(server, desc, shopText(server, 3, level)));

    const profileform::ConvertedDocument to = profileform::convertDocument(server, ours, QStringLiteral("3001.xml"));
    // Compared as text rather than as bytes so that a failure prints readable lines.
    QCOMPARE(QString::fromUtf8(to.bytes), QString::fromUtf8(theirs));
    QVERIFY(to.losses.isEmpty());
    // Starts from the converted bytes alone, so whatever the other form did not carry cannot
    // reappear here.
    const profileform::ConvertedDocument back = profileform::convertDocument(Server::Enchant, to.bytes, QStringLiteral("3001.xml"));
    QCOMPARE(QString::fromUtf8(back.bytes), QString::fromUtf8(ours));
    QVERIFY(back.losses.isEmpty());

    const QList<schemacheck::Finding> findings = schemacheck::validate(to.bytes);
    // Works in both directions: the schema's form must have no findings and every other form at
    // least one, so a validator that accepted everything would fail too.
    QCOMPARE(findings.isEmpty(), server == Server::Schema);
}

// What a profile never reads is said, on the document's line, and is gone
// when the shop comes back; a level read under the other name is kept.
void TestProfileForm::lostLevelsAndAttributes()
{
    // The first item has id 9, a level and two extra attributes; the second has no id and a level
    // under the other name. Together they cover what is renamed, what is dropped and how a missing
    // id is numbered.
    const QByteArray ours = multisell::fileBytes(multisell::documentText(
        QStringLiteral("Shop"),
        QStringLiteral("\n  <item id=\"9\">\n    <ingredient id=\"57\" count=\"1\" enchant=\"0\" mantainIngredient=\"true\" fireAttr=\"5\"/>\n"
                       "    <production id=\"12\" count=\"1\" enchant=\"3\"/>\n  </item>\n\n  <item>\n"
                       "    <ingredient id=\"57\" count=\"2\" enchantmentLevel=\"2\"/>\n"
                       "    <production id=\"13\" count=\"1\"/>\n  </item>\n")));
    // header, credit, "", <!-- Shop -->, "", <list>, "": the first item on line 8
    const profileform::ConvertedDocument schema = profileform::convertDocument(Server::Schema, ours, QStringLiteral("a.xml"));
    QCOMPARE(schema.losses,
             (QList<profileform::Loss>{
                 {9, QStringLiteral("ingredient fireAttr=\"5\" dropped: the schema does not allow it")},
                 {10, QStringLiteral("production enchant=\"3\" dropped: the servers of the schema profile never read it")},
                 {14, QStringLiteral("ingredient enchantmentLevel=\"2\" dropped: the servers of the schema profile never read it")}}));
    // The attribute is respelt to the name the schema knows, the zero level is left out, and the
    // remaining attributes keep their order.
    QVERIFY(schema.bytes.contains("<ingredient id=\"57\" count=\"1\" maintainIngredient=\"true\"/>"));
    QCOMPARE(schemacheck::validate(schema.bytes), QList<schemacheck::Finding>());

    // Nothing is lost on the way back, but the dropped levels do not return: the product that had
    // +3 now gets a zero. The level is added after the attributes already there, and
    // mantainIngredient has its first spelling again.
    const profileform::ConvertedDocument back = profileform::convertDocument(Server::Enchant, schema.bytes, QStringLiteral("a.xml"));
    QVERIFY(back.losses.isEmpty());
    const QString text = QString::fromUtf8(back.bytes);
    // Numbered on from the largest id, which the schema's form no longer has.
    QVERIFY2(text.contains(QStringLiteral("<item id=\"1\">\r\n    <ingredient id=\"57\" count=\"1\" mantainIngredient=\"true\" enchant=\"0\"/>\r\n"
                                          "    <production id=\"12\" count=\"1\" enchant=\"0\"/>")), qPrintable(text));
    // With no ids left to continue from, the items get 1 and 2. The 9 of the first item is gone
    // for good.
    QVERIFY2(text.contains(QStringLiteral("<item id=\"2\">")), qPrintable(text));

    // This form keeps levels and unknown attributes, so nothing is reported. The product's level
    // is renamed, the zero one is omitted, and fireAttr stays.
    const profileform::ConvertedDocument decode = profileform::convertDocument(Server::Decode, ours, QStringLiteral("a.xml"));
    QVERIFY(decode.losses.isEmpty());
    const QString decoded = QString::fromUtf8(decode.bytes);
    QVERIFY2(decoded.contains(QStringLiteral("<ingredient id=\"57\" count=\"1\" maintainIngredient=\"true\" fireAttr=\"5\"/>"))
                 && decoded.contains(QStringLiteral("<production id=\"12\" count=\"1\" enchantmentLevel=\"3\"/>"))
                 && decoded.contains(QStringLiteral("<ingredient id=\"57\" count=\"2\" enchantmentLevel=\"2\"/>")),
             qPrintable(decoded));
    // Here the first item still has id 9, so the second, which never had one, is numbered 10. Both
    // levels survive under the default name.
    const QString again = QString::fromUtf8(profileform::convertDocument(Server::Enchant, decode.bytes, QStringLiteral("a.xml")).bytes);
    QVERIFY2(again.contains(QStringLiteral("<production id=\"12\" count=\"1\" enchant=\"3\"/>"))
                 && again.contains(QStringLiteral("<ingredient id=\"57\" count=\"2\" enchant=\"2\"/>"))
                 && again.contains(QStringLiteral("<item id=\"10\">")),
             qPrintable(again));
}

void TestProfileForm::listTag_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("converted");
    const QString withReference = QStringLiteral("<list ") + kReference + u'>';
    QTest::newRow("schema: added") << Server::Schema << QString() << withReference;
    // The reference goes in before the white space that precedes the closing bracket, so the tag's
    // own spacing is kept.
    QTest::newRow("schema: after the attributes") << Server::Schema << QStringLiteral("<list applyTaxes=\"true\" >")
                                                  << QStringLiteral("<list applyTaxes=\"true\" ") + kReference + QStringLiteral(" >");
    // Converting a tag that already has the reference must not add a second one, as a repeated
    // attribute would make the XML ill-formed.
    QTest::newRow("schema: kept") << Server::Schema << withReference << withReference;
    // The namespace is recognised in single quotes too, and only the missing schema location is
    // added. Declaring it twice would make the tag ill-formed.
    QTest::newRow("schema: the namespace declared already")
        << Server::Schema << QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>")
        << QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\">");
    // Nothing is left once the reference is removed, and the result is then the empty value, not a
    // bare tag.
    QTest::newRow("ours: taken out") << Server::Enchant << withReference << QString();
    // The blank before the reference goes with it, so no stray space is left in front of the
    // closing bracket.
    QTest::newRow("decode: taken out, the rest kept")
        << Server::Decode << QStringLiteral("<list applyTaxes=\"true\" ") + kReference + u'>'
        << QStringLiteral("<list applyTaxes=\"true\">");
}

void TestProfileForm::listTag()
{
    QFETCH(Server, server);
    QFETCH(QString, tag);
    QFETCH(QString, converted);
    QCOMPARE(profileform::listTag(server, tag), converted);
}

void TestProfileForm::notWellFormed()
{
    try {
        profileform::convertShop(Server::Schema, QStringLiteral("\n  <item id=\"1\">\n  </itm>\n"));
        // Reached only if nothing was thrown, which makes a silent conversion a failure.
        QFAIL("converted");
    } catch (const AppError &error) {
        // Only the start of the message is compared, because the column and the rest of the
        // wording come from the XML parser.
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot convert: not well-formed: line 3, column ")),
                 qPrintable(error.message()));
    }
}

// An entry of each family's form taken into the fields and put back with
// the product's count made 7 (and its id changed where a row says).
void TestProfileForm::takeAndPutBack_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("entry");
    // The product and then each used slot, written as id, count and level, with a bar between
    // them: "12 1 3 | 57 100 0" is product 12 at +3 with 100 of item 57.
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("productId");
    QTest::addColumn<QString>("after");

    // The third argument is put inside the quotes of the count, so it can close them and open
    // further attributes: 7" enchant="5 gives a count of 7 followed by a level of 5. The template
    // supplies the last quote.
    const auto block = [](const QString &item, const QString &ingredient, const QString &production) {
        return QStringLiteral("  <!-- Sword -->\n  <item%1>\n    <ingredient id=\"57\" count=\"100\"%2/>\n"
                              "    <production id=\"12\" count=\"%3\"/>\n  </item>")
            .arg(item, ingredient, production);
    };
    // A missing level shows as 0 in the field, but writing the entry back in this form must not
    // add one.
    QTest::newRow("schema: no id, maintainIngredient kept")
        << Server::Schema << block(QString(), QStringLiteral(" maintainIngredient=\"true\""), QStringLiteral("1"))
        << QStringLiteral("12 1 0 | 57 100 0") << QString()
        << block(QString(), QStringLiteral(" maintainIngredient=\"true\""), QStringLiteral("7"));
    QTest::newRow("decode: enchantmentLevel in the field, chance kept")
        << Server::Decode << block(QStringLiteral(" id=\"4\""), QString(), QStringLiteral("1\" enchantmentLevel=\"3\" chance=\"50"))
        << QStringLiteral("12 1 3 | 57 100 0") << QString()
        << block(QStringLiteral(" id=\"4\""), QString(), QStringLiteral("7\" enchantmentLevel=\"3\" chance=\"50"));
    // A level under the default name is accepted on reading, and written back under the name this
    // profile uses.
    QTest::newRow("decode: an enchant written as the level it reads")
        << Server::Decode << block(QString(), QStringLiteral(" enchant=\"2\""), QStringLiteral("1"))
        << QStringLiteral("12 1 0 | 57 100 2") << QString()
        << block(QString(), QStringLiteral(" enchantmentLevel=\"2\""), QStringLiteral("7"));
    // The chance belonged to product 12, so it is not carried over once the id becomes 13. The
    // quoted id is replaced in the expected text, which leaves the count and the ingredient alone.
    QTest::newRow("decode: a product's kept attributes stay with its item")
        << Server::Decode << block(QString(), QString(), QStringLiteral("1\" chance=\"50"))
        << QStringLiteral("12 1 0 | 57 100 0") << QStringLiteral("13")
        << block(QString(), QString(), QStringLiteral("7")).replace(QStringLiteral("\"12\""), QStringLiteral("\"13\""));
    // Only the level changes its name here. The kept maintainIngredient stays as spelt, unlike in
    // the conversion of a whole document, and the level is placed straight after the count.
    QTest::newRow("enchant: a decode entry in our form")
        << Server::Enchant
        << block(QStringLiteral(" id=\"4\""), QStringLiteral(" maintainIngredient=\"true\""), QStringLiteral("1\" enchantmentLevel=\"3"))
        << QStringLiteral("12 1 3 | 57 100 0") << QString()
        << block(QStringLiteral(" id=\"4\""), QStringLiteral(" enchant=\"0\" maintainIngredient=\"true\""),
                 QStringLiteral("7\" enchant=\"3"));
    // The missing id is not filled in, yet both lines gain a written zero, because the default
    // form spells out every level.
    QTest::newRow("enchant: no id stays none")
        << Server::Enchant << block(QString(), QString(), QStringLiteral("1"))
        << QStringLiteral("12 1 0 | 57 100 0") << QString()
        << block(QString(), QStringLiteral(" enchant=\"0\""), QStringLiteral("7\" enchant=\"0"));
    QTest::newRow("numbered: its own attributes kept")
        << Server::Numbered
        << block(QStringLiteral(" id=\"4\""), QStringLiteral(" isTaxIngredient=\"false\" mantainIngredient=\"true\""), QStringLiteral("1"))
        << QStringLiteral("12 1 0 | 57 100 0") << QString()
        << block(QStringLiteral(" id=\"4\""), QStringLiteral(" isTaxIngredient=\"false\" mantainIngredient=\"true\""), QStringLiteral("7"));
    // Composing a new entry in this form writes no level, but one already present is shown and put
    // back. The item's own attribute also returns with its single quotes.
    QTest::newRow("exact: a level it never reads shown, kept as written")
        << Server::Exact << block(QStringLiteral(" id=\"4\" note='x'"), QString(), QStringLiteral("1\" enchant=\"5"))
        << QStringLiteral("12 1 5 | 57 100 0") << QString()
        << block(QStringLiteral(" id=\"4\" note='x'"), QString(), QStringLiteral("7\" enchant=\"5"));
}

void TestProfileForm::takeAndPutBack()
{
    QFETCH(Server, server);
    QFETCH(QString, entry);
    QFETCH(QString, fields);
    QFETCH(QString, productId);
    QFETCH(QString, after);
    const QString text = QStringLiteral("\n") + entry + QStringLiteral("\n");
    // The position passed is that of the item tag, although the comment above belongs to the entry
    // too: the expected replacement starts with that comment and ends at the closing tag, without
    // the outer line breaks.
    const entryedit::TakenEntry taken = entryedit::take(text, text.indexOf(QStringLiteral("<item")), server);
    QString got = QStringLiteral("%1 %2 %3").arg(taken.product.id, taken.product.count, taken.product.ench);
    for (const Slot &slot : taken.ingredients) {
        // Unused slots are skipped, so the string lists just the ingredients that were read.
        if (slot != clearedSlot())
            got += QStringLiteral(" | %1 %2 %3").arg(slot.id, slot.count, slot.ench);
    }
    QCOMPARE(got, fields);
    Product product = taken.product;
    product.count = QStringLiteral("7");
    if (!productId.isEmpty())
        product.id = productId;
    // The item id and the kept attributes are handed back just as they were taken, since the
    // fields cannot hold them. Whether the kept ones still apply after a change of product is
    // decided inside this call.
    QCOMPARE(profileform::replacement(server, product, taken.ingredients, taken.itemId, taken.kept), after);
}

QTEST_GUILESS_MAIN(TestProfileForm)
#include "tst_profileform.moc"
