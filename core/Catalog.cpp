#include "core/Catalog.h"

#include "core/IntConv.h"
#include "core/Prefault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace {

// Item keys are the IDs in plain decimal: "7" is item 7, "07" or "+7" is no item.
bool parseItemKey(QByteArrayView key, std::int32_t count, std::uint32_t &id) noexcept
{
    // Ten digits at most keep the sum below far from overflowing 64 bits. Refusing a leading zero
    // also rules out "0", so an accepted ID is at least 1.
    if (key.isEmpty() || key.size() > 10 || key[0] == '0')
        return false;
    std::uint64_t value = 0;
    for (const char c : key) {
        // Characters below '0' wrap round to huge unsigned values, so the single test against 9
        // rejects them as well.
        const unsigned digit = unsigned(static_cast<unsigned char>(c)) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    if (value > std::uint64_t(count))
        return false;
    id = std::uint32_t(value);
    return true;
}

using Table = std::vector<Catalog::Entry, prefault::Allocator<Catalog::Entry>>;

// What one thread made of a part of the item lines.
struct Part
{
    Table entries;
    bool ascending = true;  // the keys came in increasing order
    bool reachedEnd = false; // the part's end, not the next section, ended it
    bool stopped = false;
};

// Room for every item of `bytes` of lines at once, not grown (and copied) as
// it goes: the stated count, bounded by the text, as an item line takes at
// least three bytes ("1=" and a line end). Only what is filled becomes
// resident, in huge pages: a count far above the file's keys costs nothing.
void reserveTable(Table &entries, std::int32_t count, qsizetype bytes)
{
    entries.reserve(size_t(std::min<qsizetype>(count, bytes / 3 + 1)));
    const size_t table = entries.capacity() * sizeof(Catalog::Entry);
    if (table >= prefault::kMinBytes)
        prefault::forHugePages(entries.data(), prefault::wholeHugePages(table));
}

// The item lines of [from, to) into part.entries, in file order; true when it
// got to `to` without meeting the next section.
bool readPart(const IniFile &ini, qsizetype from, qsizetype to, std::int32_t count, const std::atomic_bool *stop,
              const std::atomic_bool *abandoned, Part &part)
{
    Table &entries = part.entries;
    // How many keys pass between looks at `stop`.
    constexpr unsigned kStopCheckKeys = 1u << 16;
    unsigned untilStopCheck = kStopCheckKeys;
    return ini.forEachKeyIn(from, to, [&](QByteArrayView key, IniFile::Span value) {
        if (--untilStopCheck == 0) {
            untilStopCheck = kStopCheckKeys;
            if ((stop && stop->load(std::memory_order_relaxed))
                || (abandoned && abandoned->load(std::memory_order_relaxed))) {
                part.stopped = true;
                return false;
            }
        }
        std::uint32_t id;
        if (!parseItemKey(key, count, id))
            return true;
        if (!entries.empty() && entries.back().id >= id)
            part.ascending = false;
        const auto offset = std::uint64_t(value.offset);
        entries.push_back({id, std::uint32_t(offset), std::uint16_t(offset >> 32), std::uint16_t(value.length)});
        return true;
    });
}

} // namespace

// A file that cannot be read still gives a usable catalog with row 1, and the cause is kept in
// m_read.
Catalog Catalog::load(const QString &path, const Progress &progress, const std::atomic_bool *stop)
{
    const auto report = [&](const char *text) {
        if (progress)
            progress(QString::fromLatin1(text));
    };
    report("Preloading");
    report("Handle file");
    IniFile::ReadResult read;
    IniFile ini = IniFile::open(path, &read, stop);
    report("Loading items");
    Catalog catalog;
    try {
        catalog = fromIni(std::move(ini), stop);
    } catch (const std::bad_alloc &) {
        // What was built so far is freed by now: go on as without a file.
        read = {IniFile::ReadFault::OutOfMemory, {}, read.size};
        catalog = fromIni(IniFile());
    }
    // A stop during the key walk is noted only in the catalog's own m_read, which is overwritten
    // below, so it is carried over first.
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
    catalog.m_rows = count > 0 ? count + 1 : 1;
    if (count <= 0)
        return catalog;

    const IniFile &text = catalog.m_ini;
    const qsizetype from = text.keysStart("items");
    if (from < 0)
        return catalog;
    const qsizetype size = text.text().size();
    // A large catalog is read by two threads, the second from a line start
    // near the middle on; its part counts only when the first got there
    // without meeting the next section.
    const qsizetype split = size - from >= kSplitBytes ? text.lineStartAfter(from + (size - from) / 2) : size;

    std::atomic_bool secondAbandoned = false;
    Part first;
    Part second;
    std::exception_ptr secondFault;
    // The tables come from this thread's heap, where a repeated load finds
    // them again: a short-lived thread's heap gives its memory back to the
    // system when it is freed, and it would be faulted in anew each time.
    reserveTable(first.entries, count, size - from);
    if (split < size)
        reserveTable(second.entries, count, size - split);
    const auto readSecond = [&] {
        try {
            second.reachedEnd = readPart(text, split, size, count, stop, &secondAbandoned, second);
        } catch (...) {
            secondFault = std::current_exception();
        }
    };
    std::thread worker;
    if (split < size) {
        try {
            worker = std::thread(readSecond);
        } catch (const std::system_error &) {
            // No thread to be had: the second part after the first.
        }
    }
    try {
        first.reachedEnd = readPart(text, from, split, count, stop, nullptr, first);
    } catch (...) {
        secondAbandoned = true;
        if (worker.joinable())
            worker.join();
        throw;
    }
    if (split < size) {
        if (!first.reachedEnd || first.stopped)
            secondAbandoned = true;
        if (worker.joinable())
            worker.join();
        else if (!secondAbandoned)
            readSecond();
        if (secondFault)
            std::rethrow_exception(secondFault);
    }
    if (first.stopped || (first.reachedEnd && second.stopped)) {
        catalog.m_read.fault = IniFile::ReadFault::Stopped;
        return catalog;
    }
    bool ascending = first.ascending;
    if (first.reachedEnd && !second.entries.empty()) {
        ascending = ascending && second.ascending
                    && (first.entries.empty() || first.entries.back().id < second.entries.front().id);
        first.entries.insert(first.entries.end(), second.entries.begin(), second.entries.end());
    }
    auto &entries = catalog.m_entries;
    entries = std::move(first.entries);
    catalog.m_inFileOrder = ascending;
    if (!ascending) {
        // Keys out of order or repeated: sort, keeping the first of equal keys.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.id < b.id; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const Entry &a, const Entry &b) { return a.id == b.id; }),
                      entries.end());
    }
    entries.shrink_to_fit(); // only copies when the file held fewer items than it said
    return catalog;
}

