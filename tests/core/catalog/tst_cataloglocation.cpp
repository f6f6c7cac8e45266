// Which items.ini the program reads: the named one, the user's own, the
// administrator's, or the one that comes with the program (beside it, or the
// installed sample), with every place in a temporary folder.

#include "tests/support/FileTestSupport.h"
#include "core/catalog/CatalogLocation.h"

#include <QtTest>

#include <memory>

class TestCatalogLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lookUpOrder_data();
    void lookUpOrder();
    void standardPlaces();
    void homeWithoutXdgConfigHome();
    void draftFolderTakesOverTheOldOne();

private:
    // Puts what `entry` says at `path`: "" nothing, "file", "folder",
    // "dangling link".
    bool make(const QString &entry, const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    QByteArray m_oldConfigHome;
    QByteArray m_oldDataHome;
    QByteArray m_oldHome;
};

void TestCatalogLocation::initTestCase()
{
    // The program's own name: the user's catalog must not move with it.
    QCoreApplication::setApplicationName(QStringLiteral("Tradeloom maker"));
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    m_oldHome = qgetenv("HOME");
    m_oldCurrent = QDir::currentPath();
}

void TestCatalogLocation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("work"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
}

void TestCatalogLocation::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    qputenv("HOME", m_oldHome);
    m_dir.reset();
}

