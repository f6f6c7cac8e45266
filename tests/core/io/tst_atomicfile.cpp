// The program's one writer when the system says no: real read-only mounts,
// real full disks (a small tmpfs), a file size limit, names too long in
// bytes, targets that are no regular file; each through every caller that
// writes (a saved document, a draft, the settings). Each fault gives its
// message, keeps an existing file as it was, leaves nothing behind in the
// folder, and the next write goes through. Where the system allows the write
// after all (no room for a temporary file, hard links, long names, another
// owner) it goes through, keeps what it replaces and is on the disk, its
// folder too. Many saves in a row onto one file leave one complete document.
// A save killed at any step leaves the old bytes or the new once the next
// start or save has settled it, and what it left behind goes with that;
// extended attributes and ACLs stay with the file.

#include "tests/support/FileTestSupport.h"
#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/base/Translations.h"
#include "core/drafts/ShopDraft.h"
#include "core/format/MultisellDocument.h"
#include "core/io/AtomicFile.h"
#include "core/io/FileDescriptor.h"
#include "core/io/SettingsFile.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <vector>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using filetest::readAll;
using filetest::writeBytes;
using filetest::entries;
using filetest::saveError;
using filetest::creationDenied;

namespace {

using atomicfile::Step;

// Who writes: each hands the writer its own bytes and tells a failure in its
// own words.
enum class Caller { Document, Draft, Settings };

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
    NameOf249Bytes,     // a legal name that leaves no room for a suffix of 7 bytes
    NameOf254Bytes,
    NameAt255Bytes,     // the longest name there is
    Fifo,               // a FIFO no one reads
    FifoWithReader,     // a FIFO someone reads
    Socket,             // a listening Unix socket
    Device,             // a character device (the null device's numbers)
    OtherOwner,         // a file of nobody:nogroup, saved by root
    OwnPermissions,     // a file readable by others but not its group
    HardLink,           // a file with a second name
    HardLinkShortWrite, // the same, and the write stops half-way
    HardLinkDiskFull,   // the same on a 64 KiB tmpfs, a larger document
    HardLinkSizeLimit,  // the same under RLIMIT_FSIZE: the write fails part-way
    NoInodesDiskFull,   // no inode for a temporary file, no room for the document
    FlushFails,         // the disk reports an error on fsync
    HardLinkFlushFails,
    HardLinkNoJournal,  // the same, and the data folder for its journal is a file
};

