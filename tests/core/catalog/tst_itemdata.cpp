// The server's item data read as the catalog, and the items.ini made from it.

#include "tests/support/FileTestSupport.h"
#include "core/base/Translations.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/ItemData.h"
#include "core/catalog/NameSearch.h"

#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name the tests expect for a row that has no item, such as a gap between two IDs.
const QString kError = QStringLiteral("Error!");

// The names from row 1 up, so the list's element i belongs to ID i + 1 and row 0 is left out: a
// catalog of 9 rows gives 8 names.
QStringList namesOf(const Catalog &catalog)
{
    QStringList names;
    for (int r = 1; r < catalog.rowCount(); ++r)
        names << catalog.name(r);
    return names;
}

// Numbered like namesOf(); a row without a type gives an empty string, which keeps both lists in
// step.
QStringList typesOf(const Catalog &catalog)
{
    QStringList types;
    for (int r = 1; r < catalog.rowCount(); ++r)
        types << catalog.type(r);
    return types;
}

// "path-after-the-folder: note" for each note, in the walk's order.
QStringList notesOf(const Catalog &catalog, const QString &folder)
{
    // Paths are made relative to the folder because the temporary folder's name differs from run
    // to run.
    QStringList notes;
    for (const itemdata::Note &note : catalog.itemDataNotes())
        notes << QDir(folder).relativeFilePath(note.path) + QStringLiteral(": ") + note.text;
    return notes;
}

} // namespace