// Returns null for row 0, negative rows and items the file does not name. The pointer leads into
// m_entries and is good only as long as that vector is unchanged.
const Catalog::Entry *Catalog::find(int row) const noexcept
{
    if (row <= 0 || m_entries.empty())
        return nullptr;
    const auto id = std::uint32_t(row);
    // Gapless files hold item r at index r - 1.
    const size_t guess = size_t(row) - 1;
    // With IDs 1, 2 and 4, row 2 is found here at index 1. Row 4 guesses index 3, past the end,
    // and is left to the binary search.
    if (guess < m_entries.size() && m_entries[guess].id == id)
        return &m_entries[guess];
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

// When it returns false, span is left as it was.
bool Catalog::nameSpan(int row, IniFile::Span &span) const noexcept
{
    const Entry *entry = find(row);
    if (!entry)
        return false;
    span = {entry->offset(), qsizetype(entry->length)};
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
    // A row within the count but without an entry is a gap in the file. It gets this text, while
    // rows outside the table get an empty string.
    if (!nameSpan(row, span))
        return QStringLiteral("Error!");
    return m_ini.decode(span);
}

// Starts at the given row itself, and anything below 1 is taken as 1. With IDs 2 and 5, row 3
// gives 5 and row 6 gives 0, meaning none.
int Catalog::firstRowWithName(int row) const noexcept
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::uint32_t(std::max(row, 1)),
                                     [](const Entry &e, std::uint32_t v) { return e.id < v; });
    return it != m_entries.end() && int(it->id) < m_rows ? int(it->id) : 0;
}

// Call it only when m_inFileOrder holds, as the binary search needs ascending offsets.
int Catalog::rowAtTextOffset(qsizetype offset) const noexcept
{
    // In file order the entries are sorted by offset too: the last one
    // starting at or before `offset`.
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), offset,
                                     [](qsizetype v, const Entry &e) { return v < e.offset(); });
    if (it == m_entries.begin())
        return 0;
    const Entry &entry = *(it - 1);
    // The end is exclusive: a name at offset 10 with length 4 covers 10 to 13. An offset between
    // names, such as in a key, gives 0, and an empty name covers nothing.
    return offset < entry.offset() + qsizetype(entry.length) ? int(entry.id) : 0;
}

// The notice states the file's bound in whole GiB.
static_assert(IniFile::kMaxFileBytes % (qint64(1) << 30) == 0);

// The texts are fragments without a capital or a full stop, because notice() sets them inside its
// own sentence.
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
        return QCoreApplication::translate("Catalog", "это не обычный файл, а папка, канал или устройство");
    case F::TooLarge:
        return QCoreApplication::translate("Catalog", "файл больше %1 ГиБ (%2 байт)")
            .arg(QString::number(IniFile::kMaxFileBytes >> 30), QString::number(m_read.size));
    case F::OutOfMemory:
        return QCoreApplication::translate("Catalog", "не хватило памяти, чтобы его загрузить");
    case F::Stopped:
        return QCoreApplication::translate("Catalog", "чтение прервано");
    }
    return {};
}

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
    // Reached only when the count was a readable integer, since the other two cases have returned
    // by now.
    if (isCapped())
        return QStringLiteral("itemscount=%1 is more than the %2 items the program loads")
            .arg(QString::number(m_requested), QString::number(kMaxCount));
    return {};
}

QString Catalog::notice() const
{
    const QString where = m_path.isEmpty() ? QStringLiteral("items.ini") : m_path;
    // A read fault goes before any remark on the count, which says nothing about a file that was
    // not loaded.
    if (m_read.fault != IniFile::ReadFault::None) {
        return QCoreApplication::translate("Catalog", "Каталог предметов не загружен: %1.\n%2\n"
                                                      "В списке предметов только предмет 1, «Error!».")
            .arg(readFaultReason(), where);
    }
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
        // Both values go into a single arg() call, which fills the places in one pass. With
        // chained calls, a "%2" inside the path would be taken for a place to fill.
        return QCoreApplication::translate("Catalog", "В файле %1 указано itemscount=%2, а это не целое число. "
                                                      "Загружен только предмет 1.")
            .arg(where, shown);
    }
    }
    if (isCapped()) {
        return QCoreApplication::translate("Catalog", "В файле %1 указано itemscount=%2, а программа загружает "
                                                      "не больше %3 предметов. Загружены предметы с 1 по %3.")
            .arg(where, QString::number(m_requested), QString::number(kMaxCount));
    }
    // An empty string means there is nothing to tell the user.
    return {};
}
