#pragma once

#include <QByteArrayView>
#include <QByteArray>
#include <QString>
#include <QStringView>

// The two encodings item catalogs come in. Windows-1251 is decoded with a
// table of our own: it is one lookup per byte and needs no codec library.
namespace textcodec {

char16_t windows1251ToUnicode(unsigned char byte) noexcept;
QString decodeWindows1251(QByteArrayView bytes);

// The Windows-1251 byte of a character, or -1 when the code page lacks it.
int unicodeToWindows1251(char32_t c) noexcept;
// Text in Windows-1251; characters the code page lacks become '?'.
QByteArray encodeWindows1251(QStringView text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes) noexcept;

// How many bytes of UTF-8 text make its first `maxUnits` UTF-16 code units,
// without splitting a character.
qsizetype utf8PrefixForUnits(QByteArrayView bytes, qsizetype maxUnits) noexcept;

} // namespace textcodec