// A document of about `entries` * 200 bytes.
QString documentOf(int entries, const QString &description)
{
    QString shopText;
    for (int i = 1; i <= entries; ++i) {
        shopText += QStringLiteral("\n  <!-- Предмет %1 -->\n").arg(i) + QStringLiteral("  <item id=\"%1\">\n").arg(i)
                    + QStringLiteral("    <ingredient id=\"57\" count=\"%1\" enchant=\"0\"/>\n").arg(i * 10)
                    + QStringLiteral("    <production id=\"%1\" count=\"1\" enchant=\"0\"/>\n").arg(i)
                    + QStringLiteral("  </item>\n");
    }
    return multisell::documentText(description, shopText);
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

// The kind of file at `path` (S_IFREG, S_IFIFO...), without following a link; 0 when there is none.
mode_t fileType(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct stat statOf(const QString &path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

qint64 shortWrite(QIODevice &device, const char *data, qint64 size)
{
    return device.write(data, size / 2);
}

int failingSync(int)
{
    errno = EIO;
    return -1;
}

// What the sync seam flushed, by file: the real fsync, noted.
std::mutex g_syncedLock;
std::vector<std::pair<dev_t, ino_t>> g_synced;

int notedSync(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) == 0) {
        const std::lock_guard lock(g_syncedLock);
        g_synced.emplace_back(st.st_dev, st.st_ino);
    }
    return ::fsync(fd);
}

bool wasSynced(const QString &path)
{
    const struct stat st = statOf(path);
    const std::lock_guard lock(g_syncedLock);
    return std::find(g_synced.begin(), g_synced.end(), std::pair(st.st_dev, st.st_ino)) != g_synced.end();
}

const QString kSettingsKey = QStringLiteral("shops/folder");

ShopDraft draftOf(const QString &text)
{
    ShopDraft d;
    d.shopText = text;
    return d;
}

// What stands at the path before the write, as the caller wrote it earlier.
QByteArray oldBytes(Caller caller)
{
    const QString text = documentOf(2, QStringLiteral("Old shop"));
    switch (caller) {
    case Caller::Document:
        return multisell::fileBytes(text);
    case Caller::Draft:
        return draft::toJson(draftOf(text));
    case Caller::Settings:
        break;
    }
    return QByteArray("[shops]\nfolder=old\n");
}

// The bytes `caller` writes for a document text: the document, a draft of
// the shop holding it; the settings' (the text as a value) are QSettings'.
QByteArray bytesOf(Caller caller, const QString &text)
{
    return caller == Caller::Document ? multisell::fileBytes(text) : draft::toJson(draftOf(text));
}

// Writes `text` to `path` as `caller` does; what the user is told, "" when nothing.
QString writeAs(Caller caller, const QString &text, const QString &path)
{
    switch (caller) {
    case Caller::Document:
        return saveError(text, path);
    case Caller::Draft:
        try {
            draft::writeDraft(draftOf(text), path);
        } catch (const AppError &e) {
            return e.message();
        }
        return QString();
    case Caller::Settings:
        break;
    }
    return settingsfile::write(path, kSettingsKey, text).problem;
}

// Whether `path` holds what `caller` writes for `text`.
bool holds(Caller caller, const QString &path, const QString &text)
{
    if (caller != Caller::Settings)
        return readAll(path) == bytesOf(caller, text);
    const settingsfile::Access back = settingsfile::read(path, kSettingsKey);
    return back.problem.isEmpty() && back.movedTo.isEmpty() && back.value == text;
}

// What `caller` tells the user when the writer fails at `step` for
// `reason`, %1 for the path.
QString messageOf(Caller caller, Step step, const QString &reason)
{
    // A write that stopped short for no reason given: no room, say our own files.
    const QString orNoRoom = reason.isEmpty() ? QStringLiteral("No space left on device") : reason;
    switch (caller) {
    case Caller::Document:
        if (step == Step::Create)
            return QStringLiteral("Cannot create file \"%1\". ") + reason;
        return reason.isEmpty() ? QStringLiteral("Stream write error") : QStringLiteral("Stream write error. ") + reason;
    case Caller::Draft:
        return QStringLiteral("Cannot write the draft \"%1\": ") + orNoRoom;
    case Caller::Settings:
        break;
    }
    return orNoRoom;
}

// Runs the write beside the test, so that a write stuck opening a FIFO fails
// the test instead of hanging it: a reader that comes and goes frees it.
QString writeUnblocked(Caller caller, const QString &text, const QString &path)
{
    QString message;
    std::unique_ptr<QThread> writer(QThread::create([&] { message = writeAs(caller, text, path); }));
    writer->start();
    if (writer->wait(QDeadlineTimer(10'000)))
        return message;
    ::close(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!writer->wait(QDeadlineTimer(10'000)))
        qFatal("the write is still blocked");
    return QStringLiteral("<the write blocked> ") + message;
}


// How a save goes: written in place (the file has a second name), through a
// temporary file over the file, or a new file.
enum class Route { InPlace, Replace, New };
// What the file holds once settled.
enum class Holds { Old, New, Nothing };
// What comes after the kill: the program's next start, or a next save that
// fails half-way (and so puts back what it found).
enum class Then { Start, FailedSave };

using atomicfile::detail::Point;
// Killed half-way through writing the file (or its temporary file).
constexpr int kMidWrite = -1;
int g_killAt = 0;

void killAtStep(Point point)
{
    if (int(point) == g_killAt)
        ::raise(SIGKILL);
}

qint64 halfThenKilled(QIODevice &device, const char *data, qint64 size)
{
    device.write(data, size / 2);
    ::raise(SIGKILL);
    return -1;
}

// A process number no process has: a child's that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The extended attributes of a file, by name.
QMap<QByteArray, QByteArray> attributesOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    QMap<QByteArray, QByteArray> attributes;
    QByteArray names(64 * 1024, '\0');
    const ssize_t size = ::listxattr(native.constData(), names.data(), std::size_t(names.size()));
    for (const QByteArray &name : names.first(qsizetype(std::max<ssize_t>(size, 0))).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(64 * 1024, '\0');
        const ssize_t got = ::getxattr(native.constData(), name.constData(), value.data(), std::size_t(value.size()));
        attributes.insert(name, got >= 0 ? value.first(qsizetype(got)) : QByteArray("<unreadable>"));
    }
    return attributes;
}

// An access ACL as the kernel takes it (version 2, entries sorted by tag):
// the owner rw, user 65534 r, the group r, mask r, others nothing.
QByteArray aclForNobody()
{
    QByteArray acl;
    const auto add = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        acl.append(reinterpret_cast<const char *>(&id), 4);
    };
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char *>(&version), 4);
    add(0x01, 6, quint32(-1)); // the owner
    add(0x02, 4, 65534);       // a named user
    add(0x04, 4, quint32(-1)); // the group
    add(0x10, 4, quint32(-1)); // the mask
    add(0x20, 0, quint32(-1)); // others
    return acl;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Holds)
Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(Caller)
Q_DECLARE_METATYPE(atomicfile::Step)

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    // Journals go to a data folder of the test's own.
    void initTestCase()
    {
        installTranslations(*QCoreApplication::instance(), Language::English);
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }
    void fault_data();
    void fault();
    void linkAtThePath_data();
    void linkAtThePath();
    void manySavesInARow();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
    void killedSave_data();
    void killedSave();
    void leftoverTemporaries_data();
    void leftoverTemporaries();
    void extendedAttributes_data();
    void extendedAttributes();

private:
    // The journals left in the data folder.
    QStringList journals() const { return entries(atomicfile::detail::journalFolder()); }

    QTemporaryDir m_data;
};

void TestAtomicFile::fault_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("existing"); // an earlier file is at the path
    QTest::addColumn<bool>("fails");    // false: the write goes through
    QTest::addColumn<Step>("step");     // where it fails
    QTest::addColumn<QString>("reason"); // the system's reason or ours; empty: none given

    const QList<Caller> everyone{Caller::Document, Caller::Draft, Caller::Settings};
    // The settings put aside what is no regular file before they write
    // (tst_draft's plantedSettings), and their copy for QSettings in the
    // temporary folder meets a file size limit before the writer does.
    const QList<Caller> notSettings{Caller::Document, Caller::Draft};
    const auto add = [](const char *name, Fault fault, bool existing, bool fails, Step step, const char *reason,
                        const QList<Caller> &callers) {
        for (const Caller caller : callers) {
            const char *who = caller == Caller::Document ? "document" : caller == Caller::Draft ? "draft" : "settings";
            QTest::addRow("%s: %s", who, name) << caller << fault << existing << fails << step << QString::fromLatin1(reason);
        }
    };
    const auto cannot = [&](const char *name, Fault fault, bool existing, const char *reason,
                            const QList<Caller> &callers) { add(name, fault, existing, true, Step::Create, reason, callers); };
    const auto writeError = [&](const char *name, Fault fault, bool existing, const char *reason,
                                const QList<Caller> &callers) { add(name, fault, existing, true, Step::Write, reason, callers); };
    const auto saved = [&](const char *name, Fault fault, bool existing, const QList<Caller> &callers) {
        add(name, fault, existing, false, Step::Write, "", callers);
    };
    const char *noRoom = "No space left on device";
    const char *tooLarge = "File too large";

    cannot("a file where the folder should be", Fault::ParentIsFile, false, "Not a directory", everyone);
    cannot("read-only folder, new file", Fault::ReadOnlyFolder, false, "Permission denied", everyone);
    // No temporary file beside it: written in place.
    saved("read-only folder, existing file", Fault::ReadOnlyFolder, true, everyone);
    cannot("system folder", Fault::SystemFolder, false, "Permission denied", everyone);
    cannot("read-only mount, new file", Fault::ReadOnlyMount, false, "Read-only file system", everyone);
    cannot("read-only mount, existing file", Fault::ReadOnlyMount, true, "Read-only file system", everyone);
    cannot("path is a folder", Fault::PathIsFolder, false, "Is a directory", notSettings);
    cannot("name too long in bytes", Fault::NameTooLongInBytes, false, "File name too long", everyone);
    writeError("disk full, new file", Fault::DiskFull, false, noRoom, everyone);
    writeError("disk full, existing file", Fault::DiskFull, true, noRoom, everyone);
    writeError("disk already full, new file", Fault::DiskAlreadyFull, false, noRoom, everyone);
    writeError("disk already full, existing file", Fault::DiskAlreadyFull, true, noRoom, everyone);
    cannot("no inodes left, new file", Fault::NoInodes, false, noRoom, everyone);
    // No inode for a temporary file, room for the document: written in place.
    saved("no inodes left, existing file", Fault::NoInodes, true, everyone);
    writeError("no inodes left, no room either", Fault::NoInodesDiskFull, true, noRoom, everyone);
    writeError("file size limit, new file", Fault::FileSizeLimit, false, tooLarge, notSettings);
    writeError("file size limit, existing file", Fault::FileSizeLimit, true, tooLarge, notSettings);
    writeError("file size limit, small document, new file", Fault::FileSizeLimitSmall, false, tooLarge, notSettings);
    writeError("file size limit, small document, existing file", Fault::FileSizeLimitSmall, true, tooLarge,
               notSettings);
    // Legal names up to the longest: the temporary name is never longer.
    saved("name of 249 bytes, new file", Fault::NameOf249Bytes, false, everyone);
    saved("name of 254 bytes, existing file", Fault::NameOf254Bytes, true, everyone);
    saved("name of 255 bytes, new file", Fault::NameAt255Bytes, false, everyone);
    saved("name of 255 bytes, existing file", Fault::NameAt255Bytes, true, everyone);
    // No regular file: refused without waiting, and left as it is.
    cannot("a FIFO", Fault::Fifo, false, "Not a regular file", notSettings);
    cannot("a FIFO someone reads", Fault::FifoWithReader, false, "Not a regular file", notSettings);
    cannot("a socket", Fault::Socket, false, "Not a regular file", notSettings);
    cannot("a device", Fault::Device, false, "Not a regular file", notSettings);
    // What the replaced file had, it keeps.
    saved("another owner", Fault::OtherOwner, true, everyone);
    saved("permissions of its own", Fault::OwnPermissions, true, everyone);
    saved("hard link", Fault::HardLink, true, everyone);
    // Written in place and failing part-way: the old bytes come back.
    writeError("hard link, write stops half-way", Fault::HardLinkShortWrite, true, "", everyone);
    writeError("hard link, disk full", Fault::HardLinkDiskFull, true, noRoom, everyone);
    writeError("hard link, file size limit", Fault::HardLinkSizeLimit, true, tooLarge, notSettings);
    // Nothing counts as written until it is on the disk.
    writeError("flush fails, new file", Fault::FlushFails, false, "Input/output error", everyone);
    writeError("flush fails, existing file", Fault::FlushFails, true, "Input/output error", everyone);
    writeError("flush fails, hard link", Fault::HardLinkFlushFails, true, "Input/output error", everyone);
    // Nothing is written in place that could not be undone.
    writeError("hard link, no journal can be kept", Fault::HardLinkNoJournal, true, "Not a directory", everyone);
}

void TestAtomicFile::fault()
{
    QFETCH(Caller, caller);
    QFETCH(Fault, fault);
    QFETCH(bool, existing);
    QFETCH(bool, fails);
    QFETCH(Step, step);
    QFETCH(QString, reason);
    const QString expected = fails ? messageOf(caller, step, reason) : QString();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QString folder = root; // the folder whose listing must not change
    QString path = root + QStringLiteral("/12345.xml");
    QString link;          // a second name of the file, when it has one
    const QByteArray old = oldBytes(caller);
    QString text = documentOf(3, QStringLiteral("New shop")); // well under 4 KiB
    const QString big = documentOf(1000, QStringLiteral("Big shop")); // about 200 KiB
    std::function<void()> arm;      // just before the save
    std::function<void()> disarm;   // just after it
    std::function<void()> tearDown; // at the end, however the test ends
    const auto cleanUp = qScopeGuard([&] {
        if (disarm)
            disarm();
        atomicfile::detail::setWriteFunction(nullptr);
        atomicfile::detail::setSyncFunction(nullptr);
        if (tearDown)
            tearDown();
    });
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const bool runningAsRoot = ::geteuid() == 0;
    const auto mountDisk = [&](const QByteArray &options) {
        folder = root + QStringLiteral("/disk");
        path = folder + QStringLiteral("/12345.xml");
        if (!QDir(root).mkdir(QStringLiteral("disk")) || !mountTmpfs(folder, options))
            return false;
        tearDown = [folder] { unmount(folder); };
        return true;
    };
    const auto limitFileSize = [&] {
        // Writes past the limit fail with EFBIG once SIGXFSZ no longer kills.
        auto saved = std::make_shared<rlimit>();
        ::getrlimit(RLIMIT_FSIZE, saved.get());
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
    };
    const QString noMount = QStringLiteral("cannot mount a 64 KiB tmpfs here (needs root and mount permission); "
                                           "tst_document injects the write failure instead");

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
    case Fault::NoInodes:
    case Fault::NoInodesDiskFull: {
        const bool noInodes = fault == Fault::NoInodes || fault == Fault::NoInodesDiskFull;
        if (!mountDisk(noInodes ? "size=64k,nr_inodes=2" : "size=64k"))
            QSKIP(qPrintable(noMount));
        if (existing)
            QVERIFY(writeBytes(path, old));
        if (fault == Fault::DiskFull || fault == Fault::NoInodesDiskFull)
            text = big;
        if (fault == Fault::DiskAlreadyFull) {
            QFile filler(folder + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        if (noInodes && !existing)
            QVERIFY(writeBytes(folder + QStringLiteral("/other.xml"), old)); // takes the last inode
        break;
    }
    case Fault::NameOf249Bytes:
    case Fault::NameOf254Bytes:
    case Fault::NameAt255Bytes: {
        const int bytes = fault == Fault::NameOf249Bytes ? 249 : fault == Fault::NameOf254Bytes ? 254 : 255;
        path = root + u'/' + QString(bytes - 4, u'n') + QStringLiteral(".xml");
        if (existing)
            QVERIFY(writeBytes(path, old));
        break;
    }
    case Fault::FileSizeLimit:
    case Fault::FileSizeLimitSmall:
        text = fault == Fault::FileSizeLimit ? big : documentOf(40, QStringLiteral("Small shop"));
        if (fault == Fault::FileSizeLimitSmall) // more than the limit, less than Qt's 16 KiB buffer
            QVERIFY(bytesOf(caller, text).size() > 6 * 1024 && bytesOf(caller, text).size() < 16 * 1024);
        if (existing)
            QVERIFY(writeBytes(path, old));
        limitFileSize();
        break;
    case Fault::Fifo:
    case Fault::FifoWithReader: {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        if (fault == Fault::FifoWithReader) {
            const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
            tearDown = [reader] {
                char byte;
                const bool nothingCame = ::read(reader, &byte, 1) <= 0;
                ::close(reader);
                QVERIFY2(nothingCame, "the FIFO's reader got bytes");
            };
        }
        break;
    }
    case Fault::Socket: {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        tearDown = [listener] { ::close(listener); };
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 1), 0);
        break;
    }
    case Fault::Device:
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here (needs CAP_MKNOD)");
        break;
    case Fault::OtherOwner:
        if (!runningAsRoot)
            QSKIP("only root can give a file to another user");
        QVERIFY(writeBytes(path, old));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        break;
    case Fault::OwnPermissions:
        QVERIFY(writeBytes(path, old));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        break;
    case Fault::HardLink:
    case Fault::HardLinkShortWrite:
    case Fault::HardLinkDiskFull:
    case Fault::HardLinkSizeLimit:
    case Fault::HardLinkFlushFails:
    case Fault::HardLinkNoJournal:
        if (fault == Fault::HardLinkDiskFull) {
            if (!mountDisk("size=64k"))
                QSKIP(qPrintable(noMount));
            text = big;
        }
        QVERIFY(writeBytes(path, old));
        link = folder + QStringLiteral("/also.xml");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        if (fault == Fault::HardLinkShortWrite) {
            arm = [] { atomicfile::detail::setWriteFunction(&shortWrite); };
            disarm = [] { atomicfile::detail::setWriteFunction(nullptr); };
        }
        if (fault == Fault::HardLinkSizeLimit) {
            text = big;
            limitFileSize();
        }
        if (fault == Fault::HardLinkNoJournal) {
            const QString dataHome = root + QStringLiteral("/data");
            QVERIFY(writeBytes(dataHome, "not a folder\n"));
            arm = [dataHome] {
                qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
            };
            disarm = [saved = qgetenv("XDG_DATA_HOME")] { qputenv("XDG_DATA_HOME", saved); };
        }
        break;
    case Fault::FlushFails:
        if (existing)
            QVERIFY(writeBytes(path, old));
        break;
    }
    if (fault == Fault::FlushFails || fault == Fault::HardLinkFlushFails) {
        arm = [] { atomicfile::detail::setSyncFunction(&failingSync); };
        disarm = [] { atomicfile::detail::setSyncFunction(nullptr); };
    }

    const QStringList before = entries(folder);
    const QByteArray inside = fault == Fault::PathIsFolder ? readAll(path + QStringLiteral("/inside.txt")) : QByteArray();
    const mode_t typeBefore = fileType(path);
    const struct stat statBefore = statOf(path);
    {
        const std::lock_guard lock(g_syncedLock);
        g_synced.clear();
    }
    atomicfile::detail::setSyncFunction(&notedSync); // unless the row's own seam takes its place
    if (arm)
        arm();
    const QString message = writeUnblocked(caller, text, path);
    if (disarm) {
        disarm();
        disarm = nullptr;
    }
    atomicfile::detail::setSyncFunction(nullptr);

    QCOMPARE(message, expected.contains(QStringLiteral("%1")) ? expected.arg(path) : expected);
    QCOMPARE(fileType(path), typeBefore ? typeBefore : expected.isEmpty() ? S_IFREG : 0);
    if (expected.isEmpty()) {
        QVERIFY(holds(caller, path, text));
        QStringList after = before;
        if (!existing)
            after << QFileInfo(path).fileName();
        after.sort();
        QCOMPARE(entries(folder), after);
        const struct stat st = statOf(path);
        if (existing) { // what it had, it keeps
            QCOMPARE(st.st_uid, statBefore.st_uid);
            QCOMPARE(st.st_gid, statBefore.st_gid);
            QCOMPARE(st.st_mode, statBefore.st_mode);
        } else { // a document for everyone to read, our own files for the user alone
            QCOMPARE(st.st_mode & 07777, (caller == Caller::Document ? 0666 : 0600) & ~umask);
        }
        // On the disk: the file, and the folder whenever a name in it changed.
        QVERIFY2(wasSynced(path), "the file was not flushed");
        if (!existing || st.st_ino != statBefore.st_ino)
            QVERIFY2(wasSynced(QFileInfo(path).absolutePath()), "the folder was not flushed");
    } else {
        if (existing)
            QCOMPARE(readAll(path), old);
        if (fault == Fault::PathIsFolder)
            QCOMPARE(readAll(path + QStringLiteral("/inside.txt")), inside);
        QCOMPARE(entries(folder), before);
    }
    QCOMPARE(journals(), QStringList());
    if (!link.isEmpty()) { // still one file by two names
        QCOMPARE(statOf(link).st_ino, statBefore.st_ino);
        QCOMPARE(statOf(path).st_ino, statBefore.st_ino);
        QCOMPARE(readAll(link), readAll(path));
    }

    // The program carries on: the next write, to a folder that takes it, goes through.
    const QString next = root + QStringLiteral("/next.xml");
    QCOMPARE(writeAs(caller, text, next), QString());
    QVERIFY(holds(caller, next, text));
}

void TestAtomicFile::linkAtThePath_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<bool>("dangling"); // the link points at nothing yet
    // The settings put a link aside before they write (tst_draft's plantedSettings).
    QTest::newRow("document: a link to a file") << Caller::Document << false;
    QTest::newRow("document: a dangling link") << Caller::Document << true;
    QTest::newRow("draft: a link to a file") << Caller::Draft << false;
    QTest::newRow("draft: a dangling link") << Caller::Draft << true;
}

