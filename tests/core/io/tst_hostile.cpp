// Hostile catalogs: whatever a user copies in as "items.ini" loads, in bounded
// memory, with the rows the reading rules give (scripts/bench times them). The fixtures are made
// here, streamed to disk piece by piece so that the test itself stays small.

#include "tests/support/FileTestSupport.h"
#include "tests/support/FixtureFile.h"
#include "core/base/IntConv.h"
#include "core/catalog/Catalog.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using filetest::FixtureFile;
using filetest::residentKiB;
using filetest::utf16le;

namespace {

const QString kError = QStringLiteral("Error!");

using Fixture = std::function<void(FixtureFile &)>;
using Names = QMap<int, QString>; // row -> name, for the rows looked at

// A byte string literal with its NULs.
template <qsizetype N>
QByteArray raw(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

Fixture bytes(const QByteArray &content)
{
    return [content](FixtureFile &out) { out << content; };
}

QByteArray utf16be(const QString &text)
{
    QByteArray out("\xFE\xFF");
    for (const QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

constexpr qint64 kMiB = 1 << 20;
constexpr int kMaxInt = std::numeric_limits<int>::max();

// What stands where items.ini is looked for, none of it a catalog to read.
enum class Hostile {
    Fifo,           // a named pipe no one writes to
    FifoWithData,   // a named pipe holding a catalog, its writer still open
    LinkToZero,     // a link to /dev/zero
    LinkToUrandom,  // a link to /dev/urandom
    Sparse4GiB,     // a file of 4 GiB with nothing stored
    JustTooLarge,   // one byte more than the bound
    OutOfMemory,    // a file of 512 MiB and an address space too small to hold it
};

bool makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// This process's address space in use, in bytes (-1 where /proc is missing).
qint64 virtualBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(IniFile::ReadFault)

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loads_data();
    void loads();
    void notACatalog_data();
    void notACatalog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHostile::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHostile::loads_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("rows");      // rowCount(): the bounded count plus row 0
    QTest::addColumn<int>("requested"); // "itemscount" as read
    QTest::addColumn<Names>("names");   // a few rows' names

    const QByteArray head3 = "[system]\nitemscount=3\n[items]\n";

    // Binary garbage reads as a file without a count or items: one row.
    QTest::newRow("binary garbage, 4 MB")
        << Fixture([](FixtureFile &out) { out.garbage(4 * kMiB, 1); }) << 2 << 1 << Names{{1, kError}};
    // A catalog after a megabyte of garbage is found all the same.
    QTest::newRow("binary garbage, then a catalog")
        << Fixture([head3](FixtureFile &out) {
               out.garbage(kMiB, 2);
               out << "\n" << head3 << "1=One\n3=Three\n";
           })
        << 4 << 3 << Names{{1, "One"}, {2, kError}, {3, "Three"}};

    // NUL is an ordinary byte: no line or value ends at it.
    QTest::newRow("NUL bytes only, 1 MB")
        << Fixture([](FixtureFile &out) { out.repeat(QByteArrayView("\0", 1), kMiB); }) << 2 << 1
        << Names{{1, kError}};
    QTest::newRow("NUL bytes inside lines and names")
        << bytes(raw("[system]\nitemscount=4\n[items]\n\0\0\0\n1=One\n\0=Zero\n1\0=NotOne\n"
                     "2=Tw\0o\n3=Three\0\n4=\0\n"))
        << 5 << 4
        << Names{{1, "One"},
                 {2, QString::fromLatin1("Tw\0o", 4)},
                 {3, QString::fromLatin1("Three\0", 6)},
                 {4, QString(QChar(0))}};
    QTest::newRow("NUL inside the count")
        << bytes(raw("[system]\nitemscount=3\0\n[items]\n1=One\n2=Two\n")) << 2 << 1
        << Names{{1, "One"}};

    // A single line of 50 MB: its value keeps 2047 characters.
    const qint64 fifty = 50 * kMiB;
    QTest::newRow("50 MB line, a name")
        << Fixture([=](FixtureFile &out) {
               out << head3 << "1=";
               out.repeat("aaaaaaaaaaaaaaaa", fifty / 16);
               out << "\n2=Two\n";
           })
        << 4 << 3 << Names{{1, QString(2047, u'a')}, {2, "Two"}, {3, kError}};
    QTest::newRow("50 MB line, Cyrillic UTF-8, no line end")
        << Fixture([=](FixtureFile &out) {
               out << "[system]\r\nitemscount=1\r\n[items]\r\n1=";
               out.repeat("\xD0\x96\xD1\x8F", fifty / 4); // "Жя"
           })
        << 2 << 1 << Names{{1, QString(QStringLiteral(u"Жя")).repeated(1024).left(2047)}};
    QTest::newRow("50 MB line, the whole file, no '='")
        << Fixture([=](FixtureFile &out) {
               out << "[items]";
               out.repeat("[system]        ", fifty / 16);
           })
        << 2 << 1 << Names{{1, kError}};

    // 100,000 sections: the first one of a name counts, whatever follows.
    constexpr int kSections = 100'000;
    QTest::newRow("100,000 sections before the catalog")
        << Fixture([=](FixtureFile &out) {
               for (int i = 1; i <= kSections; ++i)
                   out << "[section " << QByteArray::number(i) << "]\n1=Wrong\nitemscount=9\n";
               out << head3 << "1=One\n2=Two\n3=Three\n";
           })
        << 4 << 3 << Names{{1, "One"}, {2, "Two"}, {3, "Three"}};
    QTest::newRow("100,000 item sections")
        << Fixture([=](FixtureFile &out) {
               out << "[system]\nitemscount=" << QByteArray::number(kSections) << "\n";
               for (int i = 1; i <= kSections; ++i)
                   out << "[items]\n" << QByteArray::number(i) << "=Item " << QByteArray::number(i) << "\n";
           })
        << kSections + 1 << kSections << Names{{1, "Item 1"}, {2, kError}, {kSections, kError}};
    QTest::newRow("100,000 empty system sections")
        << Fixture([=](FixtureFile &out) {
               out.repeat("[system]\n", kSections);
               out << "itemscount=3\n[items]\n1=One\n";
           })
        << 2 << 1 << Names{{1, "One"}};

    // Invalid UTF-8 anywhere makes the whole file Windows-1251, the UTF-8
    // names included; a UTF-8 mark keeps UTF-8 and what is not becomes U+FFFD.
    const QByteArray swordUtf8 = "\xD0\x9C\xD0\xB5\xD1\x87"; // "Меч"
    const QByteArray shieldCp1251 = "\xD9\xE8\xF2";          // "Щит"
    const QString swordAsCp1251 = QStringLiteral(u"РњРµС‡");
    QTest::newRow("UTF-8 and Windows-1251 names mixed")
        << bytes(head3 + "1=" + swordUtf8 + "\n2=" + shieldCp1251 + "\n") << 4 << 3
        << Names{{1, swordAsCp1251}, {2, QStringLiteral(u"Щит")}, {3, kError}};
    QTest::newRow("a megabyte of UTF-8, then one Windows-1251 byte")
        << Fixture([=](FixtureFile &out) {
               out << head3 << "1=" << swordUtf8 << "\n";
               out.repeat("; \xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\n", kMiB / 16); // "Коммент"
               out << "2=" << shieldCp1251;
           })
        << 4 << 3 << Names{{1, swordAsCp1251}, {2, QStringLiteral(u"Щит")}};
    // Each kind of bad sequence, where 32-byte blocks and 2 KiB runs of them meet.
    const QList<QPair<const char *, QByteArray>> badSequences{
        {"overlong", "\xC0\x80"},          {"surrogate", "\xED\xA0\x80"},  {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80"}, {"lone continuation", "\x80"}, {"lead without its tail", "\xE2\x82 "},
    };
    for (const auto &[what, sequence] : badSequences) {
        for (const qsizetype at : {qsizetype(63), qsizetype(2047), qsizetype(4095)}) {
            const QByteArray front = head3 + "1=" + swordUtf8 + "\n; ";
            QByteArray file = front + QByteArray(at - front.size(), 'x');
            file += sequence + "\n2=Two\n";
            QTest::addRow("%s at byte %d", what, int(at)) << bytes(file) << 4 << 3
                                                         << Names{{1, swordAsCp1251}, {2, "Two"}};
        }
    }
    QTest::newRow("UTF-8 sequence cut by the end of the file")
        << bytes(head3 + "1=" + swordUtf8 + "\n" + QByteArray(100, ';') + "\n2=\xE2\x82") << 4 << 3
        << Names{{1, swordAsCp1251}, {2, QStringLiteral(u"в\u201A")}};
    QTest::newRow("UTF-8 mark, then Windows-1251")
        << bytes("\xEF\xBB\xBF" + head3 + "1=" + swordUtf8 + "\n2=" + shieldCp1251 + "\n") << 4 << 3
        << Names{{1, QStringLiteral(u"Меч")}, {2, QString(3, QChar::ReplacementCharacter)}};

    // UTF-16: little-endian with its mark is read; big-endian is not one of
    // the encodings and reads as bytes that hold no section.
    const QString text = QStringLiteral(u"[system]\r\nitemscount=3\r\n[items]\r\n1=Меч\r\n2=Щит\r\n");
    QTest::newRow("UTF-16LE, odd length") << bytes(utf16le(text) + "3") << 4 << 3
                                          << Names{{1, QStringLiteral(u"Меч")}, {2, QStringLiteral(u"Щит")}};
    // A lone surrogate has no UTF-8 form: it becomes '?'.
    QTest::newRow("UTF-16LE, lone surrogates and NUL")
        << bytes(utf16le(text + QStringLiteral(u"3=a") + QChar(0xD800) + QStringLiteral(u"b") + QChar(0)
                         + QChar(0xDC00) + QStringLiteral(u"\r\n")))
        << 4 << 3
        << Names{{1, QStringLiteral(u"Меч")},
                 {3, QStringLiteral(u"a?b") + QChar(0) + QChar(u'?')}};
    QTest::newRow("UTF-16LE, 50,000 items, CR line ends")
        << Fixture([](FixtureFile &out) {
               QString all = QStringLiteral(u"[system]\ritemscount=50000\r[items]\r");
               for (int i = 1; i <= 50'000; ++i)
                   all += QStringLiteral(u"%1=Предмет %1\r").arg(i);
               out << utf16le(all);
           })
        << 50'001 << 50'000 << Names{{1, QStringLiteral(u"Предмет 1")}, {50'000, QStringLiteral(u"Предмет 50000")}};
    QTest::newRow("UTF-16BE") << bytes(utf16be(text)) << 2 << 1 << Names{{1, kError}};

    // Line ends of every kind and pairing between items.
    QTest::newRow("line ends of every kind, 10,000 items")
        << Fixture([](FixtureFile &out) {
               const QByteArray ends[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n", "\r\n\n", "\n\n\r\r"};
               out << "[system]\ritemscount=10000\r\n[items]\n\r";
               for (int i = 1; i <= 10'000; ++i)
                   out << QByteArray::number(i) << "=Item " << QByteArray::number(i) << ends[i % 7];
           })
        << 10'001 << 10'000
        << Names{{1, "Item 1"}, {2, "Item 2"}, {7, "Item 7"}, {9999, "Item 9999"}, {10'000, "Item 10000"}};
    QTest::newRow("CRs only, 1 MB") << Fixture([](FixtureFile &out) { out.repeat("\r", kMiB); }) << 2 << 1
                                    << Names{{1, kError}};
    QTest::newRow("CR line ends, no line end after the last name")
        << bytes("[system]\ritemscount=2\r[items]\r1=One\r2=Two") << 3 << 2 << Names{{1, "One"}, {2, "Two"}};

    // Counts at and past the ends of the range, with keys beyond the bound.
    const auto counted = [](const QByteArray &count) {
        return bytes("[system]\nitemscount=" + count + "\n[items]\n1=One\n"
                     + QByteArray::number(Catalog::kMaxCount) + "=At the bound\n"
                     + QByteArray::number(Catalog::kMaxCount + 1) + "=Past the bound\n"
                     + "2147483647=Largest\n4294967295=Unsigned\n4294967297=Wrapped\n99999999999=Long\n");
    };
    const int capped = Catalog::kMaxCount + 1;
    const Names atTheBound{{1, "One"}, {2, kError}, {Catalog::kMaxCount, "At the bound"}};
    QTest::newRow("count 0") << counted("0") << 1 << 0 << Names();
    QTest::newRow("count -1") << counted("-1") << 1 << -1 << Names();
    QTest::newRow("count -2147483648") << counted("-2147483648") << 1 << std::numeric_limits<int>::min()
                                       << Names();
    QTest::newRow("count 2147483647") << counted("2147483647") << capped << kMaxInt << atTheBound;
    QTest::newRow("count $7FFFFFFF") << counted("$7FFFFFFF") << capped << kMaxInt << atTheBound;
    QTest::newRow("count 0xFFFFFFFF") << counted("0xFFFFFFFF") << 1 << -1 << Names();
    QTest::newRow("count just past the bound")
        << counted(QByteArray::number(Catalog::kMaxCount + 1)) << capped << Catalog::kMaxCount + 1 << atTheBound;
    QTest::newRow("count just below the bound")
        << counted(QByteArray::number(Catalog::kMaxCount - 1)) << Catalog::kMaxCount << Catalog::kMaxCount - 1
        << Names{{1, "One"}, {Catalog::kMaxCount - 1, kError}};
}

void TestHostile::loads()
{
    QFETCH(Fixture, fixture);
    QFETCH(int, rows);
    QFETCH(int, requested);
    QFETCH(Names, names);

    const QString path = m_dir->filePath(QStringLiteral("items.ini"));
    {
        FixtureFile out(path);
        fixture(out);
    }
    const auto removeFixture = qScopeGuard([&] { QFile::remove(path); });
    const qint64 fileSize = QFileInfo(path).size();

    const qint64 rssBefore = residentKiB();
    const Catalog catalog = Catalog::load(path);
    const qint64 rssAfter = residentKiB();

    // A sanity bound only, far above the real figures: it catches memory that
    // grows with the count instead of the file. The time is scripts/bench's.
    if (rssBefore >= 0 && rssAfter >= 0) {
        const qint64 limitKiB = (fileSize * 3 + 64 * kMiB) / 1024;
        QVERIFY2(rssAfter - rssBefore < limitKiB,
                 qPrintable(QStringLiteral("resident memory grew by %1 KiB for a file of %2 KiB")
                                .arg(rssAfter - rssBefore)
                                .arg(fileSize / 1024)));
    }

    QVERIFY(catalog.isLoaded());
    QCOMPARE(catalog.rowCount(), rows);
    // The count as the reading rules give it; past the bound the catalog
    // names the count asked for.
    // (a missing or non-integer count reads as one item)
    const std::optional<QString> countText = catalog.ini().value("system", "itemscount");
    QCOMPARE(countText ? tryStrToInt(*countText).value_or(1) : 1, requested);
    QCOMPARE(catalog.isCapped(), requested > Catalog::kMaxCount);
    if (requested > Catalog::kMaxCount) {
        const QString reason = catalog.countFaultReason();
        QVERIFY2(reason.startsWith(QStringLiteral("itemscount=%1 ").arg(requested)), qPrintable(reason));
        QVERIFY(catalog.notice().contains(QStringLiteral("itemscount=%1").arg(requested)));
    }
    QCOMPARE(catalog.name(0), QString());
    QCOMPARE(catalog.idText(0), QString());
    QCOMPARE(catalog.name(rows), QString());
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        QVERIFY2(it.key() < rows, "a name given for a row the catalog does not have");
        QCOMPARE(catalog.name(it.key()), it.value());
    }

    // Every row (or the first and last thousand of a huge catalog): its own
    // ID, a name of at most 2047 characters and no lone surrogate.
    const auto checkRow = [&](int r) {
        if (catalog.idText(r) != QString::number(r))
            return false;
        const QString name = catalog.name(r);
        return name.size() <= 2047 && name.isValidUtf16();
    };
    const int all = catalog.rowCount() <= 200'001 ? catalog.rowCount() : 1000;
    for (int r = 1; r < all; ++r)
        QVERIFY2(checkRow(r), qPrintable(QStringLiteral("row %1").arg(r)));
    for (int r = std::max(all, catalog.rowCount() - 1000); r < catalog.rowCount(); ++r)
        QVERIFY2(checkRow(r), qPrintable(QStringLiteral("row %1").arg(r)));
}

// Whatever stands in the catalog's place is neither waited on nor read
// without bound: the catalog is that of a missing file, at once, and it says why.
void TestHostile::notACatalog_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<IniFile::ReadFault>("fault");

    QTest::newRow("a FIFO") << Hostile::Fifo << IniFile::ReadFault::NotAFile;
    QTest::newRow("a FIFO with a catalog in it") << Hostile::FifoWithData << IniFile::ReadFault::NotAFile;
    QTest::newRow("a link to /dev/zero") << Hostile::LinkToZero << IniFile::ReadFault::NotAFile;
    QTest::newRow("a link to /dev/urandom") << Hostile::LinkToUrandom << IniFile::ReadFault::NotAFile;
    QTest::newRow("a sparse file of 4 GiB") << Hostile::Sparse4GiB << IniFile::ReadFault::TooLarge;
    QTest::newRow("one byte past the bound") << Hostile::JustTooLarge << IniFile::ReadFault::TooLarge;
    QTest::newRow("out of memory") << Hostile::OutOfMemory << IniFile::ReadFault::OutOfMemory;
}

void TestHostile::notACatalog()
{
    QFETCH(Hostile, hostile);
    QFETCH(IniFile::ReadFault, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("items.ini"));
    const QByteArray native = QFile::encodeName(path);
    int writer = -1; // the FIFO's writing end, when the test holds one
    const auto closeWriter = qScopeGuard([&] {
        if (writer >= 0)
            ::close(writer);
    });
    std::function<void()> arm;
    std::function<void()> disarm;

    switch (hostile) {
    case Hostile::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        break;
    case Hostile::FifoWithData: {
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        writer = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        const QByteArray catalog = "[system]\nitemscount=1\n[items]\n1=Piped\n";
        QCOMPARE(::write(writer, catalog.constData(), size_t(catalog.size())), ssize_t(catalog.size()));
        break;
    }
    case Hostile::LinkToZero:
    case Hostile::LinkToUrandom:
        QCOMPARE(::symlink(hostile == Hostile::LinkToZero ? "/dev/zero" : "/dev/urandom", native.constData()), 0);
        break;
    case Hostile::Sparse4GiB:
        QVERIFY(makeSparse(path, 4 * 1024 * kMiB));
        break;
    case Hostile::JustTooLarge:
        QVERIFY(makeSparse(path, IniFile::kMaxFileBytes + 1));
        break;
    case Hostile::OutOfMemory: {
        if (kUnderAddressSanitizer)
            QSKIP("AddressSanitizer's allocator aborts instead of failing an allocation");
        QVERIFY(makeSparse(path, 512 * kMiB));
        const qint64 inUse = virtualBytes();
        if (inUse < 0)
            QSKIP("no /proc/self/status here");
        auto saved = std::make_shared<rlimit>();
        QCOMPARE(::getrlimit(RLIMIT_AS, saved.get()), 0);
        arm = [saved, inUse] {
            rlimit lower = *saved;
            lower.rlim_cur = rlim_t(inUse + 256 * kMiB);
            ::setrlimit(RLIMIT_AS, &lower);
        };
        disarm = [saved] { ::setrlimit(RLIMIT_AS, saved.get()); };
        break;
    }
    }

    // The load runs beside the test, so that a load stuck in open() or read()
    // fails the test instead of hanging it: a writer that comes and goes
    // frees a reader waiting on the FIFO.
    Catalog catalog;
    QString escaped;
    std::unique_ptr<QThread> loader(QThread::create([&] {
        try {
            catalog = Catalog::load(path);
        } catch (const std::exception &e) {
            escaped = QString::fromLocal8Bit(e.what());
        }
    }));
    if (arm)
        arm();
    loader->start();
    const bool finished = loader->wait(QDeadlineTimer(10'000));
    if (disarm)
        disarm();
    if (!finished) {
        if (writer >= 0) {
            ::close(writer);
            writer = -1;
        } else if (hostile == Hostile::Fifo) {
            ::close(::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
        if (!loader->wait(QDeadlineTimer(10'000)))
            qFatal("the catalog load is still blocked");
        QFAIL("the catalog load blocked");
    }

    QCOMPARE(escaped, QString());
    QCOMPARE(catalog.readFault(), fault);
    QCOMPARE(catalog.rowCount(), 2);
    QCOMPARE(catalog.name(1), kError);
    QVERIFY(catalog.notice().contains(QDir::toNativeSeparators(path)));
    // A FIFO stays as it was, its data unread.
    if (hostile == Hostile::FifoWithData) {
        char buffer[64];
        QCOMPARE(::read(writer, buffer, sizeof buffer), ssize_t(38));
    }
}

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
