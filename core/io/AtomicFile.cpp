#include "core/io/AtomicFile.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/io/FileDescriptor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace atomicfile {

namespace {

// Writes all of it: a short write is followed by another, which then says
// why (a full disk, a file size limit).
qint64 realWrite(QIODevice &device, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

int realSync(int fd)
{
    return ::fsync(fd);
}

// Atomic: the draft keeper writes on a thread of its own while a test sets them.
std::atomic<detail::WriteFn> g_write{&realWrite};
std::atomic<detail::SyncFn> g_sync{&realSync};
std::atomic<detail::StepFn> g_step{nullptr};

void reach(detail::Point point)
{
    if (const detail::StepFn step = g_step.load(std::memory_order_relaxed))
        step(point);
}

QString withoutFullStops(QString reason)
{
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

Failure cannotCreate(const QString &reason)
{
    return Failure{Step::Create, withoutFullStops(reason)};
}

Failure writeError(const QString &reason)
{
    return Failure{Step::Write, withoutFullStops(reason)};
}

// The reason given for a FIFO, socket or device: the system has no words for it.
QString notRegular()
{
    return QCoreApplication::translate("AtomicFile", "Это не обычный файл");
}

// Writes `bytes` from the start of the file through the seam; on failure
// `reason` gets the system's words, when it gave any.
bool writeAll(int fd, const QByteArray &bytes, QString &reason)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        reason = systemReason(errno);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        reason = systemReason(errno);
        return false;
    }
    errno = 0;
    const bool written = g_write.load(std::memory_order_relaxed)(file, bytes.constData(), bytes.size()) == bytes.size();
    const int error = errno;
    if (written)
        return true;
    // The reason in the window's language, as every other: Qt's own words
    // follow the system's locale instead.
    if (error != 0)
        reason = systemReason(error);
    else if (file.error() != QFileDevice::NoError)
        reason = file.errorString();
    return false;
}

bool sync(int fd, QString &reason)
{
    if (g_sync.load(std::memory_order_relaxed)(fd) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

// A new name in the folder only lasts once the folder is flushed too. A
// file system that cannot flush folders says so with EINVAL, and a folder
// we could only open as a path (no read permission) cannot be flushed by us
// at all (EBADF): nothing to do.
bool syncFolder(int dir, QString &reason)
{
    if (dir < 0 || g_sync.load(std::memory_order_relaxed)(dir) == 0 || errno == EINVAL || errno == ENOTSUP
        || errno == EBADF)
        return true;
    reason = systemReason(errno);
    return false;
}

bool syncFolder(const QByteArray &folder, QString &reason)
{
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return syncFolder(dir.get(), reason); // one we cannot open we cannot flush either
}

// The folder of the file, for the calls relative to it (so that the length
// of its path never matters, nor the folder moving meanwhile); only as a
// path when it cannot be read. `error` says why when it cannot be opened.
Fd openFolder(const QByteArray &folder, int &error)
{
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return Fd(fd);
}

// Our temporary files: ".tlm-<pid>-<8 letters>.tmp", hidden, never ".xml",
// with the writer's process in the name so that what a kill left can be told
// from what a running save writes.
constexpr char kTempPrefix[] = ".tlm-";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kTempRandom = 8;

// The process in a name of that pattern, or 0 when the name is not ours.
pid_t tempOwner(const char *name)
{
    const std::size_t prefix = sizeof kTempPrefix - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0)
        return 0;
    const char *p = name + prefix;
    long long pid = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10)
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p++ != '-' || pid <= 0)
        return 0;
    for (int i = 0; i < kTempRandom; ++i, ++p) {
        if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')))
            return 0;
    }
    return std::strcmp(p, kTempSuffix) == 0 ? pid_t(pid) : 0;
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the temporary files a kill left in the folder: ours by name,
// regular files, whose process is gone (or that are a day old, for a process
// number since taken by another) and whose lock no running save holds.
// Anything else stays, and so does whatever cannot be removed.
void removeLeftovers(int dir)
{
    const int listed = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    DIR *folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return; // a folder we may not read: nothing of ours can be found in it
    }
    ::rewinddir(folder);
    const time_t dayAgo = ::time(nullptr) - time_t(24) * 60 * 60;
    while (const dirent *entry = ::readdir(folder)) {
        const pid_t owner = tempOwner(entry->d_name);
        if (owner == 0 || (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN))
            continue;
        struct stat st{};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (processRuns(owner) && st.st_mtime > dayAgo)
            continue;
        const Fd file(::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(folder);
}

// A new temporary file in the folder, of our pattern, locked while it is
// written; made with `mode` (a new file's permissions, before the umask).
struct TempFile
{
    Fd fd;
    QByteArray name;
    int error = 0; // why none could be made
};
void makeTempFile(int dir, mode_t mode, TempFile &temp)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    temp.error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = kTempPrefix + QByteArray::number(qint64(::getpid())) + '-';
        for (int i = 0; i < kTempRandom; ++i)
            name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
        name += kTempSuffix;
        int fd;
        do {
            fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB); // only ours could hold it, and it is new
            temp.fd.adopt(fd);
            temp.name = std::move(name);
            temp.error = 0;
            return;
        }
        if (errno != EEXIST) {
            temp.error = errno;
            return;
        }
    }
}