// A document is written where a link at its path points, the link kept; a
// draft replaces the link and writes nothing where it points.
void TestAtomicFile::linkAtThePath()
{
    QFETCH(Caller, caller);
    QFETCH(bool, dangling);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString path = root + QStringLiteral("/12345.xml");
    const QString pointed = root + QStringLiteral("/elsewhere.xml");
    const QByteArray old = oldBytes(caller);
    if (!dangling)
        QVERIFY(writeBytes(pointed, old));
    QCOMPARE(::symlink("elsewhere.xml", QFile::encodeName(path).constData()), 0);
    const QString text = documentOf(3, QStringLiteral("New shop"));

    QCOMPARE(writeAs(caller, text, path), QString());

    if (caller == Caller::Document) {
        QCOMPARE(fileType(path), mode_t(S_IFLNK));
        QCOMPARE(readAll(pointed), bytesOf(caller, text));
    } else {
        QCOMPARE(fileType(path), mode_t(S_IFREG));
        QCOMPARE(readAll(path), bytesOf(caller, text));
        QCOMPARE(fileType(pointed), dangling ? mode_t(0) : mode_t(S_IFREG));
        if (!dangling)
            QCOMPARE(readAll(pointed), old);
    }
    QCOMPARE(entries(root), QStringList({QStringLiteral("12345.xml"), QStringLiteral("elsewhere.xml")})
                                .first(caller == Caller::Draft && dangling ? 1 : 2));
}

