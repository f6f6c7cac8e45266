// A folder of shops read as a whole: the rows of a made-up folder (shops, a
// broken file, a non-shop XML, link loops, a FIFO), and where an item is used,
// by ID and by a part of its name, with the exact places.

#include "tests/support/ShopFolderFixture.h"

#include "core/base/AppError.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"
#include "core/folder/ShopReading.h"
#include "core/folder/WhereUsed.h"
#include "tests/support/DocumentMaker.h"
#include "tests/support/ShopRows.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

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

// While it lives, this thread is held to folders' modes as anyone is, root
// too: the two capabilities that read any folder are lowered from its
// effective set (and raised again after; they stay permitted).
class HeldToModes
{
public:
    HeldToModes()
    {
        m_held = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_held)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        m_held = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~HeldToModes()
    {
        if (m_held)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    HeldToModes(const HeldToModes &) = delete;
    HeldToModes &operator=(const HeldToModes &) = delete;
    bool held() const { return m_held; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_held = false;
};

} // namespace

class TestShopFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walkOrder();
    void walkStaysInside();
    void rows_data();
    void rows();
    void whereUsed_data();
    void whereUsed();
    void fileReadAgain();
    void onePassReadsAsTheStepsDo_data();
    void onePassReadsAsTheStepsDo();
    void onePassReadsMadeDocumentsAsTheStepsDo();
    void readFilesInTheOrderFound_data();
    void readFilesInTheOrderFound();
    void readFilesStops_data();
    void readFilesStops();
    void readFilesThrowsWhatItsPartsThrow_data();
    void readFilesThrowsWhatItsPartsThrow();

private:
    QString relative(const QString &path) const { return QDir(m_dir->path()).relativeFilePath(path); }
    std::unique_ptr<QTemporaryDir> m_dir;
    Catalog m_catalog;
    Scan m_scan;
};

void TestShopFolder::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(shopfixture::make(m_dir->path()));
    m_catalog = shopfixture::catalog();
    // As the window reads it: walked while the workers read, taken in order.
    QVERIFY(shopfolder::readFiles(
        [this](const std::function<bool(shopfolder::Found &&)> &put) {
            shopfolder::walk(m_dir->path(), put);
        },
        &m_catalog,
        [this](shopfolder::ScannedFile &&file) {
            m_scan.order << relative(file.row.path);
            m_scan.index.put(std::move(file));
            return true;
        },
        nullptr, 3));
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