// Moves the finished temporary file to a name where there is none yet,
// failing with EEXIST rather than replacing what has come there meanwhile.
// 0 or the system's error.
int placeNew(int dir, const QByteArray &temp, const QByteArray &name)
{
    if (::renameat2(dir, temp.constData(), dir, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without it: a second name, then the first one goes.
    if (::linkat(dir, temp.constData(), dir, name.constData(), 0) == 0) {
        ::unlinkat(dir, temp.constData(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP)
        return errno;
    // Nor links (FAT): renamed, the text being whole already.
    return ::renameat(dir, temp.constData(), dir, name.constData()) == 0 ? 0 : errno;
}

// The names of a file's extended attributes, '\0' after each; none where the
// file system has none.
QByteArray attributeNames(int fd)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray names(qsizetype(size), '\0');
        const ssize_t got = ::flistxattr(fd, names.data(), std::size_t(size));
        if (got >= 0) {
            names.truncate(qsizetype(got));
            return names;
        }
        if (errno != ERANGE) // grown meanwhile: asked again
            return {};
    }
    return {};
}

// Gives `to` the extended attributes of `from` (user.*, the ACL in
// system.posix_acl_access, security labels) and takes away those it got
// that `from` has not (the folder's default ACL). Soft: a file system
// without them, or a name we may not set (trusted.*, some security.*), is
// passed over and the save goes on.
void copyAttributes(int from, int to)
{
    QList<QByteArray> copied;
    for (const QByteArray &name : attributeNames(from).split('\0')) {
        if (name.isEmpty())
            continue;
        copied << name;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
            if (size < 0)
                break;
            QByteArray value(qsizetype(size), '\0');
            const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), std::size_t(size));
            if (got >= 0) {
                (void)::fsetxattr(to, name.constData(), value.constData(), std::size_t(got), 0);
                break;
            }
            if (errno != ERANGE)
                break;
        }
    }
    for (const QByteArray &name : attributeNames(to).split('\0')) {
        if (!name.isEmpty() && !copied.contains(name))
            (void)::fremovexattr(to, name.constData());
    }
}

// Whether the file's disk has room, for this process, to hold newSize bytes
// in place of what the file takes now.
bool roomFor(int fd, const struct stat &st, qint64 newSize)
{
    struct statvfs vfs{};
    if (::fstatvfs(fd, &vfs) != 0 || vfs.f_frsize == 0)
        return true; // nothing known: the write itself will tell
    const auto block = qint64(vfs.f_frsize);
    const qint64 needed = (newSize + block - 1) / block * block - qint64(st.st_blocks) * 512;
    const qint64 free = qint64(::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) * block;
    return needed <= free;
}