// Saving onto the same file again and again, the documents growing and
// shrinking, one in every ten failing half-way: after each save the folder
// holds the one file and it is the last document that was saved in full.
void TestAtomicFile::manySavesInARow()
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
            atomicfile::detail::setWriteFunction([](QIODevice &device, const char *data, qint64 n) -> qint64 {
                return device.write(data, n / 2);
            });
        }
        const QString message = saveError(text, path);
        atomicfile::detail::setWriteFunction(nullptr);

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

// A file whose name is not UTF-8 is written under that very name, new or
// replaced, never under the name Qt's own conversion would make of it.
void TestAtomicFile::nameThatIsNotUtf8_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("new") << false;
    QTest::newRow("replaced") << true;
}

void TestAtomicFile::nameThatIsNotUtf8()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xff\xfe.xml";
    if (exists) {
        const Fd old(::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        QVERIFY(old.valid());
        QCOMPARE(::write(old.get(), "old", 3), ssize_t(3));
    }
    const auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); }); // beyond QTemporaryDir's reach

    QCOMPARE(atomicfile::write(filenames::fromNative(raw), QByteArray("new")), std::nullopt);

    const Fd file(::open(raw.constData(), O_RDONLY));
    QVERIFY(file.valid());
    char bytes[8] = {};
    QCOMPARE(::read(file.get(), bytes, sizeof bytes), ssize_t(3));
    QCOMPARE(QByteArray(bytes, 3), QByteArray("new"));
    // Nothing else beside it (no file under a name with U+FFFD), listed as
    // the file system has the names: QDir leaves such a name out.
    QList<QByteArray> names;
    if (DIR *const folder = ::opendir(QFile::encodeName(dir.path()).constData())) {
        while (const dirent *entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(folder);
    }
    QCOMPARE(names, QList<QByteArray>{QByteArray("bad\xff\xfe.xml")});
}

