#pragma once

#include "core/io/FileDescriptor.h"

#include <QString>

// Tells two programs that have the same shop file open apart: the one that
// opened it first holds a lock file of its own for it, in a folder of ours
// (never the shops folder, which servers read whole), named after the file's
// path and naming the holder's process. The lock is a flock() on that file,
// which the system drops when its program ends however it ends, so a lock
// left by a program that died is not obeyed; the holder removes its file
// when it lets go.
class ShopLock
{
public:
    ShopLock() = default;
    ~ShopLock() { release(); }
    ShopLock(const ShopLock &) = delete;
    ShopLock &operator=(const ShopLock &) = delete;

    // Takes the lock of `shopPath` in `folder` (made when missing), letting
    // go of any held before. Returns 0 when taken or when it cannot be had
    // for a reason other than a holder (nothing to say then), else the
    // holder's process ID (-1 when its file does not name one).
    qint64 take(const QString &folder, const QString &shopPath);
    void release() noexcept;
    // The lock file held, or empty.
    QString lockPath() const { return m_held ? m_path : QString(); }

private:
    Fd m_fd;
    QString m_path;
    bool m_held = false;
};
