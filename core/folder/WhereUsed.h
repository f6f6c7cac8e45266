#pragma once

#include "core/folder/ShopFolder.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class Catalog;

// Where each item is used over a folder's files, and which items a search
// text asks for.
namespace shopfolder {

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
    // Room for `files` files, so that taking them in never moves the rows
    // held (a window taking 100,000 files would stall on each doubling).
    void reserve(qsizetype files);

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