// The file's whole content, for putting it back.
bool readOld(int fd, qint64 size, QByteArray &old)
{
    old.resize(qsizetype(size));
    qsizetype got = 0;
    while (got < old.size()) {
        const ssize_t n = ::pread(fd, old.data() + got, size_t(old.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += qsizetype(n);
    }
    return true;
}

// Writes all of `bytes` at `offset`; false with errno set when it cannot.
bool writeAt(int fd, const char *bytes, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, std::size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += qint64(n);
    }
    return true;
}

// The old bytes back in place, trimmed and on the disk; false with errno set
// when any of it fails (the journal, when there is one, then stays).
bool putBack(int fd, const QByteArray &old)
{
    return writeAt(fd, old.constData(), old.size(), 0) && ::ftruncate(fd, off_t(old.size())) == 0
           && g_sync.load(std::memory_order_relaxed)(fd) == 0;
}

QByteArray sha1(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// The journal of a save in place: see the header. Its fixed part, in the
// machine's own byte order (it never leaves the machine):
//   "TLMSAVE1", device, inode, old size, new size (8 bytes each),
//   SHA-1 of the new bytes (20), the path's length (4), then the path, the
//   old bytes, and the SHA-1 of all that came before (20).
constexpr char kJournalMagic[8] = {'T', 'L', 'M', 'S', 'A', 'V', 'E', '1'};
constexpr qsizetype kJournalHead = 8 + 4 * 8 + 20 + 4;
constexpr qsizetype kHashBytes = 20;
// A journal holds one file the reader opens (64 MB, a draft twice that) and
// its path: one far larger is not read into memory, and is left alone.
constexpr qint64 kJournalMax = qint64(1) << 30;

struct Journal
{
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 newSize = 0;
    QByteArray newHash;
    QByteArray path;
    QByteArray old;
};

QByteArray journalPath(dev_t dev, ino_t ino)
{
    return QFile::encodeName(detail::journalFolder()) + "/save-" + QByteArray::number(quint64(dev), 16) + '-'
           + QByteArray::number(quint64(ino), 16) + ".journal";
}

template <typename T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T>
T take(const char *&in)
{
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

// Opens the journal at `path` and takes its lock into `out`, waiting for a
// save that holds it unless `wait` is false (then EWOULDBLOCK). A journal
// removed while we waited is opened afresh (or, without `create`, is gone:
// ENOENT). False with `error` set otherwise.
bool lockJournal(const QByteArray &path, bool create, bool wait, Fd &out, int &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        Fd fd(openNoWait(path, O_RDWR | O_NOFOLLOW | (create ? O_CREAT : 0), 0600));
        if (!fd.valid()) {
            error = errno;
            return false;
        }
        struct stat own{};
        if (::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode)) {
            error = S_ISREG(own.st_mode) ? errno : EEXIST;
            return false;
        }
        int locked;
        do {
            locked = ::flock(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            error = errno;
            return false;
        }
        struct stat now{};
        if (::stat(path.constData(), &now) == 0 && now.st_dev == own.st_dev && now.st_ino == own.st_ino) {
            out.adopt(fd.release());
            return true;
        }
        if (!create) {
            error = ENOENT;
            return false;
        }
    }
    error = EAGAIN;
    return false;
}

enum class Read { Whole, Torn, Failed };

// The journal's content, when it is whole: one that fails its own SHA-1 was
// cut short while it was written, before the file was touched.
Read readJournal(int fd, Journal &journal)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return Read::Failed;
    if (st.st_size < kJournalHead + kHashBytes)
        return Read::Torn;
    if (st.st_size > kJournalMax) {
        errno = EFBIG;
        return Read::Failed; // kept: not ours to drop unread
    }
    QByteArray all;
    try {
        if (!readOld(fd, qint64(st.st_size), all))
            return Read::Failed;
    } catch (const std::bad_alloc &) {
        return Read::Failed;
    }
    const qsizetype body = all.size() - kHashBytes;
    if (std::memcmp(all.constData(), kJournalMagic, sizeof kJournalMagic) != 0
        || sha1(QByteArrayView(all).first(body)) != QByteArrayView(all).sliced(body))
        return Read::Torn;
    const char *in = all.constData() + sizeof kJournalMagic;
    journal.dev = take<quint64>(in);
    journal.ino = take<quint64>(in);
    const auto oldSize = take<qint64>(in);
    journal.newSize = take<qint64>(in);
    journal.newHash = QByteArray(in, kHashBytes);
    in += kHashBytes;
    const auto pathSize = take<quint32>(in);
    if (oldSize < 0 || oldSize > body || qint64(pathSize) + oldSize != body - kJournalHead)
        return Read::Torn;
    journal.path = QByteArray(in, qsizetype(pathSize));
    journal.old = QByteArray(in + pathSize, qsizetype(oldSize));
    return Read::Whole;
}

// Writes the journal of a save of the file (`st`, at `path`) from `old` to
// bytes of `newSize` and `newHash`, over whatever it held, and flushes it.
bool writeJournal(int fd, const struct stat &st, const QByteArray &path, const QByteArray &old, qint64 newSize,
                  const QByteArray &newHash, QString &reason)
{
    QByteArray head(kJournalMagic, sizeof kJournalMagic);
    put(head, quint64(st.st_dev));
    put(head, quint64(st.st_ino));
    put(head, qint64(old.size()));
    put(head, newSize);
    head += newHash;
    put(head, quint32(path.size()));
    head += path;
    QCryptographicHash sum(QCryptographicHash::Sha1);
    sum.addData(head);
    sum.addData(old);
    const QByteArray tail = sum.result();
    const bool written = ::ftruncate(fd, 0) == 0 && writeAt(fd, head.constData(), head.size(), 0)
                         && writeAt(fd, old.constData(), old.size(), head.size());
    if (written)
        reach(detail::Point::JournalPartial);
    if (!written || !writeAt(fd, tail.constData(), tail.size(), head.size() + old.size())) {
        reason = systemReason(errno);
        return false;
    }
    return sync(fd, reason);
}

// Removes a journal (its lock still held) and flushes its folder, so that a
// power cut does not bring it back.
void removeJournal(const QByteArray &path)
{
    ::unlink(path.constData());
    reach(detail::Point::JournalRemoved);
    QString ignored;
    (void)syncFolder(QFile::encodeName(detail::journalFolder()), ignored);
}

// Settles the file open at `fd` from its whole journal: kept when it holds
// the whole new text, its old bytes written back otherwise; true once that is
// on the disk, false with errno set.
bool settle(int fd, const Journal &journal)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return false;
    if (qint64(st.st_size) == journal.newSize) {
        QByteArray now;
        try {
            if (readOld(fd, journal.newSize, now) && sha1(now) == journal.newHash)
                return g_sync.load(std::memory_order_relaxed)(fd) == 0;
        } catch (const std::bad_alloc &) {
            errno = ENOMEM;
            return false;
        }
    }
    return putBack(fd, journal.old);
}

