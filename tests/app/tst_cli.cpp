// The command line of the real program: run with no display at all, on
// small fixtures, its output and exit codes.

#include "core/base/FileNames.h"
#include "core/base/Version.h"
#include "core/format/SchemaCheck.h"
#include "core/io/AtomicFile.h"
#include "tests/support/CheckCatalog.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ShopFolderFixture.h"
#include "tests/support/FixtureFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using checktest::kCatalog;
using filetest::writeBytes;

namespace {

// The path of the built program, put in as a string literal by the build; QStringLiteral accepts
// nothing but a literal here. Nearly every test starts this file, and catalogBesideTheProgram()
// starts a copy of it.
const QString kProgram = QStringLiteral(TRADELOOM_MAKER);

// The form the program itself writes: declaration, credit line, CRLF line ends and a comment
// naming the product. convert() and convertFaults() compare files with it byte for byte, so even a
// changed blank line here breaks them. It must also stay free of findings against kCatalog, since
// the "clean files" row expects no output at all.
const QByteArray kClean = "<?xml version='1.0' encoding='utf-8'?>\r\n"
                          "" + filetest::creditLine().toUtf8() + "\r\n\r\n<list>\r\n\r\n"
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

// What one run of a program left behind. A run that never ended keeps exitCode at -1 and out
// empty, and has a marker text in err.
struct Run
{
    // -1 is no code a process can exit with, so a crash or a run cut off never passes for an
    // expected result.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program in `folder` with no display: a window it opened would
// fail to start. `inChild` runs in the child before the program starts.
Run run(const QString &program, const QString &folder, const QStringList &arguments,
        const std::function<void()> &inChild = {}, int timeoutMs = 20000)
{
    // Every test that starts the program goes through here, so all of them share the same cleaned
    // environment, working folder and time limit.
    QProcess process;
    // The modifier runs between fork and exec, in the child alone, so what it changes never
    // touches the test process. An empty function is left out.
    if (inChild)
        process.setChildProcessModifier(inChild);
    // Starts from the environment of the test process, so a variable set with qputenv reaches the
    // program. interruptedSaveSettledAtStart() relies on that for XDG_DATA_HOME.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well as the two displays: a platform such as offscreen set by
    // whoever runs the tests would let a window open, and the rows that expect the "no display"
    // message would hang until the time limit.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // The user's own catalog is looked for first: none, whoever runs the tests.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(folder).filePath(QStringLiteral("no-config")));
    process.setProcessEnvironment(env);
    // Arguments name files relative to this folder, and the program repeats those names in its
    // findings. That is why the expected texts hold "clean.xml" and not a path that differs from
    // run to run.
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Run result;
    // False when the time runs out, and also when the program could not be started at all. Both
    // end as the same result, with exit code -1.
    if (!process.waitForFinished(timeoutMs)) {
        // Killed and then waited for, so that the process is gone before the QProcess is destroyed
        // and before the test removes its folder.
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("<did not finish>");
        return result;
    }
    // After a signal exitCode() says nothing of use, so a crash is turned into -1. A test that
    // expects 1 or 2 then fails instead of matching by chance.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Ends the message for a wrong command line. Exit code 2 is shared with files and catalogs that
// cannot be read, but those messages come without this line, so the expected texts tell the two
// kinds apart.
const QString kTry = QStringLiteral("Try 'tradeloom-maker --help' for more information.\n");

// A file named by its bytes as they are, which need not be UTF-8.
bool writeNamed(const QByteArray &path, const QByteArray &bytes)
{
    // Plain POSIX calls, because the name is handed to the kernel as the bytes given. A QFile
    // would take a QString, and a name such as bad\xff\xfe.xml need not survive that conversion.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and so does -1, which can never equal the size.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first in the condition so that it is called even when the write failed; the
    // other way round, the descriptor would stay open then.
    return ::close(fd) == 0 && written;
}

// Root reads a folder whatever its mode; without these two capabilities
// (dropped in the child, before the program starts) it is held to the mode
// like anyone else.
bool canDropReadingAnything()
{
    // Another user is held to the folder's mode already and has nothing to drop, so the answer is
    // yes. Root needs CAP_SETPCAP to take capabilities out of its bounding set; PR_CAPBSET_READ
    // gives 1 when that one is still in the set.
    return ::geteuid() != 0 || ::prctl(PR_CAPBSET_READ, CAP_SETPCAP, 0, 0, 0) == 1;
}

// Meant as the `inChild` of run(). The bounding set limits what an exec may grant, so the loss
// takes hold when the child starts the shell, and the program started from that shell is held to
// it too. It cannot be taken back, which is why it must not be called in the test process itself.
void dropReadingAnything()
{
    // For another user there is nothing to drop, and the call does nothing.
    if (::geteuid() == 0) {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

// A shop that uses item 57 (line 3) and one that is not in the catalog (line 4).
const QByteArray kHostileShop = "<list>\n"
                                "  <item id=\"1\">\n"
                                "    <ingredient id=\"57\" count=\"1\" enchant=\"0\"/>\n"
                                "    <ingredient id=\"9000\" count=\"1\" enchant=\"0\"/>\n"
                                "    <production id=\"1\" count=\"1\" enchant=\"0\"/>\n"
                                "  </item>\n"
                                "</list>\n";

// Folders made to lead the walk astray, each under hostile/:
//   proc/     a.xml and proc -> /proc
//   out/      out -> ../../shops, a folder outside
//   fileout/  far.xml -> ../../outside.xml, a shop outside
//   locked/   a.xml and sub/ (sub.xml in it) that cannot be listed
//   names/    bad\xff\xfe.xml, and bad\uFFFD\uFFFD.xml (<list/>) as Qt's conversion would name it; dir\xff/d.xml
//   lines/    a name with a line break, a tab and a backslash
//   order/    a -> b, sorting before the folder b/ it leads to
bool makeHostile(const QString &root)
{
    // Kept as bytes throughout, so that names that are not UTF-8 can be appended as they are.
    const QByteArray at = QFile::encodeName(root) + "/hostile/";
    for (const char *folder : {"", "proc", "out", "locked", "locked/sub", "names", "names/dir\xff", "lines", "order",
                               "order/b", "fileout"}) {
        // The list is in the order of creation: the empty name makes hostile/ itself, and each
        // parent comes before its children, as locked before locked/sub. mkdir makes one level
        // only and fails on a folder that exists, so this can run just once for each root.
        if (::mkdir(at + folder, 0755) != 0)
            return false;
    }
    // The order matters for locked/sub: sub.xml is written before the mode goes to 0, after which
    // only root could still write there. Link targets are read from the folder that holds the
    // link, so ../../shops in hostile/out/ is `root`/shops. The bytes \xef\xbf\xbd are U+FFFD in
    // UTF-8: a walk that converted bad\xff\xfe.xml with loss would open the harmless <list/> in
    // its place, and the expected warning would be missing.
    return writeNamed(at + "proc/a.xml", kHostileShop) && ::symlink("/proc", at + "proc/proc") == 0
           && ::symlink("../../shops", at + "out/out") == 0 && writeNamed(at + "locked/a.xml", kHostileShop)
           && writeNamed(at + "locked/sub/sub.xml", kHostileShop) && ::chmod(at + "locked/sub", 0) == 0
           && writeNamed(at + "names/bad\xff\xfe.xml", kHostileShop)
           && writeNamed(at + "names/bad\xef\xbf\xbd\xef\xbf\xbd.xml", "<list/>\n")
           && writeNamed(at + "names/dir\xff/d.xml", kHostileShop)
           && writeNamed(at + "lines/a\nb\tc\\d.xml", kHostileShop) && ::symlink("b", at + "order/a") == 0
           && writeNamed(at + "order/b/b.xml", kHostileShop)
           && writeNamed(QFile::encodeName(root) + "/outside.xml", kHostileShop)
           && ::symlink("../../outside.xml", at + "fileout/far.xml") == 0;
}

} // namespace

// Qt Test calls the private slots in the order declared, initTestCase() before the others and
// cleanupTestCase() after them, and takes the rows of a test from the slot with _data after its
// name. The tests share the folder that initTestCase() fills and otherwise do not build on each
// other, so one can be run alone.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitCodesAndOutput_data();
    void exitCodesAndOutput();
    void catalogBesideTheProgram();
    void help();
    void convert_data();
    void convert();
    void convertFaults();
    void outputErrors_data();
    void outputErrors();
    void manyFindingsInLittleMemory();
    void fileSizeLimit();
    void interruptedSaveSettledAtStart();
    void hostileFolders_data();
    void hostileFolders();
    void hostileFilesUnderAMemoryLimit_data();
    void hostileFilesUnderAMemoryLimit();
    void cleanupTestCase();

private:
    // Filled once and shared, and removed with the object. Some tests add to it (made.ini,
    // many.xml, limited.txt and the folders of the convert tests), so a new file must not take the
    // name of a fixture or land in a folder whose whole contents a row checks.
    QTemporaryDir m_dir;
};

// When a QVERIFY fails here, Qt Test runs none of the tests, so they need not check again that
// their fixtures exist.
void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("items.ini")), kCatalog));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("clean.xml")), kClean));
    // The same shop behind a UTF-8 byte-order mark. It must come out as clean as clean.xml, so the
    // mark may not count as text before the declaration.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("clean-bom.xml")), "\xEF\xBB\xBF" + kClean));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("faulty.xml")), kFaulty));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("broken.xml")), kBroken));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("other-root.xml")), "<shop>\n  <item id=\"1\"/>\n</shop>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("not-utf8.xml")), "<list>\n  <item id=\"\xFF\"/>\n</list>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("empty.xml")), QByteArray()));
    // A name may not start with "$". The 60 characters before it put the error at 1:61.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("bad-name.xml")),
                       "<list><item id=\"1\"><production id=\"1\" count=\"1\" enchant=\"0\" $x=\"y\"/></item></list>\n"));
    // A value holding a line break, which a finding shows escaped.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("3003.xml")),
                       "<list><item id=\"a&#10;b\"><ingredient id=\"1\" count=\"1\"/>"
                       "<production id=\"1\" count=\"1\"/></item></list>\n"));
    // A tab, a CR and a line break in values, each shown escaped too.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("3006.xml")),
                       "<list><item id=\"a&#9;b&#13;c\"><ingredient id=\"1\" count=\"1\" enchant=\"0\"/>"
                       "<production id=\"1\" count=\"1&#10;\" enchant=\"0\"/></item></list>\n"));
    // The folder has to be there before the fixture fills it. The link hostile/out/out, made
    // further down, leads here as well.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("shops")));
    QVERIFY(shopfixture::make(m_dir.filePath(QStringLiteral("shops"))));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("shops.ini")), shopfixture::kCatalog));
    // The shops' items as a server's item data: a folder of two files.
    // A server's data folder: its shops, and its item data beside them.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server/multisell")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server/items")));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("server/multisell/3001.xml")), kClean));
    // A server folder in outline only: its XML has the root <list> but holds skills, no items and
    // no shops, so --server-folder must refuse it. The space in the name shows that the path is
    // taken whole.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("no server/xml")));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("no server/xml/skills.xml")), "<list><skill id=\"1\"/></list>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("server/items/a.xml")),
                       "<list><item id=\"1\" type=\"Weapon\" name=\"Iron Sword\"/></list>\n"));
    // Items 1 and 2 lie in the folder itself, 57 and 58 in its subfolder. The search for a name
    // that ends at item 57 therefore works only if subfolders of item data are read too.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("item data/more")));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("item data/a.xml")),
                       "<list><item id=\"1\" type=\"Weapon\" name=\"Iron Sword\"/>"
                       "<item id=\"2\" type=\"Armor\" name=\"Лёгкий щит\"/></list>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("item data/more/b.xml")),
                       "<list><item id=\"58\" name=\"Bow\"/><item id=\"57\" name=\"Кусок руды\"/></list>\n"));
    // What only item data knows: item 1 does not stack, IDs 2 to 4 are no items.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server items")));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("server items/items.xml")),
                       "<list><item id=\"1\" name=\"Tin Spoon\"><set name=\"is_stackable\" val=\"false\"/></item>"
                       "<item id=\"5\" name=\"Moss Pebble\"/></list>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("3005.xml")),
                       "<list>\n<item id=\"1\">\n<ingredient id=\"3\" count=\"1\" enchant=\"0\"/>\n"
                       "<production id=\"1\" count=\"4\" enchant=\"0\"/>\n</item>\n</list>\n"));
    // A server that loads every file of its folder, whatever its name.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("named shops/sub")));
    // This file has no extension and no item id, and notes.txt is no XML at all. Under exact both
    // are read and only the notes are reported; under enchant neither is a *.xml file, so the same
    // folder gives no output and exit code 0.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("named shops/trader")),
                       "<list>\n<item>\n<ingredient id=\"2\" count=\"1\"/>\n<production id=\"1\" count=\"1\"/>\n</item>\n</list>\n"));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("named shops/sub/notes.txt")), "prices go up in spring\n"));
    // Comes after shops/ has been filled and puts outside.xml beside it, outside every folder the
    // hostile rows name.
    QVERIFY(makeHostile(m_dir.path()));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("count-comment.ini")),
                       "[system]\nitemscount=300 ; comment\n[items]\n1=Iron Sword\n"));
    // The byte-order mark decides the encoding, but the one named must exist.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("bom-unknown-encoding.xml")),
                       "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-9'?>\n<list/>\n"));
    // A processing instruction whose name starts with "xml" declares nothing.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("xml-pi.xml")),
                       "<?xml-note encoding='UTF-16'?><list/>\n"));
    // Windows-1251, as its declaration says: "Щит" before the fault, "Щ" in it.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("cp1251.xml")),
                       "<?xml version='1.0' encoding='windows-1251'?>\n<list><!-- \xD9\xE8\xF2 --><item id=\"\xD9\">"
                       "<production id=\"1\" count=\"1\" enchant=\"0\"/></item></list>\n"));
}

