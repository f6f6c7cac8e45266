// The item catalog read from "items.ini" files written here.

#include "tests/support/FileTestSupport.h"
#include "core/catalog/Catalog.h"
#include "core/io/TextCodec.h"
#include "core/base/Translations.h"

#include <QtTest>

#include <limits>
#include <memory>

#include <unistd.h>

using filetest::residentKiB;
using filetest::utf16le;

namespace {

// Writes small items.ini files into a temporary folder, loads them, and checks the rows, names,
// faults and notices that come out. Most tests pair a data function with a test that writes the
// row's bytes through write() and hands the path to Catalog::load(); the encoding tests also go to
// IniFile and the UTF-8 check directly. The folder is the only state the tests share and is
// replaced before each row, so no file is left over from the one before. Expected messages are in
// English, which initTestCase() installs first.
const QString kError = QStringLiteral("Error!");

// The names of rows 1..N, `count` of them, "Error!" except where given.
QStringList namesWith(int count, const QMap<int, QString> &given)
{
    QStringList names;
    // Rows count from 1, as the keys in the file do; a row not in the map gets "Error!", the name
    // a missing key reads as.
    for (int r = 1; r <= count; ++r)
        names << given.value(r, kError);
    return names;
}

QStringList actualNames(const Catalog &catalog)
{
    QStringList names;
    // Row 0 is the empty row in front of the items, so it is left out, and rowCount() is one more
    // than the number of items.
    for (int r = 1; r < catalog.rowCount(); ++r)
        names << catalog.name(r);
    return names;
}

// What stands where items.ini is looked for.
enum class Place {
    File,         // a file with the given bytes
    Nothing,
    Folder,
    DanglingLink, // a link to a file that is not there
    LinkLoop,     // a link to a link to it
    NoReadBits,   // a file with the given bytes and mode 000 (not for root)
};

} // namespace

// Qt Test keeps column values by their meta type, so these enums have to be declared before
// addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(IniFile::ReadFault)
Q_DECLARE_METATYPE(Catalog::CountFault)
Q_DECLARE_METATYPE(IniFile::Encoding)

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    // Qt Test calls this before each test function and again before each of its data rows.
    void init();
    void rows_data();
    void rows();
    void longNames_data();
    void longNames();
    void missingFile();
    void faults_data();
    void faults();
    void bound_data();
    void bound();
    void hugeCountIsCheap();
    void manyItemsInOnePass_data();
    void manyItemsInOnePass();
    void encodingAcrossReadPieces_data();
    void encodingAcrossReadPieces();
    void utf8CheckAtBlockEdges_data();
    void utf8CheckAtBlockEdges();

private:
    QString write(const QByteArray &bytes);

    // Owns the folder the current row works in; destroying the object removes the folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Assigning the new folder destroys the old one. Tests such as the missing file and the links rely
