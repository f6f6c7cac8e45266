#pragma once

#include "core/folder/ShopFolder.h"

#include <QByteArray>
#include <QString>

class Catalog;

// The reading of one shop file for the folder's rows: the heading, the uses
// and the checks' findings in one pass of the shop XML reader.
namespace shopfolder {

// Reads the shop file at `path` and checks it against `catalog` (none: no
// warnings are counted). Never throws for a bad file: its row says why.
ScannedFile readShop(const QString &path, const Catalog *catalog);
// The same, its findings those of `server`'s loader (core/check/ProfileCheck)
// for the file at `relative` inside the shops folder: its warnings are the
// row's, and the first error (a file the server refuses, skips or stops the
// loading on) is the row's error.
ScannedFile readShopAs(const QString &path, profile::Server server, const QString &relative, const Catalog &catalog);

namespace detail {
// A file's bytes as readShop reads them (`path` names it): in one pass, or
// in the steps opening and the checks take on their own, which the one
// pass is held to.
enum class Passes { One, InSteps };
ScannedFile readShopBytes(const QByteArray &bytes, const QString &path, const Catalog *catalog, Passes passes);
} // namespace detail

// A row for something under the folder that is not read (a FIFO, a device,
// a link that loops), with the note why.
ScannedFile skipped(const QString &path, const QString &note);

// The row of what the walk found: the file read, or the note why it is not
// (a folder that could not be read is an error row).
ScannedFile readFound(const Found &found, const Catalog *catalog);

} // namespace shopfolder
