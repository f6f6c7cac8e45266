#pragma once

#include "core/profile/ServerProfile.h"

#include <QString>
#include <QStringView>

#include <optional>

// What a family's loader does with a file before it reads a byte of it
// (which folders and names it takes, the shop ID it makes of the name), and
// the grammars its numbers are read by.
namespace profile {

// How a loader turns an attribute's text into a number.
enum class Grammar {
    Int,        // 32-bit decimal: an optional sign, digits (any script's)
    Long,       // the same, 64-bit
    Decode,     // 32-bit, "0x"/"#" hex, a leading 0 octal, else decimal
    DecodeLong, // the same, 64-bit
    DecodeByte, // the same, -128..127
    Integer,    // a schema's integer: an optional sign, ASCII digits, any size
};

// The value the loader reads, held at the 64-bit bound for an Integer past
// it; nothing where it fails (the loader throws).
std::optional<qint64> parse(Grammar grammar, QStringView text);

// What a loader does with a file it is given by name.
enum class Effect {
    Skipped,  // it passes the file over
    Refused,  // it reads the file and refuses it
    StopsAll, // the loading of every shop stops there
};

struct NameFault
{
    Effect effect = Effect::Skipped;
    QString message;   // English: what the server does, and why
    QString messageRu; // the same in Russian
};

// Whether the server takes the file at `relative` (its path inside the
// shops folder, '/' between names; a bare name for the folder itself),
// and what it does when its name gives no shop ID it can use. Nothing:
// the server loads it as any other shop.
std::optional<NameFault> fileFault(Server server, QStringView relative);

// Whether the server loads every file of its folders, whatever its name
// (`exact`), rather than the *.xml files only.
inline bool takesEveryFile(Server server)
{
    return server == Server::Exact;
}

// The shop ID `decode` gives a file it takes (a second file of the same ID
// replaces the first there); nothing for a name it does not take.
std::optional<qint64> decodeShopId(QStringView relative);

} // namespace profile