// QtTest calls init() before each test function and each data row, so none sees files that another
// has put down.
class TestItemData : public QObject
{
    Q_OBJECT

private slots:
    // The notes in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void init();
    void folder();
    void singleFile_data();
    void singleFile();
    void roundTrip_data();
    void roundTrip();
    void lineBreakRefused();
    void stopped();

private:
    QString put(const QString &name, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestItemData::init()
{
    // The assignment also deletes the folder of the test before, as QTemporaryDir removes its
    // folder when destroyed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes a file below the temporary folder, making missing subfolders, and returns its full path
// for Catalog::load(). A failure ends the program through qFatal, since QVERIFY returns without a
// value and cannot be used in a function that has a result.
QString TestItemData::put(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    if (!filetest::writeBytes(path, bytes))
        qFatal("cannot write the test's file");
    return path;
}

// A folder of a few files with sparse IDs, across a subfolder, with the kinds
// of file that give nothing: each skipped with its note (a folder's files
// before its subfolders), the rows exact, the first of two equal IDs kept.
void TestItemData::folder()
{
    const QString root = m_dir->filePath(QStringLiteral("stats/items"));
    put(QStringLiteral("stats/items/00100-00199.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<list>\n"
        "\t<item id=\"2\" type=\"Weapon\" name=\"Tin Spoon\">\n"
        "\t\t<set name=\"weight\" val=\"10\"/>\n"
        "\t\t<set name=\"is_stackable\" val=\"false\"/>\n"
        "\t</item>\n"
        "\t<item id=\"5\" type=\"EtcItem\" name=\"Moss Pebble\" additionalName=\"Damp\">\n"
        "\t\t<set name=\"is_stackable\" val=\"true\"/>\n"
        "\t</item>\n"
        "</list>\n");
    // Item 8 sets the height of the catalog. The second 5 loses to the one in the parent folder,
    // which is read first, and the items with ID 0 and ID "x" are the 2 that the file's note
    // counts.
    put(QStringLiteral("stats/items/deep/more.xml"),
        "<list><item id=\"8\" type=\"Armor\" name=\"Войлочная шапка\"/>"
        "<item id=\"5\" type=\"Armor\" name=\"A second five\"/>"
        "<item id=\"0\" name=\"No zero\"/><item name=\"No ID\" id=\"x\"/></list>\n");
    // Row 3 must stay empty although its item was begun: a broken file in a folder gives no rows.
    put(QStringLiteral("stats/items/broken.xml"), "<list><item id=\"3\" name=\"Half\">\n");
    put(QStringLiteral("stats/items/shop.xml"), "<list><item id=\"4\"><ingredient id=\"2\" count=\"1\"/></item></list>\n");
    put(QStringLiteral("stats/items/readme.txt"), "not looked at\n");
    // Opening a FIFO plainly for reading waits for a writer, and none ever comes here, so a reader
    // that did so would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.xml")).constData(), 0600), 0);
    // The target is relative to the link's own folder, so the link points at itself.
    QCOMPARE(::symlink("loop.xml", QFile::encodeName(root + QStringLiteral("/loop.xml")).constData()), 0);

    const Catalog catalog = Catalog::load(root);
    QVERIFY(catalog.isItemData());
    QCOMPARE(catalog.readFault(), IniFile::ReadFault::None);
    QCOMPARE(catalog.rowCount(), 9); // the highest ID plus one
    QCOMPARE(namesOf(catalog), (QStringList{kError, "Tin Spoon", kError, kError, "Moss Pebble [Damp]", kError, kError,
                                            "Войлочная шапка"}));
    QVERIFY(catalog.hasTypes());
    // Row 5 is still "EtcItem", so the later "Armor" item of that ID has not changed the type
    // either.
    QCOMPARE(typesOf(catalog), (QStringList{"", "Weapon", "", "", "EtcItem", "", "", "Armor"}));
    QCOMPARE(catalog.stackable(2), std::optional<bool>(false));
    QCOMPARE(catalog.stackable(5), std::optional<bool>(true));
    // No value is not the same as false: item 8 says nothing of stacking, and row 3 has no item at
    // all.
    QCOMPARE(catalog.stackable(8), std::nullopt);
    QCOMPARE(catalog.stackable(3), std::nullopt);
    // By name alone "deep" would come between "broken.xml" and "loop.xml"; it is last because
    // subfolders follow the files. readme.txt gets no note.
    QCOMPARE(notesOf(catalog, root),
             (QStringList{"broken.xml: Skipped: a broken file (line 2, column 1: Premature end of document.)",
                          "loop.xml: Skipped: a link that loops",
                          "pipe.xml: Skipped: not a regular file (a FIFO, a socket or a device)",
                          "shop.xml: Skipped: not item data",
                          "deep/more.xml: Items skipped for want of an ID from 1 to 10000000 or a name: 2"}));
    QVERIFY2(catalog.notice().contains(QStringLiteral("Item data files with notes: 5.")), qPrintable(catalog.notice()));

    // Finding by name works on it as on an items.ini, both ways alike.
    const NameSearch search(catalog, u"PEBBLE [d");
    // The text differs in case from the name and runs on into the bracketed addition, "Moss Pebble
    // [Damp]".
    QCOMPARE(search.findFrom(1), 5);
    QCOMPARE(search.walkFrom(1), 5);
    QCOMPARE(NameSearch(catalog, u"шапк").findFrom(1), 8);
}

void TestItemData::singleFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("itemData");
    QTest::addColumn<IniFile::ReadFault>("fault");
    QTest::addColumn<QStringList>("names");

    // A byte order mark comes first, and ID 3 stands before ID 1: rows go by ID, not by place in
    // the file, and the gap at 2 is filled.
    QTest::newRow("item data") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<list><item id=\"3\" name=\"Three\"/>"
                                             "<item id=\"1\" name=\"One\"/></list>\n")
                               << true << IniFile::ReadFault::None << QStringList{"One", kError, "Three"};
    // Such a character takes two UTF-16 units. In the next row 2046 letters and one pair make 2048
    // units, so a plain cut at 2047 would leave half a pair; the whole pair goes and 2046 letters
    // stay.
    QTest::newRow("characters beyond the first plane")
        << QByteArray("<list><item id=\"1\" name=\"Gem \xF0\x9F\x92\x8E \xD0\xBA\xD0\xB0\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x8C\"/></list>")
        << true << IniFile::ReadFault::None << QStringList{QString::fromUtf8("Gem \xF0\x9F\x92\x8E камень")};
    // Cut at 2047 UTF-16 code units, never inside a character.
    QTest::newRow("a name past the bound")
        << QByteArray("<list><item id=\"1\" name=\"" + QByteArray(2046, 'a') + "\xF0\x9F\x92\x8E\"/></list>") << true
        << IniFile::ReadFault::None << QStringList{QString(2046, u'a')};
    // Unlike in a folder, where the file is skipped with a note, a fault in a file loaded by
    // itself is the catalog's own fault.
    QTest::newRow("broken") << QByteArray("<list><item id=\"1\" name=\"One\"></list>") << true
                            << IniFile::ReadFault::Unreadable << QStringList{kError};
    QTest::newRow("a list of no items") << QByteArray("<list><item id=\"1\"/></list>") << true
                                        << IniFile::ReadFault::Unreadable << QStringList{kError};
    // XML of another kind is no item data: read as the INI it is not.
    QTest::newRow("another root") << QByteArray("<shops><item id=\"1\" name=\"One\"/></shops>") << false
                                  << IniFile::ReadFault::None << QStringList{kError};
    // A "<list>" inside a value does not make the file item data.
    QTest::newRow("an items.ini") << QByteArray("[system]\nitemscount=2\n[items]\n2=<list>\n") << false
                                  << IniFile::ReadFault::None << QStringList{kError, "<list>"};
}

void TestItemData::singleFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, itemData);
    QFETCH(IniFile::ReadFault, fault);
    QFETCH(QStringList, names);

