// Saving when the system says no: real read-only mounts, real full disks
// (a small tmpfs), a file size limit, names too long in bytes. Each fault
// gives its message, keeps an existing file as it was, leaves nothing behind
// in the folder, and the next save goes through. Many saves in a row onto one
// file leave one complete document.

#include "FileTestSupport.h"
#include "core/AppError.h"
#include "core/MultisellDocument.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using filetest::readAll;
using filetest::writeBytes;
using filetest::entries;
using filetest::saveError;

namespace {

enum class Fault {
    ParentIsFile,       // a file where the folder should be
    ReadOnlyFolder,     // no write permission on the folder (not for root)
    SystemFolder,       // a folder the kernel refuses to everyone
    ReadOnlyMount,      // a folder on a file system mounted read-only
    PathIsFolder,       // a folder of the file's name, with a file in it
    NameTooLongInBytes, // 128 Cyrillic letters: 256 bytes
    DiskFull,           // a 64 KiB tmpfs and a larger document
    DiskAlreadyFull,    // a 64 KiB tmpfs filled up before the save
    NoInodes,           // a tmpfs with room for a single file
    FileSizeLimit,      // RLIMIT_FSIZE far below the document's size
    FileSizeLimitSmall, // the same for a document that fits the file's write buffer
    NameAt255Bytes,     // the longest name there is; the temporary name beside it is longer
};

// A document of about `entries` * 200 bytes.
QString documentOf(int entries, const QString &description)
{
    QStringList lines;
    for (int i = 1; i <= entries; ++i) {
        lines << QString() << QStringLiteral("  <!-- Предмет %1 -->").arg(i)
              << QStringLiteral("  <item id=\"%1\">").arg(i)
              << QStringLiteral("    <ingredient id=\"57\" count=\"%1\" enchant=\"0\"/>").arg(i * 10)
              << QStringLiteral("    <production id=\"%1\" count=\"1\" enchant=\"0\"/>").arg(i) << QStringLiteral("  </item>");
    }
    return multisell::buildDocument(description, lines).join(u'\n') + u'\n';
}

// Whether creating `path` fails with EACCES for this process.
bool creationDenied(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    return errno == EACCES;
}

bool mountTmpfs(const QString &at, const QByteArray &options)
{
    return ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) == 0;
}