// on finding no items.ini here at the start.
void TestCatalog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Replaces items.ini with exactly these bytes and returns its path. The file is opened without
// text translation, so line ends stay as given, and it is closed on return, so a load that follows
// sees all of it. A failure ends the whole program through qFatal(), since QVERIFY returns without
// a value and cannot be used in a function that returns one.
QString TestCatalog::write(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(QStringLiteral("items.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test's items.ini");
    return path;
}

// Each row is a whole file and the names it must give. The number of names also sets the expected
// row count, so a row checks how the count was read as well as the names.
void TestCatalog::rows_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("names"); // rows 1..N; none: the single row 0

    const QByteArray oneTwo = "[items]\n1=One\n2=Two\n";

    // Key 2 is absent, so its row still exists and reads "Error!"; the count decides the rows, not
    // the keys present.
    QTest::newRow("gaps") << QByteArray("[system]\nitemscount=3\n[items]\n1=Sword\n3=Shield\n")
                          << QStringList{"Sword", kError, "Shield"};

    const QStringList sixteen = namesWith(16, {{1, "One"}, {16, "Sixteen"}});
    // Six spellings of 16, among them every hex prefix. Only the first and last items have keys,
    // so a count read wrongly shows in the number of rows.
    for (const char *count : {"0x10", "0X10", "$10", "x10", "X10", "16"}) {
        QTest::addRow("count %s", count) << "[system]\nitemscount=" + QByteArray(count)
                                                + "\n[items]\n1=One\n16=Sixteen\n"
                                         << sixteen;
    }

    // Anything that is no integer reads one item.
    QTest::newRow("count not a number") << "[system]\nitemscount=many\n" + oneTwo << QStringList{"One"};
    // The blank makes the whole value invalid; reading stops neither at the 1 nor joins the digits
    // to 16.
    QTest::newRow("count with a blank inside") << "[system]\nitemscount=1 6\n" + oneTwo << QStringList{"One"};
    QTest::newRow("count empty") << "[system]\nitemscount=\n" + oneTwo << QStringList{"One"};
    QTest::newRow("count too big") << "[system]\nitemscount=2147483648\n" + oneTwo << QStringList{"One"};
    QTest::newRow("no count") << "[system]\n" + oneTwo << QStringList{"One"};
    // Both rules meet here: without a count one item is loaded, and without a key that item is
    // "Error!".
    QTest::newRow("empty file") << QByteArray() << QStringList{kError};

    // A count of 0 or less: the single, empty row 0.
    QTest::newRow("count 0") << "[system]\nitemscount=0\n" + oneTwo << QStringList();
    QTest::newRow("count negative") << "[system]\nitemscount=-3\n" + oneTwo << QStringList();
    // The hex value wraps to -2147483648, so this is a negative count with no items, not a count
    // that is too big, which would load one.
    QTest::newRow("count hex negative") << "[system]\nitemscount=$80000000\n" + oneTwo << QStringList();

    // A key that is present but empty gives an empty name; only an absent key gives "Error!".
    QTest::newRow("key with empty value")
        << QByteArray("[system]\nitemscount=2\n[items]\n1=\n2=Two\n") << QStringList{"", "Two"};

    QTest::newRow("duplicate keys: first wins")
        << QByteArray("[system]\nitemscount=2\n[items]\n1=First\n2=Two\n1=Second\n") << QStringList{"First", "Two"};
    QTest::newRow("keys out of order")
        << QByteArray("[system]\nitemscount=3\n[items]\n3=C\n1=A\n2=B\n") << QStringList{"A", "B", "C"};
    QTest::newRow("keys out of order, duplicated")
        << QByteArray("[system]\nitemscount=2\n[items]\n2=First\n1=A\n2=Second\n") << QStringList{"A", "First"};
    // A repeated section is ignored as a whole, not merged: the later count of 5 has no effect,
    // and the 2=C of the second items section does not fill the gap left by the first. Section
    // names match in any case, so [ITEMS] is a repeat.
    QTest::newRow("duplicate sections: first wins")
        << QByteArray("[system]\nitemscount=2\n[items]\n1=A\n[system]\nitemscount=5\n[other]\n2=X\n"
                      "[ITEMS]\n1=B\n2=C\n")
        << QStringList{"A", kError};
    QTest::newRow("section ends at the next one")
        << QByteArray("[system]\nitemscount=2\n[items]\n1=A\n[more]\n2=B\n") << QStringList{"A", kError};

    // Keys are the IDs in plain decimal; others are not items.
    QTest::newRow("key forms")
        << QByteArray("[system]\nitemscount=3\n[items]\n01=Zero\n+2=Plus\n4294967297=Wrapped\n 3 = Three \n")
        << QStringList{kError, kError, "Three"};
    // Key 3 comes first in the file but lies past the count of 2, so it is skipped without ending
    // the search for key 1.
    QTest::newRow("keys beyond the count") << QByteArray("[system]\nitemscount=2\n[items]\n3=C\n1=A\n")
                                           << QStringList{"A", kError};

    // One pair of equal quotes around the whole value is removed, after the outer blanks are
    // trimmed. So the doubled quotes of item 6 keep their inner pair, item 7 keeps the blanks
    // inside its quotes, and a single quote mark or an unequal pair stays as it is. The count is
    // unquoted in the same way, from '8' to 8.
    QTest::newRow("quotes")
        << QByteArray("[system]\nitemscount='8'\n[items]\n"
                      "1=\"Double\"\n2='Single'\n3=\"Mixed'\n4=\"\n5=\"\"\n6=\"\"Twice\"\"\n"
                      "7=  \" inner blanks \"  \n8=say \"hi\"\n")
        << QStringList{"Double", "Single", "\"Mixed'", "\"", "", "\"Twice\"", " inner blanks ", "say \"hi\""};

    QTest::newRow("comments")
        << QByteArray("; [system]\n;itemscount=1\n[system]\nitemscount=4\n[items]\n;1=Commented\n \t;2=Indented\n"
                      "1=Name ; not a comment\n#3=Hash\n3=a#b\n4=;\n")
        << QStringList{"Name ; not a comment", kError, "a#b", ";"};

    QTest::newRow("lines before the first section")
        << QByteArray("itemscount=5\n1=Orphan\n[system]\nitemscount=2\n[items]\n2=Two\n") << QStringList{kError, "Two"};

    // A line without an equals sign is skipped, so the count comes from the second line that names
    // it. A value starts after the first equals sign and may hold more of them.
    QTest::newRow("lines without =")
        << QByteArray("[system]\nitemscount 3\nitemscount=2\n[items]\n1 Missing\n1\n2=a = b\n")
        << QStringList{kError, "a = b"};

    QTest::newRow("names in any case")
        << QByteArray("[SYSTEM]\nItemsCount=2\n[Items]\n1=Case Kept\n2=x\n") << QStringList{"Case Kept", "x"};

    // Blanks go from both ends of section names, keys and values, the vertical tab among them,
    // while the tab inside a name stays. Text after the closing bracket is ignored, and a section
    // line without that bracket still opens its section.
    QTest::newRow("blanks trimmed")
        << QByteArray("\n   \n  [ system ]  ignored\n\titemscount\t=\t2 \v\n\n[items\n 1 =\t Tab\tbed \t\n2= x \n")
        << QStringList{"Tab\tbed", "x"};

    QTest::newRow("CR line ends") << QByteArray("[system]\ritemscount=2\r[items]\r1=One\r2=Two\r")
                                  << QStringList{"One", "Two"};
    // In the LF CR pair the CR ends an empty line of its own, which does no harm. The last line
    // has no line end and must still be read.
    QTest::newRow("mixed line ends")
        << QByteArray("[system]\r\nitemscount=3\n[items]\r1=One\r\n2=Two\n\r3=Three")
        << QStringList{"One", "Two", "Three"};

    // Encodings.
    const QString sword = QStringLiteral(u"Меч");
    const QString shield = QStringLiteral(u"Щит");
    const QString numbered = QStringLiteral(u"Ёлка №5");
    const QStringList cyrillic{sword, shield, numbered};
    // The literal is split before the 5 because a hex escape takes all the hex digits that follow
    // it: B9 and 5 would otherwise be read as one number.
    QTest::newRow("Windows-1251")
        << QByteArray("[system]\nitemscount=3\n[items]\n1=\xCC\xE5\xF7\n2=\xD9\xE8\xF2\n3=\xA8\xEB\xEA\xE0 \xB9"
                      "5\n")
        << cyrillic;
    // One text in three encodings; each must give the names of the Windows-1251 row above.
    const QString text = QStringLiteral("[system]\r\nitemscount=3\r\n[items]\r\n1=%1\r\n2=%2\r\n3=%3\r\n")
                             .arg(sword, shield, numbered);
    QTest::newRow("UTF-8") << text.toUtf8() << cyrillic;
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8() << cyrillic;
    QTest::newRow("UTF-16LE") << utf16le(text) << cyrillic;
}

