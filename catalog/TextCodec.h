#pragma once

#include <QByteArrayView>
#include <QString>

// The two encodings item catalogs come in. Windows-1251 is decoded with a
// table of our own: it is one lookup per byte and needs no codec library.
namespace textcodec {

char16_t windows1251ToUnicode(unsigned char byte) noexcept;
QString decodeWindows1251(QByteArrayView bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) noexcept;

// How many bytes of UTF-8 text make its first `maxUnits` UTF-16 code units,
// without splitting a character.
qsizetype utf8PrefixForUnits(QByteArrayView bytes, qsizetype maxUnits) noexcept;

} // namespace textcodec