// What leads out of the folder is noted and not followed; a subfolder that
// cannot be listed, or the folder itself, is a fault, an error row.
void TestShopFolder::walkStaysInside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray at = QFile::encodeName(dir.path()) + '/';
    QVERIFY(::mkdir(at + "in", 0755) == 0 && ::mkdir(at + "in/locked", 0) == 0 && ::mkdir(at + "in/z", 0755) == 0);
    QVERIFY(::symlink("/proc", at + "in/proc") == 0 && ::symlink("..", at + "in/up") == 0
            && ::symlink("z", at + "in/a") == 0 && ::symlink(at + "in/z", at + "in/y") == 0);
    QVERIFY(shopfixture::write(dir.filePath(QStringLiteral("in/z/z.xml")), shopfixture::k3002));
    const auto cleanUp = qScopeGuard([&] { ::chmod(at + "in/locked", 0755); });
    const auto walked = [](const QString &folder) {
        QStringList out;
        const HeldToModes held;
        if (!held.held())
            return QStringList{QStringLiteral("cannot lower this thread's capabilities")};
        shopfolder::walk(folder, [&](shopfolder::Found &&found) {
            const shopfolder::ScannedFile row = shopfolder::readFound(found, nullptr);
            out << QDir(folder).relativeFilePath(found.path) + u' ' + kindName(row.row.kind) + u' ' + found.note;
            return true;
        });
        return out;
    };
    const QString outside = QStringLiteral("skipped Пропущено: ссылка ведёт на папку вне выбранной");
    const QString inside = QStringLiteral("skipped Пропущено: ссылка на папку внутри выбранной, её файлы читаются под их собственным путём");
    const QString locked = QStringLiteral("error Папка не читается: %1").arg(systemReason(EACCES));
    QCOMPARE(walked(dir.filePath(QStringLiteral("in"))),
             QStringList({QStringLiteral("a ") + inside, QStringLiteral("locked ") + locked,
                          QStringLiteral("proc ") + outside, QStringLiteral("up ") + outside,
                          QStringLiteral("y ") + inside, QStringLiteral("z/z.xml shop ")}));
    QCOMPARE(walked(dir.filePath(QStringLiteral("in/locked"))), QStringList{QStringLiteral(". ") + locked});
    QCOMPARE(walked(QStringLiteral("/proc")),
             QStringList{QStringLiteral(". error Пропущено: системная папка (/proc, /sys, /dev), её не читают")});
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
    const int slot = m_scan.index.slotOf(QDir(m_dir->path()).filePath(path));
    QVERIFY(slot >= 0);
    const shopfolder::FileRow &row = m_scan.index.row(slot);
    QTEST(kindName(row.kind), "kind");
    QTEST(row.shopId, "shopId");
    QTEST(row.description, "description");
    QTEST(int(row.entries), "entries");
    QTEST(int(row.warnings), "warnings");
    QCOMPARE(row.findings.size(), row.warnings);
    QFETCH(QString, error);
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
    QTest::newRow("ID not in the catalog") << "9000"
                                           << QStringList{QStringLiteral(
                                                  "sub/3002.xml:5:5: ingredient 9000 count 1 enchant 0 (7)")};
    QTest::newRow("used nowhere") << "60" << QStringList();
    QTest::newRow("no name holds it") << "zzz" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void TestShopFolder::whereUsed()
{
    QFETCH(QString, search);
    QStringList found;
    for (const shopfolder::Index::Hit &hit : m_scan.index.find(shopfolder::itemsFor(search, &m_catalog))) {
        const shopfolder::Use &u = hit.use;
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
    QCOMPARE(index.put(shopfolder::readShop(path, &m_catalog), &added), slot);
    QVERIFY(!added);
    QCOMPARE(index.useCount(), usesBefore - 1);
    QCOMPARE(index.find({57}).size(), size_t(1));
    QCOMPARE(index.find({58}).size(), size_t(2));
    QCOMPARE(index.row(slot).description, QString());
    QCOMPARE(index.remove(path), slot);
    QCOMPARE(index.find({58}).size(), size_t(1));
    QCOMPARE(index.slotOf(path), -1);
    QVERIFY(shopfixture::write(path, shopfixture::k3002));
}

namespace {

using docmaker::Seeded;

// The one pass and the steps, on the same bytes: the same row and uses.
void compareReadings(const QByteArray &bytes, const Catalog *catalog)
{
    const QString path = QStringLiteral("/shops/3003.xml");
    const QStringList once = shoprows::described(
        shopfolder::detail::readShopBytes(bytes, path, catalog, shopfolder::detail::Passes::One));
    const QStringList steps = shoprows::described(
        shopfolder::detail::readShopBytes(bytes, path, catalog, shopfolder::detail::Passes::InSteps));
    if (once != steps)
        qWarning().noquote() << "document:" << QString::fromUtf8(bytes.toPercentEncoding(" <>/=\"'!-?:;&#[]"));
    QCOMPARE(once, steps);
}

} // namespace

// What the folder's one pass makes of a file is what opening and the checks
// make of it on their own: a table of what it may take wrongly.
void TestShopFolder::onePassReadsAsTheStepsDo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray own = multisell::fileBytes(multisell::documentText(QStringLiteral("Weapons"), shopfixture::shop3001Text()));
    QTest::newRow("own layout") << own;
    QTest::newRow("own layout, no description")
        << multisell::fileBytes(multisell::documentText(QString(), shopfixture::shop3001Text()));
    QByteArray broken = own;
    broken.replace("</item>", "</itm>");
    QTest::newRow("own layout, not well-formed") << broken;
    QByteArray twoComments = own;
    twoComments.replace("<!-- Weapons -->", "<!-- a --> <!-- b -->");
    QTest::newRow("own layout, two comments as the description") << twoComments;
    QByteArray creditTwice = own;
    const qsizetype creditEnd = own.indexOf("-->") + 3;
    creditTwice.replace("<!-- Weapons -->", own.mid(own.indexOf("<!--"), creditEnd - own.indexOf("<!--")));
    QTest::newRow("own layout, the credit as the description") << creditTwice;
    QTest::newRow("of elsewhere") << shopfixture::k3002;
    QTest::newRow("two comments before the list") << QByteArray("<!--a--><!--b--><list><item id=\"1\"/></list>");
    QTest::newRow("a comment of spaces") << QByteArray("<!-- --><list/>");
    QTest::newRow("CR line ends") << QByteArray("<!-- x\ry -->\r<list>\r<item id=\"1\">\r<production id=\"2\" count=\"1\" enchant=\"0\"/>\r</item>\r</list>\r");
    QTest::newRow("DOCTYPE with an entity")
        << QByteArray("<!DOCTYPE list [<!ENTITY e \"57\">]>\n<list><item id=\"1\"><production id=\"&e;\" count=\"1\" enchant=\"0\"/></item></list>");
    QTest::newRow("plain DOCTYPE") << QByteArray("<!DOCTYPE list>\n<list><item id=\"1\"/></list>");
    QTest::newRow("processing instruction") << QByteArray("<?pi x?>\n<list><?pi?><item id=\"1\"/></list>");
    QTest::newRow("CDATA part-way") << QByteArray("<list><item id=\"1\"><production id=\"57\" count=\"1\" enchant=\"0\"/></item>"
                                                  "<![CDATA[x]]><item id=\"1\"/></list>");
    QTest::newRow("references in values") << QByteArray("<list><item id=\"&#52;\"><ingredient id=\"5&#55;\" count=\"&#x31;\" enchant=\"0\"/></item></list>");
    QTest::newRow("namespaces") << QByteArray("<list xmlns:p=\"urn:x\"><p:item id=\"1\"/><item p:id=\"2\"/></list>");
    QTest::newRow("not a list") << QByteArray("<config><item id=\"57\"/></config>");
    QTest::newRow("empty list") << QByteArray("<list/>");
    QTest::newRow("UTF-16 with a mark") << docmaker::fileBytes(QString::fromUtf8(shopfixture::k3002), true);
    QTest::newRow("Windows-1251 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- \xCF\xF0\xE8 -->\n<list/>");
    QTest::newRow("not UTF-8") << QByteArray("<list>\n<!-- \xFF -->\n</list>");
    QTest::newRow("text after the list") << QByteArray("<list/>x");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("duplicate and unknown items") << QByteArray("<list><item id=\"1\"><ingredient id=\"9000\" count=\"0\" enchant=\"-1\"/></item>"
                                                               "<item id=\"01\"><production id=\"x\"/></item><item/></list>");
}