void TestAtomicFile::killedSave_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("killAt"); // a Point, or kMidWrite
    QTest::addColumn<bool>("shrinks"); // the new text is shorter than the old
    QTest::addColumn<Then>("then");
    QTest::addColumn<Holds>("holds"); // what the file holds once settled

    const auto add = [](const char *name, Route route, int killAt, bool shrinks, Then then, Holds holds) {
        QTest::newRow(name) << route << killAt << shrinks << then << holds;
    };
    // In place: the journal brings the old bytes back, unless the file
    // already holds the whole new text.
    add("in place: killed writing the journal", Route::InPlace, int(Point::JournalPartial), true, Then::Start, Holds::Old);
    add("in place: killed with the journal written", Route::InPlace, int(Point::JournalWritten), true, Then::Start,
        Holds::Old);
    add("in place: killed half-way through the file", Route::InPlace, kMidWrite, true, Then::Start, Holds::Old);
    add("in place: killed before the trim", Route::InPlace, int(Point::FileWritten), true, Then::Start, Holds::Old);
    add("in place: killed before the flush", Route::InPlace, int(Point::FileTrimmed), true, Then::Start, Holds::New);
    add("in place: killed before the journal goes", Route::InPlace, int(Point::FileSynced), true, Then::Start,
        Holds::New);
    add("in place: killed once the journal went", Route::InPlace, int(Point::JournalRemoved), true, Then::Start,
        Holds::New);
    add("in place, growing: killed half-way through the file", Route::InPlace, kMidWrite, false, Then::Start,
        Holds::Old);
    add("in place, growing: killed before the trim", Route::InPlace, int(Point::FileWritten), false, Then::Start,
        Holds::New);
    // No start in between: the next save settles the file before it reads
    // the old bytes it would put back.
    add("in place: killed half-way, then a failed save", Route::InPlace, kMidWrite, true, Then::FailedSave, Holds::Old);
    add("in place: killed before the trim, then a failed save", Route::InPlace, int(Point::FileWritten), true,
        Then::FailedSave, Holds::Old);
    add("in place: killed before the journal goes, then a failed save", Route::InPlace, int(Point::FileSynced), true,
        Then::FailedSave, Holds::New);
    add("replaced: killed half-way through the temporary file", Route::Replace, kMidWrite, true, Then::Start, Holds::Old);
    add("replaced: killed before the rename", Route::Replace, int(Point::TempWritten), true, Then::Start, Holds::Old);
    add("replaced: killed after the rename", Route::Replace, int(Point::Placed), true, Then::Start, Holds::New);
    // A new file appears whole or not at all.
    add("new: killed half-way through the temporary file", Route::New, kMidWrite, true, Then::Start, Holds::Nothing);
    add("new: killed before it is in place", Route::New, int(Point::TempWritten), true, Then::Start, Holds::Nothing);
    add("new: killed before it is in place, then a failed save", Route::New, int(Point::TempWritten), true,
        Then::FailedSave, Holds::Nothing);
    add("new: killed once in place", Route::New, int(Point::Placed), true, Then::Start, Holds::New);
}