void TestCatalog::rows()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, names);

    const Catalog catalog = Catalog::load(write(ini));
    QVERIFY(catalog.isLoaded());
    QCOMPARE(catalog.rowCount(), names.size() + 1);
    QVERIFY(!catalog.isCapped());
    QCOMPARE(catalog.idText(0), QString());
    QCOMPARE(catalog.name(0), QString());
    // The ID comes from the row's number, so rows without a key have one as well.
    for (int r = 1; r < catalog.rowCount(); ++r)
        QCOMPARE(catalog.idText(r), QString::number(r));
    QCOMPARE(actualNames(catalog), names);
}

// Names are cut at 2047 characters. The rows set the limit against the quotes and against
// encodings that use one or two bytes for a character.
void TestCatalog::longNames_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("name");

    const auto file = [](const QByteArray &value) { return "[system]\nitemscount=1\n[items]\n1=" + value + "\n"; };
    const QString a2047(2047, u'a');
    // Two different letters, so the cut has a known content: all 1500 of the first and 547 of the
    // second.
    const QString cyr3000 = QString(1500, QChar(0x0416)) + QString(1500, QChar(0x044F)); // Ж..., я...
    const QString cyr2047 = cyr3000.left(2047);

    QTest::newRow("2047 kept") << file(a2047.toLatin1()) << a2047;
    QTest::newRow("2048 cut") << file(QByteArray(2048, 'a')) << a2047;
    QTest::newRow("5000 cut") << file(QByteArray(5000, 'a')) << a2047;
    // If the cut came before the quotes were removed, it would leave the opening quote and 2046
    // letters, without the closing quote to pair it with.
    QTest::newRow("quotes go first") << file('"' + QByteArray(2100, 'a') + '"') << a2047;
    // The value is 6000 bytes long here, yet 2047 characters are kept: the limit counts characters
    // after decoding, not bytes in the file.
    QTest::newRow("UTF-8") << file(cyr3000.toUtf8()) << cyr2047;
    QTest::newRow("Windows-1251") << file(textcodec::encodeWindows1251(cyr3000)) << cyr2047;
    QTest::newRow("UTF-16LE") << utf16le(QString::fromUtf8(file(cyr3000.toUtf8()))) << cyr2047;
}

