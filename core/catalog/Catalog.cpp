/*
 * Builds the item catalog from an INI file, an XML document or a folder of item data, and answers
 * questions about its rows. load() chooses the source and hands it to fromIni() or fromItems(),
 * which both leave m_entries sorted by ID without repeats; find() and the other lookups depend on
 * that order. An entry holds no name, only its place in the text that m_ini keeps, and name()
 * decodes it on demand. Faults do not stop a load: they are stored in the catalog, and notice()
 * puts them into words.
 */
#include "core/catalog/Catalog.h"

#include "core/base/IntConv.h"
#include "core/io/Prefault.h"
#include "core/io/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <new>

namespace {

// Item keys are the IDs in plain decimal: "7" is item 7, "07" or "+7" is no item.
bool parseItemKey(QByteArrayView key, std::int32_t count, std::uint32_t &id) noexcept
{
    // Refusing a leading zero also refuses item 0, so an accepted ID is at least 1. Ten digits
    // cannot overflow the 64-bit value below.
    if (key.isEmpty() || key.size() > 10 || key[0] == '0')
        return false;
    std::uint64_t value = 0;
    for (const char c : key) {
        const unsigned digit = unsigned(static_cast<unsigned char>(c)) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    // `count` must not be negative, as the cast would make it a huge bound; fromIni() returns
    // before reading keys when it is zero or less.
    if (value > std::uint64_t(count))
        return false;
    id = std::uint32_t(value);
    return true;
}

// Whether the text read as an INI is XML instead: item data, or no catalog.
bool looksLikeXml(const QByteArray &text) noexcept
{
    // The first character that is not white space decides; blank text is not XML.
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

} // namespace

Catalog Catalog::load(const QString &path, const Progress &progress, const std::atomic_bool *stop)
{
    const auto report = [&](const char *text) {
        if (progress)
            progress(QString::fromLatin1(text));
    };
    report("Preloading");
    report("Handle file");
    IniFile::ReadResult read;
    Catalog catalog;
    const bool folder = QFileInfo(path).isDir();
    IniFile ini = folder ? IniFile() : IniFile::open(path, &read, stop);
    report("Loading items");
    try {
        // Stays empty for an ordinary INI, and also for XML that is neither broken nor item data;
        // that is how the code below knows to read `ini` with fromIni().
        std::optional<itemdata::Data> items;
        if (folder) {
            items = itemdata::readFolder(path, std::uint32_t(kMaxCount), stop);
            if (items->stopped)
                read.fault = IniFile::ReadFault::Stopped;
            else if (items->empty())
                read.fault = IniFile::ReadFault::NotAFile; // a folder, and none of item data
        } else if (read.fault == IniFile::ReadFault::None && looksLikeXml(ini.text())) {
            // A file of item data is one XML document; XML of another kind is
            // read as the INI it is not, and so said.
            itemdata::Chunk found;
            const itemdata::Document document = itemdata::readDocument(
                ini.decode({0, ini.text().size()}), std::uint32_t(kMaxCount), found);
            if (document.kind == itemdata::Kind::Broken) {
                items.emplace();
                read.fault = IniFile::ReadFault::Unreadable;
                read.reason = QCoreApplication::translate("Catalog", "повреждён: %1").arg(document.fault);
            } else if (document.kind == itemdata::Kind::Items) {
                items.emplace();
                if (!found.lines.empty())
                    itemdata::join(items->items, std::move(found));
                if (document.skipped > 0)
                    items->notes.push_back({path, QCoreApplication::translate("ItemData", "Пропущено предметов без номера от 1 до %1 или без имени: %2")
                                                      .arg(QString::number(kMaxCount), QString::number(document.skipped))});
            }
        }
        if (items) {
            // The item data carries its own text, so the file's text is let go before the catalog
            // is built.
            ini = IniFile();
            // A document can be read well and still give no item. An empty folder does not come
            // here, as it was marked NotAFile above.
            if (read.fault == IniFile::ReadFault::None && items->empty()) {
                read.fault = IniFile::ReadFault::Unreadable;
                read.reason = QCoreApplication::translate("Catalog", "в нём нет ни одного предмета");
            }
            std::vector<itemdata::Note> notes = std::move(items->notes);
            catalog = read.fault == IniFile::ReadFault::None ? fromItems(std::move(items->items)) : fromIni(IniFile());
            // Set after the assignment above, which replaces the whole catalog and would wipe both
            // fields.
            catalog.m_itemData = true;
            catalog.m_notes = std::move(notes);
        } else {
            catalog = fromIni(std::move(ini), stop);
        }
    } catch (const std::bad_alloc &) {
        // What was built so far is freed by now: go on as without a file.
        read = {IniFile::ReadFault::OutOfMemory, {}, read.size};
        catalog = fromIni(IniFile());
    }
    // fromIni() notes a stop in the catalog's own m_read, which is overwritten below; without this
    // copy a half-read catalog would pass for a complete one.
    if (catalog.m_read.fault == IniFile::ReadFault::Stopped)
        read.fault = IniFile::ReadFault::Stopped;
    if (read.fault != IniFile::ReadFault::None) {
        catalog.m_countFault = CountFault::None; // the file's fault says it all
        catalog.m_countText.clear();
    }
    catalog.m_read = std::move(read);
    catalog.m_path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return catalog;
}

Catalog Catalog::fromIni(IniFile ini, const std::atomic_bool *stop)
{
    // Reads the stated count first, as it bounds the IDs accepted, then gathers one entry for each
    // item key.
    Catalog catalog;
    catalog.m_ini = std::move(ini);
    catalog.m_loaded = true;
    // Missing or not an integer: one item, as the reading rules say.
    catalog.m_requested = 1;
    if (const std::optional<QString> text = catalog.m_ini.value("system", "itemscount")) {
        if (const auto value = tryStrToInt(*text)) {
            catalog.m_requested = *value;
        } else {
            catalog.m_countFault = CountFault::NotInteger;
            catalog.m_countText = *text;
        }
    } else {
        catalog.m_countFault = CountFault::Missing;
    }
    const std::int32_t count = std::min(catalog.m_requested, kMaxCount);
    // Row numbers are item IDs, so row 0 is there but holds no item: itemscount=3 gives 4 rows, 0
    // to 3. m_requested keeps the file's own number even when it is capped, for the notice to
    // quote.
    catalog.m_rows = count > 0 ? count + 1 : 1;
    if (count <= 0)
        return catalog;

    // Room for every item at once, not grown (and copied) as it goes: the
    // stated count, bounded by the text, as an item line takes at least
    // three bytes ("1=" and a line end).
    auto &entries = catalog.m_entries;
    // With itemscount=5000 and a text of 300 bytes, this reserves 101 entries, the smaller of 5000
    // and 300 / 3 + 1.
    entries.reserve(size_t(std::min<qsizetype>(count, catalog.m_ini.text().size() / 3 + 1)));
    // The part the file is likely to fill: an item line seldom takes fewer
    // than 16 bytes, and a count far above the file's keys must not make the
    // whole reservation resident.
    const size_t likely = std::min(entries.capacity(), size_t(catalog.m_ini.text().size() / 16));
    const size_t table = entries.capacity() * sizeof(Entry);
    // Must follow reserve(), as it works on the reserved block. `likely` is at most the capacity:
    // the 300 bytes above give 18 entries of the 101. From kMinBytes up the size is taken in whole
    // huge pages, bounded by those of the table itself.
    prefault::forWriting(entries.data(), table >= prefault::kMinBytes
                                             ? std::min(prefault::wholeHugePages(likely * sizeof(Entry)),
                                                        prefault::wholeHugePages(table))
                                             : likely * sizeof(Entry));
    bool ascending = true;
    // How many keys pass between looks at `stop`.
    constexpr unsigned kStopCheckKeys = 1u << 16;
    unsigned untilStopCheck = kStopCheckKeys;
    catalog.m_ini.forEachKey("items", [&](QByteArrayView key, IniFile::Span value) {
        // Counts each key passed, not just the items, so that a long run of keys that are no items
        // cannot put off a stop.
        if (--untilStopCheck == 0) {
            untilStopCheck = kStopCheckKeys;
            if (stop && stop->load(std::memory_order_relaxed)) {
                catalog.m_read.fault = IniFile::ReadFault::Stopped;
                return false;
            }
        }
        std::uint32_t id;
        if (!parseItemKey(key, count, id))
            return true;
        // Equal IDs also count as out of order, because repeats are removed only in the branch
        // that sorts.
        if (!entries.empty() && entries.back().id >= id)
            ascending = false;
        // The offset is split into its low 32 bits and the 16 above them, which keeps entries
        // small and still reaches past 4 GiB: 0x100000010 is stored as 0x10 and 1.
        const auto offset = std::uint64_t(value.offset);
        entries.push_back({id, std::uint32_t(offset), std::uint16_t(offset >> 32),
                           std::uint16_t(value.length)});
        return true;
    });
    // Records the order the file had, before any sorting. Once sorted by ID, entries no longer
    // follow their offsets, which rowAtTextOffset() needs.
    catalog.m_inFileOrder = ascending;
    if (!ascending) {
        // Keys out of order or repeated: sort, keeping the first of equal keys.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.id < b.id; });
        // Works because the sort is stable: keys 3, 1, 3 become 1, 3, 3 with the earlier 3 in
        // front, and unique() keeps that one.
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const Entry &a, const Entry &b) { return a.id == b.id; }),
                      entries.end());
    }
    entries.shrink_to_fit(); // only copies when the file held fewer items than it said
    return catalog;
}

