#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace multisell {

// The document the game server loads: the XML header and our credit line, the
// shop description as a comment when there is one, then the shop text's lines
// inside <list>. Nothing is escaped or checked. `listTag` is the list's start
// tag as a file of elsewhere wrote it (its attributes and namespace
// declarations); empty for a plain <list>.
QStringList buildDocument(const QString &shopDescription, const QStringList &shopLines,
                          const QString &listTag = QString());

// The whole document as one text, every line ended by "\n": the one place the
// editor's description and shop text become the document that is checked
// and saved.
QString documentText(const QString &shopDescription, const QString &shopText, const QString &listTag = QString());

// "<shop id>.xml", whatever the ID holds.
QString defaultFileName(const QString &shopId);

// The bytes saved for a document text: UTF-8 without a byte-order mark, every
// line break written as CR LF.
QByteArray fileBytes(const QString &documentText);

// Creates or replaces `path` with `documentText`, flushed to the disk before
// it returns. An existing file is replaced atomically: the text goes to a
// temporary file of a short name beside it, which takes the file's owner,
// group and permissions and replaces it once everything is written and
// flushed, so a failed save leaves the file as it was. A file with more than
// one name (hard links), or one in a folder where no temporary file can be
// made, is written in place instead, once the room for it is known to be
// there; if that fails part-way its old bytes are put back.
// Only regular files are written: a FIFO, socket or device is refused
// without being opened.
// Throws AppError "Cannot create file \"<absolute path>\". <reason>" when the
// file cannot be created and "Stream write error" when writing or flushing
// fails, followed by ". <the system's reason>" when the system gave one.
void writeDocument(const QString &documentText, const QString &path);

namespace detail {
// Test seam: the function that writes the bytes to the open file.
// Returns the number of bytes written, or -1.
using WriteFn = qint64 (*)(QIODevice &device, const char *data, qint64 size);
void setWriteFunction(WriteFn fn) noexcept; // nullptr restores the real one
// Test seam: the function that flushes a file or folder to the disk (fsync's contract).
using SyncFn = int (*)(int fd);
void setSyncFunction(SyncFn fn) noexcept; // nullptr restores the real one
} // namespace detail

} // namespace multisell