// Whether the journal's path still names the file it was written for.
bool samePlace(const Journal &journal, const struct stat &st)
{
    struct stat there{};
    return ::stat(journal.path.constData(), &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino;
}

// Settles the file (`st`, open for reading and writing at `fd`) from the
// journal at `path`, held at `journalFd`, a save of it cut short left. True
// when there was nothing to do or it is done; false with `reason` when the
// file could not be put right (the journal stays for another try).
bool settleLeftover(int journalFd, int fd, const struct stat &st, QString &reason)
{
    Journal journal;
    switch (readJournal(journalFd, journal)) {
    case Read::Torn:
        return true;
    case Read::Failed:
        reason = systemReason(errno);
        return false;
    case Read::Whole:
        break;
    }
    if (journal.dev != quint64(st.st_dev) || journal.ino != quint64(st.st_ino) || !samePlace(journal, st))
        return true; // another file by now: nothing of it to bring back
    if (settle(fd, journal))
        return true;
    reason = systemReason(errno);
    return false;
}

// Before a file is replaced: what a save of it in place cut short left is
// settled first and its journal removed, so that no journal outlives its file.
bool settleBeforeReplace(const struct stat &st, const QByteArray &native, int nofollow, QString &reason)
{
    const QByteArray path = journalPath(st.st_dev, st.st_ino);
    Fd journal;
    int error = 0;
    if (!lockJournal(path, false, true, journal, error))
        return true; // none (or none we can see: then none we could have written)
    struct stat own{};
    if (::fstat(journal.get(), &own) == 0 && own.st_size > 0) {
        const Fd rw(openNoWait(native, O_RDWR | nofollow));
        if (!rw.valid() || !settleLeftover(journal.get(), rw.get(), st, reason)) {
            if (reason.isEmpty())
                reason = systemReason(errno);
            return false;
        }
    }
    removeJournal(path);
    return true;
}

} // namespace

