#include "core/io/ShopLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A holder's file: its process ID on the first line, the shop's path on the second.
qint64 holderOf(int fd)
{
    char buffer[64] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return -1;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, int(got)).split('\n').value(0).toLongLong(&ok);
    return ok && pid > 0 ? pid : -1;
}

} // namespace

qint64 ShopLock::take(const QString &folder, const QString &shopPath)
{
    release();
    if (!QDir().mkpath(folder))
        return 0;
    const QByteArray name = QCryptographicHash::hash(QFile::encodeName(shopPath), QCryptographicHash::Sha1).toHex();
    m_path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".lock"));
    const QByteArray native = QFile::encodeName(m_path);
    // A holder that lets go removes the file: a lock taken on the file it
    // removed is on no file, and is taken again on the new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Fd fd(::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
        if (!fd.valid())
            return 0;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? holderOf(fd.get()) : 0;
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd.get(), &opened) != 0)
            return 0;
        if (::stat(native.constData(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(shopPath) + '\n';
        // A holder that cannot be named still holds the lock.
        if (::ftruncate(fd.get(), 0) == 0) {
            const ssize_t written = ::pwrite(fd.get(), text.constData(), size_t(text.size()), 0);
            static_cast<void>(written);
        }
        m_fd.adopt(fd.release());
        m_held = true;
        return 0;
    }
    return 0;
}

void ShopLock::release() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    // Removed while still held, so that no other program takes the lock of a
    // file that is about to be gone.
    ::unlink(QFile::encodeName(m_path).constData());
    m_fd.reset();
}
