// The command line of the real program: run with no display at all, on
// small fixtures, its output and exit codes.

#include "core/Version.h"
#include "FileTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using filetest::writeBytes;

namespace {

// Starts the built program as a child process and compares its standard output, standard error and
// exit code with the expected ones. initTestCase() writes a catalog and the XML fixtures into one
// temporary folder, and each run uses that folder as its working directory, so the bare file names
// in the table resolve there. exitCodesAndOutput() passes the table's arguments to run(), while
// catalogBesideTheProgram() runs a copy from a second folder to separate the program's own folder
// from the current one. In the table, 0 means nothing to report or a version printed, 1 means
// findings, and 2 means bad usage or an unreadable input.
const QString kProgram = QStringLiteral(TRADELOOM_MAKER);

// Number 3 is left out although itemscount is 5. That gap is what makes ingredient 3 of kFaulty an
// unlisted item, reported as "Error!".
const QByteArray kCatalog = "[system]\nitemscount=5\n[items]\n1=Iron Sword\n2=Лёгкий щит\n4=Кусок руды\n5=Bow\n";

// Must give no finding at all: both IDs are in kCatalog, the counts are above 0, the item ID is
// used once and the item has a production. The version macro keeps the header in step with the
// build.
const QByteArray kClean = "<?xml version='1.0' encoding='utf-8'?>\r\n"
                          "<!-- Created with Tradeloom maker v" TRADELOOM_VERSION " by Orvend -->\r\n\r\n<list>\r\n\r\n"
                          "  <!-- Sword -->\r\n  <item id=\"1\">\r\n"
                          "    <ingredient id=\"2\" count=\"100\" enchant=\"0\"/>\r\n"
                          "    <production id=\"1\" count=\"1\" enchant=\"0\"/>\r\n  </item>\r\n\r\n</list>\r\n";

const QByteArray kFaulty = "<list>\n"
                           "  <item id=\"1\">\n"
                           "    <ingredient id=\"3\" count=\"1\" enchant=\"0\"/>\n"
                           "    <production id=\"2\" count=\"0\" enchant=\"0\"/>\n"
                           "  </item>\n"
                           "  <item id=\"1\"/>\n"
                           "</list>\n";

const QByteArray kBroken = "<list>\n  <item id=\"1\">\n  </itm>\n</list>\n";

struct Run
{
    // -1 is kept for a run that crashed, did not start or timed out. No row expects it, so such a
    // run cannot pass as a result.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program in `folder` with no display: a window it opened would
// fail to start.
Run run(const QString &program, const QString &folder, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well as the display names: a test run often sets it to a platform
    // without a screen, and the child would inherit that and could open a window unnoticed.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Run result;
    // False after 20 seconds, and also when the program could not be started. The marker text in
    // err then shows up in the comparison.
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Waits for the killed child to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        result.err = QStringLiteral("<did not finish>");
        return result;
    }
    // exitCode() means something just for a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Ends the messages about wrong usage. The rows about unreadable files and catalogs expect their
// message without this line.
const QString kTry = QStringLiteral("Try 'tradeloom-maker --help' for more information.\n");

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitCodesAndOutput_data();
    void exitCodesAndOutput();
    void catalogBesideTheProgram();
    void help();

private:
    // Shared by all tests of the class. It is filled once in initTestCase() and then used for
    // reading, so the rows do not depend on their order.
    QTemporaryDir m_dir;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("items.ini")), kCatalog));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("clean.xml")), kClean));
    // The same text behind a UTF-8 byte order mark, which must not turn into a finding.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("clean-bom.xml")), "\xEF\xBB\xBF" + kClean));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("faulty.xml")), kFaulty));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("broken.xml")), kBroken));
    // Windows-1251, as its declaration says: "Щит" before the fault, "Щ" in it.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("cp1251.xml")),
                       "<?xml version='1.0' encoding='windows-1251'?>\n<list><!-- \xD9\xE8\xF2 --><item id=\"\xD9\">"
                       "<production id=\"1\" count=\"1\" enchant=\"0\"/></item></list>\n"));
}

