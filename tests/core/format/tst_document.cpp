// The multisell document, its file bytes and saving it.

#include "tests/support/FileTestSupport.h"
#include "core/base/AppError.h"
#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "core/io/AtomicFile.h"
#include "core/base/Translations.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using filetest::readAll;
using filetest::writeBytes;
using filetest::entries;
using filetest::saveError;

namespace {

// Written out in full here rather than taken from the builder, so a change to the builder's first
// line fails these tests.
const QString kXmlHeader = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>");
const QString kCredit = filetest::creditLine();

// The block of the usual first entry: product 12, two ingredients.
QStringList swordBlock(const QString &description)
{
    // A product is filled in the order id, count, level, description; a slot takes the same first
    // three. All of them are text, so levels and counts can be held just as typed.
    shop::Product product{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("0"), description};
    shop::Slots ingredients;
    // Every slot is cleared before two are set, and composing leaves cleared slots out: the block
    // has two ingredient lines however many slots there are.
    ingredients.fill(shop::clearedSlot());
    ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    ingredients[1] = {QStringLiteral("91"), QStringLiteral("5"), QStringLiteral("0")};
    return shop::composeEntry(product, ingredients, 1);
}

// The document text as the final-check window holds it: its lines appended
// to an empty text.
QString documentText(const QStringList &lines)
{
    // appendLines ends the last line with a break too. That matters for the saved bytes, because
    // fileBytes converts breaks but adds none at the end of the text.
    QString text;
    shop::appendLines(text, lines);
    return text;
}

// Joined with plus signs so that a path such as 50%1%2/x.xml stays as it is. Chained arg() calls
// would put the reason into the path's own percent markers.
QString cannotCreateMessage(const QString &absolutePath, const QString &reason)
{
    return QStringLiteral("Cannot create file \"") + absolutePath + QStringLiteral("\". ") + reason;
}

// Restores the real writer however the test ends.
struct WriteFunctionGuard
{
    WriteFunctionGuard(atomicfile::detail::WriteFn fn) { atomicfile::detail::setWriteFunction(fn); }
    // Passing null brings back the real writer, not the one set before. Guards therefore do not
    // nest: the end of an inner one would also cancel the outer one's writer.
    ~WriteFunctionGuard() { atomicfile::detail::setWriteFunction(nullptr); }
    // A copy's destructor would reset the writer while the first guard was still in scope, so
    // copying is ruled out.
    WriteFunctionGuard(const WriteFunctionGuard &) = delete;
    WriteFunctionGuard &operator=(const WriteFunctionGuard &) = delete;
};

// A full disk: part of the bytes get written, then the writer gives up.
qint64 shortWrite(QIODevice &device, const char *data, qint64 size)
{
    // Returns a count below the requested size but no -1, so the caller notices the failure only
    // by comparing counts: of 100 bytes it writes and returns 50.
    return device.write(data, size / 2);
}

// Reports an error after a third of the bytes have gone to the device, so there is partial output
// to clean up. It sets no errno itself, and the expected message accordingly carries no reason.
qint64 failingWrite(QIODevice &device, const char *data, qint64 size)
{
    device.write(data, size / 3);
    return -1;
}

qint64 diskFullWrite(QIODevice &device, const char *data, qint64 size)
{
    device.write(data, size / 3);
    // Set after the write, since the write itself may change errno. This value is what becomes the
    // "No space left on device" part of the message.
    errno = ENOSPC;
    return -1;
}

} // namespace

// Qt Test runs the private slots in order of declaration, after initTestCase, and calls a test
// once for each row its _data slot adds. The tests touch process-wide state (write function,
// language, current folder, umask), so each one that changes such state must put it back for those
// that follow.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void buildDocument_data();
    void buildDocument();
    void savedBytes();
    void fileBytes_data();
    void fileBytes();
    void defaultFileName_data();
    void defaultFileName();

    void replacesExistingFile();
    void cannotCreate_data();
    void cannotCreate();
    void noPermissionInFolder();
    void readOnlyFile();
    void failedWriteKeepsTarget_data();
    void failedWriteKeepsTarget();
    void writeErrorReasonInTheWindowsLanguage_data();
    void writeErrorReasonInTheWindowsLanguage();
};