Catalog Catalog::fromItems(itemdata::Chunk items)
{
    // The lines are the text of an items.ini already; each one's entry.
    std::vector<Entry, prefault::Allocator<Entry>> entries;
    entries.reserve(items.lines.size());
    // These two run parallel to `entries`: the type and the stack mark of an entry are found at
    // its own index, so whatever reorders or drops entries must do the same to both.
    std::vector<std::uint16_t> typeOf;
    std::vector<std::int8_t> stackable;
    typeOf.reserve(items.lines.size());
    stackable.reserve(items.lines.size());
    bool ascending = true;
    for (const itemdata::Chunk::Line &line : items.lines) {
        if (!entries.empty() && entries.back().id >= line.id)
            ascending = false;
        entries.push_back({line.id, line.offset, 0, line.length});
        typeOf.push_back(line.type);
        stackable.push_back(line.stackable);
    }
    items.lines = {};
    if (!ascending) {
        // By ID, the first of equal IDs kept, as the first key of an INI wins.
        std::vector<std::uint32_t> order(entries.size());
        // Sorts indices and not the entries, so that one order can be applied to all three arrays.
        // IDs 5, 2, 5 give the order 1, 0, 2; the repeat at index 2 is dropped, and item 2 and the
        // first 5 remain.
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&entries](std::uint32_t a, std::uint32_t b) { return entries[a].id < entries[b].id; });
        order.erase(std::unique(order.begin(), order.end(),
                                [&entries](std::uint32_t a, std::uint32_t b) { return entries[a].id == entries[b].id; }),
                    order.end());
        std::vector<Entry, prefault::Allocator<Entry>> sorted;
        std::vector<std::uint16_t> sortedTypes;
        std::vector<std::int8_t> sortedStacks;
        sorted.reserve(order.size());
        sortedTypes.reserve(order.size());
        sortedStacks.reserve(order.size());
        for (const std::uint32_t i : order) {
            sorted.push_back(entries[i]);
            sortedTypes.push_back(typeOf[i]);
            sortedStacks.push_back(stackable[i]);
        }
        entries = std::move(sorted);
        typeOf = std::move(sortedTypes);
        stackable = std::move(sortedStacks);
    }
    Catalog catalog;
    // The entries' offsets point into this text, so it must go into the catalog unchanged.
    catalog.m_ini = IniFile::fromBytes(std::move(items.text));
    catalog.m_loaded = true;
    // No count is stated here, so the highest ID serves; it is the last one, as the entries are in
    // order by now. IDs 1 and 4 give 5 rows, and rows 2 and 3 read "Error!". Must be taken before
    // `entries` is moved away.
    catalog.m_requested = entries.empty() ? 0 : std::int32_t(entries.back().id);
    catalog.m_rows = catalog.m_requested + 1;
    catalog.m_inFileOrder = ascending;
    catalog.m_entries = std::move(entries);
    catalog.m_typeNames = std::move(items.types);
    catalog.m_typeOf = std::move(typeOf);
    catalog.m_stackable = std::move(stackable);
    return catalog;
}

