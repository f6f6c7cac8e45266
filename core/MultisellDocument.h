#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace multisell {

// The document the game server loads: the XML header and our credit line, the
// shop description as a comment when there is one, then the shop text's lines
// inside <list>. Nothing is escaped or checked.
QStringList buildDocument(const QString &shopDescription, const QStringList &shopLines);

// "<shop id>.xml", whatever the ID holds.
QString defaultFileName(const QString &shopId);

// The bytes saved for a document text: UTF-8 without a byte-order mark, every
// line break written as CR LF.
QByteArray fileBytes(const QString &documentText);

// Creates or replaces `path` with `documentText`, atomically: the text goes to
// a temporary file beside the target, which replaces the target only once
// everything is written, so a failed save leaves an existing file as it was.
// Throws AppError "Cannot create file \"<absolute path>\". <reason>" when the
// file cannot be created and "Stream write error" when writing fails.
void writeDocument(const QString &documentText, const QString &path);

namespace detail {
// Test seam: the function that writes the bytes to the open temporary file.
// Returns the number of bytes written, or -1.
using WriteFn = qint64 (*)(QIODevice &device, const char *data, qint64 size);
void setWriteFunction(WriteFn fn) noexcept; // nullptr restores the real one
} // namespace detail

} // namespace multisell
