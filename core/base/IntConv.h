#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// Text to integer with the rules the program's users know from the original:
// leading spaces, one optional sign, then decimal digits that fit 32 bits or a
// hex number after "$", "x", "X", "0x" or "0X" with at most eight significant
// digits taken as a 32-bit pattern. Nothing may follow the digits.
std::optional<std::int32_t> tryStrToInt(QStringView text) noexcept;

// As tryStrToInt, but a failure throws AppError
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString &text);