// Empty for a catalog made by fromIni(), which fills no types, and for a row without an entry. The
// entry's distance from the start of m_entries is its index in m_typeOf.
QString Catalog::type(int row) const
{
    if (m_typeOf.empty() || row <= 0 || row >= m_rows)
        return {};
    const Entry *entry = find(row);
    return entry ? m_typeNames[m_typeOf[size_t(entry - m_entries.data())]] : QString();
}

std::optional<bool> Catalog::stackable(int row) const noexcept
{
    if (m_stackable.empty() || row <= 0 || row >= m_rows)
        return std::nullopt;
    const Entry *entry = find(row);
    if (!entry)
        return std::nullopt;
    const std::int8_t value = m_stackable[size_t(entry - m_entries.data())];
    // Three answers in one byte: negative is not known, 0 is no, above 0 is yes.
    return value < 0 ? std::nullopt : std::optional<bool>(value > 0);
}

const Catalog::Entry *Catalog::find(int row) const noexcept
{
    // Must come before the subtraction below, which would wrap for row 0.
    if (row <= 0 || m_entries.empty())
        return nullptr;
    const auto id = std::uint32_t(row);
    // Gapless files hold item r at index r - 1.
    const size_t guess = size_t(row) - 1;
    if (guess < m_entries.size() && m_entries[guess].id == id)
        return &m_entries[guess];
    // With IDs 1, 2, 5, row 5 fails the guess and is found here at index 2. Row 3 lands on the
    // entry of 5, whose ID differs, and gives null.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

// Leaves `span` untouched when it returns false.
bool Catalog::nameSpan(int row, IniFile::Span &span) const noexcept
{
    const Entry *entry = find(row);
    if (!entry)
        return false;
    span = {entry->offset(), qsizetype(entry->length)};
    return true;
}

// Unlike name(), does not look for an entry: a gap in the IDs still shows its number.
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
    // A row within the count but without a key in the file.
    if (!nameSpan(row, span))
        return QStringLiteral("Error!");
    return m_ini.decode(span);
}

