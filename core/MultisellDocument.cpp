#include "core/MultisellDocument.h"

#include "core/AppError.h"
#include "core/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace multisell {

namespace {

qint64 realWrite(QIODevice &device, const char *data, qint64 size)
{
    return device.write(data, size);
}

detail::WriteFn g_write = &realWrite;

[[noreturn]] void throwCannotCreate(const QString &path, QString reason)
{
    while (reason.endsWith(u'.'))
        reason.chop(1);
    const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(absolute, reason));
}

// The file's own mode bits only: WriteUser says whether this process may
// write, which is always true for root.
bool hasNoWriteBits(const QFileInfo &info)
{
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !(info.permissions() & anyWrite);
}

} // namespace

void detail::setWriteFunction(WriteFn fn) noexcept
{
    g_write = fn ? fn : &realWrite;
}

QStringList buildDocument(const QString &shopDescription, const QStringList &shopLines)
{
    QStringList lines;
    lines.reserve(shopLines.size() + 8);
    lines << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")
          << QStringLiteral("<!-- Created with Tradeloom maker v%1 by Orvend -->").arg(version::text()) << QString();
    if (!shopDescription.isEmpty())
        lines << QStringLiteral("<!-- ") + shopDescription + QStringLiteral(" -->") << QString();
    lines << QStringLiteral("<list>");
    lines += shopLines;
    lines << QString() << QStringLiteral("</list>");
    return lines;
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
    const QFileInfo info(path);
    // First prove the target itself can be created or written, without
    // touching what it holds: this gives the system's own reason (missing
    // folder, no permission, a folder of that name, a name too long).
    const bool existed = info.exists();
    if (existed && !info.isDir() && hasNoWriteBits(info))
        throwCannotCreate(path, QString::fromLocal8Bit(std::strerror(EACCES)));
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            throwCannotCreate(path, probe.errorString());
    }
    const auto removeProbe = [&] {
        if (!existed)
            QFile::remove(path);
    };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        removeProbe();
        throwCannotCreate(path, file.errorString());
    }
    const QByteArray bytes = fileBytes(documentText);
    // A short document only reaches the file's buffer on write(); flush() is
    // where a full disk says so. commit() would drop that error and put the
    // cut file in place of the old one.
    if (g_write(file, bytes.constData(), bytes.size()) != bytes.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        removeProbe();
        throw AppError(QStringLiteral("Stream write error"));
    }
}

} // namespace multisell
