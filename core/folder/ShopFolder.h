#pragma once

#include "core/check/ShopCheck.h"
#include "core/profile/ServerProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// A folder of shops read as a whole: every shop file under it with what the
// editor and the checks would say of it, and where each item is used, as an
// ingredient or as the product. Files are read by the same bounded reader,
// XML reader and checks as opening and `--check` use. The types shared by
// its parts: the walk (FolderWalk), the readers' pool (ReaderPool), the
// reading of one file (ShopReading) and the index of uses (WhereUsed).
namespace shopfolder {

enum class Role : std::uint8_t { Ingredient, Production };

// "ingredient" or "production", as the command line prints them.
inline QString roleName(Role role)
{
    return role == Role::Production ? QStringLiteral("production") : QStringLiteral("ingredient");
}

// A value of the shop that is not a whole number (or is too large) is held as
// this, so that a use costs a few bytes whatever its text.
inline constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();

// One ingredient or production of an entry.
struct Use
{
    std::int32_t item = 0;     // the ingredient's or production's id
    std::int32_t line = 0;     // 1-based, of the element's "<"
    std::int32_t column = 0;   // 1-based, in UTF-16 code units
    std::int64_t entry = kNotANumber;   // the enclosing `item`'s id
    std::int64_t count = kNotANumber;
    std::int64_t enchant = kNotANumber;
    Role role = Role::Ingredient;
};

// One file found under the folder.
struct FileRow
{
    enum class Kind : std::uint8_t {
        Shop,    // read: the fields below
        Error,   // not a shop, or cannot be read (a folder too): `error` says why
        Skipped, // a link that loops or leads out, a FIFO, a socket, a device: `error` notes it
    };

    QString path; // absolute
    Kind kind = Kind::Shop;
    QString error;
    QString shopId;
    QString description;
    qsizetype entries = 0;  // `item` elements of the list
    qsizetype warnings = 0; // the checks' warnings against the catalog
    QList<shopcheck::Finding> findings; // the first kMaxFindings of them
    QDateTime lastChange; // in UTC when the file was read
    qint64 size = 0;
    // The line of the `list` start tag: the editor's shop text starts on the next.
    int listLine = 0;
};

inline constexpr qsizetype kMaxFindings = 20;

struct ScannedFile
{
    FileRow row;
    std::vector<Use> uses; // by item, then in document order
};

// A file walk found: to read, or with a note why it is skipped; with
// `fault` set, a folder that could not be read (its files are missing).
// Its size lets the readers count its reading against their budget before
// they open it.
struct Found
{
    QString path;
    QString note;
    bool fault = false;
    qint64 size = -1; // of a file to read, when the walk knows it
    // Checked as this family's server loads it (core/check/ProfileCheck),
    // from its path inside the shops folder ('/' between names), in place
    // of the program's own checks; nothing: the program's own.
    std::optional<profile::Server> server{};
    QString relative{};
};

// A path as the rows name it: absolute and cleaned.
// (Only the text: QFileInfo would take the name through Qt's own
// conversion, which loses the bytes that are not UTF-8.)
inline QString absolutePath(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
}

} // namespace shopfolder
