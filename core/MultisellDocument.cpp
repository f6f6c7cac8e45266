#include "core/MultisellDocument.h"

#include "core/AppError.h"
#include "core/FileDescriptor.h"
#include "core/EntryComposer.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QCoreApplication>

namespace multisell {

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

detail::WriteFn g_write = &realWrite;
detail::SyncFn g_sync = &realSync;

[[noreturn]] void throwCannotCreate(const QString &path, QString reason)
{
    while (reason.endsWith(u'.'))
        reason.chop(1);
    const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw AppError(QCoreApplication::translate("MultisellDocument", "Не удаётся создать файл \"%1\". %2").arg(absolute, reason));
}

// The reason given for a FIFO, socket or device: the system has no words for it.
QString notRegular()
{
    return QCoreApplication::translate("MultisellDocument", "Это не обычный файл");
}

// "Ошибка записи в поток" ("Stream write error"), and the system's reason after it when there is one.
[[noreturn]] void throwWriteError(QString reason)
{
    while (reason.endsWith(u'.'))
        reason.chop(1);
    QString message = QCoreApplication::translate("MultisellDocument", "Ошибка записи в поток");
    if (!reason.isEmpty())
        message += QStringLiteral(". ") + reason;
    throw AppError(message);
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
    const bool written = g_write(file, bytes.constData(), bytes.size()) == bytes.size();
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
    if (g_sync(fd) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

// The rename into the folder only lasts once the folder is flushed too. A
// file system that cannot flush folders says so with EINVAL: nothing to do.
bool syncFolder(const QByteArray &folder, QString &reason)
{
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return true; // the rename is done; a folder we cannot open we cannot flush either
    if (g_sync(dir.get()) == 0 || errno == EINVAL || errno == ENOTSUP)
        return true;
    reason = systemReason(errno);
    return false;
}

// A new file beside the target with a random name no longer than the
// target's (and at most 12 bytes), so it fits wherever the target does.
// Hidden (a leading dot) when the name has room for it.
struct TempFile
{
    Fd fd;
    QByteArray path;
};
void makeTempFile(const QByteArray &folder, qsizetype targetNameBytes, TempFile &temp)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype length = std::clamp<qsizetype>(targetNameBytes, 1, 12);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = length >= 4 ? QByteArray(".") : QByteArray();
        while (name.size() < length)
            name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
        QByteArray path = folder + '/' + name;
        const int fd = openNoWait(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            temp.fd.adopt(fd);
            temp.path = std::move(path);
            return;
        }
        if (errno != EEXIST)
            return;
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

void detail::setWriteFunction(WriteFn fn) noexcept
{
    g_write = fn ? fn : &realWrite;
}

void detail::setSyncFunction(SyncFn fn) noexcept
{
    g_sync = fn ? fn : &realSync;
}

QStringList buildDocument(const QString &shopDescription, const QStringList &shopLines, const QString &listTag)
{
    QStringList lines;
    lines.reserve(shopLines.size() + 8);
    lines << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")
          << version::creditLine() << QString();
    if (!shopDescription.isEmpty())
        lines << QStringLiteral("<!-- ") + shopDescription + QStringLiteral(" -->") << QString();
    lines << (listTag.isEmpty() ? QStringLiteral("<list>") : listTag);
    lines += shopLines;
    lines << QString() << QStringLiteral("</list>");
    return lines;
}

QString documentText(const QString &shopDescription, const QString &shopText, const QString &listTag)
{
    // The document of buildDocument(shopDescription, splitLines(shopText), listTag),
    // each line ended by "\n", without a string for every line of a large shop.
    const QStringList frame = buildDocument(shopDescription, QStringList(), listTag);
    QString text;
    shop::appendLines(text, frame.first(frame.size() - 2)); // through <list>
    text.reserve(text.size() + shopText.size() + 16);
    const qsizetype linesBegin = text.size();
    text += shopText;
    if (shopText.contains(u'\r')) {
        const QString lines = text.sliced(linesBegin).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        text.truncate(linesBegin);
        text += lines;
    }
    if (text.size() > linesBegin && !text.endsWith(u'\n'))
        text += u'\n';
    shop::appendLines(text, frame.last(2)); // the empty line, </list>
    return text;
}

QString defaultFileName(const QString &shopId)
{
    return shopId + QStringLiteral(".xml");
}

QByteArray fileBytes(const QString &documentText)
{
    const QByteArray utf8 = documentText.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < n && utf8[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void writeDocument(const QString &documentText, const QString &path)
{
    // What stands at the path decides, before anything is opened: a folder or
    // the system's reason why it cannot be looked at (a missing folder, a
    // file where a folder should be, a name too long) is refused, and so is
    // anything but a regular file, untouched.
    QString target = path;
    struct stat st{};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode))
            throwCannotCreate(path, systemReason(EISDIR));
        if (!S_ISREG(st.st_mode))
            throwCannotCreate(path, notRegular());
        // No write bits: not replaced, whoever asks (root could, the
        // original could not).
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            throwCannotCreate(path, systemReason(EACCES));
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            target = canonical; // a link keeps pointing at the file, which is what gets replaced
    } else {
        if (errno != ENOENT)
            throwCannotCreate(path, systemReason(errno));
        const QFileInfo link(path);
        if (link.isSymLink()) // a link to a file not yet there: made where it points
            target = link.symLinkTarget();
    }
    const QByteArray native = QFile::encodeName(target);

    // The file itself must open for writing, or be created: this gives the
    // system's own reason, and neither truncates nor waits.
    const Fd file(openNoWait(native, existed ? O_WRONLY : O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!file.valid())
        throwCannotCreate(path, systemReason(errno));
    const bool created = !existed;
    const auto removeCreated = [&] {
        if (created)
            ::unlink(native.constData());
    };
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        removeCreated();
        throwCannotCreate(path, S_ISREG(st.st_mode) ? systemReason(error) : notRegular());
    }

    const QByteArray bytes = fileBytes(documentText);
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    QString reason;

    // Replaced through a temporary file, unless that would split the file
    // from its other names or no temporary file can be made.
    TempFile temp;
    if (st.st_nlink == 1)
        makeTempFile(folder, QFile::encodeName(targetInfo.fileName()).size(), temp);
    if (temp.fd.valid()) {
        // The owner and group where the system lets us (root, or a group of
        // ours), then the permissions, which a change of owner may clear.
        if (::fchown(temp.fd.get(), st.st_uid, st.st_gid) != 0
            && ::fchown(temp.fd.get(), uid_t(-1), st.st_gid) != 0) {
            // neither is ours to give: the file becomes ours, as any new file
        }
        ::fchmod(temp.fd.get(), st.st_mode & 07777);
        bool written = writeAll(temp.fd.get(), bytes, reason) && sync(temp.fd.get(), reason);
        if (written && !temp.fd.reset()) {
            written = false;
            reason = systemReason(errno);
        }
        if (!written) {
            ::unlink(temp.path.constData());
            removeCreated();
            throwWriteError(reason);
        }
        if (::rename(temp.path.constData(), native.constData()) != 0) {
            const int error = errno;
            ::unlink(temp.path.constData());
            removeCreated();
            throwCannotCreate(path, systemReason(error));
        }
        if (!syncFolder(folder, reason))
            throwWriteError(reason);
        return;
    }

    // In place: the old bytes are kept to be put back, so the file must be
    // readable too, and the room is checked before the first byte changes.
    const Fd rw(openNoWait(native, O_RDWR));
    if (!rw.valid()) {
        const int error = errno;
        removeCreated();
        throwCannotCreate(path, systemReason(error));
    }
    QByteArray old;
    try {
        if (!readOld(rw.get(), qint64(st.st_size), old)) {
            const int error = errno;
            removeCreated();
            throwCannotCreate(path, systemReason(error));
        }
    } catch (const std::bad_alloc &) {
        removeCreated();
        throwWriteError(systemReason(ENOMEM));
    }
    if (!roomFor(rw.get(), st, bytes.size())) {
        removeCreated();
        throwWriteError(systemReason(ENOSPC));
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
                QCoreApplication::translate("MultisellDocument", "Прежнее содержимое файла восстановить не удалось");
            reason = reason.isEmpty() ? lost : reason + QStringLiteral(". ") + lost;
        }
        throwWriteError(reason);
    }
}

} // namespace multisell
