// A folder of shops read as a whole: the rows of a made-up folder (shops, a
// broken file, a non-shop XML, link loops, a FIFO), and where an item is used,
// by ID and by a part of its name, with the exact places.

#include "ShopFolderFixture.h"

#include "core/ShopFolder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Result of the one walk that initTestCase() makes and the other slots read. The order is kept
// separately, because the index is asked by path, slot or item.
struct Scan
{
    shopfolder::Index index;
    QStringList order; // the paths as the walk gave them, relative
};

QString kindName(shopfolder::FileRow::Kind kind)
{
    switch (kind) {
    case shopfolder::FileRow::Kind::Shop:
        return QStringLiteral("shop");
    case shopfolder::FileRow::Kind::Error:
        return QStringLiteral("error");
    case shopfolder::FileRow::Kind::Skipped:
        return QStringLiteral("skipped");
    }
    return QString();
}

} // namespace

class TestShopFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walkOrder();
    void rows_data();
    void rows();
    void whereUsed_data();
    void whereUsed();
    void fileReadAgain();

private:
    QString relative(const QString &path) const { return QDir(m_dir->path()).relativeFilePath(path); }
    // Made in initTestCase() and kept for the life of the test object, since deleting a
    // QTemporaryDir removes the folder the stored paths point into.
    std::unique_ptr<QTemporaryDir> m_dir;
    Catalog m_catalog;
    Scan m_scan;
};

// Builds the folder and reads it once for the whole class. A QVERIFY that fails here makes Qt Test
// skip the other test slots, so they can rely on a filled index.
void TestShopFolder::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(shopfixture::make(m_dir->path()));
    m_catalog = shopfixture::catalog();
    // A path that comes with a note is recorded and not opened here, which matters for a FIFO:
    // opening one that has no writer would normally block. m_catalog has to be set before the
    // walk, as readShop() is handed it for each file.
    QVERIFY(shopfolder::walk(m_dir->path(), [this](const QString &path, const QString &note) {
        m_scan.order << relative(path);
        m_scan.index.put(note.isEmpty() ? shopfolder::readShop(path, &m_catalog) : shopfolder::skipped(path, note));
        return true;
    }));
}

void TestShopFolder::walkOrder()
{
    // Name order, a folder's files before its subfolders; the link back to
    // the folder is noted once and not followed; notes.txt is no shop file.
    QCOMPARE(m_scan.order, QStringList({QStringLiteral("3001.xml"), QStringLiteral("broken.xml"),
                                        QStringLiteral("other.xml"), QStringLiteral("pipe.xml"),
                                        QStringLiteral("self.xml"), QStringLiteral("loop"),
                                        QStringLiteral("sub/3002.xml")}));
}

void TestShopFolder::rows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shopId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("error"); // how the error or note starts

    QTest::newRow("own layout") << "3001.xml" << "shop" << "3001" << "Weapons" << 2 << 0 << "";
    QTest::newRow("of elsewhere, a warning") << "sub/3002.xml" << "shop" << "3002" << "Ore trader" << 1 << 1 << "";
    QTest::newRow("not well-formed") << "broken.xml" << "error" << "" << "" << 0 << 0
                                     << "Не список мультиселла: строка 3, столбец 7: Opening and ending tag mismatch";
    QTest::newRow("not a list") << "other.xml" << "error" << "" << "" << 0 << 0
                                << "Не список мультиселла: строка 1, столбец 1";
    QTest::newRow("FIFO") << "pipe.xml" << "skipped" << "" << "" << 0 << 0 << "Пропущено: не обычный файл";
    QTest::newRow("link to itself") << "self.xml" << "skipped" << "" << "" << 0 << 0
                                    << "Пропущено: ссылка ведёт по кругу";
    QTest::newRow("link to the folder") << "loop" << "skipped" << "" << "" << 0 << 0
                                        << "Пропущено: ссылка ведёт по кругу в уже";
}

void TestShopFolder::rows()
{
    QFETCH(QString, path);
    // The index is asked by full path, while the table names files relative to the temporary
    // folder. slotOf() gives -1 for an unknown path, so the slot is checked before row() uses it.
    const int slot = m_scan.index.slotOf(QDir(m_dir->path()).filePath(path));
    QVERIFY(slot >= 0);
    const shopfolder::FileRow &row = m_scan.index.row(slot);
    QTEST(kindName(row.kind), "kind");
    QTEST(row.shopId, "shopId");
    QTEST(row.description, "description");
    QTEST(int(row.entries), "entries");
    QTEST(int(row.warnings), "warnings");
    // The reason a file is refused is kept apart from its findings: broken.xml has an error and
    // still 0 findings.
    QCOMPARE(row.findings.size(), row.warnings);
    QFETCH(QString, error);
    // Any text starts with an empty one, so startsWith() alone would pass a shop that carries an
    // error; a row that expects none is tested for emptiness.
    QVERIFY2(error.isEmpty() ? row.error.isEmpty() : row.error.startsWith(error), qPrintable(row.error));
}

