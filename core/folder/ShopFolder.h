#pragma once

#include "core/check/ShopCheck.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Catalog;

// A folder of shops read as a whole: every shop file under it with what the
// editor and the checks would say of it, and where each item is used, as an
// ingredient or as the product. Files are read by the same bounded reader,
// XML reader and checks as opening and `--check` use.
namespace shopfolder {

enum class Role : std::uint8_t { Ingredient, Production };

// "ingredient" or "production", as the command line prints them.
QString roleName(Role role);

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
        Error,   // not a shop, or cannot be read: `error` says why
        Skipped, // a link that loops, a FIFO, a socket, a device: `error` notes it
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

// Reads the shop file at `path` and checks it against `catalog` (none: no
// warnings are counted). Never throws for a bad file: its row says why.
ScannedFile readShop(const QString &path, const Catalog *catalog);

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

// A file walk found: to read, or with a note why it is skipped.
struct Found
{
    QString path;
    QString note;
};

// The number of threads readFiles uses unless told: one a processor core.
// They run at a lower priority than the program's other threads, so that
// the window showing the files never waits for them.
int defaultThreads();

// Finds the files to read and hands each to `put`, in order, until `put`
// returns false (the reading has stopped); it runs on a thread of its own
// while the files it found are being read.
using Finder = std::function<void(const std::function<bool(Found &&found)> &put)>;

// Reads the files `find` finds on up to `threads` worker threads and hands
// each file read to `take`, on the calling thread, in the order they were
// found, as soon as it and all before it are read. Stops early when `take`
// returns false or `stop` is set, and returns once the finder and the
// workers have ended, each within the file it was reading. Returns false
// when it stopped early. What `find`, `take` or a worker throws (out of
// memory) is thrown from here once they have all ended.
bool readFiles(const Finder &find, const Catalog *catalog, const std::function<bool(ScannedFile &&file)> &take,
               const std::atomic_bool *stop = nullptr, int threads = defaultThreads());
// The same for files already found.
bool readFiles(const std::vector<Found> &files, const Catalog *catalog,
               const std::function<bool(ScannedFile &&file)> &take, const std::atomic_bool *stop = nullptr,
               int threads = defaultThreads());

// Walks `folder` and its subfolders in name order and calls `visit` for each
// `*.xml` entry: with an empty note for a file to read, with a note for one
// that is skipped. A folder reached again through a link is skipped with a
// note, so link loops end. Returns false when `visit` returned false or
// `stop` was set. A `folder` that cannot be listed is one skipped entry.
bool walk(const QString &folder, const std::function<bool(const QString &path, const QString &note)> &visit,
          const std::atomic_bool *stop = nullptr);

// Whether `path` (a name, not a link target) is a shop file to look at.
bool isShopFileName(QStringView path);

// The item IDs a search text asks for: the number itself when the text is a
// whole number (an ID), else every item of `catalog` whose name holds the
// text, found as the picker finds by name (NameSearch, the same folding).
std::vector<std::int32_t> itemsFor(QStringView text, const Catalog *catalog);

// Where each item is used, over the files read, and their rows. A file has a
// slot that stays while it is read again; a removed file's slot is reused.
class Index
{
public:
    struct Hit
    {
        int slot;
        Use use;
    };

    // Adds a file, or replaces what was read of the same path before.
    // Returns its slot; `added` tells whether it is new.
    int put(ScannedFile &&file, bool *added = nullptr);
    // Forgets the file at `path`; its slot, or -1 when it was not there.
    int remove(const QString &path);
    void clear();

    int slotOf(const QString &path) const { return m_byPath.value(path, -1); }
    bool isUsed(int slot) const { return slot >= 0 && size_t(slot) < m_files.size() && m_files[size_t(slot)].used; }
    const FileRow &row(int slot) const { return m_files[size_t(slot)].row; }
    qsizetype fileCount() const { return m_byPath.size(); }
    qsizetype useCount() const noexcept { return m_uses; }

    // Every use of the items, ordered by file path, then line and column.
    std::vector<Hit> find(const std::vector<std::int32_t> &items) const;

private:
    // 32 bytes a use: the entry's id and the enchant level as 32-bit
    // numbers (INT32_MIN: not a number, or out of that range).
    struct Posting
    {
        std::int32_t item;
        std::int32_t line;
        std::int32_t column;
        std::int32_t entry;
        std::int64_t count;
        std::int32_t enchant;
        Role role;
    };
    static_assert(sizeof(Posting) == 32);
    // Each file's uses sorted by item (readShop sorts them on its worker):
    // taking a file in is a copy of its uses in this form, and a search a
    // binary search in each file (or, for many items at once, one pass over
    // all uses).
    struct Slot
    {
        FileRow row;
        std::vector<Posting> uses;
        bool used = false;
    };
    void dropUses(int slot);

    std::vector<Slot> m_files;
    std::vector<int> m_free;
    QHash<QString, int> m_byPath;
    qsizetype m_uses = 0;
};

} // namespace shopfolder
