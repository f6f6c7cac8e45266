// Which items.ini the program reads: the named one, the user's own, or the
// one beside the executable, with the user's folders in a temporary place.

#include "FileTestSupport.h"
#include "core/CatalogLocation.h"

#include <QtTest>

#include <memory>

// Checks which path catalogPath() and userCatalogPath() return once the user's folders and the
// current folder point into a temporary tree. initTestCase() remembers the real environment once;
// Qt Test then runs init() before and cleanup() after each test function and each data row, so a
// row starts with an empty config folder. lookUpOrder() builds the user's entry a row names and
// compares the paths, while homeWithoutXdgConfigHome() takes one variable away and relies on HOME.
class TestCatalogLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lookUpOrder_data();
    void lookUpOrder();
    void homeWithoutXdgConfigHome();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    QByteArray m_oldConfigHome;
    QByteArray m_oldHome;
};

void TestCatalogLocation::initTestCase()
{
    // The program's own name: the user's catalog must not move with it.
    QCoreApplication::setApplicationName(QStringLiteral("Tradeloom maker"));
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_oldHome = qgetenv("HOME");
    m_oldCurrent = QDir::currentPath();
}

void TestCatalogLocation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Just "config" and "work" are created. "home" is a path that HOME names but that does not
    // exist yet, so the test that falls back to HOME begins without a user's catalog.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("work"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
}

void TestCatalogLocation::cleanup()
{
    // The process has to leave the temporary tree before m_dir.reset() deletes it, otherwise its
    // current folder would be gone.
    QDir::setCurrent(m_oldCurrent);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    qputenv("HOME", m_oldHome);
    m_dir.reset();
}

void TestCatalogLocation::lookUpOrder_data()
{
    // userEntry: what sits at config/tradeloom-maker/items.ini ("" for nothing).
    // explicitPath: the --catalog argument, relative to the folder "work".
    // expected: "named", "user" or "program".
    QTest::addColumn<QString>("userEntry");
    QTest::addColumn<QString>("explicitPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing of the user's: beside the program") << "" << "" << "program";
    QTest::newRow("the user's catalog") << "file" << "" << "user";
    QTest::newRow("the user's folder without items.ini") << "folder only" << "" << "program";
    QTest::newRow("the user's catalog under the application name is not it") << "app-named" << "" << "program";
    QTest::newRow("a folder in the user's place: reported, not skipped") << "folder" << "" << "user";
    QTest::newRow("a dangling link in the user's place: reported, not skipped") << "dangling link" << "" << "user";
    QTest::newRow("named before the user's") << "file" << "named.ini" << "named";
    QTest::newRow("named and missing: still the named one") << "file" << "missing.ini" << "named";
    QTest::newRow("named with dots in the path") << "" << "../work/./named.ini" << "named";
}

void TestCatalogLocation::lookUpOrder()
{
    QFETCH(QString, userEntry);
    QFETCH(QString, explicitPath);
    QFETCH(QString, expected);

    const QString configDir = m_dir->filePath(QStringLiteral("config"));
    const QString userFolder = configDir + QStringLiteral("/tradeloom-maker");
    const QString userFile = userFolder + QStringLiteral("/items.ini");
    // Each kind of entry needs the parent folder, which is why "folder only" has no branch of its
    // own below: this step already produces it.
    if (!userEntry.isEmpty())
        QVERIFY(QDir().mkpath(userFolder));
    if (userEntry == QLatin1String("file")) {
        QVERIFY(filetest::writeBytes(userFile, "[items]\nitemscount=1\n1=Mine\n"));
    } else if (userEntry == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(userFile));
    } else if (userEntry == QLatin1String("dangling link")) {
        // The target gone.ini is not created, so a plain existence test that follows the link
        // would say no. The row expects the user's path all the same.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone.ini")), userFile));
    } else if (userEntry == QLatin1String("app-named")) {
        QVERIFY(QDir().mkpath(configDir + QStringLiteral("/Tradeloom maker")));
        QVERIFY(filetest::writeBytes(configDir + QStringLiteral("/Tradeloom maker/items.ini"), "[items]\n"));
    }
    QVERIFY(filetest::writeBytes(m_dir->filePath(QStringLiteral("work/named.ini")), "[items]\n"));

    QString want;
    // fileName() drops the folders the argument was written with: "../work/./named.ini" gives
    // "named.ini", so the wanted result is the absolute path in "work" without the dots.
    if (expected == QLatin1String("named"))
        want = m_dir->filePath(QStringLiteral("work/")) + QFileInfo(explicitPath).fileName();
    else if (expected == QLatin1String("user"))
        want = userFile;
    else
        want = QCoreApplication::applicationDirPath() + QStringLiteral("/items.ini");

    QCOMPARE(catalogPath(explicitPath), want);
    // Compared in each row, because the user's path must not depend on what exists there or on an
    // explicit path.
    QCOMPARE(userCatalogPath(), userFile);
}

// Without XDG_CONFIG_HOME the user's catalog is in ~/.config.
void TestCatalogLocation::homeWithoutXdgConfigHome()
{
    qunsetenv("XDG_CONFIG_HOME");
    const QString userFile = m_dir->filePath(QStringLiteral("home/.config/tradeloom-maker/items.ini"));
    QCOMPARE(userCatalogPath(), userFile);
    // With no file under home/.config yet, the lookup falls through to the program's folder. The
    // same call is repeated after the file is written and must then give the user's path.
    QCOMPARE(catalogPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/items.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(userFile).path()));
    QVERIFY(filetest::writeBytes(userFile, "[items]\n"));
    QCOMPARE(catalogPath(), userFile);
}

QTEST_GUILESS_MAIN(TestCatalogLocation)
#include "tst_cataloglocation.moc"