int Catalog::firstRowWithName(int row) const noexcept
{
    // A row below 1 is raised to 1, as a negative one would turn into a huge unsigned ID. With IDs
    // 1, 2, 5, starting at 3 gives 5 and starting at 6 gives 0, which means none.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::uint32_t(std::max(row, 1)),
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && int(it->id) < m_rows ? int(it->id) : 0;
}

// Requires m_inFileOrder, which is not checked here; on entries that had to be sorted the binary
// search has no valid order to work on.
int Catalog::rowAtTextOffset(qsizetype offset) const noexcept
{
    // In file order the entries are sorted by offset too: the last one
    // starting at or before `offset`.
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), offset,
                                     [](qsizetype v, const Entry &e) { return v < e.offset(); });
    if (it == m_entries.begin())
        return 0;
    const Entry &entry = *(it - 1);
    // Only the name itself counts: one at offset 10 with length 4 covers 10 to 13, and 14 gives 0,
    // as does an offset in a key.
    return offset < entry.offset() + qsizetype(entry.length) ? int(entry.id) : 0;
}

// The notice states the file's bound in whole GiB.
static_assert(IniFile::kMaxFileBytes % (qint64(1) << 30) == 0);

// Gives a phrase without a final full stop, as notice() sets it into a sentence of its own.
QString Catalog::readFaultReason() const
{
    using F = IniFile::ReadFault;
    switch (m_read.fault) {
    case F::None:
        break;
    case F::Missing:
        return QCoreApplication::translate("Catalog", "файла нет");
    case F::DanglingLink:
        return QCoreApplication::translate("Catalog", "это ссылка на файл, которого нет");
    case F::Unreadable:
        return QCoreApplication::translate("Catalog", "файл не читается (%1)").arg(m_read.reason);
    case F::Link:
    case F::Folder:
    case F::NotAFile:
        // load() marks a folder without item data as NotAFile with m_itemData set, which tells it
        // from a path that is no ordinary file.
        if (m_itemData)
            return QCoreApplication::translate("Catalog", "это папка без данных предметов, а не обычный файл");
        return QCoreApplication::translate("Catalog", "это не обычный файл, а папка, канал или устройство");
    case F::TooLarge:
        // Shifting by 30 turns bytes into GiB; the assertion above ensures that nothing is cut
        // off.
        return QCoreApplication::translate("Catalog", "файл больше %1 ГиБ (%2 байт)")
            .arg(QString::number(IniFile::kMaxFileBytes >> 30), QString::number(m_read.size));
    case F::OutOfMemory:
        return QCoreApplication::translate("Catalog", "не хватило памяти, чтобы его загрузить");
    case F::Stopped:
        return QCoreApplication::translate("Catalog", "чтение прервано");
    }
    return {};
}

