#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A file name as the file system has it: bytes, mostly UTF-8, but any bytes.
// Qt's own conversion turns bytes that are not UTF-8 into U+FFFD, and the
// name made of that back into bytes names another file (or none). Here each
// such byte is held in the QString as the lone surrogate U+DC80..U+DCFF, so
// that the name goes back to the very bytes it came from.
namespace filenames {

// The name's bytes as a QString; valid UTF-8 as Qt reads it.
QString fromNative(QByteArrayView bytes);

// The bytes of a name made by fromNative (or typed in): what open() wants.
QByteArray toNative(QStringView name);

// `text` as one line of output shows it: a backslash doubled; a line break,
// a tab and every other control character escaped (\n, \r, \t, \xNN, and
// \uNNNN for U+0080..U+009F and the line and paragraph separators); a name's
// byte that is not UTF-8 as \xNN. Anything else, and so any ordinary name or
// message, as it is.
QString printable(QStringView text);

} // namespace filenames
