#pragma once

// Small file helpers shared by the tests of reading and saving.

#include "core/base/AppError.h"
#include "core/format/MultisellDocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace filetest {

// The credit line the editor writes under the XML declaration: the same for
// every version of the series.
inline QString creditLine()
{
    return QStringLiteral("<!-- Created with Tradeloom maker v1.2 by Orvend -->");
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files included: what a failed save must not leave.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The message writeDocument raises, or "" when it raises none.
inline QString saveError(const QString &text, const QString &path)
{
    try {
        multisell::writeDocument(text, path);
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

// This process's resident memory, in KiB (-1 where /proc is missing).
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Whether creating `path` fails with EACCES for this process (root passes
// permission checks on ordinary folders).
inline bool creationDenied(const QString &path)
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

// Text as UTF-16LE with its byte-order mark, as some editors save INI files.
inline QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace filetest