// `folder` over itself, read-only.
bool mountReadOnly(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(native.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

void unmount(const QString &at)
{
    ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void fault_data();
    void fault();
    void manySavesInARow();
};

void TestSaveFaults::fault_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("existing"); // an earlier document is at the path
    QTest::addColumn<QString>("reason"); // "Cannot create file" with this reason; empty: "Stream write error"

    QTest::newRow("a file where the folder should be") << Fault::ParentIsFile << false << "Not a directory";
    QTest::newRow("read-only folder, new file") << Fault::ReadOnlyFolder << false << "Permission denied";
    QTest::newRow("read-only folder, existing file") << Fault::ReadOnlyFolder << true << "Permission denied";
    QTest::newRow("system folder") << Fault::SystemFolder << false << "Permission denied";
    QTest::newRow("read-only mount, new file") << Fault::ReadOnlyMount << false << "Read-only file system";
    QTest::newRow("read-only mount, existing file") << Fault::ReadOnlyMount << true << "Read-only file system";
    QTest::newRow("path is a folder") << Fault::PathIsFolder << false << "Is a directory";
    QTest::newRow("name too long in bytes") << Fault::NameTooLongInBytes << false << "File name too long";
    QTest::newRow("disk full, new file") << Fault::DiskFull << false << "";
    QTest::newRow("disk full, existing file") << Fault::DiskFull << true << "";
    QTest::newRow("disk already full, new file") << Fault::DiskAlreadyFull << false << "";
    QTest::newRow("disk already full, existing file") << Fault::DiskAlreadyFull << true << "";
    QTest::newRow("no inodes left, new file") << Fault::NoInodes << false << "No space left on device";
    QTest::newRow("no inodes left, existing file") << Fault::NoInodes << true << "No space left on device";
    QTest::newRow("file size limit, new file") << Fault::FileSizeLimit << false << "";
    QTest::newRow("file size limit, existing file") << Fault::FileSizeLimit << true << "";
    QTest::newRow("file size limit, small document, new file") << Fault::FileSizeLimitSmall << false << "";
    QTest::newRow("file size limit, small document, existing file") << Fault::FileSizeLimitSmall << true << "";
    // The file itself could be made, but Qt's temporary file is linked in as
    // "<name>.XXXXXX" first, which no file system takes: the save fails at
    // the end, as a failed write does, and the folder stays as it was.
    QTest::newRow("name of 255 bytes, new file") << Fault::NameAt255Bytes << false << "";
    QTest::newRow("name of 255 bytes, existing file") << Fault::NameAt255Bytes << true << "";
}

void TestSaveFaults::fault()
{
    QFETCH(Fault, fault);
    QFETCH(bool, existing);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QString folder = root; // the folder whose listing must not change
    QString path = root + QStringLiteral("/12345.xml");
    const QByteArray old = multisell::fileBytes(documentOf(2, QStringLiteral("Old shop")));
    QString text = documentOf(3, QStringLiteral("New shop")); // well under 4 KiB
    const QString big = documentOf(1000, QStringLiteral("Big shop")); // about 200 KiB
    std::function<void()> arm;      // just before the save
    std::function<void()> disarm;   // just after it
    std::function<void()> tearDown; // at the end, however the test ends
    const auto cleanUp = qScopeGuard([&] {
        if (disarm)
            disarm();
        if (tearDown)
            tearDown();
    });
    const bool runningAsRoot = ::geteuid() == 0;

    switch (fault) {
    case Fault::ParentIsFile:
        QVERIFY(writeBytes(root + QStringLiteral("/export"), "not a folder\n"));
        path = root + QStringLiteral("/export/12345.xml");
        break;
    case Fault::ReadOnlyFolder: {
        if (runningAsRoot)
            QSKIP("root writes into folders without write permission; the read-only mount and system folder "
                  "rows cover this for root");
        folder = root + QStringLiteral("/locked");
        path = folder + QStringLiteral("/12345.xml");
        QVERIFY(QDir(root).mkdir(QStringLiteral("locked")));
        if (existing)
            QVERIFY(writeBytes(path, old));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        tearDown = [folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        break;
    }
    case Fault::SystemFolder:
        folder = QStringLiteral("/sys");
        path = QStringLiteral("/sys/tradeloom-test-%1.xml").arg(QCoreApplication::applicationPid());
        if (!creationDenied(path))
            QSKIP("/sys does not refuse file creation here");
        break;
    case Fault::ReadOnlyMount:
        folder = root + QStringLiteral("/readonly");
        path = folder + QStringLiteral("/12345.xml");
        QVERIFY(QDir(root).mkdir(QStringLiteral("readonly")));
        if (existing)
            QVERIFY(writeBytes(path, old));
        if (!mountReadOnly(folder))
            QSKIP("cannot bind-mount a folder read-only here (needs root and mount permission)");
        tearDown = [folder] { unmount(folder); };
        break;
    case Fault::PathIsFolder:
        QVERIFY(QDir(root).mkdir(QStringLiteral("12345.xml")));
        QVERIFY(writeBytes(path + QStringLiteral("/inside.txt"), old));
        break;
    case Fault::NameTooLongInBytes:
        path = root + u'/' + QString(128, QChar(0x0416)) + QStringLiteral(".xml");
        break;
    case Fault::DiskFull:
    case Fault::DiskAlreadyFull:
    case Fault::NoInodes: {
        folder = root + QStringLiteral("/disk");
        path = folder + QStringLiteral("/12345.xml");
        QVERIFY(QDir(root).mkdir(QStringLiteral("disk")));
        const QByteArray options = fault == Fault::NoInodes ? "size=64k,nr_inodes=2" : "size=64k";
        if (!mountTmpfs(folder, options))
            QSKIP("cannot mount a 64 KiB tmpfs here (needs root and mount permission); tst_document injects "
                  "the write failure instead");
        tearDown = [folder] { unmount(folder); };
        if (existing)
            QVERIFY(writeBytes(path, old));
        if (fault == Fault::DiskFull)
            text = big;
        if (fault == Fault::DiskAlreadyFull) {
            QFile filler(folder + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        if (fault == Fault::NoInodes && !existing)
            QVERIFY(writeBytes(folder + QStringLiteral("/other.xml"), old)); // takes the last inode
        break;
    }
    case Fault::NameAt255Bytes:
        path = root + u'/' + QString(251, u'n') + QStringLiteral(".xml");
        if (existing)
            QVERIFY(writeBytes(path, old));
        break;
    case Fault::FileSizeLimit:
    case Fault::FileSizeLimitSmall: {
        text = fault == Fault::FileSizeLimit ? big : documentOf(40, QStringLiteral("Small shop"));
        if (fault == Fault::FileSizeLimitSmall) // more than the limit, less than Qt's 16 KiB buffer
            QVERIFY(multisell::fileBytes(text).size() > 6 * 1024 && multisell::fileBytes(text).size() < 16 * 1024);
        if (existing)
            QVERIFY(writeBytes(path, old));
        // Writes past the limit fail with EFBIG once SIGXFSZ no longer kills.
        auto saved = std::make_shared<rlimit>();
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, saved.get()), 0);
        arm = [saved] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lower = *saved;
            lower.rlim_cur = 4 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &lower);
        };
        disarm = [saved] {
            ::setrlimit(RLIMIT_FSIZE, saved.get());
            std::signal(SIGXFSZ, SIG_DFL);
        };
        break;
    }
    }

    const QStringList before = entries(folder);
    const QByteArray inside = fault == Fault::PathIsFolder ? readAll(path + QStringLiteral("/inside.txt")) : QByteArray();
    if (arm)
        arm();
    const QString message = saveError(text, path);
    if (disarm) {
        disarm();
        disarm = nullptr;
    }

    const QString expected = reason.isEmpty()
                                 ? QStringLiteral("Stream write error")
                                 : QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
    QCOMPARE(message, expected);
    if (existing)
        QCOMPARE(readAll(path), old);
    else if (fault != Fault::PathIsFolder)
        QVERIFY(!QFileInfo::exists(path));
    if (fault == Fault::PathIsFolder)
        QCOMPARE(readAll(path + QStringLiteral("/inside.txt")), inside);
    QCOMPARE(entries(folder), before);

    // The program carries on: the next save, to a folder that takes it, goes through.
    const QString next = root + QStringLiteral("/next.xml");
    QCOMPARE(saveError(text, next), QString());
    QCOMPARE(readAll(next), multisell::fileBytes(text));
}

