/*
 * Turns an INI item list into a table of rows whose names are decoded only when asked for. Loading
 * reads the item count, then walks the items section once and keeps, for each accepted key, its ID
 * and where its value lies in the text. The entries end up strictly ascending by ID, which the row
 * lookup depends on. Their offsets point into the INI text, so the catalog keeps that object
 * alongside them.
 */
#include "catalog/Catalog.h"

#include <algorithm>

namespace {

// Item keys are the IDs in plain decimal: "7" is item 7, "07" or "+7" is no item.
bool parseItemKey(QByteArrayView key, std::int32_t count, std::uint32_t &id) noexcept
{
    // Ten digits is the longest key let through, so the sum below cannot overflow 64 bits;
    // refusing a leading zero also rules out ID 0.
    if (key.isEmpty() || key.size() > 10 || key[0] == '0')
        return false;
    std::uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value > std::uint64_t(count))
        return false;
    id = std::uint32_t(value);
    return true;
}

} // namespace

Catalog Catalog::load(const QString &path, const Progress &progress)
{
    const auto report = [&](const char *text) {
        if (progress)
            progress(QString::fromLatin1(text));
    };
    report("Preloading");
    report("Handle file");
    IniFile ini = IniFile::open(path);
    report("Loading items");
    return fromIni(std::move(ini));
}

Catalog Catalog::fromIni(IniFile ini)
{
    Catalog catalog;
    catalog.m_ini = std::move(ini);
    catalog.m_loaded = true;
    catalog.m_requested = catalog.m_ini.readInteger("system", "itemscount", 1);
    const std::int32_t count = std::min(catalog.m_requested, kMaxCount);
    // Row 0 holds no item, so a count of 3 gives four rows, 0 to 3.
    catalog.m_rows = count > 0 ? count + 1 : 1;
    if (count <= 0)
        return catalog;

    std::vector<Entry> &entries = catalog.m_entries;
    bool ascending = true;
    catalog.m_ini.forEachKey("items", [&](QByteArrayView key, IniFile::Span value) {
        std::uint32_t id;
        if (!parseItemKey(key, count, id))
            return true;
        // Equal IDs count as disorder too, so a repeated key also leads to the clean-up below.
        if (!entries.empty() && entries.back().id >= id)
            ascending = false;
        entries.push_back({id, std::uint32_t(value.length), value.offset});
        return true;
    });
    if (!ascending) {
        // Keys out of order or repeated: sort, keeping the first of equal keys.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.id < b.id; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const Entry &a, const Entry &b) { return a.id == b.id; }),
                      entries.end());
    }
    entries.shrink_to_fit();
    return catalog;
}

const Catalog::Entry *Catalog::find(int row) const noexcept
{
    if (row <= 0 || m_entries.empty())
        return nullptr;
    const auto id = std::uint32_t(row);
    // Gapless files hold item r at index r - 1.
    const size_t guess = size_t(row) - 1;
    // With IDs 1, 2 and 4, row 2 hits at index 1; row 4 guesses index 3, past the end, and the
    // binary search finds it at index 2.
    if (guess < m_entries.size() && m_entries[guess].id == id)
        return &m_entries[guess];
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

bool Catalog::nameSpan(int row, IniFile::Span &span) const noexcept
{
    const Entry *entry = find(row);
    if (!entry)
        return false;
    span = {entry->offset, qsizetype(entry->length)};
    return true;
}

QString Catalog::idText(int row) const
{
    if (!m_loaded || row <= 0 || row >= m_rows)
        return {};
    return QString::number(row);
}

QString Catalog::name(int row) const
{
    if (!m_loaded || row <= 0 || row >= m_rows)
        return {};
    IniFile::Span span;
    // A row within the count but without a key shows this text; a row out of range gives an empty
    // string.
    if (!nameSpan(row, span))
        return QStringLiteral("Error!");
    return m_ini.decode(span);
}
