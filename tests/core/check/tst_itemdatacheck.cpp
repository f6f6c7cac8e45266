// What only the server's item data tells the checks: an ID it does not hold
// is no item at all, and a product that does not stack with a count other
// than 1 is dropped by the decode family. The same shop against an
// items.ini of the same names gives none of it.

#include "core/catalog/Catalog.h"
#include "core/catalog/IniFile.h"
#include "core/check/ProfileCheck.h"
#include "core/check/ShopCheck.h"

#include <QtTest>

#include <limits>

namespace {

// Sparse IDs 1, 5 and 40: 1 does not stack, 5 does, 40 does not say.
const QByteArray kWeapons = "<list>\n"
                            "<item id=\"1\" type=\"Weapon\" name=\"Tin Spoon\"><set name=\"is_stackable\" val=\"false\"/></item>\n"
                            "</list>\n";
// ID 40 is listed before ID 5, and the file goes into a subfolder, so the catalog can depend
// neither on the order of the entries nor on a single file.
const QByteArray kOther = "<list>\n"
                          "<item id=\"40\" type=\"Armor\" name=\"Rope Belt\"/>\n"
                          "<item id=\"5\" type=\"EtcItem\" name=\"Moss Pebble\" additionalName=\"Damp\">"
                          "<set name=\"is_stackable\" val=\"true\"/></item>\n"
                          "</list>\n";
// The same names as an items.ini, which says nothing of stacking.
const QByteArray kIni = "[system]\nitemscount=40\n[items]\n1=Tin Spoon\n5=Moss Pebble [Damp]\n40=Rope Belt\n";

// The numbers at the line ends are the document lines that the findings quote. In an ingredient or
// production the id attribute begins at column 13 and, after a one-digit id, count begins at
// column 20. Adding or moving a line shifts the expected positions in findings_data.
const QString kShop = QStringLiteral("<list>\n"
                                     "<item id=\"1\">\n"
                                     "<ingredient id=\"5\" count=\"10\" enchant=\"0\"/>\n"  // 3: stacks
                                     "<ingredient id=\"3\" count=\"1\" enchant=\"0\"/>\n"   // 4: no item (between IDs)
                                     "<production id=\"1\" count=\"2\" enchant=\"0\"/>\n"   // 5: does not stack, 2
                                     "</item>\n"
                                     "<item id=\"2\">\n"
                                     "<ingredient id=\"1\" count=\"2\" enchant=\"0\"/>\n"   // 8: an ingredient: no matter
                                     "<ingredient id=\"41\" count=\"1\" enchant=\"0\"/>\n"  // 9: past the highest ID
                                     "<production id=\"1\" count=\"1\" enchant=\"0\"/>\n"   // 10: one: loaded
                                     "<production id=\"40\" count=\"7\" enchant=\"0\"/>\n"  // 11: stacking not said
                                     "<production id=\"5\" count=\"3\" enchant=\"0\"/>\n"   // 12: stacks
                                     "</item>\n"
                                     "</list>\n");

// Turns a finding into one comparable line, such as "5:20: warning: English | Russian". The values
// go into one arg call, so a percent sign inside a message is not taken for a placeholder. Without
// a Russian text the bar is left out, and a missing translation therefore shows up as a
// difference.
QStringList linesOf(const std::vector<shopcheck::Finding> &findings)
{
    QStringList out;
    for (const shopcheck::Finding &f : findings) {
        QString line = QStringLiteral("%1:%2: %3: %4")
                           .arg(QString::number(f.line), QString::number(f.column), shopcheck::severityName(f.severity), f.message);
        if (!f.messageRu.isEmpty())
            line += QStringLiteral(" | ") + f.messageRu;
        out << line;
    }
    return out;
}

} // namespace

class TestItemDataCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findings_data();
    void findings();

private:
    // Removed from disk when the object is destroyed. It is declared ahead of the catalogs, so it
    // outlives them.
    QTemporaryDir m_dir;
    Catalog m_itemData;
    Catalog m_ini;
};

// Runs once before the tests and fills both catalogs, which findings() then only reads. If a check
// here fails, Qt Test does not run the tests at all.
void TestItemDataCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("item data"));
    // mkpath creates the missing parent as well, so this one call makes both folders.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/more")));
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("/weapons.xml"), kWeapons},
                                      std::pair{QStringLiteral("/more/other.xml"), kOther}}) {
        // The file object lives for one round of the loop. Its destructor closes and flushes the
        // file, so both files are complete on disk before the folder is loaded.
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    m_itemData = Catalog::load(folder);
    QVERIFY(m_itemData.holdsServerItems());
    // The rows run from 0 to the highest ID, 40, which makes 41. ID 40 stands only in the file in
    // the subfolder, so this also proves that the subfolder was read.
    QCOMPARE(m_itemData.rowCount(), 41);
    m_ini = Catalog::fromIni(IniFile::fromBytes(kIni));
    QVERIFY(!m_ini.holdsServerItems());
}

