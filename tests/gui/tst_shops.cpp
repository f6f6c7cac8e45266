// The shops window driven as a user would: opened from the editor on a
// made-up folder, its rows, the filter, where an item is used, opening a use
// in the editor on its line, files changed on disk while it is open, a shop
// saved from the editor, and the open button's menu.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/ShopFolderFixture.h"

#include "core/base/AppError.h"
#include "gui/FolderWatcher.h"
#include "gui/PlainText.h"
#include "gui/Unit5.h"

#include <QProgressBar>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

using namespace guitest;

namespace {

QTableView *view(const char *name)
{
    return child<QTableView>(Form5, name);
}

// The rows of a view as "cell|cell|…", the first `columns` columns.
QStringList rowsOf(QTableView *table, int columns)
{
    QStringList out;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << model->index(row, column).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// The editor up on the fixture's catalog, the made-up folder in the
// session's folder, and the shops window opened on it (or on `other` in
// the session's folder, made by then) with Ctrl+Shift+O.
QString openShops(Session &s, const QString &other = QString())
{
    writeCatalog(s.dir.filePath(QStringLiteral("items.ini")), 60,
                 {{1, QStringLiteral("Iron Sword")},
                  {2, QStringLiteral("Лёгкий щит")},
                  {57, QStringLiteral("Кусок руды")},
                  {58, QStringLiteral("Bow")}});
    s.startWithFile(s.dir.filePath(QStringLiteral("items.ini")));
    const QString folder = s.dir.filePath(QStringLiteral("shops"));
    if (!QDir().mkpath(folder) || !shopfixture::make(folder))
        qFatal("cannot make the folder of shops");
    const QString opened = other.isEmpty() ? folder : s.dir.filePath(other);
    QApplication::setActiveWindow(Form1);
    setNextFileName(opened);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    return opened;
}

bool scanned()
{
    return Form5 && !Form5->folder().isEmpty() && !Form5->isScanning();
}

// The rows of the shops view that are shops, with their ID.
QStringList shopRows()
{
    QStringList rows;
    for (const QString &row : rowsOf(view("shops"), 5)) {
        if (!row.section(u'|', 1, 1).isEmpty())
            rows << row;
    }
    return rows;
}

} // namespace

class TstShops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    void theFolderRowsAndFilter()
    {
        Session s;
        const QString folder = openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        QVERIFY(Form5->isVisible());
        QCOMPARE(Form5->folder(), folder);
        // File, shop ID, description or why it is no shop, entries, warnings;
        // sorted by file.
        QStringList rows;
        for (QString row : rowsOf(view("shops"), 5)) {
            QStringList cells = row.split(u'|');
            cells[2] = cells[2].left(12);
            rows << cells.join(u'|');
        }
        QCOMPARE(rows, QStringList({
                           QStringLiteral("3001.xml|3001|Weapons|2|0"),
                           QStringLiteral("broken.xml||Не список му||"),
                           QStringLiteral("loop||Пропущено: с||"),
                           QStringLiteral("other.xml||Не список му||"),
                           QStringLiteral("pipe.xml||Пропущено: н||"),
                           QStringLiteral("self.xml||Пропущено: с||"),
                           QStringLiteral("sub/3002.xml|3002|Ore trader|1|1"),
                       }));
        // Sorted by warnings, most first, with a click on the header.
        QTableView *shops = view("shops");
        shops->sortByColumn(4, Qt::DescendingOrder);
        QCOMPARE(shops->model()->index(0, 0).data().toString(), QStringLiteral("sub/3002.xml"));
        // The status counts what the filter shows, of all.
        QLabel *status = child<QLabel>(Form5, "status");
        const QString all = QStringLiteral("Магазинов: 2, с предупреждениями: 1; не магазинов или не читаются: 2; пропущено: 3");
        QCOMPARE(status->text(), all);
        QTest::keyClicks(child<QLineEdit>(Form5, "filter"), QStringLiteral("ore"));
        QCOMPARE(rowsOf(shops, 2), QStringList{QStringLiteral("sub/3002.xml|3002")});
        QCOMPARE(status->text(), QStringLiteral("Магазинов: 1 из 2, с предупреждениями: 1 из 1; "
                                                "не магазинов или не читаются: 0 из 2; пропущено: 0 из 3"));
        child<QLineEdit>(Form5, "filter")->clear();
        QCOMPARE(status->text(), all);
        QVERIFY(s.errors.isEmpty());
    }