void TestCatalog::longNames()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, name);

    const Catalog catalog = Catalog::load(write(ini));
    QCOMPARE(catalog.rowCount(), 2);
    QCOMPARE(catalog.name(1), name);
}

// No file: one row, ID 1, "Error!"; the progress texts come all the same.
void TestCatalog::missingFile()
{
    QStringList progress;
    // The folder is fresh and nothing was written to it, so the path names no file.
    const Catalog catalog = Catalog::load(m_dir->filePath(QStringLiteral("items.ini")),
                                          [&](const QString &text) { progress << text; });
    QCOMPARE(progress, (QStringList{"Preloading", "Handle file", "Loading items"}));
    QVERIFY(catalog.isLoaded());
    QCOMPARE(catalog.rowCount(), 2);
    QCOMPARE(catalog.idText(1), QStringLiteral("1"));
    QCOMPARE(catalog.name(1), kError);
    QVERIFY(!catalog.isCapped());
    // The file's fault says it all: nothing is said of a count.
    QCOMPARE(catalog.countFault(), Catalog::CountFault::None);
    QCOMPARE(catalog.countFaultReason(), QString());
}

// A catalog that is not one still loads what the reading rules give, and
// says once what was wrong and where the program looked.
void TestCatalog::faults_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<IniFile::ReadFault>("readFault");
    QTest::addColumn<Catalog::CountFault>("countFault");
    QTest::addColumn<int>("rows");          // rowCount()
    QTest::addColumn<QStringList>("names"); // the first rows from row 1
    QTest::addColumn<QString>("told");      // a text the notice holds; none: no notice

    using RF = IniFile::ReadFault;
    using CF = Catalog::CountFault;
    const QByteArray items = "[items]\n1=One\n2=Two\n";
    const QStringList one{"One"};
    const QStringList none{kError};

    QTest::newRow("a catalog") << Place::File << "[system]\nitemscount=2\n" + items << RF::None << CF::None << 3
                               << QStringList{"One", "Two"} << "";
    // A count of 0 is a valid integer, so it gives an empty catalog without a fault or a notice,
    // unlike a count that cannot be read.
    QTest::newRow("count 0") << Place::File << "[system]\nitemscount=0\n" + items << RF::None << CF::None << 1
                             << QStringList() << "";
    QTest::newRow("no file") << Place::Nothing << QByteArray() << RF::Missing << CF::None << 2 << none
                             << "there is no such file";
    QTest::newRow("a folder") << Place::Folder << QByteArray() << RF::NotAFile << CF::None << 2 << none
                              << "not a regular file";
    // A link whose target is gone is told apart from a path where nothing stands at all.
    QTest::newRow("a dangling link") << Place::DanglingLink << QByteArray() << RF::DanglingLink << CF::None << 2 << none
                                     << "a link to a file that does not exist";
    // The expected text is the system's own for ELOOP, so the notice has to pass on the reason the
    // open failed.
    QTest::newRow("a link loop") << Place::LinkLoop << QByteArray() << RF::Unreadable << CF::None << 2 << none
                                 << "Too many levels of symbolic links";
    QTest::newRow("no read permission") << Place::NoReadBits << "[system]\nitemscount=2\n" + items << RF::Unreadable
                                        << CF::None << 2 << none << "Permission denied";
    QTest::newRow("no count") << Place::File << "[system]\n" + items << RF::None << CF::Missing << 2 << one
                              << "no itemscount key";
    QTest::newRow("empty file") << Place::File << QByteArray() << RF::None << CF::Missing << 2 << none
                                << "no itemscount key";
    // The key is present in each of these, so the fault is NotInteger, even for the empty value,
    // and not Missing. One item is loaded, and the notice quotes the value in full, including what
    // looks like a comment after the number.
    for (const char *count : {"1 000", "8663 ; comment", "5.0", ""}) {
        QTest::addRow("count \"%s\"", count)
            << Place::File << "[system]\nitemscount=" + QByteArray(count) + "\n" + items << RF::None << CF::NotInteger
            << 2 << one << "itemscount=" + QString::fromLatin1(count) + ", which is not an integer";
    }
    // A count above the bound is not a CountFault: it is cut to the bound, and the notice alone
    // tells of it. Only the first three names are listed, the third standing for the rows without
    // a key.
    QTest::newRow("count above the bound")
        << Place::File << "[system]\nitemscount=2000000000\n" + items << RF::None << CF::None
        << Catalog::kMaxCount + 1 << QStringList{"One", "Two", kError}
        << QStringLiteral("itemscount=2000000000; the program loads at most %1 items").arg(Catalog::kMaxCount);
}