QString Failure::message(const QString &path) const
{
    if (step == Step::Create) {
        const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        return QCoreApplication::translate("AtomicFile", "Не удаётся создать файл \"%1\". %2").arg(absolute, reason);
    }
    // "Ошибка записи в поток" ("Stream write error"), and the system's reason after it when there is one.
    QString text = QCoreApplication::translate("AtomicFile", "Ошибка записи в поток");
    if (!reason.isEmpty())
        text += QStringLiteral(". ") + reason;
    return text;
}

QString Failure::reasonOrNoRoom() const
{
    return reason.isEmpty() ? systemReason(ENOSPC) : reason;
}

void detail::setWriteFunction(WriteFn fn) noexcept
{
    g_write.store(fn ? fn : &realWrite, std::memory_order_relaxed);
}

void detail::setSyncFunction(SyncFn fn) noexcept
{
    g_sync.store(fn ? fn : &realSync, std::memory_order_relaxed);
}

void detail::setStepFunction(StepFn fn) noexcept
{
    g_step.store(fn, std::memory_order_relaxed);
}

QString detail::journalFolder()
{
    // The program's data folder, where the drafts are too (userDataFolder()).
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tradeloom-maker");
}

void recoverInterrupted()
{
    const QByteArray folder = QFile::encodeName(detail::journalFolder());
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArrayView name(entry->d_name);
            if (name.startsWith("save-") && name.endsWith(".journal"))
                names << name.toByteArray();
        }
        ::closedir(dir);
    }
    for (const QByteArray &name : std::as_const(names)) {
        const QByteArray path = folder + '/' + name;
        Fd journalFd;
        int error = 0;
        if (!lockJournal(path, false, false, journalFd, error))
            continue; // a running save's, or gone
        Journal journal;
        const Read read = readJournal(journalFd.get(), journal);
        if (read == Read::Failed)
            continue; // kept for a later try
        if (read == Read::Whole) {
            const Fd file(openNoWait(journal.path, O_RDWR | O_NOFOLLOW));
            struct stat st{};
            if (file.valid()) {
                if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_dev) == journal.dev
                    && quint64(st.st_ino) == journal.ino && !settle(file.get(), journal))
                    continue; // not put right: kept for a later try
            } else if (errno != ENOENT && errno != ENOTDIR) {
                continue; // there, but not ours to write now: kept for a later try
            }
        }
        removeJournal(path);
    }
}