bool TestCatalogLocation::make(const QString &entry, const QString &path)
{
    if (entry.isEmpty())
        return true;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (entry == QLatin1String("file"))
        return filetest::writeBytes(path, "[items]\n");
    if (entry == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (entry == QLatin1String("dangling link"))
        return QFile::link(m_dir->filePath(QStringLiteral("gone.ini")), path);
    return false;
}

void TestCatalogLocation::lookUpOrder_data()
{
    // What sits in each place ("" nothing, "file", "folder", "dangling
    // link"; for the installed sample "folder only" is its data folder
    // without items.ini), the --catalog argument relative to the folder
    // "work", and the place that wins: "named", "user", "system", "beside"
    // or "sample".
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("explicitPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing anywhere: beside the program, reported missing") << "" << "" << "" << "" << "" << "beside";
    QTest::newRow("a portable folder: beside the program") << "" << "" << "file" << "" << "" << "beside";
    QTest::newRow("an installation: the sample") << "" << "" << "" << "file" << "" << "sample";
    QTest::newRow("installed, sample gone: reported there") << "" << "" << "" << "folder only" << "" << "sample";
    QTest::newRow("beside the program before the sample") << "" << "" << "file" << "file" << "" << "beside";
    QTest::newRow("the administrator's before the sample") << "" << "file" << "" << "file" << "" << "system";
    QTest::newRow("the administrator's before beside the program") << "" << "file" << "file" << "" << "" << "system";
    QTest::newRow("the user's before the administrator's") << "file" << "file" << "" << "file" << "" << "user";
    QTest::newRow("the user's folder without items.ini") << "folder only" << "" << "" << "file" << "" << "sample";
    QTest::newRow("a folder in the user's place: reported, not skipped") << "folder" << "file" << "" << "file" << ""
                                                                       << "user";
    QTest::newRow("a dangling link in the user's place: reported") << "dangling link" << "file" << "" << "file" << ""
                                                                   << "user";
    QTest::newRow("a dangling link in the administrator's place: reported") << "" << "dangling link" << "" << "file"
                                                                            << "" << "system";
    QTest::newRow("named before all others") << "file" << "file" << "file" << "file" << "named.ini" << "named";
    QTest::newRow("named and missing: still the named one") << "file" << "file" << "" << "" << "missing.ini"
                                                            << "named";
    QTest::newRow("named with dots in the path") << "" << "" << "" << "" << "../work/./named.ini" << "named";
}

void TestCatalogLocation::lookUpOrder()
{
    QFETCH(QString, user);
    QFETCH(QString, system);
    QFETCH(QString, beside);
    QFETCH(QString, sample);
    QFETCH(QString, explicitPath);
    QFETCH(QString, expected);

    const CatalogPlaces places{m_dir->filePath(QStringLiteral("config/tradeloom-maker/items.ini")),
                               m_dir->filePath(QStringLiteral("etc/tradeloom-maker/items.ini")),
                               m_dir->filePath(QStringLiteral("bin/items.ini")),
                               m_dir->filePath(QStringLiteral("share/tradeloom-maker/items.ini"))};
    for (const auto &[entry, path] : {std::pair{user, places.user}, std::pair{system, places.system},
                                      std::pair{beside, places.besideProgram},
                                      std::pair{sample, places.installedSample}}) {
        if (entry == QLatin1String("folder only"))
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        else
            QVERIFY(make(entry, path));
    }
    QVERIFY(filetest::writeBytes(m_dir->filePath(QStringLiteral("work/named.ini")), "[items]\n"));

    const QHash<QString, QString> want{
        {QStringLiteral("named"), m_dir->filePath(QStringLiteral("work/")) + QFileInfo(explicitPath).fileName()},
        {QStringLiteral("user"), places.user},
        {QStringLiteral("system"), places.system},
        {QStringLiteral("beside"), places.besideProgram},
        {QStringLiteral("sample"), places.installedSample}};
    QCOMPARE(catalogPath(explicitPath, places), want.value(expected));
}

// The places of the running program: the user's under $XDG_CONFIG_HOME (not
// under the application's name), the administrator's in /etc, and beside the
// executable or in the installation's share folder.
void TestCatalogLocation::standardPlaces()
{
    const CatalogPlaces places = standardCatalogPlaces();
    QCOMPARE(places.user, m_dir->filePath(QStringLiteral("config/tradeloom-maker/items.ini")));
    QCOMPARE(userCatalogPath(), places.user);
    QCOMPARE(places.system, QStringLiteral("/etc/tradeloom-maker/items.ini"));
    QCOMPARE(places.besideProgram, QCoreApplication::applicationDirPath() + QStringLiteral("/items.ini"));
    QCOMPARE(places.installedSample,
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tradeloom-maker/items.ini")));
    QCOMPARE(userDataFolder(), m_dir->filePath(QStringLiteral("home/.local/share/tradeloom-maker")));
    QCOMPARE(oldUserDataFolder(), m_dir->filePath(QStringLiteral("home/.local/share/Tradeloom maker")));
}

// Without XDG_CONFIG_HOME the user's catalog is in ~/.config.
void TestCatalogLocation::homeWithoutXdgConfigHome()
{
    qunsetenv("XDG_CONFIG_HOME");
    const QString userFile = m_dir->filePath(QStringLiteral("home/.config/tradeloom-maker/items.ini"));
    QCOMPARE(userCatalogPath(), userFile);
    QVERIFY(catalogPath() != userFile);
    QVERIFY(QDir().mkpath(QFileInfo(userFile).path()));
    QVERIFY(filetest::writeBytes(userFile, "[items]\n"));
    QCOMPARE(catalogPath(), userFile);
}

// Drafts moved from "~/.local/share/Tradeloom maker" to
// "~/.local/share/tradeloom-maker": a draft left in the old folder is still
// there to be offered; once the new folder is there, an old one is left be.
void TestCatalogLocation::draftFolderTakesOverTheOldOne()
{
    const QString old = m_dir->filePath(QStringLiteral("home/.local/share/Tradeloom maker"));
    const QString folder = m_dir->filePath(QStringLiteral("home/.local/share/tradeloom-maker"));
    QCOMPARE(draftFolder(), folder);
    QVERIFY(!QFileInfo::exists(folder)); // nothing made before it is needed

    QVERIFY(QDir().mkpath(old));
    QVERIFY(filetest::writeBytes(old + QStringLiteral("/draft-1.json"), "{}"));
    QCOMPARE(draftFolder(), folder);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/draft-1.json")));
    QVERIFY(!QFileInfo::exists(old));

    QVERIFY(QDir().mkpath(old));
    QVERIFY(filetest::writeBytes(old + QStringLiteral("/draft-2.json"), "{}"));
    QCOMPARE(draftFolder(), folder);
    QVERIFY(QFileInfo::exists(old + QStringLiteral("/draft-2.json")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/draft-2.json")));
}

QTEST_GUILESS_MAIN(TestCatalogLocation)
#include "tst_cataloglocation.moc"
