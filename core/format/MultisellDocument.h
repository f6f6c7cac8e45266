#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Creates or replaces `path` with fileBytes(documentText), on the disk
// before it returns, through the program's one writer (core/io/AtomicFile.h,
// which tells how, and whose test seams a save's tests use).
// Throws AppError "Cannot create file \"<absolute path>\". <reason>" when the
// file cannot be created and "Stream write error" when writing or flushing
// fails, followed by ". <the system's reason>" when the system gave one.
void writeDocument(const QString &documentText, const QString &path);

} // namespace multisell