void TestCli::cleanupTestCase()
{
    // Listed again, so that the folder can go; the names that are not UTF-8
    // removed by their bytes, which QDir would not find.
    const QByteArray at = QFile::encodeName(m_dir.path()) + "/hostile/";
    ::chmod(at + "locked/sub", 0755);
    // Only these two paths hold bytes that are not UTF-8. The file named with real U+FFFD
    // characters is valid UTF-8 and goes with the rest of the folder.
    for (const char *file : {"names/bad\xff\xfe.xml", "names/dir\xff/d.xml"})
        ::unlink(at + file);
    ::rmdir(at + "names/dir\xff");
}

// The rows pin down the exit codes. With --check, 0 is nothing found, 1 is findings and 2 is a
// file or catalog that could not be used, which outweighs findings. With --where, 0 is found, 1 is
// found nowhere and 2 is a file that could not be searched. A wrong command line gives 2 as well.
// Notes about skipped entries go to the standard error and leave the code as it is.
void TestCli::exitCodesAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Both texts are compared whole, so a row also states that nothing else is printed.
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
    // The catalog option stands behind the files here, so options must be taken wherever they are.
    // Nothing is printed for the clean file, not even its name.
    QTest::newRow("findings, after a clean file")
        << QStringList{check, QStringLiteral("clean.xml"), QStringLiteral("faulty.xml"), catalog} << 1
        << faultyFindings << QString();
    // The values use character references such as &#10; because XML turns a line break written
    // plainly in an attribute into a space. The parsed value holds the real control character, and
    // the output must write it as \n, \t or \r so that each finding stays on one line. A missing
    // attribute is reported at the start of its element, a bad value at the attribute.
    QTest::newRow("line breaks and control characters in values, one finding a line")
        << QStringList{catalog, check, QStringLiteral("3003.xml"), QStringLiteral("3006.xml")} << 1
        << QStringLiteral("3003.xml:1:13: warning: item id \"a\\nb\" is not a number\n"
                          "3003.xml:1:26: warning: ingredient 1 (Iron Sword): attribute \"enchant\" is missing\n"
                          "3003.xml:1:56: warning: production 1 (Iron Sword): attribute \"enchant\" is missing\n"
                          "3006.xml:1:13: warning: item id \"a\\tb\\rc\" is not a number\n"
                          "3006.xml:1:92: warning: production 1 (Iron Sword): count \"1\\n\" is not a whole number above 0\n")
        << QString();
    // A file that is not well-formed gives this one error and no findings about its items, as
    // nothing after the error can be relied on.
    QTest::newRow("not well-formed")
        << QStringList{catalog, check, QStringLiteral("broken.xml")} << 1
        << QStringLiteral("broken.xml:3:8: error: not well-formed XML: Opening and ending tag mismatch.\n")
        << QString();
    QTest::newRow("a root other than list")
        << QStringList{catalog, check, QStringLiteral("other-root.xml")} << 1
        << QStringLiteral("other-root.xml:1:1: error: not a multisell list: the root element is <shop>, not <list>\n")
        << QString();
    QTest::newRow("text that cannot be decoded, named with its file")
        << QStringList{catalog, check, QStringLiteral("not-utf8.xml")} << 1
        << QStringLiteral("not-utf8.xml:2:13: error: cannot decode the text: The text is not valid UTF-8.\n")
        << QString();
    // The mark alone would settle the text as UTF-8, yet the unknown name in the declaration is
    // still refused. As no text could be decoded, the position is 1:1.
    QTest::newRow("an encoding that does not exist, behind a byte-order mark")
        << QStringList{catalog, check, QStringLiteral("bom-unknown-encoding.xml")} << 1
        << QStringLiteral("bom-unknown-encoding.xml:1:1: error: cannot decode the text: Unknown encoding utf-9.\n")
        << QString();
    QTest::newRow("an encoding named in a processing instruction, not a declaration")
        << QStringList{catalog, check, QStringLiteral("xml-pi.xml")} << 0 << QString() << QString();
    QTest::newRow("an empty file")
        << QStringList{catalog, check, QStringLiteral("empty.xml")} << 1
        << QStringLiteral("empty.xml:1:1: error: not well-formed XML: Premature end of document.\n") << QString();
    QTest::newRow("an attribute name XML refuses")
        << QStringList{catalog, check, QStringLiteral("bad-name.xml")} << 1
        << QStringLiteral("bad-name.xml:1:61: error: not well-formed XML: Invalid XML name.\n") << QString();
    // The whole value "300 ; comment" is taken as the number and fails. Findings measured against
    // a doubtful catalog would mislead, so nothing is checked: the output is empty and the code is
    // 2.
    QTest::newRow("a catalog loaded with a notice stops the check")
        << QStringList{QStringLiteral("--catalog=count-comment.ini"), check, QStringLiteral("clean.xml")} << 2
        << QString()
        << QStringLiteral("tradeloom-maker: cannot use the catalog \"%1\": itemscount=300 ; comment is not an integer\n")
               .arg(m_dir.filePath(QStringLiteral("count-comment.ini")));
    // Columns count characters of the decoded text. `<list>` takes 6, the comment 12 and `<item `
    // 6, so id is at column 25; counted in UTF-8 bytes, the three Cyrillic letters before it would
    // move it to 28.
    QTest::newRow("Windows-1251 document")
        << QStringList{catalog, check, QStringLiteral("cp1251.xml")} << 1
        << QStringLiteral("cp1251.xml:2:25: warning: item id \"Щ\" is not a number\n") << QString();
    // The unreadable file comes first on purpose: the findings of faulty.xml must still appear,
    // and the code must be 2 and not the 1 they would give alone.
    QTest::newRow("a file that cannot be read, the others still checked")
        << QStringList{catalog, check, QStringLiteral("missing.xml"), QStringLiteral("faulty.xml")} << 2
        << faultyFindings
        << QStringLiteral("tradeloom-maker: Cannot open file \"%1\". No such file or directory\n")
               .arg(m_dir.filePath(QStringLiteral("missing.xml")));
    // A folder: every *.xml file under it; what cannot be read as a file is noted.
    const QString skippedNotes = QStringLiteral(
        "tradeloom-maker: shops/pipe.xml: note: Skipped: not a regular file (a FIFO, a socket or a device)\n"
        "tradeloom-maker: shops/self.xml: note: Skipped: a link that loops\n"
        "tradeloom-maker: shops/loop: note: Skipped: a link that loops back to a folder already read\n");
    const QString shops = QStringLiteral("--catalog=shops.ini");
    // The files come in sorted order with the subfolder's after them, each under the name of the
    // folder as it was typed. The FIFO and the looping links are only noted, so the code 1 comes
    // from the three findings.
    QTest::newRow("a folder") << QStringList{shops, check, QStringLiteral("shops")} << 1
                              << QStringLiteral("shops/broken.xml:3:7: error: not well-formed XML: Opening and ending tag mismatch.\n"
                                                "shops/other.xml:1:1: error: not a multisell list: the root element is <config>, not <list>\n"
                                                "shops/sub/3002.xml:5:17: warning: ingredient id \"9000\" is not an item of the catalog (IDs 1 to 60)\n")
                              << skippedNotes;
    const QString server = QStringLiteral("--server");
    // Names of server families are matched with case, so "Long" is refused although "long" is one
    // of them.
    QTest::newRow("--server: a name that is no family")
        << QStringList{catalog, check, server, QStringLiteral("Long"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --server must be one of enchant, numbered, long, schema, decode, exact, not 'Long'.\n")
               + kTry;
    QTest::newRow("--server without --check or --where")
        << QStringList{server, QStringLiteral("long"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --server goes with --check or --where.\n") + kTry;
    // The same folder judged as another server would load it. broken.xml and other.xml are now
    // reported for their names, before their content matters, and 3001.xml, which the plain check
    // passes, gets a warning because an enchant level above 0 would be lost.
    QTest::newRow("--server: a folder as numbered loads it")
        << QStringList{shops, check, server, QStringLiteral("numbered"), QStringLiteral("shops")} << 1
        << QStringLiteral("shops/3001.xml:9:31: warning: ingredient 2: the server never reads enchant: the enchant level \"3\" is "
                          "ignored (handed out at +0)\n"
                          "shops/broken.xml:1:1: error: the server stops the loading of every shop: this file's name is not a "
                          "shop ID (a number up to 2147483647)\n"
                          "shops/other.xml:1:1: error: the server stops the loading of every shop: this file's name is not a "
                          "shop ID (a number up to 2147483647)\n"
                          "shops/sub/3002.xml:1:1: error: the server skips this file: it reads the shops folder itself, never "
                          "its subfolders\n")
        << skippedNotes;
    QTest::newRow("--server exact: every file of the folder, whatever its name")
        << QStringList{catalog, check, server, QStringLiteral("exact"), QStringLiteral("named shops")} << 1
        << QStringLiteral("named shops/sub/notes.txt:1:1: error: not well-formed XML: Start tag expected, '<' not found.\n") << QString();
    QTest::newRow("--server enchant: the *.xml files only")
        << QStringList{catalog, check, server, QStringLiteral("enchant"), QStringLiteral("named shops")} << 0 << QString()
        << QString();
    // The refusal of the id replaces the plain findings: the two missing enchant attributes,
    // reported for this file without --server, do not appear.
    QTest::newRow("--server: a line break in a value, on one line")
        << QStringList{catalog, check, QStringLiteral("--server=numbered"), QStringLiteral("3003.xml")} << 1
        << QStringLiteral("3003.xml:1:13: error: item a\\nb: the server refuses this file: id \"a\\nb\" is not a number it reads "
                          "(a whole number from -2147483648 to 2147483647)\n")
        << QString();
    const QString where = QStringLiteral("--where");
    // sub/3002.xml uses item 57 too, as `ore` shows, but this server never loads it, so the use is
    // left out and a note says why. broken.xml is passed over by its name without being read, so
    // the code stays 0; without --server the same folder gives 2.
    QTest::newRow("where --server schema: only the files it takes")
        << QStringList{where, QStringLiteral("57"), server, QStringLiteral("schema"), QStringLiteral("shops")} << 0
        << QStringLiteral("shops/3001.xml:8:2: ingredient 57 count 5 enchant 0\n")
        << QStringLiteral("tradeloom-maker: shops/broken.xml: note: the server skips this file: its name is not digits and \".xml\" "
                          "(case matters)\n"
                          "tradeloom-maker: shops/other.xml: note: the server skips this file: its name is not digits and \".xml\" "
                          "(case matters)\n")
               + skippedNotes
               + QStringLiteral("tradeloom-maker: shops/sub/3002.xml: note: the server skips this file: it reads only the shops "
                                "folder and its custom subfolder\n");
    // The two places where the fixture shops use item 57, once as an ingredient and once as a
    // product. Several rows reach them by different ways and must all get exactly this text.
    const QString ore = QStringLiteral("shops/3001.xml:8:2: ingredient 57 count 5 enchant 0\n"
                                       "shops/sub/3002.xml:4:16: production 57 count 10 enchant 0\n");
    QTest::newRow("where: by ID, a file and a folder")
        << QStringList{where, QStringLiteral("57"), QStringLiteral("shops/3001.xml"), QStringLiteral("shops/sub")} << 0
        << ore << QString();
    // Typed in capitals, the search must find the same uses as the small letters in the next row,
    // so case is ignored for Cyrillic as well. The slash at the end of the folder must not be
    // doubled in the names printed.
    QTest::newRow("where: by a part of the name")
        << QStringList{shops, QStringLiteral("--where=РУДЫ"), QStringLiteral("shops/3001.xml"), QStringLiteral("shops/sub/")}
        << 0 << ore << QString();
    QTest::newRow("where: by a part of the name, item data as the catalog")
        << QStringList{QStringLiteral("--catalog"), QStringLiteral("item data"), QStringLiteral("--where=руды"),
                       QStringLiteral("shops/3001.xml"), QStringLiteral("shops/sub/")}
        << 0 << ore << QString();
    // One file and one catalog, checked three times with only the server changed; the rows add to
    // this list.
    const QStringList serverItems{QStringLiteral("--catalog=server items"), check, QStringLiteral("3005.xml")};
    // Without a line end, because the text goes on differently: the decode server adds what it
    // does with the ingredient, the others stop here.
    const QString notItem = QStringLiteral("3005.xml:3:13: warning: ingredient id \"3\" is not an item of the server's data");
    QTest::newRow("item data as the catalog: what only it knows")
        << serverItems << 1
        << notItem + QStringLiteral("\n3005.xml:4:20: warning: production 1 (Tin Spoon): count \"4\": the item does not stack "
                                    "in the server's data (a server of the decode family drops this production)\n")
        << QString();
    // The count of 4 for an item that does not stack becomes a finding about the whole production,
    // at 4:1, where the plain check points at the count attribute, at 4:20. The long family below
    // says nothing about it.
    QTest::newRow("item data as the catalog, decode")
        << serverItems + QStringList{server, QStringLiteral("decode")} << 1
        << notItem + QStringLiteral(": the server drops this ingredient\n"
                                    "3005.xml:4:1: warning: production 1: the server drops this production: the item does not "
                                    "stack and its count is 4\n")
        << QString();
    QTest::newRow("item data as the catalog, long")
        << serverItems + QStringList{server, QStringLiteral("long")} << 1 << notItem + u'\n' << QString();
    // A success is silent. The row after it names the same output file but fails on its input, as
    // an items.ini is no item data.
    QTest::newRow("make a catalog from item data")
        << QStringList{QStringLiteral("--make-catalog"), QStringLiteral("item data"), QStringLiteral("-o"),
                       QStringLiteral("made.ini")}
        << 0 << QString() << QString();
    QTest::newRow("make a catalog from what is no item data")
        << QStringList{QStringLiteral("--make-catalog=items.ini"), QStringLiteral("-o"), QStringLiteral("made.ini")}
        << 2 << QString()
        << QStringLiteral("tradeloom-maker: \"%1\" is not item data (a folder of item XML files, or one such file "
                          "whose root is <list>)\n").arg(m_dir.filePath(QStringLiteral("items.ini")));
    QTest::newRow("make a catalog without -o")
        << QStringList{QStringLiteral("--make-catalog"), QStringLiteral("item data")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --make-catalog needs -o FILE, the items.ini to write.\n") + kTry;
    QTest::newRow("-o without --make-catalog")
        << QStringList{QStringLiteral("-o"), QStringLiteral("made.ini")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: -o is for --make-catalog PATH or --convert PROFILE.\n") + kTry;
    // Nothing printed and the code 1, as grep does, so a script can tell "not used" from a
    // failure.
    QTest::newRow("where: used nowhere")
        << QStringList{where, QStringLiteral("60"), QStringLiteral("shops/3001.xml")} << 1 << QString() << QString();
    QTest::newRow("where: no name holds it")
        << QStringList{shops, where, QStringLiteral("zzz"), QStringLiteral("shops/sub")} << 1 << QString() << QString();
    // The uses found are still printed, but the code is 2: two files could not be searched, so the
    // answer may not be complete.
    QTest::newRow("where: found, but a file is no shop")
        << QStringList{where, QStringLiteral("57"), QStringLiteral("shops")} << 2 << ore
        << QStringLiteral("tradeloom-maker: shops/broken.xml: Not a multisell list: line 3, column 7: Opening and ending tag mismatch.\n"
                          "tradeloom-maker: shops/other.xml: Not a multisell list: line 1, column 1: The root element is <config>, not <list>.\n")
               + skippedNotes;
    QTest::newRow("where: a file that cannot be read")
        << QStringList{where, QStringLiteral("57"), QStringLiteral("missing.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: missing.xml: Cannot open file \"%1\". No such file or directory\n")
               .arg(m_dir.filePath(QStringLiteral("missing.xml")));
    QTest::newRow("where: without a file")
        << QStringList{where, QStringLiteral("57")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --where needs at least one FILE.\n") + kTry;
    QTest::newRow("where and check together")
        << QStringList{check, where, QStringLiteral("57"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --check and --where cannot be used together.\n") + kTry;
    QTest::newRow("a catalog that cannot be read")
        << QStringList{QStringLiteral("--catalog"), QStringLiteral("none.ini"), check, QStringLiteral("clean.xml")}
        << 2 << QString()
        << QStringLiteral("tradeloom-maker: cannot read the catalog \"%1\": there is no such file\n")
               .arg(m_dir.filePath(QStringLiteral("none.ini")));
    // The misspelt option stops the run although a valid --check stands before it; nothing is
    // checked.
    QTest::newRow("unknown option") << QStringList{check, QStringLiteral("--chek"), QStringLiteral("clean.xml")}
                                    << 2 << QString()
                                    << QStringLiteral("tradeloom-maker: Unknown option 'chek'.\n") + kTry;
    QTest::newRow("unknown option, no --check") << QStringList{QStringLiteral("-x")} << 2 << QString()
                                                << QStringLiteral("tradeloom-maker: Unknown option 'x'.\n") + kTry;
    QTest::newRow("--convert to a profile there is not")
        << QStringList{QStringLiteral("--convert"), QStringLiteral("Schema"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --convert takes one of enchant, numbered, long, schema, decode, exact, "
                          "not 'Schema'.\n") + kTry;
    QTest::newRow("--convert without files")
        << QStringList{QStringLiteral("--convert"), QStringLiteral("schema")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --convert needs at least one FILE.\n") + kTry;
    QTest::newRow("--convert with --check")
        << QStringList{check, QStringLiteral("--convert=schema"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --convert cannot be used with --check, --where or --make-catalog.\n") + kTry;
    QTest::newRow("-o without --convert")
        << QStringList{check, QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: -o is for --make-catalog PATH or --convert PROFILE.\n") + kTry;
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
    // The version wins over the check: faulty.xml would give the code 1, and here it is 0 with no
    // finding.
    QTest::newRow("-v, among other options")
        << QStringList{QStringLiteral("-v"), check, QStringLiteral("faulty.xml")} << 0
        << QStringLiteral("Tradeloom maker " TRADELOOM_VERSION "\n") << QString();
    // The editor asked for with no display: one line, not Qt's abort.
    const QString noDisplay =
        QStringLiteral("tradeloom-maker: no display to open a window on; --check checks files without one\n");
    // The message must come from the program before Qt tries to open a window, as Qt would abort
    // the process. It is also how the other rows show that a command line was accepted and got as
    // far as the windows.
    QTest::newRow("a shop file to open") << QStringList{QStringLiteral("clean.xml")} << 2 << QString() << noDisplay;
    // --server-folder looks into the folder before any window: a server's
    // folder goes on to the windows, one that holds neither is refused.
    QTest::newRow("a server's folder to open")
        << QStringList{QStringLiteral("--server-folder"), QStringLiteral("server")} << 2 << QString() << noDisplay;
    // Refused with its own message and not with the one about the display, which shows that the
    // folder is looked into first.
    QTest::newRow("a server's folder that holds neither")
        << QStringList{QStringLiteral("--server-folder=no server")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: The folder %1/no server holds neither shops nor item data\n").arg(m_dir.path());
    QTest::newRow("a server's folder that is none")
        << QStringList{QStringLiteral("--server-folder=items.ini")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: %1/items.ini is not a folder (or there is none)\n").arg(m_dir.path());
    QTest::newRow("--server-folder with --catalog")
        << QStringList{QStringLiteral("--server-folder=server"), catalog} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --server-folder and --catalog cannot be used together: the server's item "
                          "data is the catalog.\n") + kTry;
    QTest::newRow("--server-folder with --check")
        << QStringList{QStringLiteral("--server-folder=server"), check, QStringLiteral("clean.xml")} << 2 << QString()
        << QStringLiteral("tradeloom-maker: --server-folder opens the windows; it cannot be used with --check, --where, "
                          "--convert or --make-catalog.\n") + kTry;
    QTest::newRow("the editor alone") << QStringList() << 2 << QString() << noDisplay;
}

void TestCli::exitCodesAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run result = run(kProgram, m_dir.path(), arguments);
    // The error text is compared first: QCOMPARE leaves the test at the first difference, and the
    // message usually tells why the output or the code is wrong.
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
    // A copy in a folder of its own, because the program looks beside itself: whatever lies next
    // to the built program must not decide this test.
    QVERIFY(QFile::copy(kProgram, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    // The administrator's catalog would come before the one beside the
    // program: on a machine with the package installed there is one.
    const QString system = QStringLiteral(TRADELOOM_SYSCONFDIR "/tradeloom-maker/items.ini");
    if (QFileInfo::exists(system))
        QSKIP(qPrintable(system + QStringLiteral(" is installed here and comes first")));
    // The shop is given by its full path and the same arguments serve both runs, so the only thing
    // that changes between them is the catalog written beside the program.
    const QStringList arguments{QStringLiteral("--check"), m_dir.filePath(QStringLiteral("clean.xml"))};
    Run result = run(copy, m_dir.path(), arguments); // items.ini only in the current folder
    // The current folder holds a good items.ini, so a program that looked there would succeed. The
    // message must name the place beside the copy.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith(QStringLiteral("tradeloom-maker: cannot read the catalog \"")
                                   + programDir.filePath(QStringLiteral("items.ini"))),
             qPrintable(result.err));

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
    for (const char *option : {"--check", "--server-folder <DIR>", "--convert <PROFILE>", "-o, --output <FILE|DIR>", "--catalog <PATH>", "--lang <LANG>", "--version", "[FILE...]"})
        QVERIFY2(result.out.contains(QLatin1String(option)), option);
    // How to tell each server family, a line each.
    for (const char *family : {"  enchant  ", "  numbered  ", "  long  ", "  schema  ", "  decode  ", "  exact  "})
        QVERIFY2(result.out.contains(QLatin1String(family)), family);
    QVERIFY(result.out.contains(QLatin1String("--server <NAME>")));
    // The catalogs in the order they are looked for, each whole on a line of
    // its own however long its folder: the user's, then the one beside the
    // program.
    const QStringList lines = result.out.split(u'\n');
    // Searched for as a whole line, so the heading must stand unwrapped; indexOf gives -1 when it
    // does not.
    const qsizetype header = lines.indexOf(QStringLiteral("Catalog places, in the order they are looked for without --catalog:"));
    QVERIFY2(header >= 0, qPrintable(result.out));
    const QStringList places = lines.mid(header + 1);
    const QString beside = QFileInfo(kProgram).absolutePath() + QStringLiteral("/items.ini");
    // The user's catalog comes first. Its folder is the XDG_CONFIG_HOME that run() sets, and the
    // program adds tradeloom-maker/items.ini to it.
    QVERIFY2(!places.isEmpty() && places.first().startsWith(QStringLiteral("  /")) &&
                 places.first().endsWith(QStringLiteral("/tradeloom-maker/items.ini")),
             qPrintable(result.out));
    // Greater than 0, not just found: index 0 is the user's catalog, and -1 means the line is
    // missing or was broken up. In between there may be other places, such as the administrator's.
    QVERIFY2(places.indexOf(QStringLiteral("  ") + beside) > 0, qPrintable(result.out));
}

// A shop of ours into each profile's form and back: the form's bytes, and
// ours again; the schema's form passes the schema.
void TestCli::convert_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("converted");

    // The levels are all 0 in kClean, so leaving them out loses nothing and the way back can put
    // them in again.
    QByteArray noLevels = kClean;
    noLevels.replace(" enchant=\"0\"", "");
    // On top of having no levels, this form has no item ids and names its schema in the root
    // element. The way back must then give the item its id 1 again and restore the plain root.
    QByteArray schema = noLevels;
    schema.replace("<item id=\"1\">", "<item>")
        .replace("<list>", "<list xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"../xsd/multisell.xsd\">");
    // Our own form into itself: nothing may change, not even the spacing.
    QTest::newRow("enchant") << QStringLiteral("enchant") << kClean;
    QTest::newRow("numbered") << QStringLiteral("numbered") << noLevels;
    QTest::newRow("long") << QStringLiteral("long") << noLevels;
    QTest::newRow("schema") << QStringLiteral("schema") << schema;
    QTest::newRow("decode") << QStringLiteral("decode") << noLevels;
    QTest::newRow("exact") << QStringLiteral("exact") << noLevels;
}

void TestCli::convert()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, converted);
    // A folder for each row, inside the shared one; the Xs are replaced to make the name unique,
    // and the space in it checks that paths are not split.
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("convert XXXXXX")));
    QVERIFY(dir.isValid());
    const QString shop = dir.filePath(QStringLiteral("3001.xml"));
    QVERIFY(writeBytes(shop, kClean));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));

    Run result = run(kProgram, dir.path(), {QStringLiteral("--convert"), profile, QStringLiteral("3001.xml"),
                                            QStringLiteral("-o"), QStringLiteral("out")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QString());
    QCOMPARE(result.exitCode, 0);
    // With -o naming a folder, the file keeps its own name in it, and the source, compared on the
    // next line, stays untouched.
    QCOMPARE(filetest::readAll(dir.filePath(QStringLiteral("out/3001.xml"))), converted);
    QCOMPARE(filetest::readAll(shop), kClean);
    // Checks both ways: the schema form must pass, and every other form must fail, which also
    // shows that the validation can tell them apart.
    QCOMPARE(schemacheck::validate(converted).isEmpty(), profile == u"schema");

    // Back to ours, in place.
    result = run(kProgram, dir.path(), {QStringLiteral("--convert=enchant"), QStringLiteral("out/3001.xml")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(filetest::readAll(dir.filePath(QStringLiteral("out/3001.xml"))), kClean);
    // The converted file is alone in the folder: no temporary or backup file stays behind after
    // two writes.
    QCOMPARE(filetest::entries(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("3001.xml")});
}

// Each file on its own: one that cannot be read or converted is said and
// left as it is, the others are converted; what is dropped is noted.
void TestCli::convertFaults()
{
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("convert XXXXXX")));
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("broken.xml")), kBroken));
    QByteArray levels = kClean;
    // A level above 0 is something the long family cannot hold, unlike the 0 of the ingredient.
    levels.replace("<production id=\"1\" count=\"1\" enchant=\"0\"/>", "<production id=\"1\" count=\"1\" enchant=\"5\"/>");
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("3001.xml")), levels));

    const Run result = run(kProgram, dir.path(), {QStringLiteral("--convert"), QStringLiteral("long"),
                                                  QStringLiteral("missing.xml"), QStringLiteral("broken.xml"),
                                                  QStringLiteral("3001.xml")});
    // The faults come in the order of the command line, and the good file stands last, so the run
    // must go on after both of them.
    QCOMPARE(result.err, QStringLiteral("tradeloom-maker: missing.xml: Cannot open file \"%1\". No such file or directory\n"
                                        "tradeloom-maker: broken.xml: Not a multisell list: line 3, column 8: "
                                        "Opening and ending tag mismatch.\n")
                             .arg(dir.filePath(QStringLiteral("missing.xml"))));
    QCOMPARE(result.out, QStringLiteral("3001.xml:9: note: production enchant=\"5\" dropped: the servers of the long "
                                        "profile never read it\n"));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(filetest::readAll(dir.filePath(QStringLiteral("broken.xml"))), kBroken);
    // The result is the same as for a shop with no levels at all: the 5 is gone for good, which is
    // why it is noted.
    QByteArray noLevels = kClean;
    noLevels.replace(" enchant=\"0\"", "");
    QCOMPARE(filetest::readAll(dir.filePath(QStringLiteral("3001.xml"))), noLevels);
    // The missing file was not created, and nothing temporary is left beside the two others.
    QCOMPARE(filetest::entries(dir.path()), (QStringList{QStringLiteral("3001.xml"), QStringLiteral("broken.xml")}));
}

// Output that cannot be written is said on the standard error, exit 2.
void TestCli::outputErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closed"); // the output closed, else /dev/full
    QTest::addColumn<QString>("reason");

    const QString noSpace = QStringLiteral("No space left on device");
    const QString closed = QStringLiteral("Bad file descriptor");
    // Takes the file with findings, as a clean one would have nothing to print and so nothing that
    // could fail on a full device.
    const QStringList check{QStringLiteral("--catalog=items.ini"), QStringLiteral("--check"), QStringLiteral("faulty.xml")};
    QTest::newRow("--help, /dev/full") << QStringList{QStringLiteral("--help")} << false << noSpace;
    QTest::newRow("--version, /dev/full") << QStringList{QStringLiteral("--version")} << false << noSpace;
    QTest::newRow("--check, /dev/full") << check << false << noSpace;
    QTest::newRow("--help, closed") << QStringList{QStringLiteral("--help")} << true << closed;
    QTest::newRow("--version, closed") << QStringList{QStringLiteral("--version")} << true << closed;
    QTest::newRow("--check, closed") << check << true << closed;
}

void TestCli::outputErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    QFETCH(QString, reason);
    if (!closed && !QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    // The word after the script of `sh -c` becomes $0 and the rest become $@, so kProgram and its
    // arguments arrive unchanged, spaces and all. exec puts the program in the shell's place, and
    // the exit code is its own. ">&-" starts it with no standard output at all.
    const QString shell = closed ? QStringLiteral("exec \"$0\" \"$@\" >&-") : QStringLiteral("exec \"$0\" \"$@\" >/dev/full");
    const Run result = run(QStringLiteral("/bin/sh"), m_dir.path(), QStringList{QStringLiteral("-c"), shell, kProgram} + arguments);
    QCOMPARE(result.err, QStringLiteral("tradeloom-maker: cannot write the output: %1\n").arg(reason));
    // For the --check rows this must be 2 and not the 1 of the findings: they never reached the
    // reader.
    QCOMPARE(result.exitCode, 2);
}

// A document with a fault in every element, some 5 MB, checked with the
// address space held to a few times what Qt needs to start: the findings are
// reported up to the limit and counted beyond it, not gathered.
void TestCli::manyFindingsInLittleMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space: no memory limit can be set under it");
#endif
    constexpr int kItems = 600'000;
    QByteArray document = "<list>\n";
    // Each element takes 8 bytes with its line end, and the first and last lines take 15, so the
    // text is built without growing: 600,000 times 8 is 4.8 MB.
    document.reserve(kItems * 8 + 16);
    for (int i = 0; i < kItems; ++i)
        document += "<item/>\n";
    document += "</list>\n";
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("many.xml")), document));

    // `ulimit -v` counts in KiB, so this is about 390 MiB. The && keeps the program from running
    // without the limit if the shell cannot set it.
    const QString shell = QStringLiteral("ulimit -v 400000 && exec \"$0\" \"$@\"");
    const Run result = run(QStringLiteral("/bin/sh"), m_dir.path(),
                           {QStringLiteral("-c"), shell, kProgram, QStringLiteral("--catalog=items.ini"),
                            QStringLiteral("--check"), QStringLiteral("many.xml")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 1);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // A thousand findings and one line that counts the rest.
    QCOMPARE(lines.size(), 1001);
    QCOMPARE(lines.first(), QStringLiteral("many.xml:2:1: warning: item: attribute \"id\" is missing"));
    // Every element gives two warnings, so there are 1,200,000, and after the 1000 shown the line
    // must say 1,199,000. The count has to be exact, although those warnings are not kept.
    QCOMPARE(lines.last(), QStringLiteral("many.xml: note: … and %1 more warnings").arg(2 * kItems - 1000));
}

