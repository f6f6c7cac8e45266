// The shops and the item data found inside a server's data folder, over
// made-up layouts.

#include "core/folder/ServerFolder.h"

#include "tests/support/FileTestSupport.h"

#include <QtTest>

#include <unistd.h>

using serverfolder::Found;

// Lays out small trees of files, folders and links in a temporary folder, runs
// serverfolder::find() on a path in them, and compares the folders and the fault it reports, then
// the text serverfolder::refusal() makes of that result. One table holds layouts in which
// something is found, the other those that are refused. Rows give paths relative to the temporary
// root, and the test bodies make them absolute, because the root's name differs on each run. The
// fault type is declared to Qt's meta-type system so that it can be a column of a table.
Q_DECLARE_METATYPE(Found::Fault)

namespace {

const QByteArray kShop = "<?xml version='1.0' encoding='utf-8'?>\n<list>\n  <item id=\"1\">\n"
                         "    <ingredient id=\"57\" count=\"10\" enchant=\"0\"/>\n"
                         "    <production id=\"100\" count=\"1\" enchant=\"0\"/>\n  </item>\n</list>\n";
const QByteArray kItems = "<?xml version='1.0' encoding='utf-8'?>\n<list>\n"
                          "  <item id=\"100\" type=\"Weapon\" name=\"Oakwood Staff\">\n"
                          "    <set name=\"is_stackable\" val=\"false\"/>\n  </item>\n</list>\n";
// Well-formed XML with the same list root as the shop and item samples, so the root element alone
// cannot tell the three kinds apart.
const QByteArray kSkills = "<list>\n  <skill id=\"1\" name=\"Quick Step\"/>\n</list>\n";

// Makes `entries` under `root`: "path=shop", "path=items", "path=skills",
// "path=text", "path=folder", or "path->target" for a link.
bool make(const QString &root, const QStringList &entries)
{
    // Entries are made in order and the first failure ends the work, leaving what was already made
    // to the caller's temporary folder.
    const QDir dir(root);
    for (const QString &entry : entries) {
        // For "chosen->real" the arrow is at 6, so the link is "chosen" and the target, from 8 on,
        // is "real".
        if (const qsizetype arrow = entry.indexOf(QStringLiteral("->")); arrow > 0) {
            const QString path = dir.filePath(entry.left(arrow));
            // The target is stored as written, so a relative one is resolved from the link's own
            // folder: "srv/shops->../outside/shops" leads to outside/shops under the root.
            if (!dir.mkpath(QFileInfo(path).path())
                || ::symlink(QFile::encodeName(entry.mid(arrow + 2)).constData(), QFile::encodeName(path).constData()) != 0)
                return false;
            continue;
        }
        const QString path = dir.filePath(entry.section(u'=', 0, 0));
        const QString kind = entry.section(u'=', 1);
        if (kind == u"folder") {
            if (!dir.mkpath(path))
                return false;
            continue;
        }
        // A kind not named here falls through to plain text, so a misspelt one makes a notes file
        // instead of failing. Such bytes are not XML, even under a name ending in .xml.
        const QByteArray bytes = kind == u"shop" ? kShop : kind == u"items" ? kItems : kind == u"skills" ? kSkills : "notes\n";
        if (!dir.mkpath(QFileInfo(path).path()) || !filetest::writeBytes(path, bytes))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot of the same name ending in _data
// first, to fill the rows.
class TestServerFolder : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void refusals_data();
    void refusals();
};

void TestServerFolder::find_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("chosen"); // under the layout's root
    QTest::addColumn<QString>("shops");  // under the layout's root; empty: none
    QTest::addColumn<QString>("items");

    // The folder multisell/items has a name that suggests item data but holds a shop, so a search
    // going by folder names would go wrong here.
    const QStringList server{
        QStringLiteral("brightmoor/readme.txt=text"),
        QStringLiteral("brightmoor/gamedata/config.xml=text"),
        QStringLiteral("brightmoor/gamedata/xml/multisell/3001.xml=shop"),
        QStringLiteral("brightmoor/gamedata/xml/multisell/custom/3002.xml=shop"),
        QStringLiteral("brightmoor/gamedata/xml/multisell/items/3003.xml=shop"),
        QStringLiteral("brightmoor/gamedata/xml/skills/00001-00099.xml=skills"),
        QStringLiteral("brightmoor/gamedata/xml/stats/items/00100-00199.xml=items"),
        QStringLiteral("brightmoor/gamedata/xml/stats/items/00200-00299.xml=items"),
        QStringLiteral("brightmoor/gamedata/xsd/multisell.xsd=text"),
    };
    QTest::newRow("a server's layout, from its top") << server << QStringLiteral("brightmoor")
                                                     << QStringLiteral("brightmoor/gamedata/xml/multisell")
                                                     << QStringLiteral("brightmoor/gamedata/xml/stats/items");
    QTest::newRow("from a folder inside it") << server << QStringLiteral("brightmoor/gamedata/xml")
                                             << QStringLiteral("brightmoor/gamedata/xml/multisell")
                                             << QStringLiteral("brightmoor/gamedata/xml/stats/items");
    // Items are expected empty because stats/items lies beside the chosen folder, not under it:
    // the search goes down, never up.
    QTest::newRow("the shops folder itself")
        << server << QStringLiteral("brightmoor/gamedata/xml/multisell") << QStringLiteral("brightmoor/gamedata/xml/multisell")
        << QString();
    QTest::newRow("items only") << QStringList{QStringLiteral("data/weapons/a.xml=items"), QStringLiteral("data/notes.xml=text")}
                                << QStringLiteral("data") << QString() << QStringLiteral("data/weapons");
    // The folder aaa sorts first, but its shop is three levels below srv while traders is two, so
    // a depth-first search in name order would choose wrongly.
    QTest::newRow("the shallowest shops folder wins")
        << QStringList{QStringLiteral("srv/aaa/deeper/still/1.xml=shop"), QStringLiteral("srv/zzz/traders/7.xml=shop"),
                       QStringLiteral("srv/zzz/goods/1.xml=items")}
        << QStringLiteral("srv") << QStringLiteral("srv/zzz/traders") << QStringLiteral("srv/zzz/goods");
    // The shop comes last by name, so neither the skills file nor the unreadable XML before it may
    // settle what the folder is.
    QTest::newRow("a shop among other XML files")
        << QStringList{QStringLiteral("srv/mixed/a.xml=skills"), QStringLiteral("srv/mixed/b.xml=text"),
                       QStringLiteral("srv/mixed/c.xml=shop")}
        << QStringLiteral("srv") << QStringLiteral("srv/mixed") << QString();
    // The answer keeps the link's name, chosen/shops, and is not resolved to real/shops.
    QTest::newRow("a chosen link to the folder is followed")
        << QStringList{QStringLiteral("real/shops/1.xml=shop"), QStringLiteral("chosen->real")}
        << QStringLiteral("chosen") << QStringLiteral("chosen/shops") << QString();
    // Covers both a link to a folder and a link to a single file; both targets hold matching data,
    // yet just srv/own counts.
    QTest::newRow("links inside it are not")
        << QStringList{QStringLiteral("outside/shops/1.xml=shop"), QStringLiteral("outside/items/1.xml=items"),
                       QStringLiteral("srv/shops->../outside/shops"), QStringLiteral("srv/items/a.xml->../../outside/items/1.xml"),
                       QStringLiteral("srv/own/2.xml=items")}
        << QStringLiteral("srv") << QString() << QStringLiteral("srv/own");
    // The empty items column would fail if .git were entered, since the only item data lies there.
    QTest::newRow("version control folders are not entered")
        << QStringList{QStringLiteral("srv/.svn/shops/1.xml=shop"), QStringLiteral("srv/.git/items/1.xml=items"),
                       QStringLiteral("srv/multisell/5.xml=shop")}
        << QStringLiteral("srv") << QStringLiteral("srv/multisell") << QString();
}

void TestServerFolder::find()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, chosen);
    QFETCH(QString, shops);
    QFETCH(QString, items);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(make(dir.path(), entries));
    const QDir root(dir.path());
    const Found found = serverfolder::find(root.filePath(chosen));
    QCOMPARE(found.fault, Found::Fault::None);
    QCOMPARE(found.folder, root.filePath(chosen));
    // An empty column is compared with an empty string, as filePath() of an empty name would give
    // the root's path instead.
    QCOMPARE(found.shops, shops.isEmpty() ? QString() : root.filePath(shops));
    QCOMPARE(found.items, items.isEmpty() ? QString() : root.filePath(items));
    QVERIFY(serverfolder::refusal(found).isEmpty());
}

