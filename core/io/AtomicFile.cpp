#include "core/io/AtomicFile.h"

#include "core/base/AppError.h"
#include "core/io/FileDescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
// file system that cannot flush folders says so with EINVAL: nothing to do.
bool syncFolder(const QByteArray &folder, QString &reason)
{
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return true; // the file is written; a folder we cannot open we cannot flush either
    if (g_sync.load(std::memory_order_relaxed)(dir.get()) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true;
    reason = systemReason(errno);
    return false;
}

// A new file beside the target with a random name no longer than the
// target's (and at most 12 bytes), so it fits wherever the target does.
// Hidden (a leading dot) when the name has room for it. Random rather than
// fixed, so that two programs replacing one file at once (the settings)
// never write into each other's.
struct TempFile
{
    Fd fd;
    QByteArray path;
    int error = 0; // why none could be made
};
void makeTempFile(const QByteArray &folder, qsizetype targetNameBytes, TempFile &temp)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype length = std::clamp<qsizetype>(targetNameBytes, 1, 12);
    temp.error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = length >= 4 ? QByteArray(".") : QByteArray();
        while (name.size() < length)
            name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
        QByteArray path = folder + '/' + name;
        const int fd = openNoWait(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            temp.fd.adopt(fd);
            temp.path = std::move(path);
            temp.error = 0;
            return;
        }
        if (errno != EEXIST) {
            temp.error = errno;
            return;
        }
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

// Writes the former bytes back over a write in place that failed, cuts the
// file to their length and flushes it. False when any of that fails: the file
// then holds neither document whole, which the user must be told.
bool putBack(int fd, const QByteArray &old)
{
    qsizetype done = 0;
    while (done < old.size()) {
        const ssize_t n = ::pwrite(fd, old.constData() + done, size_t(old.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += qsizetype(n);
    }
    int cut = 0;
    do
        cut = ::ftruncate(fd, off_t(old.size()));
    while (cut != 0 && errno == EINTR);
    if (cut != 0)
        return false;
    // A file system that cannot flush says so with EINVAL: nothing to do.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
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

std::optional<Failure> write(const QString &path, const QByteArray &bytes, const Options &options)
{
    // What stands at the path decides, before anything is opened: a folder or
    // the system's reason why it cannot be looked at (a missing folder, a
    // file where a folder should be, a name too long) is refused, and so is
    // anything but a regular file, untouched.
    const bool follow = options.links == Links::Follow;
    QString target = path;
    struct stat st{};
    const QByteArray given = QFile::encodeName(path);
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
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (!canonical.isEmpty())
                target = canonical; // a link keeps pointing at the file, which is what gets replaced
        }
    } else {
        if (errno != ENOENT)
            return cannotCreate(systemReason(errno));
        const QFileInfo link(path);
        if (follow && link.isSymLink()) // a link to a file not yet there: made where it points
            target = link.symLinkTarget();
    }
    const QByteArray native = QFile::encodeName(target);

    // The file itself must open for writing, or be created: this gives the
    // system's own reason, and neither truncates nor waits.
    Fd file;
    if (!overLink) {
        const int flags = (existed ? O_WRONLY : O_WRONLY | O_CREAT | O_EXCL) | (follow ? 0 : O_NOFOLLOW);
        file.adopt(openNoWait(native, flags, options.newFileMode));
        if (!file.valid())
            return cannotCreate(systemReason(errno));
    }
    const bool created = !existed && !overLink;
    const auto removeCreated = [&] {
        if (created)
            ::unlink(native.constData());
    };
    if (file.valid() && (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        const int error = errno;
        removeCreated();
        return cannotCreate(S_ISREG(st.st_mode) ? systemReason(error) : notRegular());
    }

    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    QString reason;

    // Replaced through a temporary file, unless that would split the file
    // from its other names or no temporary file can be made.
    TempFile temp;
    if (overLink || st.st_nlink == 1)
        makeTempFile(folder, QFile::encodeName(targetInfo.fileName()).size(), temp);
    if (!temp.fd.valid() && overLink)
        return cannotCreate(systemReason(temp.error));
    if (temp.fd.valid()) {
        if (!overLink) {
            // The owner and group where the system lets us (root, or a group
            // of ours), then the permissions, which a change of owner may clear.
            if (::fchown(temp.fd.get(), st.st_uid, st.st_gid) != 0
                && ::fchown(temp.fd.get(), uid_t(-1), st.st_gid) != 0) {
                // neither is ours to give: the file becomes ours, as any new file
            }
            ::fchmod(temp.fd.get(), st.st_mode & 07777);
        }
        bool written = writeAll(temp.fd.get(), bytes, reason) && sync(temp.fd.get(), reason);
        if (written && !temp.fd.reset()) {
            written = false;
            reason = systemReason(errno);
        }
        if (!written) {
            ::unlink(temp.path.constData());
            removeCreated();
            return writeError(reason);
        }
        if (::rename(temp.path.constData(), native.constData()) != 0) {
            const int error = errno;
            ::unlink(temp.path.constData());
            removeCreated();
            return cannotCreate(systemReason(error));
        }
        if (!syncFolder(folder, reason))
            return writeError(reason);
        return std::nullopt;
    }

    // In place: the old bytes are kept to be put back, so the file must be
    // readable too, and the room is checked before the first byte changes.
    const Fd rw(openNoWait(native, O_RDWR | (follow ? 0 : O_NOFOLLOW)));
    if (!rw.valid()) {
        const int error = errno;
        removeCreated();
        return cannotCreate(systemReason(error));
    }
    QByteArray old;
    try {
        if (!readOld(rw.get(), qint64(st.st_size), old)) {
            const int error = errno;
            removeCreated();
            return cannotCreate(systemReason(error));
        }
    } catch (const std::bad_alloc &) {
        removeCreated();
        return writeError(systemReason(ENOMEM));
    }
    if (!roomFor(rw.get(), st, bytes.size())) {
        removeCreated();
        return writeError(systemReason(ENOSPC));
    }
    bool written = writeAll(rw.get(), bytes, reason);
    if (written && ::ftruncate(rw.get(), off_t(bytes.size())) != 0) {
        written = false;
        reason = systemReason(errno);
    }
    if (!written || !sync(rw.get(), reason)) {
        if (created) {
            removeCreated();
        } else if (!putBack(rw.get(), old)) {
            while (reason.endsWith(u'.'))
                reason.chop(1);
            const QString lost =
                QCoreApplication::translate("AtomicFile", "Прежнее содержимое файла восстановить не удалось");
            reason = reason.isEmpty() ? lost : reason + QStringLiteral(". ") + lost;
        }
        return writeError(reason);
    }
    // A file made here is a new name in the folder, which lasts once the
    // folder is flushed.
    if (created && !syncFolder(folder, reason))
        return writeError(reason);
    return std::nullopt;
}

} // namespace atomicfile