    // The last change is read in UTC on the workers and shown in local time
    // (ctest runs this with a time zone three hours east of UTC).
    void lastChangeShownInLocalTime()
    {
        if (QDateTime::currentDateTime().offsetFromUtc() == 0)
            QSKIP("needs a local time other than UTC, as ctest gives it (TZ=MSK-3)");
        Session s;
        const QString folder = openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        const QDateTime changed = QFileInfo(QDir(folder).filePath(QStringLiteral("3001.xml"))).lastModified();
        QCOMPARE(view("shops")->model()->index(0, 0).data().toString(), QStringLiteral("3001.xml"));
        const QString shown = view("shops")->model()->index(0, 5).data().toString();
        QCOMPARE(shown, QLocale().toString(changed, QLocale::ShortFormat));
        QVERIFY(shown != QLocale().toString(changed.toUTC(), QLocale::ShortFormat));
    }

    void whereUsed_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("uses"); // file|line|entry|item|name|role|count|enchant
        QTest::addColumn<QString>("itemTip"); // hovering the first row's item ID

        const QStringList ore{QStringLiteral("3001.xml|8|1|57|Кусок руды|ингредиент|5|0"),
                              QStringLiteral("sub/3002.xml|4|7|57|Кусок руды|продукт|10|0")};
        QTest::newRow("by ID") << "57" << ore << "Кусок руды";
        QTest::newRow("by a part of the name") << "РУДЫ" << ore << "Кусок руды";
        QTest::newRow("an ID not in the catalog")
            << "9000" << QStringList{QStringLiteral("sub/3002.xml|5|7|9000|нет в каталоге|ингредиент|1|0")}
            << "Предмета 9000 нет в каталоге";
        QTest::newRow("nothing") << "zzz" << QStringList() << "";
    }

    void whereUsed()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, uses);
        QFETCH(QString, itemTip);
        Session s;
        openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        QLineEdit *where = child<QLineEdit>(Form5, "where");
        where->insert(search); // as pasted: the test's keys are Latin only
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(view("uses"), 8), uses, 5000);
        if (uses.isEmpty())
            return;
        // The mouse resting on the first row's item ID, and on its file.
        QTableView *table = view("uses");
        const auto tipAt = [table](int column) {
            return hintAt(table->viewport(), table->visualRect(table->model()->index(0, column)).center());
        };
        QCOMPARE(tipAt(3), itemTip);
        QCOMPARE(tipAt(0), QDir::toNativeSeparators(QDir(Form5->folder()).filePath(uses.constFirst().section(u'|', 0, 0))));
    }

    void aUseOpensInTheEditorOnItsLine()
    {
        Session s;
        const QString folder = openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        Form5->findUses(QStringLiteral("57"));
        QTableView *uses = view("uses");
        QCOMPARE(uses->model()->rowCount(), 2);
        const QRect cell = uses->visualRect(uses->model()->index(0, 0));
        // A double click as the system gives it: the first click, then the second.
        QTest::mouseClick(uses->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(uses->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Form1->shopFile(), QDir(folder).filePath(QStringLiteral("3001.xml")));
        QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("Weapons"));
        // File line 8 is the shop text's line 2, where item 57 is taken.
        QCOMPARE(shopText()->textCursor().blockNumber(), 1);
        QVERIFY(shopText()->textCursor().block().text().contains(QStringLiteral("id=\"57\"")));

        // Enter on a shop's row opens it too.
        QTableView *shops = view("shops");
        shops->setFocus();
        shops->setCurrentIndex(shops->model()->index(6, 0)); // sub/3002.xml
        QTest::keyClick(shops, Qt::Key_Return);
        QCOMPARE(Form1->shopFile(), QDir(folder).filePath(QStringLiteral("sub/3002.xml")));
        QVERIFY(s.errors.isEmpty());
    }

    void filesChangedOnDiskAreReadAgain()
    {
        Session s;
        const QString folder = openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        Form5->findUses(QStringLiteral("57"));
        const auto shopsRows = [] { return rowsOf(view("shops"), 5); };
        // A shop rewritten: three entries now, item 57 nowhere.
        QVERIFY(shopfixture::write(QDir(folder).filePath(QStringLiteral("sub/3002.xml")),
                                   "<list>\n"
                                   "<item id=\"1\"><production id=\"58\" count=\"1\" enchant=\"0\"/></item>\n"
                                   "<item id=\"2\"><production id=\"58\" count=\"2\" enchant=\"0\"/></item>\n"
                                   "<item id=\"3\"><production id=\"58\" count=\"3\" enchant=\"0\"/></item>\n"
                                   "</list>\n"));
        QTRY_VERIFY_WITH_TIMEOUT(shopsRows().contains(QStringLiteral("sub/3002.xml|3002||3|0")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(view("uses"), 2), QStringList{QStringLiteral("3001.xml|8")}, 5000);
        // A shop added, and a file removed.
        QVERIFY(shopfixture::write(QDir(folder).filePath(QStringLiteral("sub/3003.xml")),
                                   "<list><item id=\"1\"><production id=\"57\" count=\"4\" enchant=\"1\"/></item></list>"));
        QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("broken.xml"))));
        QTRY_VERIFY_WITH_TIMEOUT(shopsRows().contains(QStringLiteral("sub/3003.xml|3003||1|0")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shopsRows().join(u'\n').contains(QStringLiteral("broken.xml")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(view("uses"), 2),
                                  QStringList({QStringLiteral("3001.xml|8"), QStringLiteral("sub/3003.xml|1")}), 5000);
    }

    // The window watches the folders, not each file: whatever happens to a
    // file or a folder of it shows in the rows, and a shop written afterwards
    // into the folder the change left is seen too.
    void changesOnDiskShowInTheRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("present"); // a row that must be there
        QTest::addColumn<QString>("absent");  // no row may start with it
        QTest::addColumn<QString>("then");    // the folder a new shop goes to next

        QTest::newRow("rewritten in place") << "in place" << "sub/3002.xml|3002||3|0" << "sub/3002.xml|3002|Ore" << "sub";
        QTest::newRow("renamed over") << "renamed over" << "sub/3002.xml|3002||3|0" << "sub/3002.xml|3002|Ore" << "sub";
        QTest::newRow("a shop added") << "added" << "sub/3003.xml|3003||1|0" << "" << "sub";
        QTest::newRow("a shop removed") << "removed" << "sub/3002.xml|3002|Ore trader|1|1" << "3001.xml" << "";
        QTest::newRow("a folder moved in") << "folder moved in" << "new/3005.xml|3005||1|0" << "" << "new";
        QTest::newRow("an empty folder made") << "folder made" << "3001.xml|3001|Weapons|2|0" << "" << "made";
        QTest::newRow("a folder renamed") << "folder renamed" << "moved/3002.xml|3002|Ore trader|1|1" << "sub/" << "moved";
        QTest::newRow("a folder removed") << "folder removed" << "3001.xml|3001|Weapons|2|0" << "sub/" << "";
    }

    void changesOnDiskShowInTheRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        QFETCH(QString, then);
        QTemporaryDir dir;
        const QDir root(dir.filePath(QStringLiteral("shops")));
        QVERIFY(QDir().mkpath(root.path()) && shopfixture::make(root.path()));
        TForm5 window;
        window.setCatalog(std::make_shared<const Catalog>(shopfixture::catalog()));
        window.show();
        QSignalSpy finished(&window, &TForm5::scanFinished);
        window.showFolder(root.path());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !window.isScanning(), 10000);
        QTableView *table = child<QTableView>(&window, "shops");
        const auto rows = [table] { return rowsOf(table, 5); };
        QVERIFY(rows().contains(QStringLiteral("sub/3002.xml|3002|Ore trader|1|1")));
        // The folders with shops, and no file.
        QStringList watched = window.findChild<FolderWatcher *>()->folders();
        watched.sort();
        QCOMPARE(watched, QStringList({root.path(), root.filePath(QStringLiteral("sub"))}));

        const QByteArray three = "<list>\n"
                                 "<item id=\"1\"><production id=\"58\" count=\"1\" enchant=\"0\"/></item>\n"
                                 "<item id=\"2\"><production id=\"58\" count=\"2\" enchant=\"0\"/></item>\n"
                                 "<item id=\"3\"><production id=\"58\" count=\"3\" enchant=\"0\"/></item>\n"
                                 "</list>\n";
        const QByteArray one = "<list><item id=\"1\"><production id=\"57\" count=\"4\" enchant=\"1\"/></item></list>";
        const auto at = [&root](const char *name) { return root.filePath(QString::fromLatin1(name)); };
        if (change == QLatin1String("in place")) {
            QVERIFY(shopfixture::write(at("sub/3002.xml"), three));
        } else if (change == QLatin1String("renamed over")) {
            QVERIFY(shopfixture::write(at("sub/.3002.xml.new"), three));
            QCOMPARE(std::rename(QFile::encodeName(at("sub/.3002.xml.new")).constData(),
                                 QFile::encodeName(at("sub/3002.xml")).constData()),
                     0);
        } else if (change == QLatin1String("added")) {
            QVERIFY(shopfixture::write(at("sub/3003.xml"), one));
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(at("3001.xml")));
        } else if (change == QLatin1String("folder moved in")) {
            const QString outside = dir.filePath(QStringLiteral("new"));
            QVERIFY(QDir().mkpath(outside) && shopfixture::write(outside + QStringLiteral("/3005.xml"), one));
            QVERIFY(QDir().rename(outside, at("new")));
        } else if (change == QLatin1String("folder made")) {
            QVERIFY(QDir().mkpath(at("made")));
            QTest::qWait(FolderWatcher::kGatherMs * 3); // the files come after the folder
        } else if (change == QLatin1String("folder renamed")) {
            QVERIFY(QDir().rename(at("sub"), at("moved")));
        } else if (change == QLatin1String("folder removed")) {
            QVERIFY(QDir(at("sub")).removeRecursively());
        }
        const auto shown = [&] {
            const QStringList now = rows();
            return now.contains(present)
                   && (absent.isEmpty() || std::none_of(now.cbegin(), now.cend(), [&](const QString &row) {
                          return row.startsWith(absent);
                      }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        const QString next = root.filePath(then.isEmpty() ? QStringLiteral("3009.xml") : then + QStringLiteral("/3009.xml"));
        QVERIFY(shopfixture::write(next, one));
        const QString nextRow = (then.isEmpty() ? QString() : then + u'/') + QStringLiteral("3009.xml|3009||1|0");
        QTRY_VERIFY_WITH_TIMEOUT(rows().contains(nextRow), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isScanning(), 10000);
        QVERIFY(shown());
    }

    // A few thousand files in forty folders: forty-one watches (the folder
    // and its subfolders), none a file's; a file rewritten deep down shows.
    void aLargeFolderIsWatchedByItsFolders()
    {
        QTemporaryDir dir;
        constexpr int kTop = 10, kSub = 3, kPer = 100;
        QStringList folders{dir.path()};
        for (int t = 0; t < kTop; ++t) {
            folders << dir.filePath(QStringLiteral("t%1").arg(t));
            for (int u = 0; u < kSub; ++u) {
                const QString sub = dir.filePath(QStringLiteral("t%1/s%2").arg(t).arg(u));
                QVERIFY(QDir().mkpath(sub));
                folders << sub;
                for (int i = 0; i < kPer; ++i)
                    QVERIFY(shopfixture::write(QStringLiteral("%1/%2.xml").arg(sub).arg(i),
                                               "<list><item id=\"1\"><production id=\"58\" count=\"1\" "
                                               "enchant=\"0\"/></item></list>"));
            }
        }
        TForm5 window;
        window.setCatalog(std::make_shared<const Catalog>(shopfixture::catalog()));
        window.show();
        QSignalSpy finished(&window, &TForm5::scanFinished);
        window.showFolder(dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !window.isScanning(), 20000);
        QTableView *table = child<QTableView>(&window, "shops");
        QCOMPARE(table->model()->rowCount(), kTop * kSub * kPer);
        const QList<FolderWatcher *> watchers = window.findChildren<FolderWatcher *>();
        QCOMPARE(watchers.size(), 1);
        QStringList watched = watchers.first()->folders();
        watched.sort();
        folders.sort();
        QCOMPARE(watched, folders);
        for (const QFileSystemWatcher *qtWatcher : window.findChildren<QFileSystemWatcher *>())
            QVERIFY(qtWatcher->files().isEmpty());

        QVERIFY(shopfixture::write(dir.filePath(QStringLiteral("t9/s2/99.xml")),
                                   "<list><item id=\"1\"/><item id=\"2\"/></list>"));
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf(table, 5).contains(QStringLiteral("t9/s2/99.xml|99||2|2")), 10000);
    }

    void aSaveFromTheEditorShowsInItsRow_data()
    {
        QTest::addColumn<QString>("saveAs"); // in the session's folder
        QTest::addColumn<QStringList>("shops");
        QTest::addColumn<QStringList>("usesOf58"); // the files

        const QString weapons = QStringLiteral("3001.xml|3001|Weapons|2|0");
        const QString ore = QStringLiteral("sub/3002.xml|3002|Ore trader|1|1");
        QTest::newRow("over the shop opened")
            << "shops/sub/3002.xml" << QStringList{weapons, QStringLiteral("sub/3002.xml|3002|Ore and bows|2|1")}
            << QStringList{QStringLiteral("3001.xml"), QStringLiteral("sub/3002.xml")};
        QTest::newRow("as a new shop of the folder")
            << "shops/sub/3004.xml" << QStringList{weapons, ore, QStringLiteral("sub/3004.xml|3004|Ore and bows|2|1")}
            << QStringList{QStringLiteral("3001.xml"), QStringLiteral("sub/3004.xml")};
        QTest::newRow("outside the folder")
            << "elsewhere/3002.xml" << QStringList{weapons, ore} << QStringList{QStringLiteral("3001.xml")};
    }

    // The editor's save tells the shops window itself: the system may refuse
    // to watch a large folder, so the watcher is silenced here.
    void aSaveFromTheEditorShowsInItsRow()
    {
        QFETCH(QString, saveAs);
        QFETCH(QStringList, shops);
        QFETCH(QStringList, usesOf58);
        Session s;
        openShops(s);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        const QList<FolderWatcher *> watchers = Form5->findChildren<FolderWatcher *>();
        QCOMPARE(watchers.size(), 1);
        watchers.first()->blockSignals(true);
        Form5->findUses(QStringLiteral("58"));
        QCOMPARE(rowsOf(view("uses"), 1), QStringList{QStringLiteral("3001.xml")});

        // The shop opened from its row with Enter; a new description and an entry.
        QTableView *table = view("shops");
        table->setFocus();
        table->setCurrentIndex(table->model()->index(6, 0));
        QCOMPARE(table->currentIndex().data().toString(), QStringLiteral("sub/3002.xml"));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("Ore trader"));
        box("opt_shop_desc")->setText(QStringLiteral("Ore and bows"));
        box("prod_id")->setText(QStringLiteral("58"));
        box("prod_count")->setText(QStringLiteral("1"));
        inId(1)->setText(QStringLiteral("57"));
        inCount(1)->setText(QStringLiteral("3"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(plainText(shopText()).contains(QStringLiteral("<production id=\"58\"")));

        // Saved with Ctrl+S, the final check's Done pressed.
        const QString path = s.dir.filePath(saveAs);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        setNextFileName(path);
        whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
        QApplication::setActiveWindow(Form1);
        QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s.errors, QStringList());
        QCOMPARE(Form1->shopFile(), path);
        // The window is told before the save returns: a file of the folder
        // is being read again, one elsewhere is not looked at.
        QCOMPARE(Form5->isScanning(), saveAs.startsWith(QLatin1String("shops/")));
        QTRY_COMPARE_WITH_TIMEOUT(shopRows(), shops, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(view("uses"), 1), usesOf58, 5000);
        QVERIFY(scanned());
    }

    // A folder of many shops fills in batches as its files are read; the
    // cancel button stops the reading at once, keeping the rows read, and
    // no batch comes after it. Read again, every file is there.
    void aLargeFolderFillsAsReadAndStopsOnCancel()
    {
        QTemporaryDir dir;
        constexpr int kFiles = 1500;
        for (int i = 0; i < kFiles; ++i) {
            const QString sub = dir.filePath(QStringLiteral("%1").arg(i % 3));
            QVERIFY(QDir().mkpath(sub));
            const QByteArray bytes = "<list>\n<item id=\"1\"><production id=\"" + QByteArray::number(1 + i % 58)
                                     + "\" count=\"1\" enchant=\"0\"/></item>\n</list>\n";
            QVERIFY(shopfixture::write(QStringLiteral("%1/%2.xml").arg(sub).arg(i), bytes));
        }
        TForm5 window;
        window.setCatalog(std::make_shared<const Catalog>(shopfixture::catalog()));
        window.show();
        QAbstractItemModel *rows = child<QTableView>(&window, "shops")->model();
        int batches = 0;
        int rowsAtCancel = -1;
        QPushButton *cancel = child<QPushButton>(&window, "cancelScan");
        // A click once the first batch is in, as the user's comes: between
        // two events of the loop.
        const QMetaObject::Connection first = connect(rows, &QAbstractItemModel::rowsInserted, &window, [&] {
            if (++batches == 1) {
                QTimer::singleShot(0, &window, [&] {
                    QVERIFY(cancel->isVisible());
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    rowsAtCancel = rows->rowCount();
                });
            }
        });
        window.showFolder(dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(rowsAtCancel >= 0, 10000);
        QVERIFY(!window.isScanning());
        QVERIFY(!cancel->isVisible());
        QVERIFY(child<QLabel>(&window, "status")->text().endsWith(QStringLiteral("(чтение остановлено)")));
        QTest::qWait(300);
        QCOMPARE(rows->rowCount(), rowsAtCancel);
        QVERIFY(rowsAtCancel < kFiles);
        disconnect(first);

        QSignalSpy finished(&window, &TForm5::scanFinished);
        window.showFolder(dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
        QCOMPARE(rows->rowCount(), kFiles);
        QCOMPARE(window.index().fileCount(), kFiles);
        QCOMPARE(window.index().find({58}).size(), size_t(kFiles / 58));
        QVERIFY(!child<QProgressBar>(&window, "progress")->isVisible());
    }

    // What the walk does not read is said in its row: a link out of the
    // folder is skipped (grey), a subfolder that cannot be listed is an
    // error (red); a name that is not UTF-8 is read as itself, shown escaped.
    void whatTheWalkDoesNotRead()
    {
        Session s;
        const QByteArray at = QFile::encodeName(s.dir.filePath(QStringLiteral("hostile"))) + '/';
        // Root lists any folder, whatever its mode.
        const bool locking = ::geteuid() != 0;
        QVERIFY(::mkdir(at.constData(), 0755) == 0 && ::symlink("../shops", at + "out") == 0);
        QVERIFY(shopfixture::write(QFile::decodeName(at + "plain.xml"), shopfixture::k3002));
        const QByteArray odd = at + "bad\xff.xml";
        {
            QFile file;
            const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
            QCOMPARE(file.write(shopfixture::k3002), shopfixture::k3002.size());
        }
        if (locking)
            QVERIFY(::mkdir(at + "locked", 0) == 0);
        const auto cleanUp = qScopeGuard([&] {
            ::unlink(odd.constData()); // a name QDir would not find to remove
            ::chmod(at + "locked", 0755);
        });
        openShops(s, QStringLiteral("hostile"));
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), 10000);
        QStringList rows;
        QStringList expected{QStringLiteral("bad\\xff.xml|bad\\xff|Ore trader|1|1|black"),
                             QStringLiteral("out||Пропущено: ссылка ведёт на папку вне выбранной||") + QStringLiteral("|gray")};
        if (locking)
            expected.insert(1, QStringLiteral("locked||Папка не читается: %1||").arg(systemReason(EACCES)) + QStringLiteral("|darkRed"));
        expected.insert(locking ? 3 : 2, QStringLiteral("plain.xml|plain|Ore trader|1|1|black"));
        QTableView *shops = view("shops");
        for (int row = 0; row < shops->model()->rowCount(); ++row) {
            const QVariant color = shops->model()->index(row, 0).data(Qt::ForegroundRole);
            const QColor shown = color.isValid() ? color.value<QColor>() : QColor(Qt::black);
            rows << rowsOf(shops, 5).at(row) + u'|'
                        + (shown == QColor(Qt::gray)        ? QStringLiteral("gray")
                           : shown == QColor(Qt::darkRed) ? QStringLiteral("darkRed")
                                                          : QStringLiteral("black"));
        }
        QCOMPARE(rows, expected);
        if (!locking)
            qInfo("run as root: the row of a folder that cannot be listed is not shown here (tst_cli has it)");

        // Changed on disk, the file of that name is read again as itself, not taken for gone.
        {
            QFile file;
            const int fd = ::open(odd.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
            const QByteArray changed = QByteArray(shopfixture::k3002).replace("Ore trader", "Gem trader, new");
            QCOMPARE(file.write(changed), changed.size());
        }
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(shops, 5).at(0), QStringLiteral("bad\\xff.xml|bad\\xff|Gem trader, new|1|1"), 10000);
    }

    void theOpenButtonsMenu()
    {
        Session s;
        s.startWith(10);
        QMenu *menu = Form1->openMenu();
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, QStringList({QStringLiteral("Открыть магазин…"), QStringLiteral("Все магазины папки…"),
                                     QStringLiteral("Открыть папку сервера…")}));
        // Opened shops come next, the latest first, at most eight.
        for (int i = 1; i <= 9; ++i) {
            const QString path = s.dir.filePath(QStringLiteral("%1.xml").arg(i));
            QVERIFY(shopfixture::write(path, "<list/>"));
            Files->openFile(path);
        }
        texts.clear();
        for (const QAction *action : Form1->openMenu()->actions())
            texts << action->text();
        QCOMPARE(texts.size(), 3 + 1 + 8);
        QCOMPARE(texts.at(4), s.dir.filePath(QStringLiteral("9.xml")));
        QCOMPARE(texts.last(), s.dir.filePath(QStringLiteral("2.xml")));
        // Choosing one opens it.
        Form1->openMenu()->actions().last()->trigger();
        QCOMPARE(Form1->shopFile(), s.dir.filePath(QStringLiteral("2.xml")));
    }
};

QTEST_MAIN(TstShops)
#include "tst_shops.moc"
