// The one reader of files the program is given: what it reads and what it
// refuses, at once, whatever stands at the path.

#include "core/io/BoundedFile.h"
#include "core/io/Prefault.h"
#include "tests/support/FileTestSupport.h"

#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using boundedfile::Fault;
using boundedfile::Links;

// QTest::addColumn and QFETCH carry values through Qt's metatype system, so the types used as
// columns are declared to it here, at file scope.
Q_DECLARE_METATYPE(boundedfile::Fault)
Q_DECLARE_METATYPE(boundedfile::Links)
Q_DECLARE_METATYPE(boundedfile::Placement)

class TestBoundedFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void whatStandsAtThePath_data();
    void whatStandsAtThePath();
    void piecesCoverTheFileInOrder_data();
    void piecesCoverTheFileInOrder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each data row, so no row sees what an earlier one left. Assigning the
// new folder destroys the old one, which removes its contents. The rows depend on that:
// QFile::link, mkdir and mkfifo fail when the name is already taken.
void TestBoundedFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestBoundedFile::whatStandsAtThePath_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Links>("links");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a file") << "file" << Links::Follow << Fault::None << QByteArray("0123456789");
    QTest::newRow("an empty file") << "empty" << Links::Follow << Fault::None << QByteArray();
    QTest::newRow("nothing") << "nothing" << Links::Follow << Fault::Missing << QByteArray();
    QTest::newRow("a link to a file") << "link" << Links::Follow << Fault::None << QByteArray("0123456789");
    QTest::newRow("a link, links refused") << "link" << Links::Refuse << Fault::Link << QByteArray();
    QTest::newRow("a dangling link") << "dangling" << Links::Follow << Fault::DanglingLink << QByteArray();
    // Refusing links takes precedence over the state of the target: the same entry gives
    // DanglingLink when followed and Link when refused.
    QTest::newRow("a dangling link, links refused") << "dangling" << Links::Refuse << Fault::Link
                                                    << QByteArray();
    QTest::newRow("a folder") << "folder" << Links::Follow << Fault::Folder << QByteArray();
    QTest::newRow("a FIFO without a writer") << "fifo" << Links::Follow << Fault::NotAFile << QByteArray();
    QTest::newRow("a link to /dev/zero") << "zero" << Links::Follow << Fault::NotAFile << QByteArray();
    QTest::newRow("a link to /dev/zero, links refused") << "zero" << Links::Refuse << Fault::Link << QByteArray();
    // The file holds 101 bytes against a bound of 100, so it is over by a single byte.
    QTest::newRow("past the bound") << "large" << Links::Follow << Fault::TooLarge << QByteArray();
}