// A save killed (SIGKILL, in a child process) at each of its steps: after the
// next start or save the file holds exactly its old bytes or the new ones,
// and once a save has gone through nothing is left of the killed one, neither
// a temporary file beside the file nor a journal.
void TestAtomicFile::killedSave()
{
    QFETCH(Route, route);
    QFETCH(int, killAt);
    QFETCH(bool, shrinks);
    QFETCH(Then, then);
    QFETCH(Holds, holds);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString path = root + QStringLiteral("/12345.xml");
    const QString link = root + QStringLiteral("/also.xml");
    const QByteArray large = multisell::fileBytes(documentOf(200, QStringLiteral("Large shop"))); // about 40 KiB
    const QByteArray small = multisell::fileBytes(documentOf(3, QStringLiteral("Small shop")));
    const QByteArray old = shrinks ? large : small;
    const QByteArray wanted = shrinks ? small : large;
    QStringList names{QStringLiteral("12345.xml")};
    if (route != Route::New)
        QVERIFY(writeBytes(path, old));
    if (route == Route::InPlace) {
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        names << QStringLiteral("also.xml");
    }

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        g_killAt = killAt;
        if (killAt == kMidWrite)
            atomicfile::detail::setWriteFunction(&halfThenKilled);
        else
            atomicfile::detail::setStepFunction(&killAtStep);
        (void)atomicfile::write(path, wanted);
        ::_exit(3); // the save ran to its end: the row's step was never reached
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the save was not killed at its step");

    const auto settled = [&]() -> QByteArray {
        switch (holds) {
        case Holds::Old:
            return old;
        case Holds::New:
            return wanted;
        case Holds::Nothing:
            break;
        }
        return QByteArray("<unreadable>");
    };
    if (then == Then::Start) {
        atomicfile::recoverInterrupted();
        QCOMPARE(journals(), QStringList());
    } else {
        atomicfile::detail::setWriteFunction(&shortWrite);
        const QString message = saveError(QStringLiteral("Yet another shop"), path);
        atomicfile::detail::setWriteFunction(nullptr);
        QCOMPARE(message, QStringLiteral("Stream write error"));
    }
    QCOMPARE(readAll(path), settled());
    if (route == Route::InPlace)
        QCOMPARE(readAll(link), settled());

    // The next save goes through and leaves the folder as it should be.
    const QString next = documentOf(5, QStringLiteral("Next shop"));
    QCOMPARE(saveError(next, path), QString());
    QCOMPARE(readAll(path), multisell::fileBytes(next));
    if (route == Route::InPlace)
        QCOMPARE(statOf(link).st_ino, statOf(path).st_ino);
    QCOMPARE(entries(root), names);
    QCOMPARE(journals(), QStringList());
}

