/*
 * Finds shop files under a folder and keeps a searchable index of the items they use. walk() hands
 * each path to a visitor, with a note when it cannot be read as a shop; readShop() and skipped()
 * make the ScannedFile that Index::put() stores. For a search, itemsFor() turns typed text into
 * item ids and Index::find() returns their uses by file path and place in the text. The index
 * keeps each file's uses sorted by item, which find() relies on, and a file keeps its slot number
 * until it is removed or the index is cleared.
 */
#include "core/ShopFolder.h"

#include "core/AppError.h"
#include "core/Catalog.h"
#include "core/MultisellReader.h"
#include "core/NameSearch.h"
#include "core/ShopXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <set>
#include <utility>

#include <cerrno>
#include <sys/stat.h>

namespace shopfolder {

namespace {

// A missing attribute and one that is no whole number both give kNotANumber: "12" gives 12, "+5"
// does not count.
std::int64_t numberOf(const shopxml::Attributes &attributes, QStringView name)
{
    const shopxml::Attribute *attribute = shopxml::findAttribute(attributes, name);
    if (!attribute)
        return kNotANumber;
    const std::optional<qint64> n = shopcheck::wholeNumber(attribute->value);
    return n ? std::int64_t(*n) : kNotANumber;
}

// Collects the uses of a list, and where it starts.
class UseHandler : public shopxml::Handler
{
public:
    // Fills the caller's list directly, so the uses found before an XML fault remain there when
    // reading stops.
    UseHandler(const QString &text, std::vector<Use> &uses) : m_lines(text), m_uses(uses) {}

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        ++m_depth;
        if (m_depth == 1) {
            if (name != u"list")
                return false;
            // `end - 1` is the last character of the start tag, so for a tag spread over several
            // lines this is the line on which it closes.
            listLine = int(m_lines.at(end - 1).first);
            return true;
        }
        if (name == u"item") {
            // Entries are counted even when their id is no number; the number is remembered for
            // the ingredients and productions that follow.
            ++entries;
            m_entry = numberOf(attributes, u"id");
            return true;
        }
        const bool production = name == u"production";
        if (!production && name != u"ingredient")
            return true;
        const std::int64_t id = numberOf(attributes, u"id");
        // An id that does not fit 32 bits, such as 3000000000, is left out, since the index could
        // not hold it. Zero and negative ids are kept and can be searched for.
        if (id == kNotANumber || id < std::numeric_limits<std::int32_t>::min()
            || id > std::numeric_limits<std::int32_t>::max())
            return true;
        const auto [line, column] = m_lines.at(begin);
        Use use;
        use.item = std::int32_t(id);
        use.line = std::int32_t(line);
        use.column = std::int32_t(column);
        use.entry = m_entry;
        // A bad count or enchant does not drop the use; it is stored as kNotANumber.
        use.count = numberOf(attributes, u"count");
        use.enchant = numberOf(attributes, u"enchant");
        use.role = production ? Role::Production : Role::Ingredient;
        m_uses.push_back(use);
        return true;
    }

    void endElement(QStringView name, qsizetype) override
    {
        // Tested before the depth goes down, so it matches an `item` directly under the root. Uses
        // after it belong to no entry until the next one starts.
        if (m_depth == 2 && name == u"item")
            m_entry = kNotANumber;
        --m_depth;
    }