// Each is answered without waiting: a FIFO is never waited on, a device never
// read. A read blocked on a FIFO is freed and fails the test (scripts/bench
// times the answers).
void TestBoundedFile::whatStandsAtThePath()
{
    QFETCH(QString, what);
    QFETCH(Links, links);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, bytes);

    // Every entry is made for every row, and `what` picks the one to read. "nothing" is never
    // created, nor is "gone", the target of the dangling link.
    const QString file = m_dir->filePath(QStringLiteral("file"));
    QVERIFY(filetest::writeBytes(file, "0123456789"));
    QVERIFY(filetest::writeBytes(m_dir->filePath(QStringLiteral("empty")), QByteArray()));
    QVERIFY(filetest::writeBytes(m_dir->filePath(QStringLiteral("large")), QByteArray(101, 'x')));
    QVERIFY(QFile::link(file, m_dir->filePath(QStringLiteral("link"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone")), m_dir->filePath(QStringLiteral("dangling"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("zero"))));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("fifo"))).constData(), 0600), 0);

    // The thread writes into this local by reference, so it must outlive the thread and is looked
    // at only after wait() has returned true.
    boundedfile::Result result;
    std::unique_ptr<QThread> reader(QThread::create([&] { result = boundedfile::read(m_dir->filePath(what), 100, links); }));
    reader->start();
    if (!reader->wait(QDeadlineTimer(10'000))) {
        // A writer that comes and goes frees a reader waiting on the FIFO.
        ::close(::open(QFile::encodeName(m_dir->filePath(QStringLiteral("fifo"))).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        // Leaving the function while the thread runs would destroy the QThread and the locals it
        // refers to. The process is therefore aborted if the read stays stuck, and QFAIL, which
        // returns, is reached only once the thread has ended.
        if (!reader->wait(QDeadlineTimer(10'000)))
            qFatal("the read is still blocked");
        QFAIL("the read blocked");
    }
    QCOMPARE(result.fault, fault);
    QCOMPARE(result.bytes, bytes);
    QCOMPARE(result.ok(), fault == Fault::None);
    // The size is still reported for a refused file, although its bytes come back empty.
    if (fault == Fault::TooLarge)
        QCOMPARE(result.size, 101);
    if (fault != Fault::None)
        QVERIFY(!boundedfile::faultReason(result, 100).isEmpty());
}

void TestBoundedFile::piecesCoverTheFileInOrder_data()
{
    using boundedfile::Placement;
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<Placement>("placement");

    // Just over the prefault threshold, so the two large rows differ only in the placement asked
    // for.
    const qsizetype large = qsizetype(prefault::kMinBytes) + 1234;
    QTest::newRow("a few pieces") << boundedfile::kPieceBytes * 2 + 1234 << Placement::Plain;
    QTest::newRow("a few pieces, huge pages asked for") << boundedfile::kPieceBytes * 2 + 1234
                                                        << Placement::HugePages;
    QTest::newRow("a large file") << large << Placement::Plain;
    QTest::newRow("a large file in huge pages") << large << Placement::HugePages;
}

// The pieces handed out as they are read are the file, in order, once each;
// the bytes end in a NUL wherever they were put.
void TestBoundedFile::piecesCoverTheFileInOrder()
{
    QFETCH(qsizetype, size);
    QFETCH(boundedfile::Placement, placement);

    QByteArray bytes(size, Qt::Uninitialized);
    // The pattern repeats every 26 bytes (offset 27 holds 'b' again), so a shift by anything but a
    // multiple of 26 shows in the comparison.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    const QString path = m_dir->filePath(QStringLiteral("pieces"));
    QVERIFY(filetest::writeBytes(path, bytes));

    QByteArray seen;
    qsizetype next = 0;
    bool inOrder = true;
    // The bound equals the file's size, so this also checks that a file exactly at the bound is
    // accepted.
    const boundedfile::Result result = boundedfile::read(
        path, bytes.size(), Links::Follow,
        [&](const char *data, qsizetype from, qsizetype to) {
            // Pieces are half-open ranges, offsets from `data`: each must start where the last one
            // ended. A gap, overlap or repeat clears the flag for good; a missing tail is caught
            // by comparing `seen`.
            inOrder = inOrder && from == next;
            seen.append(data + from, to - from);
            next = to;
            return true; // go on
        },
        placement);
    QVERIFY(inOrder);
    QVERIFY(result.ok());
    QCOMPARE(result.bytes, bytes);
    QCOMPARE(seen, bytes);
    // Index `size` is one past the last byte, hence the raw pointer rather than at(), which allows
    // only indexes below the size.
    QCOMPARE(result.bytes.constData()[size], '\0');
    // Separate storage is expected only when huge pages are asked for and the size reaches the
    // threshold: kMinBytes + 1234 with HugePages has it, the same size with Plain does not.
    const bool own = placement == boundedfile::Placement::HugePages && size_t(size) >= prefault::kMinBytes;
    QCOMPARE(bool(result.storage), own);
    if (own)
        QCOMPARE(prefault::toHugeBoundary(result.bytes.constData()), size_t(0));
}

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