void TestAtomicFile::leftoverTemporaries_data()
{
    enum Kind { File, Folder, Link };
    QTest::addColumn<QString>("name"); // %1: the process in the name
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("running"); // the process is this test's, which runs
    QTest::addColumn<bool>("locked");  // a save holds its lock
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("removed");

    const QString ours = QStringLiteral(".tlm-%1-abcd1234.tmp");
    QTest::newRow("ours, its process gone") << ours << int(File) << false << false << 0 << true;
    QTest::newRow("ours, its process gone, two days old") << ours << int(File) << false << false << 2 << true;
    QTest::newRow("ours, its process running") << ours << int(File) << true << false << 0 << false;
    // A process number since taken by another program.
    QTest::newRow("ours, a running process, two days old") << ours << int(File) << true << false << 2 << true;
    QTest::newRow("ours, its process gone, locked by a save") << ours << int(File) << false << true << 0 << false;
    QTest::newRow("ours, running, two days old, locked") << ours << int(File) << true << true << 2 << false;
    QTest::newRow("a folder of our pattern") << ours << int(Folder) << false << false << 2 << false;
    QTest::newRow("a link of our pattern") << ours << int(Link) << false << false << 2 << false;
    // Names like ours are not ours.
    QTest::newRow("no process number") << QStringLiteral(".tlm-x-abcd1234.tmp") << int(File) << false << false << 2
                                       << false;
    QTest::newRow("capitals") << QStringLiteral(".tlm-%1-ABCD1234.tmp") << int(File) << false << false << 2 << false;
    QTest::newRow("a backup of ours") << QStringLiteral(".tlm-%1-abcd1234.tmp~") << int(File) << false << false << 2
                                      << false;
    QTest::newRow("not hidden") << QStringLiteral("tlm-%1-abcd1234.tmp") << int(File) << false << false << 2 << false;
    QTest::newRow("shorter") << QStringLiteral(".tlm-%1-abcd123.tmp") << int(File) << false << false << 2 << false;
    QTest::newRow("another program's hidden file") << QStringLiteral(".abcdefghijk") << int(File) << false << false
                                                   << 2 << false;
    QTest::newRow("another program's temporary file") << QStringLiteral("12345.xml.tmp") << int(File) << false
                                                      << false << 2 << false;
}