std::optional<Failure> write(const QString &path, const QByteArray &bytes, const Options &options)
{
    // What stands at the path decides, before anything is opened: a folder or
    // the system's reason why it cannot be looked at (a missing folder, a
    // file where a folder should be, a name too long) is refused, and so is
    // anything but a regular file, untouched.
    const bool follow = options.links == Links::Follow;
    QString target = path;
    struct stat st{};
    // Names as the file system has them, whatever their bytes (filenames).
    const QByteArray given = filenames::toNative(path);
    bool existed = (follow ? ::stat(given.constData(), &st) : ::lstat(given.constData(), &st)) == 0;
    // Links::Replace and a link at the path: the link's name is taken over
    // by a new file, and so there is no writing in place.
    const bool overLink = existed && S_ISLNK(st.st_mode);
    if (overLink) {
        existed = false;
    } else if (existed) {
        if (S_ISDIR(st.st_mode))
            return cannotCreate(systemReason(EISDIR));
        if (!S_ISREG(st.st_mode))
            return cannotCreate(notRegular());
        // No write bits: not replaced, whoever asks (root could, the
        // original could not).
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return cannotCreate(systemReason(EACCES));
        if (follow) {
            // A link keeps pointing at the file, which is what gets replaced.
            if (char *const real = ::realpath(given.constData(), nullptr)) {
                target = filenames::fromNative(real);
                std::free(real);
            }
        }
    } else {
        if (errno != ENOENT)
            return cannotCreate(systemReason(errno));
        // A link to a file not yet there: the file is made where it points.
        struct stat linkStat{};
        if (follow && ::lstat(given.constData(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
            QByteArray pointed(PATH_MAX, Qt::Uninitialized);
            const ssize_t n = ::readlink(given.constData(), pointed.data(), std::size_t(pointed.size()));
            if (n > 0 && n < pointed.size()) {
                pointed.truncate(qsizetype(n));
                if (!pointed.startsWith('/')) {
                    const qsizetype slash = given.lastIndexOf('/');
                    pointed.prepend(slash < 0 ? QByteArray("./") : given.left(slash + 1));
                }
                target = filenames::fromNative(pointed);
            }
        }
    }
    const QByteArray native = filenames::toNative(target);
    const int nofollow = follow ? 0 : O_NOFOLLOW;
    const QFileInfo targetInfo(target);
    const QByteArray name = filenames::toNative(targetInfo.fileName());
    int folderError = 0;
    const Fd folder = openFolder(filenames::toNative(targetInfo.absolutePath()), folderError);
    if (folder.valid())
        removeLeftovers(folder.get());
    QString reason;

    // An existing file must open for writing: this gives the system's own
    // reason, and neither truncates nor waits. A new one is not made here:
    // it appears only once its text is whole.
    Fd file;
    if (existed) {
        file.adopt(openNoWait(native, O_WRONLY | nofollow));
        if (!file.valid())
            return cannotCreate(systemReason(errno));
        if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return cannotCreate(S_ISREG(st.st_mode) ? systemReason(errno) : notRegular());
    }

    // Replaced through a temporary file, unless that would split the file
    // from its other names or no temporary file can be made.
    TempFile temp;
    if (folder.valid() && (!existed || st.st_nlink == 1))
        makeTempFile(folder.get(), existed ? 0600 : options.newFileMode, temp);
    if (!existed && !temp.fd.valid()) // a new file is only ever made whole
        return cannotCreate(systemReason(folder.valid() ? temp.error : folderError));
    if (temp.fd.valid()) {
        const auto dropTemp = [&] { ::unlinkat(folder.get(), temp.name.constData(), 0); };
        if (existed) {
            if (!settleBeforeReplace(st, native, nofollow, reason)) {
                dropTemp();
                return writeError(reason);
            }
            // The owner and group where the system lets us (root, or a group
            // of ours), the extended attributes, then the permissions, which
            // a change of owner may clear.
            if (::fchown(temp.fd.get(), st.st_uid, st.st_gid) != 0
                && ::fchown(temp.fd.get(), uid_t(-1), st.st_gid) != 0) {
                // neither is ours to give: the file becomes ours, as any new file
            }
            copyAttributes(file.get(), temp.fd.get());
            ::fchmod(temp.fd.get(), st.st_mode & 07777);
        }
        bool written = writeAll(temp.fd.get(), bytes, reason) && sync(temp.fd.get(), reason);
        if (written && !temp.fd.reset()) {
            written = false;
            reason = systemReason(errno);
        }
        if (!written) {
            dropTemp();
            return writeError(reason);
        }
        reach(detail::Point::TempWritten);
        const int error = existed || overLink
                              ? (::renameat(folder.get(), temp.name.constData(), folder.get(), name.constData()) == 0
                                     ? 0
                                     : errno)
                              : placeNew(folder.get(), temp.name, name);
        if (error != 0) {
            dropTemp();
            return cannotCreate(systemReason(error));
        }
        reach(detail::Point::Placed);
        if (!syncFolder(folder.get(), reason))
            return writeError(reason);
        return std::nullopt;
    }

    // In place: the old bytes must be read for the journal and for putting
    // them back, so the file must be readable too.
    const Fd rw(openNoWait(native, O_RDWR | nofollow));
    if (!rw.valid())
        return cannotCreate(systemReason(errno));
    // The journal, locked: a second save of this file waits here for the
    // first. One left by a save cut short settles the file first.
    QDir().mkpath(detail::journalFolder());
    const QByteArray journalAt = journalPath(st.st_dev, st.st_ino);
    Fd journal;
    int journalError = 0;
    if (!lockJournal(journalAt, true, true, journal, journalError))
        return writeError(systemReason(journalError));
    if (!settleLeftover(journal.get(), rw.get(), st, reason)) {
        return writeError(reason);
    }
    if (::fstat(rw.get(), &st) != 0)
        return writeError(systemReason(errno));
    QByteArray old;
    QByteArray newHash;
    try {
        if (!readOld(rw.get(), qint64(st.st_size), old)) {
            const int error = errno;
            removeJournal(journalAt);
            return cannotCreate(systemReason(error));
        }
        newHash = sha1(bytes);
    } catch (const std::bad_alloc &) {
        removeJournal(journalAt);
        return writeError(systemReason(ENOMEM));
    }
    // The room is checked before the first byte changes.
    if (!roomFor(rw.get(), st, bytes.size())) {
        removeJournal(journalAt);
        return writeError(systemReason(ENOSPC));
    }
    if (!writeJournal(journal.get(), st, native, old, bytes.size(), newHash, reason)
        || !syncFolder(QFile::encodeName(detail::journalFolder()), reason)) {
        removeJournal(journalAt);
        return writeError(reason);
    }
    reach(detail::Point::JournalWritten);
    bool written = writeAll(rw.get(), bytes, reason);
    if (written) {
        reach(detail::Point::FileWritten);
        if (::ftruncate(rw.get(), off_t(bytes.size())) != 0) {
            written = false;
            reason = systemReason(errno);
        }
    }
    if (written)
        reach(detail::Point::FileTrimmed);
    if (!written || !sync(rw.get(), reason)) {
        // Put back; when even that fails the journal stays to do it at the
        // next start or save, and the user is told the file is not whole.
        if (putBack(rw.get(), old)) {
            removeJournal(journalAt);
        } else {
            while (reason.endsWith(u'.'))
                reason.chop(1);
            const QString lost =
                QCoreApplication::translate("AtomicFile", "Прежнее содержимое файла восстановить не удалось");
            reason = reason.isEmpty() ? lost : reason + QStringLiteral(". ") + lost;
        }
        return writeError(reason);
    }
    reach(detail::Point::FileSynced);
    // Done: the journal goes, and a power cut that brought it back would
    // find the new text in the file and keep it.
    removeJournal(journalAt);
    return std::nullopt;
}

} // namespace atomicfile