void TestServerFolder::refusals_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Found::Fault>("fault");
    QTest::addColumn<QString>("message"); // %1: the folder chosen

    // The %1 stays in the text until refusals() fills it, since the temporary path is not known
    // while rows are built.
    const QString neither = QStringLiteral("В папке %1 нет ни магазинов, ни данных предметов");
    QTest::newRow("other files only")
        << QStringList{QStringLiteral("srv/readme.txt=text"), QStringLiteral("srv/xml/skills.xml=skills"),
                       QStringLiteral("srv/xml/notes.xml=text"), QStringLiteral("srv/empty=folder")}
        << QStringLiteral("srv") << Found::Fault::HoldsNeither << neither;
    QTest::newRow("an empty folder") << QStringList{QStringLiteral("srv=folder")} << QStringLiteral("srv")
                                     << Found::Fault::HoldsNeither << neither;
    QTest::newRow("shops only through a link")
        << QStringList{QStringLiteral("outside/1.xml=shop"), QStringLiteral("srv/shops->../outside")}
        << QStringLiteral("srv") << Found::Fault::HoldsNeither << neither;
    // The file lies seven folders below srv. The fault is the same as for an empty folder, but the
    // message must admit that part of the tree was not looked at.
    QTest::newRow("shops deeper than the search goes")
        << QStringList{QStringLiteral("srv/1/2/3/4/5/6/7/1.xml=shop")} << QStringLiteral("srv") << Found::Fault::HoldsNeither
        << QStringLiteral("В папке %1 не найдено ни магазинов, ни данных предметов (просмотрена не вся: она слишком велика)");
    QTest::newRow("no such folder") << QStringList() << QStringLiteral("gone") << Found::Fault::NotAFolder
                                    << QStringLiteral("%1 — не папка (или её нет)");
    // The file is a sound shop, yet a file chosen in place of a folder is refused.
    QTest::newRow("a file") << QStringList{QStringLiteral("1.xml=shop")} << QStringLiteral("1.xml")
                            << Found::Fault::NotAFolder << QStringLiteral("%1 — не папка (или её нет)");
}

void TestServerFolder::refusals()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, chosen);
    QFETCH(Found::Fault, fault);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(make(dir.path(), entries));
    const QString path = QDir(dir.path()).filePath(chosen);
    const Found found = serverfolder::find(path);
    QCOMPARE(found.fault, fault);
    QVERIFY(found.shops.isEmpty());
    QVERIFY(found.items.isEmpty());
    QCOMPARE(serverfolder::refusal(found), message.arg(path));
}

// Runs without a GUI application, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServerFolder)
#include "tst_serverfolder.moc"