// Each row gives the description and shop lines to pass in and the complete list of lines expected
// back, so a misplaced blank line fails as surely as a wrong tag.
void TestDocument::buildDocument_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("shopLines");
    QTest::addColumn<QStringList>("expected");

    // One entry block as the shop text holds it, read back as lines.
    const QStringList block = swordBlock(QStringLiteral("Sword"));
    // The text ends with a line break, yet splitting it yields no extra empty line at the end.
    // Otherwise the first row would have 16 lines instead of 15.
    const QStringList shopLines = shop::splitLines(documentText(block));

    // The blank line after the opening list tag is the first line of the entry block itself; the
    // one before the closing tag is added by the builder. That makes 6 lines of heading, 7 of
    // block and 2 of ending.
    QTest::newRow("one entry, 15 lines")
        << "New multisell shop" << shopLines
        << QStringList{kXmlHeader,
                       kCredit,
                       "",
                       "<!-- New multisell shop -->",
                       "",
                       "<list>",
                       "",
                       "  <!-- Sword -->",
                       "  <item id=\"1\">",
                       "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>",
                       "    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>",
                       "    <production id=\"12\" count=\"1\" enchant=\"0\"/>",
                       "  </item>",
                       "",
                       "</list>"};

    QTest::newRow("empty description: <list> on line 4")
        << "" << shopLines << QStringList{kXmlHeader, kCredit, ""} + QStringList{"<list>"} + block
                                  + QStringList{"", "</list>"};

    // With no entries only the builder's own blank line is left between the two list tags.
    QTest::newRow("empty shop text")
        << "Shop" << QStringList()
        << QStringList{kXmlHeader, kCredit, "", "<!-- Shop -->", "", "<list>", "", "</list>"};

    // Only a description of zero length drops the comment. A single blank is written between the
    // two spaces of the comment marks, giving three spaces in a row.
    QTest::newRow("blank description is not empty")
        << " " << QStringList() << QStringList{kXmlHeader, kCredit, "", "<!--   -->", "", "<list>", "", "</list>"};

    // XML forbids a double hyphen inside a comment, and the shop lines here are not XML at all,
    // yet everything comes out unchanged. The builder only assembles lines; a caller that needs
    // well-formed output must check it separately.
    QTest::newRow("nothing escaped or checked")
        << "a -- <b> & \"c\"" << QStringList{"<<not xml", "  ", "&"}
        << QStringList{kXmlHeader, kCredit, "",  "<!-- a -- <b> & \"c\" -->", "", "<list>", "<<not xml",
                       "  ",       "&",     "", "</list>"};
}

void TestDocument::buildDocument()
{
    QFETCH(QString, description);
    QFETCH(QStringList, shopLines);
    QFETCH(QStringList, expected);

    QCOMPARE(multisell::buildDocument(description, shopLines), expected);
}

// The whole path from an entry to the saved file, byte for byte: CR LF after
// every line, Cyrillic in UTF-8, no byte-order mark.
void TestDocument::savedBytes()
{
    QString shopText;
    shop::appendLines(shopText, swordBlock(QStringLiteral(u"Меч")));
    const QString text =
        documentText(multisell::buildDocument(QStringLiteral(u"Лавка"), shop::splitLines(shopText)));

    // The Cyrillic is spelt as UTF-8 bytes, so the comparison does not rest on the conversion
    // under test. A hex escape swallows every hex digit that follows it, so the space after the
    // last one is what ends it.
    const QByteArray expected = "<?xml version='1.0' encoding='utf-8'?>\r\n"
                                "" + filetest::creditLine().toUtf8() + "\r\n"
                                "\r\n"
                                "<!-- \xD0\x9B\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0 -->\r\n"
                                "\r\n"
                                "<list>\r\n"
                                "\r\n"
                                "  <!-- \xD0\x9C\xD0\xB5\xD1\x87 -->\r\n"
                                "  <item id=\"1\">\r\n"
                                "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\r\n"
                                "    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>\r\n"
                                "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\r\n"
                                "  </item>\r\n"
                                "\r\n"
                                "</list>\r\n";

    // Checked in memory before anything is written, so that a failure here points at the
    // conversion and a later one at the file writing.
    QCOMPARE(multisell::fileBytes(text), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    multisell::writeDocument(text, path);
    QCOMPARE(readAll(path), expected);
    // The saved file must be alone in the folder: a temporary file left by the writer would show
    // up as a second entry.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("12345.xml")});
}

void TestDocument::fileBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("LF") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    // The pair has to be read as one break. Treating CR and LF separately would double the breaks
    // of text that already has Windows line ends.
    QTest::newRow("CR LF kept single") << "a\r\nb" << QByteArray("a\r\nb");
    QTest::newRow("CR") << "a\rb" << QByteArray("a\r\nb");
    // Only CR followed by LF forms a pair. In the reverse order each character is a break of its
    // own, which leaves an empty line between a and b.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("empty lines") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("no final break added") << "a" << QByteArray("a");
    QTest::newRow("Cyrillic starts the file, no BOM") << QStringLiteral(u"Меч\n")
                                                       << QByteArray("\xD0\x9C\xD0\xB5\xD1\x87\r\n");
}