// Puts the wanted kind of entry where items.ini is looked for, loads it, and compares both faults,
// the rows and the notice. The two faults are separate values, so a file that cannot be read must
// leave the count's fault at None.
void TestCatalog::faults()
{
    QFETCH(Place, place);
    QFETCH(QByteArray, ini);
    QFETCH(IniFile::ReadFault, readFault);
    QFETCH(Catalog::CountFault, countFault);
    QFETCH(int, rows);
    QFETCH(QStringList, names);
    QFETCH(QString, told);

    const QString path = m_dir->filePath(QStringLiteral("items.ini"));
    // The system calls below need the path as native bytes; the named array keeps them alive while
    // constData() is in use.
    const QByteArray native = QFile::encodeName(path);
    switch (place) {
    case Place::File:
        write(ini);
        break;
    case Place::Nothing:
        break;
    case Place::Folder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("items.ini")));
        break;
    case Place::DanglingLink:
        // A relative target is resolved from the folder the link stands in, and no gone.ini is
        // ever created there.
        QCOMPARE(::symlink("gone.ini", native.constData()), 0);
        break;
    case Place::LinkLoop:
        QCOMPARE(::symlink("other.ini", native.constData()), 0);
        // The two links name each other, so following either one never reaches a file and the
        // system gives up with ELOOP.
        QCOMPARE(::symlink("items.ini", QFile::encodeName(m_dir->filePath(QStringLiteral("other.ini")))), 0);
        break;
    case Place::NoReadBits:
        // Root can open the file whatever its mode is, so the expected fault would not come up.
        if (::geteuid() == 0)
            QSKIP("root reads files without read permission; the link loop row covers a file the system refuses");
        // The file has to be written before its permissions are taken away, as it could not be
        // opened for writing afterwards.
        write(ini);
        QVERIFY(QFile::setPermissions(path, {}));
        break;
    }

    const Catalog catalog = Catalog::load(path);
    QVERIFY(catalog.isLoaded());
    QCOMPARE(catalog.readFault(), readFault);
    QCOMPARE(catalog.countFault(), countFault);
    QCOMPARE(catalog.rowCount(), rows);
    // Only the listed names are compared; the row above the bound has far more rows than names.
    for (int r = 1; r <= names.size(); ++r)
        QCOMPARE(catalog.name(r), names[r - 1]);

    const QString notice = catalog.notice();
    // A row without an expected text demands an empty notice, and the checks on its wording below
    // do not apply.
    if (told.isEmpty()) {
        QCOMPARE(notice, QString());
        return;
    }
    QVERIFY2(notice.contains(told), qPrintable(notice));
    // In the language spoken alone (English here), naming the file looked for.
    QVERIFY2(!notice.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(notice));
    // Exactly one mention: the path must be there, and must not be repeated when the notice is put
    // together from parts.
    QCOMPARE(notice.count(QDir::toNativeSeparators(path)), 1);
}

void TestCatalog::bound_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("capped");

    QTest::newRow("at the bound") << QByteArray::number(Catalog::kMaxCount) << Catalog::kMaxCount << false;
    QTest::newRow("one past") << QByteArray::number(Catalog::kMaxCount + 1) << Catalog::kMaxCount + 1 << true;
    // 7FFFFFFF is 2147483647, the largest int. Adding one to it for row 0 would overflow, so the
    // count has to be cut to the bound first.
    QTest::newRow("largest") << QByteArray("$7FFFFFFF") << std::numeric_limits<int>::max() << true;
}

