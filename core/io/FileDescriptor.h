#pragma once

#include <QByteArray>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// A file descriptor closed however the work on it ends. close() is not
// retried on EINTR: on Linux the descriptor is gone either way.
class Fd
{
public:
    explicit Fd(int fd = -1) noexcept : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    void adopt(int fd) noexcept
    {
        reset();
        m_fd = fd;
    }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes it; false when the close reports an error (errno says which).
    bool reset() noexcept
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// open() that never waits: with O_NONBLOCK a FIFO opens at once instead of
// waiting for its other end, and fstat can then refuse it; retried when a
// signal interrupts it.
inline int openNoWait(const QByteArray &native, int flags, mode_t mode = 0) noexcept
{
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