void TestDocument::fileBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(multisell::fileBytes(text), bytes);
}

void TestDocument::defaultFileName_data()
{
    QTest::addColumn<QString>("shopId");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("number") << "12345" << "12345.xml";
    // The shop id is not checked or replaced by a default: the suffix is simply added, even to
    // nothing.
    QTest::newRow("empty") << "" << ".xml";
    QTest::newRow("letters and blank") << "ab c" << "ab c.xml";
}

void TestDocument::defaultFileName()
{
    QFETCH(QString, shopId);
    QFETCH(QString, fileName);
    QCOMPARE(multisell::defaultFileName(shopId), fileName);
}

// Replacing a longer file leaves nothing of it behind, keeps no temporary
// file, and a new file gets the usual permissions.
void TestDocument::replacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("7.xml"));

    // umask can be read only by setting it, so a value is put in for a moment and the real one
    // restored at once, before any file is created.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    multisell::writeDocument(QStringLiteral("first\n"), path);
    QCOMPARE(readAll(path), QByteArray("first\r\n"));
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // With a mask of 022 the new file must have mode 0644. A writer that renamed a temporary file
    // with the 0600 mode of mkstemp into place would fail here unless it widened the mode.
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);

    // The old content is 5000 bytes and the new only 7, so overwriting in place without truncating
    // would leave a tail of x characters.
    QVERIFY(writeBytes(path, QByteArray(5000, 'x')));
    multisell::writeDocument(QStringLiteral("short\n"), path);
    QCOMPARE(readAll(path), QByteArray("short\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("7.xml")});
}

void TestDocument::cannotCreate_data()
{
    QTest::addColumn<QString>("path");         // relative to the test folder
    QTest::addColumn<bool>("fromCurrent");     // pass it relative to the current folder
    QTest::addColumn<QString>("folderToMake"); // relative to the test folder
    QTest::addColumn<QString>("shownPath");    // relative to the test folder
    QTest::addColumn<QString>("reason");

    // 304 characters, more than the 255 bytes that common file systems allow for one name.
    const QString longName = QString(300, u'n') + QStringLiteral(".xml");
    QTest::newRow("missing folder") << "missing/12345.xml" << false << "" << "missing/12345.xml"
                                    << "No such file or directory";
    // The folder sub is created so that the path is missing only its last folder. The message must
    // show the path made absolute and with the sub/.. step removed.
    QTest::newRow("relative path made absolute") << "sub/../missing/12345.xml" << true << "sub"
                                                 << "missing/12345.xml" << "No such file or directory";
    QTest::newRow("percent signs in path") << "50%1%2/x.xml" << false << "" << "50%1%2/x.xml"
                                           << "No such file or directory";
    QTest::newRow("path is a folder") << "12345.xml" << false << "12345.xml" << "12345.xml" << "Is a directory";
    QTest::newRow("name too long") << longName << false << "" << longName << "File name too long";
}

void TestDocument::cannotCreate()
{
    QFETCH(QString, path);
    QFETCH(bool, fromCurrent);
    QFETCH(QString, folderToMake);
    QFETCH(QString, shownPath);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!folderToMake.isEmpty())
        QVERIFY(QDir(dir.path()).mkpath(folderToMake));
    // Listed after the optional folder is made, so the final comparison shows only what the failed
    // save left behind.
    const QStringList before = entries(dir.path());

    QString base = dir.path();
    QString message;
    if (fromCurrent) {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // Read back instead of reusing dir.path(): when the temporary folder is reached through a
        // symbolic link, the two can be spelt differently, and the message is built from the
        // current folder.
        base = QDir::currentPath();
        message = saveError(QStringLiteral("x\n"), path);
        // The folder is restored before the comparisons, because a failing QCOMPARE returns from
        // the function at once and would leave later tests in a deleted folder.
        QVERIFY(QDir::setCurrent(saved));
    } else {
        message = saveError(QStringLiteral("x\n"), dir.path() + u'/' + path);
    }

    QCOMPARE(message, cannotCreateMessage(base + u'/' + shownPath, reason));
    QCOMPARE(entries(dir.path()), before);
}