// What a kill left beside a shop goes at the next save into that folder:
// our temporary files only, and only those no running save can be writing.
void TestAtomicFile::leftoverTemporaries()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, running);
    QFETCH(bool, locked);
    QFETCH(int, daysOld);
    QFETCH(bool, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const pid_t owner = running ? ::getpid() : endedProcess();
    const QString planted = root + u'/' + name.arg(owner);
    const QByteArray native = QFile::encodeName(planted);
    switch (kind) {
    case 0:
        QVERIFY(writeBytes(planted, "half a shop"));
        break;
    case 1:
        QVERIFY(QDir(root).mkdir(QFileInfo(planted).fileName()));
        break;
    default:
        QCOMPARE(::symlink("12345.xml", native.constData()), 0);
        break;
    }
    Fd lock;
    if (locked) {
        lock.adopt(::open(native.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(lock.valid());
        QCOMPARE(::flock(lock.get(), LOCK_EX), 0);
    }
    if (daysOld > 0) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - daysOld * 24 * 60 * 60;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    const QString text = documentOf(3, QStringLiteral("New shop"));
    QCOMPARE(saveError(text, root + QStringLiteral("/12345.xml")), QString());

    QStringList expected{QStringLiteral("12345.xml")};
    if (!removed)
        expected << QFileInfo(planted).fileName();
    expected.sort();
    QCOMPARE(entries(root), expected);
}

void TestAtomicFile::extendedAttributes_data()
{
    QTest::addColumn<Caller>("caller");
    QTest::addColumn<bool>("inPlace"); // the file has a second name
    for (const Caller caller : {Caller::Document, Caller::Draft, Caller::Settings}) {
        const char *who = caller == Caller::Document ? "document" : caller == Caller::Draft ? "draft" : "settings";
        QTest::addRow("%s: replaced", who) << caller << false;
        QTest::addRow("%s: in place", who) << caller << true;
    }
}

// A user attribute and an ACL on the file stay through a save, with the
// permissions, whichever way it is written.
void TestAtomicFile::extendedAttributes()
{
    QFETCH(Caller, caller);
    QFETCH(bool, inPlace);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString path = root + QStringLiteral("/12345.xml");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(writeBytes(path, oldBytes(caller)));
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    const QByteArray note("made up for the test");
    if (::setxattr(native.constData(), "user.tradeloom.note", note.constData(), std::size_t(note.size()), 0) != 0)
        QSKIP(qPrintable(QStringLiteral("no user extended attributes on this file system: %1").arg(systemReason(errno))));
    const QByteArray acl = aclForNobody();
    if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), std::size_t(acl.size()), 0) != 0)
        QSKIP(qPrintable(QStringLiteral("no ACLs on this file system: %1").arg(systemReason(errno))));
    if (inPlace)
        QCOMPARE(::link(native.constData(), QFile::encodeName(root + QStringLiteral("/also.xml")).constData()), 0);
    const QMap<QByteArray, QByteArray> before = attributesOf(path);
    QVERIFY(before.contains("user.tradeloom.note"));
    QVERIFY(before.contains("system.posix_acl_access"));
    const struct stat statBefore = statOf(path);

    const QString text = documentOf(3, QStringLiteral("New shop"));
    QCOMPARE(writeAs(caller, text, path), QString());

    QVERIFY(holds(caller, path, text));
    const struct stat st = statOf(path);
    QCOMPARE(st.st_ino == statBefore.st_ino, inPlace);
    QCOMPARE(st.st_mode, statBefore.st_mode);
    QCOMPARE(attributesOf(path), before);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
