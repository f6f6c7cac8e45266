#pragma once

#include "core/folder/ShopFolder.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// The walk of a folder of shops: which files there are to read.
namespace shopfolder {

// Which files a walk looks at: the shop files (`*.xml`, any case), or every
// file (the servers that load whatever the folder holds).
enum class Names { ShopFiles, EveryFile };

// Walks `folder` and its subfolders in name order and calls `visit` for each
// file `names` takes: with an empty note for a file to read, with a note for one
// that is skipped. The walk stays inside `folder`: a link to a folder is
// never followed, only noted (a loop; a folder outside; one inside, whose
// files come under its own path), and /proc, /sys and /dev (or any folder
// of such a file system) are never entered. A folder is known by its device
// and inode, so that one reached again (a bind mount) is noted, not read
// twice. A folder that cannot be listed, `folder` itself included, comes
// with a note and `fault` set: the files under it are missing. Names are
// the file system's bytes (core/base/FileNames). Returns false when `visit`
// returned false or `stop` was set.
bool walk(const QString &folder, const std::function<bool(Found &&found)> &visit,
          const std::atomic_bool *stop = nullptr, Names names = Names::ShopFiles);

// Whether `path` (a name, not a link target) is a shop file to look at.
bool isShopFileName(QStringView path);

} // namespace shopfolder