    int listLine = 0;
    qsizetype entries = 0;

private:
    shopxml::Lines m_lines;
    std::vector<Use> &m_uses;
    int m_depth = 0;
    std::int64_t m_entry = kNotANumber;
};

// Stands for "not a number" in the 32-bit fields of a Posting, so this one value cannot be stored
// as a real number.
constexpr std::int32_t kNarrowNaN = std::numeric_limits<std::int32_t>::min();

// Values outside the range become "not a number" and are not cut off: 5 stays 5, while 3000000000
// comes back from widen() as kNotANumber.
std::int32_t narrow(std::int64_t n) noexcept
{
    return n > kNarrowNaN && n <= std::numeric_limits<std::int32_t>::max() ? std::int32_t(n) : kNarrowNaN;
}

std::int64_t widen(std::int32_t n) noexcept
{
    return n == kNarrowNaN ? kNotANumber : n;
}

// Gives a file one spelling, needed because the index finds files by path: "/a/../b/x.xml" becomes
// "/b/x.xml". Links are not resolved.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString roleName(Role role)
{
    return role == Role::Production ? QStringLiteral("production") : QStringLiteral("ingredient");
}

bool isShopFileName(QStringView path)
{
    return path.endsWith(u".xml", Qt::CaseInsensitive);
}

// Makes a row without uses, so the file can be listed with its note but gives no hits.
ScannedFile skipped(const QString &path, const QString &note)
{
    ScannedFile out;
    out.row.path = absolute(path);
    out.row.kind = FileRow::Kind::Skipped;
    out.row.error = note;
    return out;
}

// AppError and lack of memory end up in the row and not with the caller, so one bad file does not
// break off a scan.
ScannedFile readShop(const QString &path, const Catalog *catalog)
{
    ScannedFile out;
    FileRow &row = out.row;
    row.path = absolute(path);
    const QFileInfo info(row.path);
    // Taken before the contents are read, so a file changed during the read carries the older
    // time. The size is replaced below by the number of bytes really read.
    row.lastChange = info.lastModified();
    row.size = info.size();
    try {
        const QByteArray bytes = multisell::readDocumentFile(row.path);
        row.size = bytes.size();
        // What the editor would show: the ID and the description, or why it
        // would refuse the file.
        const multisell::OpenedShop opened = multisell::readDocument(bytes, row.path);
        row.shopId = opened.shopId;
        row.description = opened.description;
        multisell::TextFault fault;
        // The handler and the checks need the text itself, so the bytes are decoded here too; line
        // and column numbers refer to this text.
        const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
        if (!text)
            throw AppError(QStringLiteral("%1:%2: %3").arg(fault.line).arg(fault.column).arg(fault.reason));
        UseHandler handler(*text, out.uses);
        if (const std::optional<shopxml::Fault> xmlFault = shopxml::read(*text, handler)) {
            // Our own layout opens even when its text is not well-formed: the
            // uses before the fault still count.
            row.error = QCoreApplication::translate("ShopFolder", "XML с ошибкой: %1").arg(xmlFault->message);
        }
        row.listLine = handler.listLine;
        row.entries = handler.entries;
        // Without a catalog there is nothing to check ids against, and the row keeps no findings.
        if (catalog) {
            const shopcheck::Counts counts =
                shopcheck::check(*text, *catalog, kMaxFindings, [&row](shopcheck::Finding &&finding) {
                    if (finding.severity == shopcheck::Severity::Warning)
                        row.findings.append(std::move(finding));
                });
            // Counts all the warnings, so it can be larger than the list of findings, which stops
            // at kMaxFindings.
            row.warnings = counts.warnings;
        }
    } catch (const AppError &error) {
        row.kind = FileRow::Kind::Error;
        row.error = error.message();
        // Drops what was gathered before the failure, so a row marked Error never yields hits.
        out.uses.clear();
    } catch (const std::bad_alloc &) {
        row.kind = FileRow::Kind::Error;
        row.error = QCoreApplication::translate("ShopFolder", "Не хватает памяти");
        out.uses.clear();
    }
    out.uses.shrink_to_fit();
    return out;
}

// Visits a folder's files before its subfolders, which wait on a stack, so deep trees use no
// recursion. Returns true only when everything was visited; a visitor that returns false or a set
// `stop` ends the walk with false.
bool walk(const QString &folder, const std::function<bool(const QString &, const QString &)> &visit,
          const std::atomic_bool *stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    // Device and inode identify a folder whatever path leads to it, which ends loops made by
    // links.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<QString> pending{absolute(folder)};
    bool first = true;
    while (!pending.empty()) {
        const QString dir = std::move(pending.back());
        pending.pop_back();
        struct stat st {};
        const bool listed = ::stat(QFile::encodeName(dir).constData(), &st) == 0;
        // When stat() succeeded, errno says nothing; the only trouble left is then that the path
        // is no folder.
        const int error = listed ? ENOTDIR : errno;
        // Only the starting folder is reported. One found later that has since vanished is passed
        // over and the walk goes on.
        if (!listed || !S_ISDIR(st.st_mode)) {
            if (first && !visit(dir, QCoreApplication::translate("ShopFolder", "Папка не читается: %1").arg(systemReason(error))))
                return false;
            first = false;
            continue;
        }
        first = false;
        // Also true for a second link to the same folder without any loop, so its files are
        // visited once.
        if (!seen.insert({st.st_dev, st.st_ino}).second) {
            if (!visit(dir, QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу в уже просмотренную папку")))
                return false;
            continue;
        }
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        std::vector<QString> subfolders;
        for (const QFileInfo &entry : entries) {
            if (stopped())
                return false;
            const QString path = entry.absoluteFilePath();
            const QByteArray name = QFile::encodeName(path);
            struct stat target {};
            // stat() follows links, so a linked folder or file is treated below as what it points
            // to.
            if (::stat(name.constData(), &target) != 0) {
                const int statError = errno;
                if (!isShopFileName(path))
                    continue;
                // A link to nothing is read, and so said as the reader says it.
                const QString note = statError == ELOOP ? QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу") : QString();
                if (!visit(path, note))
                    return false;
                continue;
            }
            // Comes before the name check, so a folder called "x.xml" is entered and not read as a
            // shop.
            if (S_ISDIR(target.st_mode)) {
                subfolders.push_back(path);
                continue;
            }
            if (!isShopFileName(path))
                continue;
            // An empty note tells the visitor that this is a file to read; any other text is the
            // reason to skip it. Opening a FIFO could block, so its type is settled here.
            const QString note = S_ISREG(target.st_mode)
                                     ? QString()
                                     : QCoreApplication::translate("ShopFolder", "Пропущено: не обычный файл (FIFO, сокет или устройство)");
            if (!visit(path, note))
                return false;
        }
        // Depth first, in name order: the stack takes them last first.
        std::reverse(subfolders.begin(), subfolders.end());
        for (QString &subfolder : subfolders)
            pending.push_back(std::move(subfolder));
    }
    return !stopped();
}

// A whole number is taken as an item id, with or without a catalog; anything else is searched as
// part of a name. "57" gives just 57, even if no such item exists.
std::vector<std::int32_t> itemsFor(QStringView text, const Catalog *catalog)
{
    std::vector<std::int32_t> items;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return items;
    if (const std::optional<qint64> n = shopcheck::wholeNumber(trimmed)) {
        // A number too large for an id gives no items and is not tried as a name.
        if (*n >= std::numeric_limits<std::int32_t>::min() && *n <= std::numeric_limits<std::int32_t>::max())
            items.push_back(std::int32_t(*n));
        return items;
    }
    if (!catalog)
        return items;
    const NameSearch search(*catalog, trimmed);
    if (search.isEmpty())
        return items;
    // Each search goes on one row after the last match, so the ids come out ascending and without
    // repeats.
    for (int row = search.findFrom(1); row > 0; row = search.findFrom(row + 1)) {
        items.push_back(row);
        // Stops at the last row, so findFrom() is not asked to start past the end.
        if (row >= catalog->rowCount())
            break;
    }
    return items;
}

// The total in m_uses must go down before the list is emptied, while its size is still known.
// Shrinking gives the memory back, which clear() alone does not.
void Index::dropUses(int slot)
{
    Slot &s = m_files[size_t(slot)];
    m_uses -= qsizetype(s.uses.size());
    s.uses.clear();
    s.uses.shrink_to_fit();
}

// A path already known keeps its slot and has its contents replaced; a new one takes a slot freed
// by remove() before the list grows. `added`, when given, tells the two cases apart.
int Index::put(ScannedFile &&file, bool *added)
{
    int slot = slotOf(file.row.path);
    if (added)
        *added = slot < 0;
    if (slot >= 0) {
        // Takes the old uses off the total, or reading a file again would count it twice.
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
    // Must come before the next line, which moves the path away with the row.
    m_byPath.insert(file.row.path, slot);
    s.row = std::move(file.row);
    s.uses.reserve(file.uses.size());
    for (const Use &use : file.uses)
        s.uses.push_back({use.item, use.line, use.column, narrow(use.entry), use.count, narrow(use.enchant), use.role});
    // Stable: a file's uses of one item stay in document order.
    std::stable_sort(s.uses.begin(), s.uses.end(),
                     [](const Posting &a, const Posting &b) { return a.item < b.item; });
    m_uses += qsizetype(s.uses.size());
    return slot;
}

// The slot is emptied and noted as free, not erased from the list, so the numbers of other files
// stay valid. Returns the freed slot, or -1 for a path not in the index.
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

// Hits are grouped by file in path order and sorted by line and column within it, whatever the
// order of `items`.
std::vector<Index::Hit> Index::find(const std::vector<std::int32_t> &items) const
{
    std::vector<Hit> hits;
    std::vector<std::int32_t> wanted = items;
    std::sort(wanted.begin(), wanted.end());
    // Without this, an id given twice would yield its hits twice in the branch for few items.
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
        // Postings are turned back into Use here, so callers see kNotANumber and never the 32-bit
        // marker.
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
        // Marks where this file's hits begin, so the sort below leaves those of earlier files
        // alone.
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