void TestShopFolder::onePassReadsAsTheStepsDo()
{
    QFETCH(QByteArray, bytes);
    compareReadings(bytes, &m_catalog);
    compareReadings(bytes, nullptr);
}

// The same over documents made by seeded edits of sound ones (the fuzz
// target's maker), in UTF-8 and in UTF-16.
void TestShopFolder::onePassReadsMadeDocumentsAsTheStepsDo()
{
    Seeded pick(2027);
    for (int i = 0; i < 3000; ++i) {
        compareReadings(docmaker::fileBytes(docmaker::edited(pick), i % 4 == 3), &m_catalog);
        if (QTest::currentTestFailed())
            return;
    }
}

// A folder of many files read on several workers: every file, in the order
// found, whatever the number of workers; skipped entries keep their place.
void TestShopFolder::readFilesInTheOrderFound_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("files");
    QTest::addColumn<qint64>("budget");
    const qint64 all = shopfolder::readingBudget();
    QTest::newRow("nothing to read") << 4 << 0 << all;
    QTest::newRow("one file, many workers") << 16 << 1 << all;
    QTest::newRow("one worker") << 1 << 200 << all;
    QTest::newRow("more workers than cores") << 32 << 200 << all;
    // The memory budget shared by the workers: files wait for room, in
    // order, and one larger than all of it is read alone; none fails, and
    // the answer is the same on any number of workers.
    QTest::newRow("a budget below any file, 2 workers") << 2 << 200 << qint64(1);
    QTest::newRow("a budget below any file, 64 workers") << 64 << 200 << qint64(1);
    QTest::newRow("room for about two files, 64 workers") << 64 << 200 << 2 * shopfolder::readingCost(1500);
}