void TestCli::fileSizeLimit()
{
    // Output to a file past `ulimit -f`: the write fails, the program is not
    // killed by SIGXFSZ but says so, as for any output it cannot write.
    const Run result = run(QStringLiteral("/bin/sh"), m_dir.path(),
                           {QStringLiteral("-c"), QStringLiteral("ulimit -f 0; exec \"$0\" \"$@\" > limited.txt"), kProgram,
                            QStringLiteral("--catalog=items.ini"), QStringLiteral("--check"),
                            QStringLiteral("faulty.xml")});
    // Not 1, the code of the findings, and not the -1 that run() gives for a program killed by a
    // signal.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("File too large")), qPrintable(result.err));
}

// A save in place killed before it trimmed the file leaves the new text with
// the old one's tail; the program's next start, whatever it is asked, puts
// the old bytes back from the journal in its data folder and removes it.
void TestCli::interruptedSaveSettledAtStart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Put back by a guard, because a failed QVERIFY or QCOMPARE returns from the middle of the
    // test and later tests would otherwise run with this data folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedDataHome); });
    // Set in this process so that both sides use the same journal: the forked child inherits it
    // for the save, and run() hands it to the program started later.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    QByteArray old = kClean;
    // Makes the old text 4011 bytes longer than the new one. A save in place has to cut that much
    // off at the end, and the test stops it just before.
    old.insert(old.indexOf("<list>"), QByteArray("<!-- ") + QByteArray(4000, 'o') + " -->\r\n");
    QVERIFY(writeBytes(path, old));
    // Gives the file a second name. Replacing it by a rename would leave also.xml on the old
    // bytes; the mix checked below appears only when the bytes are written into the file itself.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("also.xml"))).constData()),
             0);

    // The save runs in a child of its own, as the kill must end that process and not the test.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Called at each step of the save. Once the new bytes are in the file, SIGKILL ends the
        // child at once, with no chance to trim the file or tidy up the journal.
        atomicfile::detail::setStepFunction([](atomicfile::detail::Point point) {
            if (point == atomicfile::detail::Point::FileWritten)
                ::raise(SIGKILL);
        });
        (void)atomicfile::write(path, kClean);
        ::_exit(3);
    }
    // _exit(3) in the child is reached only if the kill never came, and WIFSIGNALED is then false.
    // The test thus fails here and does not go on to check a save that was completed.
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(filetest::readAll(path), kClean + old.mid(kClean.size())); // the mix a kill leaves in place

    // --version neither names nor opens the shop, so whatever restores it happens at the start of
    // the program itself.
    const Run result = run(kProgram, dir.path(), {QStringLiteral("--version")});
    QCOMPARE(result.exitCode, 0);
    // Every old byte is back, including the part that the new text had overwritten; that part can
    // only have come from the journal.
    QCOMPARE(filetest::readAll(path), old);
    QCOMPARE(filetest::entries(data + QStringLiteral("/tradeloom-maker")), QStringList());
}

