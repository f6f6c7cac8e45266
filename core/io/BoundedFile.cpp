/*
 * Loads regular files into memory under a caller's size limit, looks at the start of one, and
 * renames a bad one out of the way. A read opens first and judges the open descriptor by fstat, so
 * the file that was checked is the file that is read. From there a loop fills one buffer, showing
 * each piece to the visitor as it lands, until end of file, a stop or a fault. Outcomes travel as
 * a Fault in the Result, which faultReason() later turns into words.
 */
#include "core/io/BoundedFile.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/io/FileDescriptor.h"
#include "core/io/Prefault.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boundedfile {

namespace {

// 8 MiB. A closing stretch can be longer, by just under prefault::kMinBytes.
constexpr qsizetype kPrefaultStretch = qsizetype(8) << 20;

// Starts from a fresh Result, so bytes read before the fault are dropped. With error 0 the reason
// stays empty, and faultReason() finds the words from the fault itself.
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

// maxBytes is inclusive: a file of exactly that size is accepted. A Result with a fault carries no
// bytes, though the visitor may already have seen pieces of the file.
Result read(const QString &path, qint64 maxBytes, Links links, const PieceVisitor &visit, Placement placement)
{
    const QByteArray native = filenames::toNative(path);
    // fstat tells what was opened before any read.
    int flags = O_RDONLY;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const Fd file(openNoWait(native, flags));
    const int fd = file.get();
    if (fd < 0) {
        // Saved before lstat() below can overwrite errno.
        const int error = errno;
        struct stat link{};
        const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (error == ENOENT)
            return failed(isLink ? Fault::DanglingLink : Fault::Missing);
        // ELOOP also comes from a loop of links among the parent folders, which O_NOFOLLOW does
        // not cover. Only a link at the path itself counts as Fault::Link.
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
    // Needed because opening a folder with O_RDONLY succeeds; only the read would fail.
    if (S_ISDIR(st.st_mode))
        return failed(Fault::Folder);
    if (!S_ISREG(st.st_mode))
        return failed(Fault::NotAFile);
    Result result;
    result.size = qint64(st.st_size);
    // Milliseconds since the epoch, the rest cut off: 5 s and 999999999 ns give 5999.
    result.modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (result.size > maxBytes) {
        result.fault = Fault::TooLarge;
        return result;
    }

    try {
        // A buffer of the file's size and one byte more, which shows whether
        // the file grew while we read: readAll() would round it up to the next
        // power of two, and a catalog keeps its text for the whole run.
        QByteArray &bytes = result.bytes;
        // For a 100-byte file this is 101: after 100 bytes the next read asks for one more and
        // gets 0, the end. If that byte arrives, the buffer is full and the growth branch takes
        // over.
        const qsizetype wanted = qsizetype(result.size) + 1;
        char *data = nullptr;
        qsizetype room = wanted; // what may be made resident from data on
        if (placement == Placement::HugePages && size_t(wanted) >= prefault::kMinBytes) {
            result.storage = std::shared_ptr<void>(prefault::allocate(size_t(wanted)), &prefault::release);
            data = static_cast<char *>(result.storage.get());
            room = qsizetype(prefault::wholeHugePages(size_t(wanted)));
        } else {
            bytes = QByteArray(wanted, Qt::Uninitialized);
            data = bytes.data();
        }
        qsizetype capacity = wanted;
        qsizetype got = 0;
        qsizetype prefaulted = 0;
        for (;;) {
            // A stretch at a time, so that a read told to stop has not made
            // the whole of a large buffer resident first.
            if (got >= prefaulted && prefaulted < room) {
                // The last stretch takes a rest too small to be prefaulted alone.
                const qsizetype rest = room - prefaulted;
                const qsizetype stretch = rest < kPrefaultStretch + qsizetype(prefault::kMinBytes) ? rest
                                                                                                    : kPrefaultStretch;
                prefault::forWriting(data + prefaulted, size_t(stretch));
                prefaulted += stretch;
            }
            // A full buffer must grow before the next read: a request for 0 bytes would return 0
            // and pass for the end of the file.
            if (got == capacity) { // it grew: on in steps, up to the bound
                if (got > maxBytes) {
                    Result tooLarge = failed(Fault::TooLarge);
                    tooLarge.size = got;
                    return tooLarge;
                }
                if (result.storage) { // on in a plain buffer
                    // Copies the bytes out, so it must come before the storage they lie in is
                    // released.
                    bytes = QByteArray(data, got);
                    result.storage.reset();
                }
                const qsizetype step = std::max<qsizetype>(got / 2, qsizetype(1) << 20);
                // Half as much again, at least 1 MiB: 10 MiB read gives room for 15. The cap of
                // maxBytes + 1 leaves one byte to prove the limit was passed.
                capacity = qsizetype(std::min<qint64>(qint64(got) + step, maxBytes + 1));
                bytes.resize(capacity);
                data = bytes.data();
                room = capacity;
            }
            const ssize_t n = ::read(fd, data + got, size_t(std::min(capacity - got, kPieceBytes)));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failed(Fault::Unreadable, errno);
            }
            if (n == 0)
                break;
            // The visitor gets the start of the buffer and the new range as offsets. Growth can
            // move the buffer, so a pointer kept from an earlier call may no longer be valid.
            if (visit && !visit(data, got, got + qsizetype(n)))
                return failed(Fault::Stopped);
            got += qsizetype(n);
        }
        if (got > maxBytes) {
            Result tooLarge = failed(Fault::TooLarge);
            tooLarge.size = got;
            return tooLarge;
        }
        if (result.storage) {
            // There is room for this: the loop ends only on a read that had at least one byte
            // free.
            data[got] = '\0';
            // fromRawData() does not copy, so these bytes are valid only while result.storage
            // lives. Whoever keeps them must keep the storage too.
            bytes = QByteArray::fromRawData(data, got);
        } else {
            bytes.resize(got);
        }
        // The count actually read replaces the size from fstat, as the file may have grown or
        // shrunk meanwhile.
        result.size = got;
        return result;
    } catch (const std::bad_alloc &) {
        return failed(Fault::OutOfMemory);
    }
}

// Returns the new path, or an empty string when the rename failed.
QString putAside(const QString &path)
{
    // lstat() makes a dangling link count as a taken name.
    const auto standsAt = [](const QString &p) {
        struct stat st{};
        return ::lstat(filenames::toNative(p).constData(), &st) == 0;
    };
    const QString base = path + QStringLiteral(".bad-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // The first name has no number, so a second file put aside within the same second ends in
    // "-2".
    for (int n = 2; standsAt(target) && n < 1000; ++n)
        target = base + u'-' + QString::number(n);
    // rename(2) moves the name itself: a link is not followed, a FIFO not opened.
    return ::rename(filenames::toNative(path).constData(), filenames::toNative(target).constData()) == 0 ? target
                                                                                                      : QString();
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
        return QCoreApplication::translate("BoundedFile", "Это не обычный файл");
    case Fault::Unreadable:
        return result.reason;
    case Fault::TooLarge:
        // Shifting by 20 gives whole mebibytes: 16777216 shows as 16. Pass the limit that read()
        // was given.
        return QCoreApplication::translate("BoundedFile", "Файл больше %1 МБ").arg(maxBytes >> 20);
    case Fault::OutOfMemory:
        return systemReason(ENOMEM);
    case Fault::Stopped:
        return systemReason(ECANCELED);
    }
    return QString();
}

// An empty result can mean an empty file, a link at the path, something not a regular file, or a
// failed open. A read error midway returns what was read so far.
QByteArray head(const QString &path, qsizetype headBytes)
{
    // Read here rather than through read(), which sizes its buffer from the
    // whole file.
    const Fd file(openNoWait(filenames::toNative(path), O_RDONLY | O_NOFOLLOW));
    const int fd = file.get();
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    QByteArray bytes(std::min<qsizetype>(headBytes, qsizetype(st.st_size)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace boundedfile
