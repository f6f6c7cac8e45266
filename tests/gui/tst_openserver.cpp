// A server's data folder taken as one, from the editor (Ctrl+Shift+F, the
// question answered through the error box's hooks) and as the command line's
// --server-folder hands it over: its item data becomes the catalog, its
// shops show in the shops window, and both are remembered.

#include "tests/support/GuiTestSupport.h"

#include "tests/support/FileTestSupport.h"

#include "core/catalog/CatalogLocation.h"
#include "core/folder/ServerFolder.h"
#include "core/io/SettingsFile.h"
#include "gui/Unit5.h"

using namespace guitest;

namespace {

// A made-up server: its shops read enchantmentLevel, its item data names
// the items they use.
void makeServer(const QDir &root)
{
    const bool made = root.mkpath(QStringLiteral("data/multisell")) && root.mkpath(QStringLiteral("data/stats/items"))
                      && filetest::writeBytes(root.filePath(QStringLiteral("data/multisell/3001.xml")),
                                              "<list>\n  <item>\n    <ingredient id=\"57\" count=\"10\"/>\n"
                                              "    <production id=\"120\" count=\"1\" enchantmentLevel=\"3\"/>\n"
                                              "  </item>\n</list>\n")
                      && filetest::writeBytes(root.filePath(QStringLiteral("data/stats/items/00001-00199.xml")),
                                              "<list>\n  <item id=\"57\" type=\"EtcItem\" name=\"Кусок руды\"/>\n"
                                              "  <item id=\"120\" type=\"Weapon\" name=\"Oakwood Staff\"/>\n</list>\n");
    if (!made)
        qFatal("cannot make the server's folder");
}

QString remembered(const char *key)
{
    return settingsfile::read(userSettingsPath(), QString::fromLatin1(key)).value;
}

} // namespace

class TstOpenServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void fromTheEditor_data()
    {
        QTest::addColumn<QString>("chosen"); // under the session's folder; empty: the dialog cancelled
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("taken");
        QTest::newRow("confirmed") << QStringLiteral("brightmoor") << true << true << true;
        QTest::newRow("declined") << QStringLiteral("brightmoor") << false << true << false;
        QTest::newRow("the folder dialog cancelled") << QString() << false << false << false;
        QTest::newRow("a folder that holds neither") << QStringLiteral("empty") << true << false << false;
    }

    void fromTheEditor()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(bool, taken);
        Session s;
        s.startWith(10);
        const QDir root(s.dir.filePath(QStringLiteral("brightmoor")));
        makeServer(root);
        QVERIFY(QDir(s.dir.path()).mkpath(QStringLiteral("empty")));
        const QString folder = chosen.isEmpty() ? QString() : s.dir.filePath(chosen);
        const QString shops = root.filePath(QStringLiteral("data/multisell"));
        const QString items = root.filePath(QStringLiteral("data/stats/items"));
        setNextFileName(folder);
        setNextAnswer(yes);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(Form1->isActiveWindow());
        QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);

        const QString question =
            QStringLiteral("Папка сервера %1.\n\nМагазины: %2\nДанные предметов: %3\nСемейство серверов: decode (её "
                           "магазины используют enchantmentLevel)\n\nОткрыть магазины и взять данные предметов как каталог?")
                .arg(root.path(), shops, items);
        QCOMPARE(s.notices, asked ? QStringList{question} : QStringList());
        if (chosen == u"empty") {
            QCOMPARE(s.errors, QStringList{QStringLiteral("В папке %1 нет ни магазинов, ни данных предметов.").arg(folder)});
        } else {
            QCOMPARE(s.errors, QStringList());
        }
        if (!taken) {
            QVERIFY(!Form5 || !Form5->isVisible());
            QCOMPARE(Form3->catalog().rowCount(), 11); // the 10 items of the start
            QCOMPARE(remembered("files/server-folder"), QString());
            return;
        }
        QTRY_VERIFY(Form5 && Form5->isVisible());
        QCOMPARE(Form5->folder(), shops);
        // The item data, read while the program runs, is the catalog of every window.
        QTRY_COMPARE(Form3->catalog().rowCount(), 121);
        QCOMPARE(Form3->catalog().name(120), QStringLiteral("Oakwood Staff"));
        QTRY_VERIFY(!Form5->isScanning());
        QCOMPARE(remembered("files/server-folder"), root.path());
        QCOMPARE(remembered("files/shops-folder"), shops);
        // The next choice starts there.
        QCOMPARE(Files->serverFolder(), root.path());
    }

    // --server-folder: found before the windows, read as the catalog at the
    // start, its shops shown once the editor is up, with no question.
    void fromTheCommandLine()
    {
        Session s;
        const QDir root(s.dir.filePath(QStringLiteral("brightmoor")));
        makeServer(root);
        s.windows->setServerFolder(serverfolder::find(root.filePath(QStringLiteral("data"))));
        ss->show();
        ss->Timer1Timer();
        QCOMPARE(Form3->catalog().rowCount(), 121);
        QCOMPARE(Form3->catalog().name(57), QStringLiteral("Кусок руды"));
        QTRY_VERIFY(Form5 && Form5->isVisible());
        QCOMPARE(Form5->folder(), root.filePath(QStringLiteral("data/multisell")));
        QTRY_VERIFY(!Form5->isScanning());
        QCOMPARE(s.notices, QStringList());
        QCOMPARE(s.errors, QStringList());
        QCOMPARE(remembered("files/server-folder"), root.filePath(QStringLiteral("data")));
    }
};

QTEST_MAIN(TstOpenServer)
#include "tst_openserver.moc"