// Each finding on its line, under the name the file has; nothing read from
// outside the folder; a folder that cannot be read makes the answer an error.
void TestCli::hostileFolders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString check = QStringLiteral("--check");
    const QString catalog = QStringLiteral("--catalog=shops.ini");
    const QString where = QStringLiteral("--where=57");
    const auto use = [](const char *path) {
        return QStringLiteral("hostile/%1:3:5: ingredient 57 count 1 enchant 0\n").arg(QString::fromUtf8(path));
    };
    const auto warning = [](const char *path) {
        return QStringLiteral("hostile/%1:4:17: warning: ingredient id \"9000\" is not an item of the catalog (IDs 1 to 60)\n")
            .arg(QString::fromUtf8(path));
    };
    const auto line = [](const char *text) { return QStringLiteral("tradeloom-maker: hostile/") + QString::fromUtf8(text) + u'\n'; };
    // `line` ends its text with a line break; chopped(1) takes it off so that the note can follow
    // on the same line.
    const auto outside = [&line](const char *link) {
        return line(link).chopped(1) + QStringLiteral(": note: Skipped: a link to a folder outside the one chosen\n");
    };
    // Not a note: part of the folder chosen went unread, so the answer may lack something and the
    // code is 2, unlike for the links that are skipped on purpose.
    const QString locked = line("locked/sub: The folder cannot be read: Permission denied");

    QTest::newRow("check: a link to /proc") << QStringList{catalog, check, QStringLiteral("hostile/proc")} << 1
                                            << warning("proc/a.xml") << outside("proc/proc");
    QTest::newRow("where: a link to /proc") << QStringList{where, QStringLiteral("hostile/proc")} << 0 << use("proc/a.xml")
                                            << outside("proc/proc");
    // outside.xml and shops/ would both give findings. The code 0 with no output shows that
    // nothing behind the link was read.
    QTest::newRow("check: a link to a folder outside")
        << QStringList{catalog, check, QStringLiteral("hostile/out")} << 0 << QString()
        << outside("out/out");
    QTest::newRow("where: a link to a folder outside")
        << QStringList{where, QStringLiteral("hostile/out")} << 1 << QString() << outside("out/out");
    const QString fileOutside =
        line("fileout/far.xml").chopped(1) + QStringLiteral(": note: Skipped: a link to a file outside the folder chosen\n");
    QTest::newRow("check: a link to a shop outside")
        << QStringList{catalog, check, QStringLiteral("hostile/fileout")} << 0 << QString() << fileOutside;
    QTest::newRow("where: a link to a shop outside")
        << QStringList{where, QStringLiteral("hostile/fileout")} << 1 << QString() << fileOutside;
    QTest::newRow("check: an unreadable subfolder")
        << QStringList{catalog, check, QStringLiteral("hostile/locked")} << 2 << warning("locked/a.xml") << locked;
    QTest::newRow("where: an unreadable subfolder")
        << QStringList{where, QStringLiteral("hostile/locked")} << 2 << use("locked/a.xml") << locked;
    // Naming the unreadable folder itself gives the same line as meeting it on the way.
    QTest::newRow("check: an unreadable folder named")
        << QStringList{catalog, check, QStringLiteral("hostile/locked/sub")} << 2 << QString() << locked;
    QTest::newRow("where: an unreadable folder named")
        << QStringList{where, QStringLiteral("hostile/locked/sub")} << 2 << QString() << locked;
    // The bytes that are not UTF-8 are written as \xff. The third file of the folder, the one with
    // real U+FFFD characters, holds an empty list and must add nothing.
    QTest::newRow("check: names that are not UTF-8")
        << QStringList{catalog, check, QStringLiteral("hostile/names")} << 1
        << warning("names/bad\\xff\\xfe.xml") + warning("names/dir\\xff/d.xml") << QString();
    QTest::newRow("where: names that are not UTF-8")
        << QStringList{where, QStringLiteral("hostile/names")} << 0
        << use("names/bad\\xff\\xfe.xml") + use("names/dir\\xff/d.xml") << QString();
    // fromNative packs the raw bytes into a QString, and hostileFolders() unpacks them with
    // toNative. A plain QString::fromUtf8 would lose the 0xff on the way.
    QTest::newRow("where: a folder named by bytes that are not UTF-8")
        << QStringList{where, filenames::fromNative("hostile/names/dir\xff")}
        << 0 << use("names/dir\\xff/d.xml") << QString();
    QTest::newRow("check: a line break in a name")
        << QStringList{catalog, check, QStringLiteral("hostile/lines")} << 1 << warning("lines/a\\nb\\tc\\\\d.xml")
        << QString();
    QTest::newRow("where: a line break in a name")
        << QStringList{where, QStringLiteral("hostile/lines")} << 0 << use("lines/a\\nb\\tc\\\\d.xml") << QString();
    // The link a sorts before the folder b it leads to. The shop must still be reported once and
    // as order/b/b.xml, not under the link that the walk meets first.
    const QString inside =
        line("order/a: note: Skipped: a link to a folder inside the one chosen, whose files are read under their own path");
    QTest::newRow("check: a link sorting before its folder")
        << QStringList{catalog, check, QStringLiteral("hostile/order")} << 1 << warning("order/b/b.xml") << inside;
    QTest::newRow("where: a link sorting before its folder")
        << QStringList{where, QStringLiteral("hostile/order")} << 0 << use("order/b/b.xml") << inside;
}