void TestCli::exitCodesAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString catalog = QStringLiteral("--catalog=items.ini");
    const QString check = QStringLiteral("--check");
    const QString faultyFindings = QStringLiteral(
        "faulty.xml:3:17: warning: ingredient id \"3\" is not an item of the catalog (item 3 is listed as \"Error!\")\n"
        "faulty.xml:4:24: warning: production 2 (Лёгкий щит): count \"0\" is not a whole number above 0\n"
        "faulty.xml:6:3: warning: item 1 has no production\n"
        "faulty.xml:6:9: warning: item id \"1\" is already used on line 2\n");

    QTest::newRow("clean files") << QStringList{catalog, check, QStringLiteral("clean.xml"),
                                                QStringLiteral("clean-bom.xml")}
                                 << 0 << QString() << QString();
    // The catalog option comes after the files here, so options must be accepted in any place. The
    // clean file adds no line to the output.
    QTest::newRow("findings, after a clean file")
        << QStringList{check, QStringLiteral("clean.xml"), QStringLiteral("faulty.xml"), catalog} << 1
        << faultyFindings << QString();
    // A document that cannot be parsed counts as a finding: it goes to standard output with exit
    // code 1, not to standard error.
    QTest::newRow("not well-formed")
        << QStringList{catalog, check, QStringLiteral("broken.xml")} << 1
        << QStringLiteral("broken.xml:3:8: error: not well-formed XML: Opening and ending tag mismatch.\n")
        << QString();
    // The column counts decoded characters. "<list>" takes 6, the comment 12 and "<item " 6, so id
    // is at 25; counting the three Cyrillic letters as UTF-8 bytes would give 28.
    QTest::newRow("Windows-1251 document")
        << QStringList{catalog, check, QStringLiteral("cp1251.xml")} << 1
        << QStringLiteral("cp1251.xml:2:25: warning: item id \"Щ\" is not a number\n") << QString();
    // Both streams are filled here: the findings of the readable file and the message for the
    // other. The exit code is 2, so a read failure outranks findings. The message shows the full
    // path although the argument was relative.
    QTest::newRow("a file that cannot be read, the others still checked")
        << QStringList{catalog, check, QStringLiteral("missing.xml"), QStringLiteral("faulty.xml")} << 2
        << faultyFindings
        << QStringLiteral("tradeloom-maker: Cannot open file \"%1\". No such file or directory\n")
               .arg(m_dir.filePath(QStringLiteral("missing.xml")));
    QTest::newRow("a folder") << QStringList{catalog, check, QStringLiteral(".")} << 2 << QString()
                              << QStringLiteral("tradeloom-maker: Cannot open file \"%1\". Is a directory\n")
                                     .arg(m_dir.path());
    // The value is a separate argument here, where other rows join it with "=". Without a catalog
    // no file is checked, so standard output stays empty.
    QTest::newRow("a catalog that cannot be read")
        << QStringList{QStringLiteral("--catalog"), QStringLiteral("none.ini"), check, QStringLiteral("clean.xml")}
        << 2 << QString()
        << QStringLiteral("tradeloom-maker: cannot read the catalog \"%1\": there is no such file\n")
               .arg(m_dir.filePath(QStringLiteral("none.ini")));
    QTest::newRow("unknown option") << QStringList{check, QStringLiteral("--chek"), QStringLiteral("clean.xml")}
                                    << 2 << QString()
                                    << QStringLiteral("tradeloom-maker: Unknown option 'chek'.\n") + kTry;
    QTest::newRow("unknown option, no --check") << QStringList{QStringLiteral("-x")} << 2 << QString()
                                                << QStringLiteral("tradeloom-maker: Unknown option 'x'.\n") + kTry;
    QTest::newRow("--check without files")
        << QStringList{catalog, check} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --check needs at least one FILE.\n") + kTry;
    QTest::newRow("--catalog without a path")
        << QStringList{check, QStringLiteral("clean.xml"), QStringLiteral("--catalog")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: Missing value after '--catalog'.\n") + kTry;
    QTest::newRow("--lang other than ru or en")
        << QStringList{QStringLiteral("--lang"), QStringLiteral("de")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --lang must be ru or en, not 'de'.\n") + kTry;
    QTest::newRow("two files to open")
        << QStringList{QStringLiteral("clean.xml"), QStringLiteral("faulty.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: Only one FILE can be opened (to check several, use --check).\n") + kTry;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                               << QStringLiteral("Tradeloom maker " TRADELOOM_VERSION "\n") << QString();
    // The version request wins over the check: faulty.xml alone would give findings and code 1,
    // yet the row expects the version line and 0.
    QTest::newRow("-v, among other options")
        << QStringList{QStringLiteral("-v"), check, QStringLiteral("faulty.xml")} << 0
        << QStringLiteral("Tradeloom maker " TRADELOOM_VERSION "\n") << QString();
}

void TestCli::exitCodesAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run result = run(kProgram, m_dir.path(), arguments);
    // Compared first because QCOMPARE leaves the function at the first difference: a failing row
    // then shows the program's own message and not just a wrong exit code.
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

// Without --catalog the program reads items.ini from its own folder, not
// the current one.
void TestCli::catalogBesideTheProgram()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString copy = programDir.filePath(QStringLiteral("tradeloom-maker"));
    QVERIFY(QFile::copy(kProgram, copy));
    // The copy must be executable for its owner, or run() could not start it.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    const QStringList arguments{QStringLiteral("--check"), m_dir.filePath(QStringLiteral("clean.xml"))};
    Run result = run(copy, m_dir.path(), arguments); // items.ini only in the current folder
    QCOMPARE(result.exitCode, 2);
    // Just the start of the message is compared, up to the path. That path proves the program
    // looked in its own folder although the current one holds an items.ini.
    QVERIFY2(result.err.startsWith(QStringLiteral("tradeloom-maker: cannot read the catalog \"")
                                   + programDir.filePath(QStringLiteral("items.ini"))),
             qPrintable(result.err));

    // Nothing but the catalog changes between the two runs, so the new result can come from this
    // file alone.
    QVERIFY(writeBytes(programDir.filePath(QStringLiteral("items.ini")), kCatalog));
    result = run(copy, m_dir.path(), arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestCli::help()
{
    const Run result = run(kProgram, m_dir.path(), {QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    // Looks for fragments so that the help text can be reworded. The option is also the failure
    // message and names the one that is absent.
    for (const char *option : {"--check", "--catalog <PATH>", "--lang <LANG>", "--version", "[FILE...]"})
        QVERIFY2(result.out.contains(QLatin1String(option)), option);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
