#include "core/BoundedFile.h"

#include "core/AppError.h"
#include "core/FileDescriptor.h"
#include "core/Prefault.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boundedfile {

namespace {

// 8 MiB, or 32 pieces of 256 KiB, so the prefaulting runs only a little ahead of the reading.
constexpr qsizetype kPrefaultStretch = qsizetype(8) << 20;

// The error number comes in by value, so callers can pass errno directly: it is copied before
// systemReason() runs and might change it. Without a number the reason stays empty.
Result failed(Fault fault, int error = 0)
{
    Result result;
    result.fault = fault;
    result.error = error;
    if (error != 0)
        result.reason = systemReason(error);
    return result;
}

} // namespace

Result read(const QString &path, qint64 maxBytes, Links links, const PieceVisitor &visit)
{
    const QByteArray native = QFile::encodeName(path);
    // fstat tells what was opened before any read.
    int flags = O_RDONLY;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const Fd file(openNoWait(native, flags));
    const int fd = file.get();
    if (fd < 0) {
        const int error = errno;
        struct stat link{};
        const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (error == ENOENT)
            return failed(isLink ? Fault::DanglingLink : Fault::Missing);
        if (error == ELOOP && links == Links::Refuse && isLink)
            return failed(Fault::Link);
        return failed(Fault::Unreadable, error);
    }
    struct stat st{};
    int statResult;
    do {
        statResult = ::fstat(fd, &st);
    } while (statResult != 0 && errno == EINTR);
    if (statResult != 0)
        return failed(Fault::Unreadable, errno);
    if (S_ISDIR(st.st_mode))
        return failed(Fault::Folder);
    if (!S_ISREG(st.st_mode))
        return failed(Fault::NotAFile);
    Result result;
    result.size = qint64(st.st_size);
    if (result.size > maxBytes) {
        result.fault = Fault::TooLarge;
        return result;
    }

    try {
        // A buffer of the file's size and one byte more, which shows whether
        // the file grew while we read: readAll() would round it up to the next
        // power of two, and a catalog keeps its text for the whole run.
        QByteArray &bytes = result.bytes;
        bytes = QByteArray(qsizetype(result.size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        qsizetype prefaulted = 0;
        for (;;) {
            // A stretch at a time, so that a read told to stop has not made
            // the whole of a large buffer resident first.
            if (got >= prefaulted && prefaulted < bytes.size()) {
                const qsizetype stretch = std::min(kPrefaultStretch, bytes.size() - prefaulted);
                prefault::forWriting(bytes.data() + prefaulted, size_t(stretch));
                prefaulted += stretch;
            }
            if (got == bytes.size()) { // it grew: on in steps, up to the bound
                if (got > maxBytes) {
                    Result tooLarge = failed(Fault::TooLarge);
                    tooLarge.size = got;
                    return tooLarge;
                }
                const qsizetype step = std::max<qsizetype>(got / 2, qsizetype(1) << 20);
                bytes.resize(qsizetype(std::min<qint64>(qint64(got) + step, maxBytes + 1)));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(std::min(bytes.size() - got, kPieceBytes)));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failed(Fault::Unreadable, errno);
            }
            if (n == 0)
                break;
            if (visit && !visit(bytes.constData(), got, got + qsizetype(n)))
                return failed(Fault::Stopped);
            got += qsizetype(n);
        }
        if (got > maxBytes) {
            Result tooLarge = failed(Fault::TooLarge);
            tooLarge.size = got;
            return tooLarge;
        }
        bytes.resize(got);
        result.size = got;
        return result;
    } catch (const std::bad_alloc &) {
        return failed(Fault::OutOfMemory);
    }
}

QString faultReason(const Result &result, qint64 maxBytes)
{
    switch (result.fault) {
    case Fault::None:
        return QString();
    case Fault::Missing:
    case Fault::DanglingLink:
        return systemReason(ENOENT);
    case Fault::Link:
        return systemReason(ELOOP);
    case Fault::Folder:
        return systemReason(EISDIR);
    case Fault::NotAFile:
        return QStringLiteral("Not a regular file");
    case Fault::Unreadable:
        return result.reason;
    case Fault::TooLarge:
        return QStringLiteral("The file is larger than %1 MB").arg(maxBytes >> 20);
    case Fault::OutOfMemory:
        return systemReason(ENOMEM);
    case Fault::Stopped:
        return systemReason(ECANCELED);
    }
    return QString();
}

} // namespace boundedfile
