#pragma once

#include "core/catalog/IniFile.h"
#include "core/catalog/ItemData.h"
#include "core/io/Prefault.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The item catalog read from "items.ini": row 0 is the empty header row, row r
// (1..N) is the item with ID r. Names stay where they are in the file's text
// and are decoded when asked for, so a loaded catalog costs the file's size
// plus one small record per key present.
//
// The catalog may also be the server's own item data (core/catalog/ItemData.h):
// a folder of it, or one file of it. Its names are then laid out as the text
// of an "items.ini" of their own ("ID=name" lines in UTF-8, in ID order), so
// that everything that reads names or searches the text in place works on
// it unchanged; N is the highest ID, and the item's type and whether it
// stacks are kept beside.
class Catalog
{
public:
    // Largest item count loaded: a larger "itemscount" loads this many rows
    // (the picker's grid stays quick and light up to here).
    static constexpr std::int32_t kMaxCount = 10'000'000;
    // The picker's grid as designed, before any catalog is loaded.
    static constexpr int kDesignRows = 8663;

    using Progress = std::function<void(const QString &)>;

    Catalog() = default; // the designed grid: kDesignRows empty rows

    // What was wrong with "itemscount" in a file that was read.
    enum class CountFault {
        None,
        Missing,    // no such key (or no [system] section): one item
        NotInteger, // "1 000", "8663 ; comment", "5.0": one item
    };

    // Reads the catalog at `path` (an items.ini, a folder of item data, or a
    // file of it: a file whose text is XML with a `list` root), reporting "Preloading", "Handle file" and
    // "Loading items" on the way. A file that cannot be read, or running out
    // of memory on the way, is no error: the catalog is then that of a
    // missing file and readFault() says why.
    // Once `stop` is set (from another thread) it stops early: what it
    // returns then is for no one.
    static Catalog load(const QString &path, const Progress &progress = {}, const std::atomic_bool *stop = nullptr);
    static Catalog fromIni(IniFile ini) { return fromIni(std::move(ini), nullptr); }

    // Why the file gave nothing (None when it was read).
    IniFile::ReadFault readFault() const noexcept { return m_read.fault; }
    CountFault countFault() const noexcept { return m_countFault; }
    // Where the catalog was looked for, absolute; empty for fromIni().
    const QString &path() const noexcept { return m_path; }
    // The one note for the user on what was wrong with the catalog and where
    // the program looked, in the language installed (QCoreApplication's
    // translators); empty when nothing was wrong.
    QString notice() const;
    // Why the file could not be read, in the language installed (the command
    // line installs English), or empty when it was read.
    QString readFaultReason() const;
    // What is wrong with a catalog that was read but not as written (its
    // itemscount missing, not an integer, or past the bound), in English for
    // the command line; empty when nothing is.
    QString countFaultReason() const;

    int rowCount() const noexcept { return m_rows; }
    // Column 0: the row number in decimal (empty for row 0 and before loading).
    QString idText(int row) const;
    // Column 1: the item's name, "Error!" for an ID without a key.
    QString name(int row) const;
    // Where row's name lies in the file's text; false for row 0 and missing keys.
    bool nameSpan(int row, IniFile::Span &span) const noexcept;

    // Read from item data rather than an items.ini.
    bool isItemData() const noexcept { return m_itemData; }
    // Item data that was read: it holds every item the server knows, so an
    // ID it lacks is no item of the server at all.
    bool holdsServerItems() const noexcept { return m_itemData && m_read.fault == IniFile::ReadFault::None; }
    // Whether any item has a type: the picker then shows them.
    bool hasTypes() const noexcept { return m_typeNames.size() > 1; }
    // Column 2: the item's type as the data gives it; empty where it gives none.
    QString type(int row) const;
    // Whether the item stacks, where the data says.
    std::optional<bool> stackable(int row) const noexcept;
    // The files of item data skipped, or read only in part, and why.
    const std::vector<itemdata::Note> &itemDataNotes() const noexcept { return m_notes; }

    bool isCapped() const noexcept { return m_requested > kMaxCount; }
    bool isLoaded() const noexcept { return m_loaded; }
    const IniFile &ini() const noexcept { return m_ini; }

    // Whether the names lie in the file in row order (the keys came in
    // increasing order): then a place in the text tells the row.
    bool namesInFileOrder() const noexcept { return m_inFileOrder; }
    // The first row from `row` on that has a name of its own, or 0.
    int firstRowWithName(int row) const noexcept;
    // The row whose name holds text offset `offset`, or 0; only meaningful
    // when namesInFileOrder().
    int rowAtTextOffset(qsizetype offset) const noexcept;

private:
    // Twelve bytes per item: its ID and where its name lies in the text (a
    // 48-bit offset; a name is at most 2047 characters of at most 3 bytes).
    struct Entry
    {
        std::uint32_t id;
        std::uint32_t offsetLow;
        std::uint16_t offsetHigh;
        std::uint16_t length;

        qsizetype offset() const noexcept { return qsizetype(std::uint64_t(offsetHigh) << 32 | offsetLow); }
    };
    static_assert(sizeof(Entry) == 12);
    static_assert(IniFile::kMaxValueChars * 3 <= 0xFFFF);

    static Catalog fromIni(IniFile ini, const std::atomic_bool *stop);
    static Catalog fromItems(itemdata::Chunk items);
    const Entry *find(int row) const noexcept;

    IniFile m_ini;
    IniFile::ReadResult m_read;
    CountFault m_countFault = CountFault::None;
    QString m_countText; // "itemscount" as written, for NotInteger
    QString m_path;
    std::vector<Entry, prefault::Allocator<Entry>> m_entries; // sorted by id, one per id (the first key wins)
    int m_rows = kDesignRows;
    std::int32_t m_requested = 0;
    bool m_loaded = false;
    bool m_inFileOrder = true;
    bool m_itemData = false;
    // Item data only: the types by index (0: none), each entry's type and
    // whether it stacks (-1: not said), by the entry's index.
    std::vector<QString> m_typeNames;
    std::vector<std::uint16_t> m_typeOf;
    std::vector<std::int8_t> m_stackable;
    std::vector<itemdata::Note> m_notes;
};
