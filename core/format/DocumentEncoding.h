#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace multisell {

// Why and where a document's bytes are not text.
struct TextFault
{
    qint64 line = 1;   // 1-based
    qint64 column = 1; // 1-based, in characters
    QString reason;
};

// A document's text by its byte-order mark (or UTF-16 and UTF-32 without one,
// known by the declaration's "<?"), else the encoding its XML declaration
// names, else UTF-8. Nothing, with `fault` naming the place of the first byte
// that does not decode, when it fails. Opening a document, the command line's
// check and a folder's scan all read a document's text this way.
std::optional<QString> decodeDocument(const QByteArray &bytes, TextFault &fault);

} // namespace multisell