void TestCli::hostileFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Goes by the name of the row: a row that needs a folder to be unreadable must have
    // "unreadable" in its name, or root would simply read the folder.
    const bool lockedRow = QByteArray(QTest::currentDataTag()).contains("unreadable");
    if (lockedRow && !canDropReadingAnything())
        QSKIP("run as root without the capability to drop reading any folder: nothing can be unreadable");
    // Through the shell, each argument's bytes written out by printf: a name
    // that is not UTF-8 reaches the program as those bytes.
    QString shell = QStringLiteral("exec \"$0\"");
    for (const QString &argument : std::as_const(arguments)) {
        // The command substitution cuts line breaks off the end of what printf gives, so an
        // argument here must not end in one; in the middle they survive, and the double quotes
        // keep spaces together.
        shell += QStringLiteral(" \"$(printf '");
        // Three octal digits for every byte: "a" becomes \141 and 0xff becomes \377. The cast
        // through uchar matters where char is signed, as 0xff would otherwise turn into a huge
        // number with eleven digits.
        for (const char byte : filenames::toNative(argument))
            shell += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QChar(u'0'));
        shell += QStringLiteral("')\"");
    }
    // The arguments are part of the script, so kProgram is all that follows it. The capabilities
    // are dropped before the shell starts, and the program inherits the loss.
    const Run result = run(QStringLiteral("/bin/sh"), m_dir.path(), {QStringLiteral("-c"), shell, kProgram},
                           lockedRow ? std::function<void()>(dropReadingAnything) : nullptr);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

