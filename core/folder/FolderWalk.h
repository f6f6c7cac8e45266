#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// The walk of a folder of shops: which files there are to read.
namespace shopfolder {

// Walks `folder` and its subfolders in name order and calls `visit` for each
// `*.xml` entry: with an empty note for a file to read, with a note for one
// that is skipped. A folder reached again through a link is skipped with a
// note, so link loops end. Returns false when `visit` returned false or
// `stop` was set. A `folder` that cannot be listed is one skipped entry.
bool walk(const QString &folder, const std::function<bool(const QString &path, const QString &note)> &visit,
          const std::atomic_bool *stop = nullptr);

// Whether `path` (a name, not a link target) is a shop file to look at.
bool isShopFileName(QStringView path);

} // namespace shopfolder
