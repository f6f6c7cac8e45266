// The family of servers a shops folder suggests, over a table of small
// made-up folders.

#include "core/profile/ProfileGuess.h"

#include "tests/support/FileTestSupport.h"

#include <QtTest>

#include <unistd.h>

namespace {

// Builds small shops folders on disk and checks which server family is suggested for each, and the
// reason given. The two helpers put shop XML together from raw attribute text, guess_data()
// describes a folder per row as paths with their contents, and guess() writes them into a fresh
// temporary folder before it asks for the suggestion. The reason is compared word for word, so
// rewording it means changing these rows too. Attributes passed to the helpers start with a space,
// since they are joined directly to the tag name.
QByteArray shop(const QByteArray &listAttributes, const QByteArray &inside)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n<list" + listAttributes + ">\n" + inside + "</list>\n";
}

// The ids and counts are fixed and small, so that only the attributes passed in can tell families
// apart. An entry with a larger count has to be written out by hand, as the row for 32 bits does.
QByteArray entry(const QByteArray &itemAttributes, const QByteArray &ingredient, const QByteArray &production)
{
    return "  <item" + itemAttributes + ">\n    <ingredient id=\"57\" count=\"10\"" + ingredient
           + "/>\n    <production id=\"100\" count=\"1\"" + production + "/>\n  </item>\n";
}

} // namespace

class TestProfileGuess : public QObject
{
    Q_OBJECT

private slots:
    void guess_data();
    void guess();
};