void TestShopFolder::whereUsed_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("uses"); // FILE:LINE:COLUMN: role ITEM count enchant (entry)

    const QStringList ore{QStringLiteral("3001.xml:8:2: ingredient 57 count 5 enchant 0 (1)"),
                          QStringLiteral("sub/3002.xml:4:16: production 57 count 10 enchant 0 (7)")};
    QTest::newRow("by ID") << "57" << ore;
    QTest::newRow("ID with blanks") << " 57 " << ore;
    QTest::newRow("by a part of the name") << "руды" << ore;
    QTest::newRow("name folded") << "КУСОК" << ore;
    QTest::newRow("names of two items, in file order")
        << "o" // Iron Sword, Кусок руды (Latin o only), Bow
        << QStringList{QStringLiteral("3001.xml:10:2: production 1 count 1 enchant 0 (1)"),
                       QStringLiteral("3001.xml:13:2: ingredient 58 count 2 enchant 0 (2)")};
    // A number is searched as the ID itself, so an item the catalog does not know is still found
    // where a shop uses it.
    QTest::newRow("ID not in the catalog") << "9000"
                                           << QStringList{QStringLiteral(
                                                  "sub/3002.xml:5:5: ingredient 9000 count 1 enchant 0 (7)")};
    QTest::newRow("used nowhere") << "60" << QStringList();
    QTest::newRow("no name holds it") << "zzz" << QStringList();
    // Every name holds an empty text, so a plain search by part of a name would match the whole
    // catalog; an empty search has to find nothing.
    QTest::newRow("empty") << "" << QStringList();
}

void TestShopFolder::whereUsed()
{
    QFETCH(QString, search);
    QStringList found;
    for (const shopfolder::Index::Hit &hit : m_scan.index.find(shopfolder::itemsFor(search, &m_catalog))) {
        const shopfolder::Use &u = hit.use;
        // Chained arg() calls fill the lowest marker left, so they have to stay in the order of %1
        // to %8. The hit gives a slot, and the row behind it the path.
        found << QStringLiteral("%1:%2:%3: %4 %5 count %6 enchant %7 (%8)")
                     .arg(relative(m_scan.index.row(hit.slot).path))
                     .arg(u.line)
                     .arg(u.column)
                     .arg(shopfolder::roleName(u.role))
                     .arg(u.item)
                     .arg(u.count)
                     .arg(u.enchant)
                     .arg(u.entry);
    }
    QTEST(found, "uses");
}

void TestShopFolder::fileReadAgain()
{
    // A file changed on disk and read again keeps its slot and replaces its
    // uses; a removed one leaves none.
    shopfolder::Index index = m_scan.index;
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("sub/3002.xml"));
    const int slot = index.slotOf(path);
    const qsizetype usesBefore = index.useCount();
    QVERIFY(shopfixture::write(path, "<list>\n<item id=\"1\"><production id=\"58\" count=\"1\" enchant=\"0\"/></item>\n</list>\n"));
    bool added = true;
    // The flag starts as true so that the next check proves put() cleared it: a path already known
    // is replaced in its slot, not added.
    QCOMPARE(index.put(shopfolder::readShop(path, &m_catalog), &added), slot);
    QVERIFY(!added);
    // The file had two uses, production 57 and ingredient 9000, and now has one, production 58. So
    // 57 is left in 3001.xml alone, while 58 is found in both files.
    QCOMPARE(index.useCount(), usesBefore - 1);
    QCOMPARE(index.find({57}).size(), size_t(1));
    QCOMPARE(index.find({58}).size(), size_t(2));
    QCOMPARE(index.row(slot).description, QString());
    QCOMPARE(index.remove(path), slot);
    QCOMPARE(index.find({58}).size(), size_t(1));
    QCOMPARE(index.slotOf(path), -1);
    // put() and remove() changed a copy of the index, but the file on disk is shared by the class,
    // so its first content goes back.
    QVERIFY(shopfixture::write(path, shopfixture::k3002));
}

QTEST_GUILESS_MAIN(TestShopFolder)
#include "tst_shopfolder.moc"