void TestDocument::noPermissionInFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Declared after the temporary folder and so run before its destructor, which could not empty
    // the locked folder otherwise.
    const auto unlock = qScopeGuard(
        [&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    QString path = locked + QStringLiteral("/12345.xml");
    // Root passes over permission bits, so the locked folder may not refuse anything. The probe
    // finds that out before the message is tested.
    if (!filetest::creationDenied(path)) {
        // Running as root: try a folder the kernel refuses even to root.
        path = QStringLiteral("/sys/tradeloom-test-%1.xml").arg(QCoreApplication::applicationPid());
        if (!filetest::creationDenied(path))
            QSKIP("no folder refuses file creation to this user");
    }

    QCOMPARE(saveError(QStringLiteral("x\n"), path), cannotCreateMessage(path, QStringLiteral("Permission denied")));
    QVERIFY(!QFileInfo::exists(path));
}

// An existing file without write bits is not replaced, whoever asks (root
// could replace it, the original could not).
void TestDocument::readOnlyFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    QVERIFY(writeBytes(path, "old\r\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // The folder stays writable, and renaming over a file needs only the folder's permission. The
    // refusal therefore has to come from the target's own missing write bits.
    QCOMPARE(saveError(QStringLiteral("new\n"), path), cannotCreateMessage(path, QStringLiteral("Permission denied")));
    QCOMPARE(readAll(path), QByteArray("old\r\n"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("12345.xml")});
}

void TestDocument::failedWriteKeepsTarget_data()
{
    QTest::addColumn<bool>("shortWrite");
    QTest::addColumn<bool>("existing");

    QTest::newRow("short write, existing file") << true << true;
    QTest::newRow("write error, existing file") << false << true;
    QTest::newRow("short write, new file") << true << false;
    QTest::newRow("write error, new file") << false << false;
}

void TestDocument::failedWriteKeepsTarget()
{
    QFETCH(bool, shortWrite);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    const QByteArray old = "<?xml version='1.0' encoding='utf-8'?>\r\n<list>\r\n\r\n</list>\r\n";
    if (existing)
        QVERIFY(writeBytes(path, old));
    const QString text = documentText(multisell::buildDocument(QStringLiteral(u"Новый"), swordBlock("Sword")));

    {
        // The fetched flag hides the function of the same name, hence the global qualifier. The
        // inner block ends the guard before the second save, which needs the real writer.
        const WriteFunctionGuard guard(shortWrite ? &::shortWrite : &failingWrite);
        QCOMPARE(saveError(text, path), QStringLiteral("Stream write error"));
    }

    // A failed save must leave an existing target unchanged byte for byte, must not create a
    // missing one, and in both cases must leave no temporary file.
    if (existing) {
        QCOMPARE(readAll(path), old);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("12345.xml")});
    } else {
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // With the real writer back, the same save goes through.
    QCOMPARE(saveError(text, path), QString());
    QCOMPARE(readAll(path), multisell::fileBytes(text));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("12345.xml")});
}

void TestDocument::writeErrorReasonInTheWindowsLanguage_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << Language::English << QStringLiteral("Stream write error. No space left on device");
    QTest::newRow("Russian") << Language::Russian
                             << QStringLiteral(u"Ошибка записи в поток. На устройстве не осталось свободного места");
}

// The system's locale (C here) does not choose the reason's language.
void TestDocument::writeErrorReasonInTheWindowsLanguage()
{
    QFETCH(Language, language);
    QFETCH(QString, expected);
    installTranslations(*QCoreApplication::instance(), language);
    // Runs even when the comparison fails and returns early, so the English messages that other
    // tests expect are back in place.
    const auto english = qScopeGuard([] { installTranslations(*QCoreApplication::instance(), Language::English); });

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    const QString text = documentText(multisell::buildDocument(QStringLiteral("Shop"), swordBlock("Sword")));
    const WriteFunctionGuard guard(&diskFullWrite);
    QCOMPARE(saveError(text, path), expected);
}

// The guiless main creates a QCoreApplication, which installTranslations needs, without requiring
// a display. The moc include after it is needed because the class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
