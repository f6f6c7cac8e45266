#pragma once

#include <QString>

// A game server's data folder taken as one: the folder of its shops and the
// folder of its item data, found inside it.
namespace serverfolder {

struct Found
{
    enum class Fault {
        None,         // one of them at least was found
        Unreadable,   // the folder itself cannot be listed: `error` says why
        NotAFolder,   // no folder there (or a link, which is not followed)
        HoldsNeither, // no shop and no item list under it, within the bounds
    };

    QString folder; // as chosen, absolute and cleaned
    QString shops;  // the shops folder, or empty
    QString items;  // the item data folder, or empty
    Fault fault = Fault::None;
    int error = 0;  // the system's error number, for Unreadable
    // The bounds below stopped the search before every folder was looked at.
    bool cut = false;
};

// How far the search goes: folders deep and in all, and files looked into
// (a few of each folder's XML files, each only its head).
inline constexpr int kMaxDepth = 6;
inline constexpr int kMaxFolders = 4000;
inline constexpr int kMaxEntries = 4000; // of one folder
inline constexpr int kFilesEachFolder = 4;
inline constexpr int kMaxFilesLooked = 600;
inline constexpr qsizetype kHeadBytes = qsizetype(16) << 10;

// Looks for the shops and the item data under `folder`, the folder itself
// included, shallowest first (a folder's subfolders in name order): the
// shops folder is the first that holds a multisell shop (a `list` of `item`
// entries with ingredients or products), the item data the first that holds
// a list of items (`item` elements with a `name`). Neither is looked into
// further once found. Links are never followed, `.svn` and `.git` folders
// and the system's own (/proc, /sys, /dev) never entered, and a folder
// reached twice (a bind mount) is looked at once.
Found find(const QString &folder);

// Why nothing can be taken from the folder, in the language installed at the
// time asked; empty when something was found.
QString refusal(const Found &found);

} // namespace serverfolder