// Large files that once took many times their size, and a folder of large
// shops the readers once read all at once, each read with the address space
// held to a few times what the reading needs (`prlimit --as`): every file
// answered, as without the limit, whatever the number of cores.
using Files = std::function<bool(const QString &folder)>;

void TestCli::hostileFilesUnderAMemoryLimit_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("limitMiB");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // "<list>" and then "<a>" unclosed: refused at the 257th level.
    const auto deep = [](qint64 bytes) {
        // Returned as a function and called only when the row runs, so that building the table
        // writes nothing to the disk.
        return Files([bytes](const QString &folder) {
            filetest::FixtureFile out(folder + QStringLiteral("/deep.xml"));
            out << "<list>";
            // The 6 bytes of "<list>" come off the size, and each "<a>" takes 3.
            out.repeat("<a>", (bytes - 6) / 3);
            return true;
        });
    };
    const QString tooDeep = QStringLiteral("Elements are nested more than 256 levels deep.");
    const QStringList check{QStringLiteral("--catalog=items.ini"), QStringLiteral("--check"), QStringLiteral("deep.xml")};
    const QStringList where{QStringLiteral("--where"), QStringLiteral("57"), QStringLiteral("deep.xml")};
    // The root is level 1, so the 256th "<a>" is level 257. It starts after 6 + 255 × 3 = 771
    // characters, hence column 772, the same for both sizes.
    const QString checkOut = QStringLiteral("deep.xml:1:772: error: not well-formed XML: %1\n").arg(tooDeep);
    const QString whereErr = QStringLiteral("tradeloom-maker: deep.xml: Not a multisell list: line 1, column 772: %1\n").arg(tooDeep);
    // Two sizes with the same expected answer and the same 800 MiB: the file is refused near its
    // start, so its length must not matter.
    for (const int mib : {15, 60}) {
        QTest::addRow("%d MB nested deep, --check", mib) << deep(qint64(mib) << 20) << qint64(800) << check << 1 << checkOut << QString();
        QTest::addRow("%d MB nested deep, --where", mib) << deep(qint64(mib) << 20) << qint64(800) << where << 2 << QString() << whereErr;
    }

    // Sixteen shops of some 60 MB (hard links to one file), item 57 used
    // once in each, at the end.
    constexpr int kIngredients = 1'400'000;
    const Files shops = [](const QString &folder) {
        const QString first = folder + QStringLiteral("/shops/shop01.xml");
        if (!QDir(folder).mkpath(QStringLiteral("shops")))
            return false;
        {
            filetest::FixtureFile out(first);
            out << "<list>\n<item id=\"1\">\n";
            // Each line is 44 bytes, which makes about 61.6 MB. Item 58 only fills the file; the
            // use being looked for comes after all of it, so the reader has to go through the
            // whole shop.
            out.repeat("<ingredient id=\"58\" count=\"1\" enchant=\"0\"/>\n", kIngredients);
            out << "<ingredient id=\"57\" count=\"2\" enchant=\"0\"/>\n<production id=\"1\" count=\"1\" enchant=\"0\"/>\n"
                   "</item>\n</list>\n";
        }
        // Hard links give sixteen full-sized files to read but take the space of one on the disk.
        for (int i = 2; i <= 16; ++i) {
            // Two digits with a leading zero, so that the sorted order of the names is that of the
            // numbers, the order in which the uses are expected.
            const QString other = folder + QStringLiteral("/shops/shop%1.xml").arg(i, 2, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(other).constData()) != 0)
                return false;
        }
        return true;
    };
    QString uses;
    for (int i = 1; i <= 16; ++i)
        uses += QStringLiteral("shops/shop%1.xml:%2:1: ingredient 57 count 2 enchant 0\n").arg(i, 2, 10, QLatin1Char('0')).arg(kIngredients + 3);
    // 0 means no limit. Both rows expect the same text, so the limit may slow the reading down but
    // must not change the answer.
    for (const qint64 mib : {qint64(0), qint64(3072)})
        QTest::addRow("16 shops of 60 MB, --where, %s", mib ? "3 GB of address space" : "no limit")
            << shops << mib << QStringList{QStringLiteral("--where"), QStringLiteral("57"), QStringLiteral("shops")} << 0 << uses << QString();
}

void TestCli::hostileFilesUnderAMemoryLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space: no memory limit can be set under it");
#endif
    QFETCH(Files, files);
    QFETCH(qint64, limitMiB);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("items.ini")), kCatalog));
    // Each row makes its files in a temporary folder of its own, which goes when the row ends, so
    // the large files of two rows are never on the disk together.
    QVERIFY(files(dir.path()));
    // The rows count in MiB and `ulimit -v` in KiB, hence the shift: 800 becomes 819200. If the
    // limit cannot be set, && keeps the program from running without it.
    const QString shell = limitMiB ? QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitMiB << 10)
                                   : QStringLiteral("exec \"$0\" \"$@\"");
    // Two minutes in place of the usual twenty seconds, as a row may read nearly a gigabyte of
    // XML.
    const Run result = run(QStringLiteral("/bin/sh"), dir.path(), QStringList{QStringLiteral("-c"), shell, kProgram} + arguments, {}, 120000);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

// Runs the tests on a QCoreApplication, so the test program needs no display either. The include
// after it is needed because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
