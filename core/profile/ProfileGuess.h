#pragma once

#include "core/profile/ServerProfile.h"

#include <QString>

#include <optional>

// Which family of servers a shops folder is for, told from what the folder
// holds: a multisell.xsd beside or above it, the attributes its own shops
// use, the names of its files. Only a suggestion for the user to take or
// leave; nothing is switched by it.
namespace profile {

struct Guess
{
    std::optional<Server> server; // nothing when the folder does not tell
    QString why;                  // what told it, in the language installed
};

// How much one guess looks at: a folder's entries, shop files, and the
// head of each.
inline constexpr int kGuessEntries = 2000;
inline constexpr int kGuessShops = 24;
inline constexpr qsizetype kGuessHeadBytes = qsizetype(64) << 10;

// Looks at `shopsFolder`, the folders above it (two levels) and beside it,
// and the heads of a few of its shop files (never through a link, never
// more than the bounds above); stops once something tells.
Guess guessServer(const QString &shopsFolder);

} // namespace profile