void TestItemDataCheck::findings_data()
{
    QTest::addColumn<bool>("itemData");
    QTest::addColumn<QString>("server"); // empty: the final check's and --check's own checks
    QTest::addColumn<QStringList>("expected");

    const QString spoon = QStringLiteral("5:20: warning: production 1 (Tin Spoon): count \"2\": the item does not stack in "
                                         "the server's data (a server of the decode family drops this production) | "
                                         "production 1 (Tin Spoon): count \"2\": по данным сервера предмет не складывается "
                                         "(сервер семейства decode отбрасывает этот production)");
    // Builds the English and the Russian text from one id, so the two cannot drift apart. The
    // tails are what a family adds about the outcome; they stay empty where it says nothing more.
    const auto notItem = [](int line, const QString &id, const QString &tail, const QString &tailRu) {
        return QStringLiteral("%1:13: warning: ingredient id \"%2\" is not an item of the server's data%3 | "
                              "ingredient: id \"%2\" — нет такого предмета в данных сервера%4")
            .arg(QString::number(line), id, tail, tailRu);
    };
    // ID 3 lies in a gap between known IDs and 41 beyond the highest one. Both get the same words,
    // unlike the items.ini findings below.
    const QStringList kept{notItem(4, QStringLiteral("3"), QString(), QString()),
                           notItem(9, QStringLiteral("41"), QString(), QString())};

    QTest::newRow("item data, the checks of no family")
        << true << QString() << QStringList{kept[0], spoon, kept[1]};
    // For decode the production finding moves from the count at 5:20 to the element at 5:1, since
    // the whole production is dropped.
    QTest::newRow("item data, decode: dropped")
        << true << QStringLiteral("decode")
        << QStringList{notItem(4, QStringLiteral("3"), QStringLiteral(": the server drops this ingredient"),
                               QStringLiteral(": сервер отбрасывает этот ingredient")),
                       QStringLiteral("5:1: warning: production 1: the server drops this production: the item does not "
                                      "stack and its count is 2 | production 1: сервер отбрасывает этот production: "
                                      "предмет не складывается, а его count — 2"),
                       notItem(9, QStringLiteral("41"), QStringLiteral(": the server drops this ingredient"),
                               QStringLiteral(": сервер отбрасывает этот ingredient"))};
    // The others read stacking nowhere: only what is no item.
    for (const char *server : {"enchant", "numbered", "long", "exact"})
        QTest::addRow("item data, %s", server) << true << QString::fromLatin1(server) << kept;

    // In items.ini ID 3 is within itemscount=40 but has no line, so it counts as listed under
    // "Error!". ID 41 is past that count and is reported with the range instead.
    const QString listedAs = QStringLiteral("4:13: warning: ingredient id \"3\" is not an item of the catalog (item 3 is listed "
                                            "as \"Error!\") | ingredient: id \"3\" — нет такого предмета в каталоге (предмет 3 "
                                            "указан как \"Error!\")");
    const QString pastEnd = QStringLiteral("9:13: warning: ingredient id \"41\" is not an item of the catalog (IDs 1 to 40) | "
                                           "ingredient: id \"41\" — нет такого предмета в каталоге (ID от 1 до 40)");
    // No stacking finding appears in either row: items.ini cannot say whether item 1 stacks, and
    // decode does not guess.
    QTest::newRow("items.ini, the checks of no family") << false << QString() << QStringList{listedAs, pastEnd};
    QTest::newRow("items.ini, decode") << false << QStringLiteral("decode") << QStringList{listedAs, pastEnd};
}

void TestItemDataCheck::findings()
{
    QFETCH(bool, itemData);
    QFETCH(QString, server);
    QFETCH(QStringList, expected);

    const Catalog &catalog = itemData ? m_itemData : m_ini;
    // The largest possible number, so that no limit on findings can shorten the lists compared
    // below.
    constexpr qsizetype kAll = std::numeric_limits<qsizetype>::max();
    std::vector<shopcheck::Finding> found;
    // Two entry points are tested. The checks of no family hand over each finding through a
    // callback and return counts; the family checks return the findings in a result.
    if (server.isEmpty()) {
        const shopcheck::Counts counts =
            shopcheck::check(kShop, catalog, kAll, [&found](shopcheck::Finding &&f) { found.push_back(std::move(f)); });
        // Every finding expected in these rows is a warning, so their number must equal the length
        // of the list. A row that expects an error would need another comparison.
        QCOMPARE(counts.warnings, qsizetype(expected.size()));
    } else {
        const std::optional<profile::Server> family = profile::fromName(server);
        // The name comes from the table and may be misspelled. This check ends the test before the
        // empty optional is used.
        QVERIFY(family);
        found = profilecheck::check(*family, u"3001.xml", kShop.toUtf8(), kShop, catalog, kAll).findings;
    }
    QCOMPARE(linesOf(found), expected);
}

QTEST_GUILESS_MAIN(TestItemDataCheck)
#include "tst_itemdatacheck.moc"
