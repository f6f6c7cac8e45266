/*
 * Answers which files use a given set of items. A search text becomes item numbers in itemsFor,
 * and find looks these up in the slots that put has filled. The slots, the free list, the path map
 * and the running total of uses describe the same files, so a change to one has to be matched in
 * the others. Each slot's uses are held sorted by item, which the binary search in find depends
 * on.
 */
#include "core/folder/WhereUsed.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/NameSearch.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace shopfolder {

namespace {

constexpr std::int32_t kNarrowNaN = std::numeric_limits<std::int32_t>::min();

// INT32_MIN is the mark for no number, so the smallest value kept is -2147483647. An entry of
// 3000000000 is stored as the mark, and find gives it back as kNotANumber.
std::int32_t narrow(std::int64_t n) noexcept
{
    return n > kNarrowNaN && n <= std::numeric_limits<std::int32_t>::max() ? std::int32_t(n) : kNarrowNaN;
}

std::int64_t widen(std::int32_t n) noexcept
{
    return n == kNarrowNaN ? kNotANumber : n;
}

} // namespace

std::vector<std::int32_t> itemsFor(QStringView text, const Catalog *catalog)
{
    std::vector<std::int32_t> items;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return items;
    // A whole number that does not fit 32 bits gives an empty list; it is not tried as a name.
    if (const std::optional<qint64> n = shopcheck::wholeNumber(trimmed)) {
        if (*n >= std::numeric_limits<std::int32_t>::min() && *n <= std::numeric_limits<std::int32_t>::max())
            items.push_back(std::int32_t(*n));
        return items;
    }
    if (!catalog)
        return items;
    const NameSearch search(*catalog, trimmed);
    if (search.isEmpty())
        return items;
    // Catalog rows count from 1 and are themselves the item IDs. The break at the last row keeps
    // findFrom from being asked for a row past the end.
    for (int row = search.findFrom(1); row > 0; row = search.findFrom(row + 1)) {
        items.push_back(row);
        if (row >= catalog->rowCount())
            break;
    }
    return items;
}

// Has to run while the slot still holds its old uses: their number is what comes off the total.
void Index::dropUses(int slot)
{
    Slot &s = m_files[size_t(slot)];
    m_uses -= qsizetype(s.uses.size());
    s.uses.clear();
    s.uses.shrink_to_fit();
}

int Index::put(ScannedFile &&file, bool *added)
{
    int slot = slotOf(file.row.path);
    if (added)
        *added = slot < 0;
    // A path already known keeps its slot; a new one takes the slot freed last, and the vector
    // grows only when none is free.
    if (slot >= 0) {
        dropUses(slot);
    } else if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_files.size());
        m_files.emplace_back();
    }
    Slot &s = m_files[size_t(slot)];
    s.used = true;
    // The path goes into the map before the next line moves the row, and the path with it, out of
    // the file.
    m_byPath.insert(file.row.path, slot);
    s.row = std::move(file.row);
    s.uses.reserve(file.uses.size());
    for (const Use &use : file.uses)
        s.uses.push_back({use.item, use.line, use.column, narrow(use.entry), use.count, narrow(use.enchant), use.role});
    // By item; a file's uses of one item stay in document order. A file
    // from readShop comes sorted.
    const auto byItem = [](const Posting &a, const Posting &b) { return a.item < b.item; };
    if (!std::is_sorted(s.uses.begin(), s.uses.end(), byItem))
        std::stable_sort(s.uses.begin(), s.uses.end(), byItem);
    m_uses += qsizetype(s.uses.size());
    return slot;
}

int Index::remove(const QString &path)
{
    const int slot = slotOf(path);
    if (slot < 0)
        return -1;
    dropUses(slot);
    m_files[size_t(slot)] = Slot();
    m_byPath.remove(path);
    m_free.push_back(slot);
    return slot;
}

void Index::clear()
{
    m_files.clear();
    m_free.clear();
    m_byPath.clear();
    m_uses = 0;
}

void Index::reserve(qsizetype files)
{
    if (files <= qsizetype(m_files.capacity()))
        return;
    m_files.reserve(size_t(files));
    m_byPath.reserve(files);
}

std::vector<Index::Hit> Index::find(const std::vector<std::int32_t> &items) const
{
    std::vector<Hit> hits;
    std::vector<std::int32_t> wanted = items;
    std::sort(wanted.begin(), wanted.end());
    // Without this, an item asked for twice would give its hits twice in the binary search branch.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty())
        return hits;
    // The files in path order, so that the hits come out in it.
    std::vector<int> order;
    order.reserve(size_t(m_byPath.size()));
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i].used && !m_files[i].uses.empty())
            order.push_back(int(i));
    }
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return m_files[size_t(a)].row.path < m_files[size_t(b)].row.path; });
    const auto hit = [](int slot, const Posting &p) {
        Use use;
        use.item = p.item;
        use.line = p.line;
        use.column = p.column;
        use.entry = widen(p.entry);
        use.count = p.count;
        use.enchant = widen(p.enchant);
        use.role = p.role;
        return Hit{slot, use};
    };
    // A few items: a binary search each in every file; many (a short part
    // of a name): one pass over every use.
    const bool few = wanted.size() <= 16;
    for (const int slot : order) {
        const std::vector<Posting> &uses = m_files[size_t(slot)].uses;
        const size_t first = hits.size();
        if (few) {
            for (const std::int32_t item : wanted) {
                auto it = std::lower_bound(uses.begin(), uses.end(), item,
                                           [](const Posting &p, std::int32_t id) { return p.item < id; });
                for (; it != uses.end() && it->item == item; ++it)
                    hits.push_back(hit(slot, *it));
            }
        } else {
            for (const Posting &p : uses) {
                if (std::binary_search(wanted.begin(), wanted.end(), p.item))
                    hits.push_back(hit(slot, p));
            }
        }
        std::sort(hits.begin() + std::ptrdiff_t(first), hits.end(), [](const Hit &a, const Hit &b) {
            return a.use.line != b.use.line ? a.use.line < b.use.line : a.use.column < b.use.column;
        });
    }
    return hits;
}

} // namespace shopfolder