void TestCatalog::bound()
{
    QFETCH(QByteArray, count);
    QFETCH(int, requested);
    QFETCH(bool, capped);

    // Only item 1 has a key, so the last row within the bound must read "Error!".
    const Catalog catalog = Catalog::load(write("[system]\nitemscount=" + count + "\n[items]\n1=One\n"));
    QCOMPARE(catalog.isCapped(), capped);
    // Past the bound the reason and the notice name the count asked for.
    const QString reason = catalog.countFaultReason();
    if (capped) {
        QCOMPARE(reason, QStringLiteral("itemscount=%1 is more than the %2 items the program loads")
                             .arg(requested)
                             .arg(Catalog::kMaxCount));
        QVERIFY2(catalog.notice().contains(QStringLiteral("itemscount=%1").arg(requested)), qPrintable(catalog.notice()));
    } else {
        QCOMPARE(reason, QString());
        QCOMPARE(catalog.notice(), QString());
    }
    // The same for all three rows: a count at the bound and one past it both end with kMaxCount
    // items and row 0.
    QCOMPARE(catalog.rowCount(), Catalog::kMaxCount + 1);
    QCOMPARE(catalog.name(1), QStringLiteral("One"));
    QCOMPARE(catalog.name(Catalog::kMaxCount), kError);
    QCOMPARE(catalog.idText(Catalog::kMaxCount), QString::number(Catalog::kMaxCount));
    // A row past the last gives an empty string, not "Error!", which is kept for rows that exist
    // but have no key.
    QCOMPARE(catalog.name(Catalog::kMaxCount + 1), QString());
}

// A count far beyond the keys present costs nothing per row: the memory
// stays (scripts/bench times the load).
void TestCatalog::hugeCountIsCheap()
{
    QByteArray ini = "[system]\nitemscount=2000000000\n[items]\n";
    for (int r = 1; r <= 10; ++r)
        ini += QByteArray::number(r) + "=Item " + QByteArray::number(r) + "\n";
    const QString path = write(ini);

    // Measured right around the load, so the text built above and the writing of the file are not
    // counted.
    const qint64 rssBefore = residentKiB();
    const Catalog catalog = Catalog::load(path);
    const qint64 rssAfter = residentKiB();

    QVERIFY(catalog.isCapped());
    // The blank at the end makes sure the number stops there, so a longer one would not match.
    QVERIFY2(catalog.countFaultReason().startsWith(QStringLiteral("itemscount=2000000000 ")),
             qPrintable(catalog.countFaultReason()));
    QCOMPARE(catalog.rowCount(), Catalog::kMaxCount + 1);
    QCOMPARE(catalog.name(10), QStringLiteral("Item 10"));
    QCOMPARE(catalog.name(11), kError);
    // A negative reading is treated as no measurement, and the check is then left out. The
    // readings are in KiB, so the limit is 32 MiB.
    if (rssBefore >= 0 && rssAfter >= 0)
        QVERIFY2(rssAfter - rssBefore < 32 * 1024,
                 qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(rssAfter - rssBefore)));
}

// Many keys load in one pass over the file, whatever ends its lines; a file
// of several MiB (whose text is placed in huge pages) reads as a small one
// does, with or without a byte-order mark (scripts/bench times each).
void TestCatalog::manyItemsInOnePass_data()
{
    // The last column is put in front of the file's text; it is empty or the three bytes of the
    // UTF-8 mark.
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("LF") << QByteArray("\n") << 100'000 << QByteArray();
    QTest::newRow("CR") << QByteArray("\r") << 100'000 << QByteArray();
    QTest::newRow("CR LF") << QByteArray("\r\n") << 100'000 << QByteArray();
    QTest::newRow("CR LF, several MiB") << QByteArray("\r\n") << 400'000 << QByteArray();
    QTest::newRow("CR LF, several MiB, UTF-8 mark") << QByteArray("\r\n") << 400'000
                                                    << QByteArray("\xEF\xBB\xBF");
}