    // The file is called items.xml even for the INI row, so the content decides how it is read.
    const Catalog catalog = Catalog::load(put(QStringLiteral("items.xml"), bytes));
    QCOMPARE(catalog.isItemData(), itemData);
    QCOMPARE(catalog.readFault(), fault);
    QCOMPARE(namesOf(catalog), names);
    QCOMPARE(catalog.hasTypes(), false);
}

// The items.ini made from item data reads back, through the INI reader, as
// the same rows: names with Cyrillic, "=", ";", quotes and blanks at the ends.
void TestItemData::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Plain", "Ключ от амбара", "a = b", "; not a comment", "x;y", "[not a section]",
                             " leading", "trailing\t", "\"quoted\"", "'single'", "\"half", "\"", "=", "  "})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestItemData::roundTrip()
{
    QFETCH(QString, name);
    QString escaped = name.toHtmlEscaped();
    // XML turns a plain tab in an attribute into a space, so it goes in as a character reference.
    // This must follow toHtmlEscaped(), which would turn the "&" into "&amp;".
    escaped.replace(u'\t', QStringLiteral("&#9;"));
    put(QStringLiteral("data/a.xml"),
        QStringLiteral("<list><item id=\"2\" name=\"Two\"/><item id=\"6\" name=\"%1\"/></list>").arg(escaped).toUtf8());
    const Catalog data = Catalog::load(m_dir->filePath(QStringLiteral("data")));
    // Checked before writing, so that a name lost in the XML is not blamed on the items.ini.
    QCOMPARE(data.name(6), name);

    QString refusal;
    const std::optional<QByteArray> ini = itemdata::itemsIni(data, refusal);
    QVERIFY2(ini, qPrintable(refusal));
    const Catalog back = Catalog::load(put(QStringLiteral("items.ini"), *ini));
    QVERIFY(!back.isItemData());
    QCOMPARE(back.readFault(), IniFile::ReadFault::None);
    QCOMPARE(back.countFault(), Catalog::CountFault::None);
    QCOMPARE(back.rowCount(), data.rowCount());
    // The gaps at 1, 3, 4 and 5 must come back as gaps too.
    QCOMPARE(namesOf(back), namesOf(data));
}

// A name no line can hold is refused, not written otherwise.
void TestItemData::lineBreakRefused()
{
    // A character reference keeps the line break; a plain one in an attribute would be read as a
    // space.
    put(QStringLiteral("data/a.xml"), "<list><item id=\"4\" name=\"two&#10;lines\"/></list>");
    const Catalog data = Catalog::load(m_dir->filePath(QStringLiteral("data")));
    QCOMPARE(data.name(4), QStringLiteral("two\nlines"));
    QString refusal;
    QCOMPARE(itemdata::itemsIni(data, refusal), std::nullopt);
    QCOMPARE(refusal, QStringLiteral("the name of item 4 holds a line break, which an items.ini line cannot hold"));
}

// Told to stop (the splash closed), the reading gives up: what it returns is
// for no one, and says so.
void TestItemData::stopped()
{
    put(QStringLiteral("data/a.xml"), "<list><item id=\"1\" name=\"One\"/></list>");
    // Set before the load begins, so the outcome does not hang on timing.
    const std::atomic_bool stop{true};
    const Catalog catalog = Catalog::load(m_dir->filePath(QStringLiteral("data")), {}, &stop);
    QCOMPARE(catalog.readFault(), IniFile::ReadFault::Stopped);
}

// Makes a QCoreApplication, which initTestCase() needs, without asking for a display.
QTEST_GUILESS_MAIN(TestItemData)
#include "tst_itemdata.moc"