// Saving onto the same file again and again, the documents growing and
// shrinking, one in every ten failing half-way: after each save the folder
// holds the one file and it is the last document that was saved in full.
void TestSaveFaults::manySavesInARow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("12345.xml"));
    const QStringList only{QStringLiteral("12345.xml")};

    QByteArray saved;
    for (int i = 1; i <= 200; ++i) {
        const int size = i % 2 ? i : 201 - i; // long, short, long...
        const QString text = documentOf(size, QStringLiteral("Save %1").arg(i));
        const bool fails = i % 10 == 0;
        if (fails) {
            multisell::detail::setWriteFunction([](QIODevice &device, const char *data, qint64 n) -> qint64 {
                return device.write(data, n / 2);
            });
        }
        const QString message = saveError(text, path);
        multisell::detail::setWriteFunction(nullptr);

        if (fails) {
            QCOMPARE(message, QStringLiteral("Stream write error"));
        } else {
            QCOMPARE(message, QString());
            saved = multisell::fileBytes(text);
        }
        const QByteArray onDisk = readAll(path);
        if (onDisk != saved)
            QFAIL(qPrintable(QStringLiteral("save %1: the file holds %2 bytes, not the %3 of the last document")
                                 .arg(i)
                                 .arg(onDisk.size())
                                 .arg(saved.size())));
        if (entries(dir.path()) != only)
            QFAIL(qPrintable(QStringLiteral("save %1: the folder holds %2").arg(i).arg(entries(dir.path()).join(u' '))));
    }
    QCOMPARE(saved.count("<?xml"), 1);
    QVERIFY(saved.endsWith("</list>\r\n"));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