void TestCatalog::manyItemsInOnePass()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, count);
    QFETCH(QByteArray, mark);

    QByteArray ini = mark + "[system]" + lineEnd + "itemscount=" + QByteArray::number(count) + lineEnd + "[items]" + lineEnd;
    for (int r = 1; r <= count; ++r) {
        // Leaves out items 500, 1500, 2500 and so on, 100 of them in 100,000, so a lookup that
        // counts keys instead of reading their numbers goes wrong from row 501.
        if (r % 1000 != 500) // a few gaps
            ini += QByteArray::number(r) + "=Item " + QByteArray::number(r) + lineEnd;
    }
    const QString path = write(ini);

    const Catalog catalog = Catalog::load(path);

    QCOMPARE(catalog.rowCount(), count + 1);
    // The text kept is the file's without its mark, so three bytes are dropped in the marked row
    // and none in the others.
    QCOMPARE(catalog.ini().text(), ini.sliced(mark.size()));
    for (int r = 1; r <= count; ++r) {
        const QString expected = r % 1000 == 500 ? kError : QStringLiteral("Item %1").arg(r);
        // A plain comparison, so that the message is built for a wrong row alone and not for each
        // of up to 400,000.
        if (catalog.name(r) != expected)
            QFAIL(qPrintable(QStringLiteral("row %1: \"%2\"").arg(r).arg(catalog.name(r))));
    }
}

// The file is read and checked for UTF-8 a piece at a time: the encoding
// found is the one the whole text has, wherever its letters fall.
void TestCatalog::encodingAcrossReadPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<IniFile::Encoding>("encoding");

    // Taken from the reader itself, so the rows still meet the piece's edge if its size changes.
    constexpr qsizetype kPiece = boundedfile::kPieceBytes;
    const QByteArray zhe = QStringLiteral("Ж").toUtf8(); // D0 96
    // The same letter in Windows-1251. In UTF-8 C6 opens a two-byte sequence, so it is invalid
    // unless a continuation byte follows.
    const QByteArray zhe1251 = "\xC6";
    // Item 1's name, padded so that `at` starts `back` bytes before the first
    // piece ends; then item 2, `name2`, and item 3.
    const auto text = [&](const QByteArray &at, qsizetype back, const QByteArray &name2) {
        QByteArray t = "[system]\nitemscount=3\n[items]\n1=";
        // The start of the text is 32 bytes long, so the padding is the piece less 32 and `back`,
        // and `at` begins at offset kPiece - back. With `back` 1 the first byte of a two-byte
        // letter ends the first piece and its second byte opens the next.
        t += QByteArray(kPiece - back - t.size(), 'a');
        return t + at + "\n2=" + name2 + "\n3=end\n";
    };
    const QByteArray russian = QStringLiteral("Огненный").toUtf8();
    // More than a piece of letters without one ASCII byte.
    QByteArray longRussian;
    // Each round adds 16 bytes, eight letters of two bytes, until the run is longer than a piece.
    while (longRussian.size() <= kPiece)
        longRussian += russian;

    QTest::newRow("UTF-8, a letter split by the piece's end")
        << text(zhe, 1, russian) << IniFile::Encoding::Utf8;
    QTest::newRow("UTF-8, a letter ending the piece") << text(zhe, 2, russian) << IniFile::Encoding::Utf8;
    QTest::newRow("UTF-8, longer than a piece without ASCII")
        << text(zhe, 1, longRussian) << IniFile::Encoding::Utf8;
    // With `back` 0 the letter is the first byte of the second piece. The line break after it
    // leaves it incomplete, and that one byte decides for the whole text, although item 2 is valid
    // UTF-8.
    QTest::newRow("Windows-1251 letter starting the second piece")
        << text(zhe1251, 0, russian) << IniFile::Encoding::Windows1251;
    // The long run starts just past the first piece and is itself longer than a piece, so the only
    // invalid byte lies past the end of the second. The check has to go on to the end before it
    // can settle on UTF-8.
    QTest::newRow("Windows-1251 letter in the last piece only")
        << text(zhe, 1, longRussian + zhe1251 + "x") << IniFile::Encoding::Windows1251;
    QTest::newRow("Windows-1251 letter inside a run without ASCII")
        << text(zhe, 1, longRussian.left(kPiece / 2) + zhe1251 + longRussian) << IniFile::Encoding::Windows1251;
    // The first byte of the letter ends the piece and a line break follows. What is carried over
    // from one piece to the next must be checked against that byte, not taken as complete.
    QTest::newRow("a letter cut short at the piece's end")
        << text(zhe.left(1), 1, russian) << IniFile::Encoding::Windows1251;
}