// The count's fault as a fixed English phrase that does not go through translate(), unlike the
// wording in notice(). Empty when the count was taken as it stood.
QString Catalog::countFaultReason() const
{
    switch (m_countFault) {
    case CountFault::None:
        break;
    case CountFault::Missing:
        return QStringLiteral("it has no itemscount key in its [system] section");
    case CountFault::NotInteger:
        return QStringLiteral("itemscount=%1 is not an integer").arg(m_countText);
    }
    if (isCapped())
        return QStringLiteral("itemscount=%1 is more than the %2 items the program loads")
            .arg(QString::number(m_requested), QString::number(kMaxCount));
    return {};
}

namespace {

// The files of item data skipped, a few of them by name.
QString notesText(const std::vector<itemdata::Note> &notes)
{
    if (notes.empty())
        return {};
    constexpr size_t kShown = 10;
    QString text = QCoreApplication::translate("Catalog", "Файлов данных предметов с пометками: %1.")
                       .arg(QString::number(notes.size()));
    for (size_t i = 0; i < std::min(notes.size(), kShown); ++i)
        text += u'\n' + notes[i].path + QStringLiteral(": ") + notes[i].text;
    // Twelve notes show ten lines and then a remainder of 2; the heading gives the full number.
    if (notes.size() > kShown)
        text += u'\n' + QCoreApplication::translate("Catalog", "… и ещё %1").arg(QString::number(notes.size() - kShown));
    return text;
}

} // namespace

// The faults are tried from the gravest down, and an empty result means there is nothing to tell.
// A failed read comes first, since it leaves only item 1 whatever the count said.
QString Catalog::notice() const
{
    const QString where = m_path.isEmpty() ? QStringLiteral("items.ini") : m_path;
    const QString notes = notesText(m_notes);
    if (m_read.fault != IniFile::ReadFault::None) {
        const QString text = QCoreApplication::translate("Catalog", "Каталог предметов не загружен: %1.\n%2\n"
                                                                    "В списке предметов только предмет 1, «Error!».")
                                 .arg(readFaultReason(), where);
        return notes.isEmpty() ? text : text + u'\n' + notes;
    }
    if (m_itemData && !notes.isEmpty())
        return QCoreApplication::translate("Catalog", "Из данных предметов %1 прочитано не всё.").arg(where) + u'\n' + notes;
    // Item data has no itemscount key, so the checks of the count below do not apply to it.
    if (m_itemData)
        return {};
    switch (m_countFault) {
    case CountFault::None:
        break;
    case CountFault::Missing:
        return QCoreApplication::translate("Catalog", "В файле %1 нет ключа itemscount в разделе [system]. "
                                                      "Загружен только предмет 1.")
            .arg(where);
    case CountFault::NotInteger: {
        // A line of garbage is not quoted whole.
        constexpr qsizetype kShown = 40;
        const QString shown = m_countText.size() > kShown ? m_countText.left(kShown) + u'\u2026' : m_countText;
        // Both values go in with one arg() call: with two calls in a row, a "%2" inside the path
        // would be taken for a place to fill.
        return QCoreApplication::translate("Catalog", "В файле %1 указано itemscount=%2, а это не целое число. "
                                                      "Загружен только предмет 1.")
            .arg(where, shown);
    }
    }
    // Reached only when the count was a valid integer, so m_requested is the number written in the
    // file.
    if (isCapped()) {
        return QCoreApplication::translate("Catalog", "В файле %1 указано itemscount=%2, а программа загружает "
                                                      "не больше %3 предметов. Загружены предметы с 1 по %3.")
            .arg(where, QString::number(m_requested), QString::number(kMaxCount));
    }
    return {};
}