void TestShopFolder::readFilesInTheOrderFound()
{
    QFETCH(int, threads);
    QFETCH(int, files);
    QFETCH(qint64, budget);
    QTemporaryDir dir;
    std::vector<shopfolder::Found> found;
    for (int i = 0; i < files; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.xml").arg(i, 4, 10, QChar(u'0')));
        // Files of different sizes, so that they are read out of order.
        QByteArray bytes = "<list>\n";
        for (int k = 0; k < (i * 37) % 50; ++k)
            bytes += QByteArray("<item id=\"") + QByteArray::number(k) + "\"><production id=\"" + QByteArray::number(i) + "\" count=\"1\" enchant=\"0\"/></item>\n";
        bytes += "</list>\n";
        QVERIFY(shopfixture::write(path, bytes));
        found.push_back({path, i % 10 == 9 ? QStringLiteral("skipped") : QString()});
    }
    QStringList taken;
    QVERIFY(shopfolder::readFiles(found, &m_catalog, [&](shopfolder::ScannedFile &&file) {
        taken << file.row.path + (file.row.kind == shopfolder::FileRow::Kind::Skipped ? QStringLiteral(" ") + file.row.error : QString());
        // Each file's own product, read from that file.
        if (file.row.kind == shopfolder::FileRow::Kind::Shop && !file.uses.empty()
            && file.uses.front().item != QFileInfo(file.row.path).baseName().toInt())
            taken << QStringLiteral("wrong uses");
        return true;
    }, nullptr, threads, budget));
    QStringList expected;
    for (const shopfolder::Found &f : found)
        expected << f.path + (f.note.isEmpty() ? QString() : QStringLiteral(" ") + f.note);
    QCOMPARE(taken, expected);
}

// Reading ends early when the taker says so or the stop flag is set: no
// file after that is taken, and the finder is told to stop finding.
void TestShopFolder::readFilesStops_data()
{
    QTest::addColumn<bool>("byFlag");
    QTest::newRow("the taker stops") << false;
    QTest::newRow("the stop flag") << true;
}

void TestShopFolder::readFilesStops()
{
    QFETCH(bool, byFlag);
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("3001.xml"));
    std::atomic_bool stop{false};
    std::atomic_int puts{0};
    bool finderToldToStop = false;
    int taken = 0;
    const bool whole = shopfolder::readFiles(
        [&](const std::function<bool(shopfolder::Found &&)> &put) {
            // Far more than are taken: the finder must hear that no more are wanted.
            for (int i = 0; i < 1'000'000; ++i) {
                if (!put({path, QString()})) {
                    finderToldToStop = true;
                    return;
                }
                ++puts;
            }
        },
        &m_catalog,
        [&](shopfolder::ScannedFile &&) {
            ++taken;
            if (taken == 5 && byFlag)
                stop = true;
            return byFlag || taken < 5;
        },
        &stop, 4);
    QVERIFY(!whole);
    QCOMPARE(taken, 5);
    QVERIFY(finderToldToStop);
    QVERIFY(puts < 1'000'000);
}

// Out of memory in the finder or the taker ends the reading and is thrown
// to the caller once every thread has ended, not left to end the program.
void TestShopFolder::readFilesThrowsWhatItsPartsThrow_data()
{
    QTest::addColumn<bool>("finderThrows");
    QTest::newRow("the finder") << true;
    QTest::newRow("the taker") << false;
}

void TestShopFolder::readFilesThrowsWhatItsPartsThrow()
{
    QFETCH(bool, finderThrows);
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("3001.xml"));
    int taken = 0;
    const auto read = [&] {
        shopfolder::readFiles(
            [&](const std::function<bool(shopfolder::Found &&)> &put) {
                for (int i = 0; i < 100; ++i) {
                    if (!put({path, QString()}))
                        return;
                }
                if (finderThrows)
                    throw std::bad_alloc();
            },
            &m_catalog,
            [&](shopfolder::ScannedFile &&) {
                if (++taken == 50 && !finderThrows)
                    throw std::bad_alloc();
                return true;
            },
            nullptr, 4);
    };
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, read());
    QCOMPARE(taken, finderThrows ? 100 : 50);
}

QTEST_GUILESS_MAIN(TestShopFolder)
#include "tst_shopfolder.moc"