void TestCatalog::encodingAcrossReadPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(IniFile::Encoding, encoding);
    IniFile::ReadResult read;
    const IniFile ini = IniFile::open(write(bytes), &read);
    QCOMPARE(read.fault, IniFile::ReadFault::None);
    QCOMPARE(ini.text(), bytes);
    QCOMPARE(ini.encoding(), encoding);
    // Given the same bytes in memory, the other way in must find the same encoding as the read by
    // pieces.
    QCOMPARE(IniFile::fromBytes(bytes).encoding(), encoding);
    // In the other rows the Russian names are UTF-8 bytes read as Windows-1251, so they come out
    // as different letters and are not compared.
    if (encoding == IniFile::Encoding::Utf8) {
        const Catalog catalog = Catalog::fromIni(ini);
        // Only the start is compared, as the long name is cut when it is loaded.
        QVERIFY(catalog.name(2).startsWith(QStringLiteral("Огненный")));
        QCOMPARE(catalog.name(3), QStringLiteral("end"));
    }
}

// The UTF-8 check reads the text in blocks of 8 and 32 bytes (plain ASCII
// runs, then the vector check) and stops early every 2 KiB: a sequence is judged
// alike wherever it falls, in ASCII or among letters, at the text's very end
// or far from it.
void TestCatalog::utf8CheckAtBlockEdges_data()
{
    // The bytes are tried alone here and set into longer texts by the test, so `valid` has to hold
    // wherever they stand.
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");

    QTest::newRow("two bytes") << QByteArray("\xD0\x96") << true;
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    // This is U+10FFFF, the last code point; the row for F4 90 80 80 below is U+110000, one past
    // it.
    QTest::newRow("highest character") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("stray continuation") << QByteArray("\x80") << false;
    QTest::newRow("FF") << QByteArray("\xFF") << false;
    QTest::newRow("F5") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("Windows-1251 letter") << QByteArray("\xC6") << false;
    // C0 80 would spell U+0000 in two bytes where one is enough; UTF-8 allows the shortest form
    // only.
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong C1") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\x80") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\x80") << false;
    // ED A0 80 would be U+D800 and ED BF BF in the next row U+DFFF, the two ends of the surrogate
    // range.
    QTest::newRow("first surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("last surrogate") << QByteArray("\xED\xBF\xBF") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    // The cut rows stay invalid in every surrounding: what follows is the end of the text, an
    // ASCII letter or the lead byte D0, and none of them can continue a sequence.
    QTest::newRow("two bytes cut short") << QByteArray("\xD0") << false;
    QTest::newRow("three bytes cut short") << QByteArray("\xE2\x82") << false;
    QTest::newRow("four bytes cut short") << QByteArray("\xF0\x9F\x98") << false;
    // D0 96 is a complete letter, so the second 96 belongs to nothing.
    QTest::newRow("one continuation too many") << QByteArray("\xD0\x96\x96") << false;
}

void TestCatalog::utf8CheckAtBlockEdges()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);
    const QByteArray zhe = QStringLiteral("Ж").toUtf8();
    // Offsets just before and on multiples of 16, 32 and 64, and around 2 KiB. A four-byte
    // sequence at 61 takes up 61 to 64 and so crosses the edge at 64.
    const int places[] = {0, 1, 15, 16, 31, 32, 61, 62, 63, 64, 127, 128, 189, 190, 191, 192, 255, 256, 1000,
                          2047, 2048, 4095};
    for (const int at : places) {
        // With 0 the sequence ends the text, so a cut one has to be noticed without a byte after
        // it.
        for (const int after : {0, 1, 2, 3, 17, 64, 65, 300}) {
            // A neighbouring letter takes the place of two filler bytes, so the sequence keeps its
            // offset and the text its length. Where there is no room for two bytes, as at offset
            // 1, plain ASCII is used instead.
            for (const bool letters : {false, true}) {
                // Among letters: a two-byte letter just before and just after.
                QByteArray text = letters && at >= 2 ? QByteArray(at - 2, 'a') + zhe : QByteArray(at, 'a');
                text += sequence;
                text += letters && after >= 2 ? zhe + QByteArray(after - 2, 'a') : QByteArray(after, 'a');
                // Each sequence is judged in 352 texts, 22 offsets by 8 tails by 2 surroundings,
                // so the message names the one that failed.
                QVERIFY2(textcodec::isValidUtf8(text) == valid,
                         qPrintable(QStringLiteral("at %1, %2 bytes after, %3")
                                        .arg(at)
                                        .arg(after)
                                        .arg(letters ? QStringLiteral("among letters") : QStringLiteral("in ASCII"))));
            }
        }
    }
}

// Creates a QCoreApplication but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