// Each folder is laid out under base/: the shops in base/data/multisell.
void TestProfileGuess::guess_data()
{
    // A name of the form "link->target" makes a symbolic link. Its place in contents is not read,
    // but keeps the two lists parallel.
    QTest::addColumn<QStringList>("names"); // under base/, beside `bytes` each
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QString>("server"); // empty: no suggestion
    QTest::addColumn<QString>("why");

    // A shop with no telling sign. Beside another file it shows that the sign is found although
    // not all shops carry it.
    const QByteArray plain = shop({}, entry({}, {}, {}));
    const QString uses = QStringLiteral("её магазины используют %1");
    const auto row = [](const char *name, QStringList names, QList<QByteArray> contents, const char *server, QString why) {
        QTest::newRow(name) << names << contents << QString::fromLatin1(server) << why;
    };
    row("multisell.xsd in the schema folder beside", {"data/multisell/1.xml", "data/xsd/multisell.xsd"}, {plain, "<xs:schema/>"},
        "schema", QStringLiteral("рядом с магазинами лежит multisell.xsd"));
    row("multisell.xsd in the folder", {"data/multisell/1.xml", "data/multisell/multisell.xsd"}, {plain, "<xs:schema/>"},
        "schema", QStringLiteral("рядом с магазинами лежит multisell.xsd"));
    // Here the schema lies in base/, two levels above the shops, and the reason differs from that
    // of the two rows before.
    row("multisell.xsd above", {"data/multisell/1.xml", "multisell.xsd"}, {plain, "<xs:schema/>"}, "schema",
        QStringLiteral("выше папки магазинов лежит multisell.xsd"));
    // No multisell.xsd is written in this row: the reference inside the shop is enough.
    row("the schema named by a shop",
        {"data/multisell/1.xml"},
        {shop(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\"",
              entry({}, {}, {}))},
        "schema", QStringLiteral("её магазины ссылаются на схему (xsi:noNamespaceSchemaLocation)"));
    row("enchantmentLevel", {"data/multisell/1.xml", "data/multisell/2.xml"},
        {plain, shop({}, entry({}, {}, " enchantmentLevel=\"5\""))}, "decode", uses.arg(u"enchantmentLevel"));
    row("chance", {"data/multisell/1.xml"}, {shop({}, entry({}, {}, " chance=\"50\""))}, "decode", uses.arg(u"chance"));
    // The entry has an item id as well, yet enchant decides: the numbered family is suggested from
    // ids only when no entry has enchant.
    row("enchant, as this program writes", {"data/multisell/1.xml"},
        {shop({}, entry(" id=\"1\"", " enchant=\"0\"", " enchant=\"0\""))}, "enchant", uses.arg(u"enchant"));
    row("a config child", {"data/multisell/1.xml"}, {shop({}, "  <config showall=\"false\"/>\n" + entry({}, {}, {}))},
        "enchant", uses.arg(u"<config>"));
    // With an id on its only entry this folder would also fit the rule of the next row, so the
    // reason shows that the attribute is reported first.
    row("isTaxIngredient", {"data/multisell/1.xml"}, {shop({}, entry(" id=\"1\"", " isTaxIngredient=\"true\"", {}))},
        "numbered", uses.arg(u"isTaxIngredient"));
    row("an item id on every entry", {"data/multisell/1.xml", "data/multisell/2.xml"},
        {shop(" applyTaxes=\"true\"", entry(" id=\"1\"", {}, {}) + entry(" id=\"2\"", {}, {})), shop({}, entry(" id=\"1\"", {}, {}))},
        "numbered", QStringLiteral("у каждой записи её магазинов есть item id, а enchant нет ни у одной"));
    // Two names are words and one is a number, so a single numeric name does not undo the
    // suggestion.
    row("shops called by name", {"data/multisell/blacksmith.xml", "data/multisell/grocer.xml", "data/multisell/3001.xml"},
        {plain, plain, plain}, "exact", QStringLiteral("её магазины названы словами, а не числами"));
    row("counts past 32 bits", {"data/multisell/1.xml"},
        {shop({}, "  <item>\n    <ingredient id=\"57\" count=\"9999999999\"/>\n    <production id=\"1\" count=\"1\"/>\n  </item>\n")},
        "long", QStringLiteral("количества в её магазинах больше 32 бит"));
    // One entry has an id and the others do not, which is not enough for the numbered family.
    row("nothing that tells", {"data/multisell/1.xml", "data/multisell/2.xml"},
        {plain, shop({}, entry(" id=\"4\"", {}, {}) + entry({}, {}, {}))}, "", QString());
    row("an empty folder", {"data/multisell/readme.txt"}, {"notes"}, "", QString());
    // The enchant attribute is there, but the root is catalog and not list, so it does not count.
    row("not a shop at all", {"data/multisell/1.xml"}, {"<catalog><item enchant=\"1\"/></catalog>"}, "", QString());
    // The target resolves from the link's own folder to base/outside.xml, which exists and holds
    // enchantmentLevel. Following the link would therefore suggest "decode", as in the row of that
    // name, so an empty result shows it was not read.
    row("a shop that is only a link is not read", {"data/multisell/1.xml", "outside.xml", "data/multisell/2.xml->../../outside.xml"},
        {plain, shop({}, entry({}, {}, " enchantmentLevel=\"5\"")), {}}, "", QString());
}

void TestProfileGuess::guess()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QString, server);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir base(dir.filePath(QStringLiteral("base")));
    QVERIFY(base.mkpath(QStringLiteral("data/multisell")));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].section(QStringLiteral("->"), 0, 0);
        const QString path = base.filePath(name);
        // The parent is made first because writing a file does not create its folders. For a name
        // directly under base/ the path is ".", which already exists.
        QVERIFY(base.mkpath(QFileInfo(name).path()));
        if (names[i].contains(QStringLiteral("->"))) {
            // The target is stored as written, not joined to base, so that it stays relative to
            // the folder holding the link.
            const QByteArray target = QFile::encodeName(names[i].section(QStringLiteral("->"), 1));
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QVERIFY(filetest::writeBytes(path, contents[i]));
        }
    }
    const profile::Guess guess = profile::guessServer(base.filePath(QStringLiteral("data/multisell")));
    // The server is optional, and its name is asked for only when there is one; without a
    // suggestion the reason must be empty too.
    QCOMPARE(guess.server ? profile::name(*guess.server) : QString(), server);
    QCOMPARE(guess.why, why);
}

// A core application without a GUI is enough, so the test runs where there is no display.
QTEST_GUILESS_MAIN(TestProfileGuess)
#include "tst_profileguess.moc"
