#include "core/folder/ShopFolder.h"

#include "core/base/AppError.h"
#include "core/catalog/Catalog.h"
#include "core/format/MultisellReader.h"
#include "core/catalog/NameSearch.h"
#include "core/xml/ShopXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace shopfolder {

namespace {

template <qsizetype N>
std::int64_t numberOf(const shopxml::Attributes &attributes, const char16_t (&name)[N])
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
    UseHandler(shopxml::Lines &lines, std::vector<Use> &uses) : m_lines(lines), m_uses(uses) {}

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        ++m_depth;
        if (m_depth == 1) {
            if (!shopxml::isName(name, u"list"))
                return false;
            listLine = int(m_lines.at(end - 1).first);
            return true;
        }
        if (shopxml::isName(name, u"item")) {
            ++entries;
            m_entry = numberOf(attributes, u"id");
            return true;
        }
        const bool production = shopxml::isName(name, u"production");
        if (!production && !shopxml::isName(name, u"ingredient"))
            return true;
        const std::int64_t id = numberOf(attributes, u"id");
        if (id == kNotANumber || id < std::numeric_limits<std::int32_t>::min()
            || id > std::numeric_limits<std::int32_t>::max())
            return true;
        const auto [line, column] = m_lines.at(begin);
        Use use;
        use.item = std::int32_t(id);
        use.line = std::int32_t(line);
        use.column = std::int32_t(column);
        use.entry = m_entry;
        use.count = numberOf(attributes, u"count");
        use.enchant = numberOf(attributes, u"enchant");
        use.role = production ? Role::Production : Role::Ingredient;
        m_uses.push_back(use);
        return true;
    }

    void endElement(QStringView name, qsizetype) override
    {
        if (m_depth == 2 && shopxml::isName(name, u"item"))
            m_entry = kNotANumber;
        --m_depth;
    }

    int listLine = 0;
    qsizetype entries = 0;

private:
    shopxml::Lines &m_lines;
    std::vector<Use> &m_uses;
    int m_depth = 0;
    std::int64_t m_entry = kNotANumber;
};

constexpr std::int32_t kNarrowNaN = std::numeric_limits<std::int32_t>::min();

std::int32_t narrow(std::int64_t n) noexcept
{
    return n > kNarrowNaN && n <= std::numeric_limits<std::int32_t>::max() ? std::int32_t(n) : kNarrowNaN;
}

std::int64_t widen(std::int32_t n) noexcept
{
    return n == kNarrowNaN ? kNotANumber : n;
}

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

ScannedFile skipped(const QString &path, const QString &note)
{
    ScannedFile out;
    out.row.path = absolute(path);
    out.row.kind = FileRow::Kind::Skipped;
    out.row.error = note;
    return out;
}

namespace {

// Everything a file's row needs from one pass of the shop XML reader: the
// heading the editor would show, the uses and the checks' findings.
class ShopPass : public shopxml::RestartableHandler
{
public:
    ShopPass(const QString &text, const QString &path, const Catalog *catalog, ScannedFile &out)
        : m_text(text), m_path(path), m_catalog(catalog), m_out(out)
    {
        start();
    }

    bool startElement(QStringView name, qsizetype begin, qsizetype end, const shopxml::Attributes &attributes) override
    {
        m_heading->startElement(name, begin, end, attributes);
        const bool uses = m_uses->startElement(name, begin, end, attributes);
        const bool checks = !m_checker || m_checker->startElement(name, begin, end, attributes);
        return uses && checks;
    }

    void endElement(QStringView name, qsizetype begin) override
    {
        m_uses->endElement(name, begin);
        if (m_checker)
            m_checker->endElement(name, begin);
    }

    void comment(QStringView text) override { m_heading->comment(text); }
    void doctype() override { m_heading->doctype(); }
    void restart() override { start(); }

    const multisell::Heading &heading() const { return *m_heading; }
    const UseHandler &uses() const { return *m_uses; }
    shopcheck::Checker *checker() { return m_checker ? &*m_checker : nullptr; }

private:
    void start()
    {
        m_out.uses.clear();
        m_out.row.findings.clear();
        m_checker.reset();
        m_heading.emplace(m_path);
        m_lines.emplace(m_text);
        m_uses.emplace(*m_lines, m_out.uses);
        if (m_catalog) {
            m_checker.emplace(*m_lines, m_text, *m_catalog, kMaxFindings, [this](shopcheck::Finding &&finding) {
                if (finding.severity == shopcheck::Severity::Warning)
                    m_out.row.findings.append(std::move(finding));
            });
        }
    }

    const QString &m_text;
    const QString &m_path;
    const Catalog *m_catalog;
    ScannedFile &m_out;
    std::optional<multisell::Heading> m_heading;
    // One count of lines for the uses and the checks' findings.
    std::optional<shopxml::Lines> m_lines;
    std::optional<UseHandler> m_uses;
    std::optional<shopcheck::Checker> m_checker;
};

// The file read once: its text decoded and given to one pass. False when the
// document is not one that pass is sure of (not well-formed, a DOCTYPE, more
// comments before the list than ours); the steps below then decide.
bool readInOnePass(const QByteArray &bytes, const Catalog *catalog, ScannedFile &out)
{
    FileRow &row = out.row;
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    if (!text)
        return false;
    ShopPass pass(*text, row.path, catalog, out);
    const std::optional<shopxml::Fault> xmlFault = shopxml::read(*text, pass);
    if (xmlFault || !pass.heading().sure())
        return false;
    row.shopId = pass.heading().shopId();
    row.description = pass.heading().description();
    row.listLine = pass.uses().listLine;
    row.entries = pass.uses().entries;
    if (shopcheck::Checker *checker = pass.checker())
        row.warnings = checker->finish(std::nullopt).warnings;
    return true;
}

// The same row in the steps the editor and the checks take on their own:
// for the documents the one pass is not sure of.
void readInSteps(const QByteArray &bytes, const Catalog *catalog, ScannedFile &out)
{
    FileRow &row = out.row;
    out.uses.clear();
    row.findings.clear();
    // What the editor would show: the ID and the description, or why it
    // would refuse the file.
    const multisell::OpenedShop opened = multisell::readDocument(bytes, row.path);
    row.shopId = opened.shopId;
    row.description = opened.description;
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    if (!text)
        throw AppError(QStringLiteral("%1:%2: %3").arg(fault.line).arg(fault.column).arg(fault.reason));
    shopxml::Lines lines(*text);
    UseHandler handler(lines, out.uses);
    if (const std::optional<shopxml::Fault> xmlFault = shopxml::read(*text, handler)) {
        // Our own layout opens even when its text is not well-formed: the
        // uses before the fault still count.
        row.error = QCoreApplication::translate("ShopFolder", "XML с ошибкой: %1").arg(xmlFault->message);
    }
    row.listLine = handler.listLine;
    row.entries = handler.entries;
    if (catalog) {
        const shopcheck::Counts counts =
            shopcheck::check(*text, *catalog, kMaxFindings, [&row](shopcheck::Finding &&finding) {
                if (finding.severity == shopcheck::Severity::Warning)
                    row.findings.append(std::move(finding));
            });
        row.warnings = counts.warnings;
    }
}

// What went wrong with a file, as its row says it: no uses, no findings.
void failed(ScannedFile &out, const QString &why)
{
    out.row.kind = FileRow::Kind::Error;
    out.row.error = why;
    out.row.findings.clear();
    out.row.warnings = 0;
    out.uses.clear();
}

void readBytes(const QByteArray &bytes, const Catalog *catalog, detail::Passes passes, ScannedFile &out)
{
    try {
        if (passes == detail::Passes::InSteps || !readInOnePass(bytes, catalog, out))
            readInSteps(bytes, catalog, out);
    } catch (const AppError &error) {
        failed(out, error.message());
    } catch (const std::bad_alloc &) {
        failed(out, QCoreApplication::translate("ShopFolder", "Не хватает памяти"));
    }
    // In the index's order, sorted here on the reading thread rather than
    // where the index takes the file in.
    std::sort(out.uses.begin(), out.uses.end(), [](const Use &a, const Use &b) {
        return a.item != b.item ? a.item < b.item : a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    out.uses.shrink_to_fit();
}

} // namespace

ScannedFile readShop(const QString &path, const Catalog *catalog)
{
    ScannedFile out;
    FileRow &row = out.row;
    row.path = absolute(path);
    // What cannot be read is told by its name's own look.
    const auto unread = [&row] {
        const QFileInfo info(row.path);
        row.lastChange = info.lastModified();
        row.size = info.size();
    };
    QByteArray bytes;
    qint64 modified = 0;
    try {
        bytes = multisell::readDocumentFile(row.path, modified);
    } catch (const AppError &error) {
        unread();
        failed(out, error.message());
        return out;
    } catch (const std::bad_alloc &) {
        unread();
        failed(out, QCoreApplication::translate("ShopFolder", "Не хватает памяти"));
        return out;
    }
    // In UTC: a local time would have every reader take the C library's
    // lock on the time zone; the window shows it in local time.
    row.lastChange = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
    row.size = bytes.size();
    readBytes(bytes, catalog, detail::Passes::One, out);
    return out;
}

ScannedFile detail::readShopBytes(const QByteArray &bytes, const QString &path, const Catalog *catalog, Passes passes)
{
    ScannedFile out;
    out.row.path = path;
    out.row.size = bytes.size();
    readBytes(bytes, catalog, passes, out);
    return out;
}

namespace {

// A folder's entries by name, in QDir::Name's order (by UTF-16 code units),
// with the type the folder gives each (DT_UNKNOWN where it gives none).
struct FolderEntry
{
    QString name;
    unsigned char type;
};

using Folder = std::unique_ptr<DIR, int (*)(DIR *)>;

// The open folder's entries; the system's error number when reading them failed.
int listFolder(DIR *dir, std::vector<FolderEntry> &entries)
{
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entries.push_back({QFile::decodeName(name), entry->d_type});
    }
    const int error = errno;
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return error;
}

} // namespace

bool walk(const QString &folder, const std::function<bool(const QString &, const QString &)> &visit,
          const std::atomic_bool *stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto unreadable = [](int error) {
        return QCoreApplication::translate("ShopFolder", "Папка не читается: %1").arg(systemReason(error));
    };
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<QString> pending{absolute(folder)};
    std::vector<FolderEntry> entries;
    bool first = true;
    while (!pending.empty()) {
        const QString dir = std::move(pending.back());
        pending.pop_back();
        const QByteArray native = QFile::encodeName(dir);
        struct stat st {};
        const bool listed = ::stat(native.constData(), &st) == 0;
        const int error = listed ? ENOTDIR : errno;
        if (!listed || !S_ISDIR(st.st_mode)) {
            if (first && !visit(dir, unreadable(error)))
                return false;
            first = false;
            continue;
        }
        first = false;
        if (!seen.insert({st.st_dev, st.st_ino}).second) {
            if (!visit(dir, QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу в уже просмотренную папку")))
                return false;
            continue;
        }
        entries.clear();
        const Folder opened(::opendir(native.constData()), &::closedir);
        const int listError = opened ? listFolder(opened.get(), entries) : errno;
        if (listError != 0 && entries.empty()) {
            if (!visit(dir, unreadable(listError)))
                return false;
            continue;
        }
        const QString prefix = dir.endsWith(u'/') ? dir : dir + u'/';
        std::vector<QString> subfolders;
        for (const FolderEntry &entry : entries) {
            if (stopped())
                return false;
            const bool shopName = isShopFileName(entry.name);
            // A regular file or a folder as the folder tells it; what a link
            // points to, or an entry of no told type, is looked at.
            unsigned char type = entry.type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target {};
                if (::fstatat(::dirfd(opened.get()), QFile::encodeName(entry.name).constData(), &target, 0) != 0) {
                    const int statError = errno;
                    if (!shopName)
                        continue;
                    // A link to nothing is read, and so said as the reader says it.
                    const QString note = statError == ELOOP ? QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу") : QString();
                    if (!visit(prefix + entry.name, note))
                        return false;
                    continue;
                }
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_FIFO;
            }
            if (type == DT_DIR) {
                subfolders.push_back(prefix + entry.name);
                continue;
            }
            if (!shopName)
                continue;
            const QString note = type == DT_REG
                                     ? QString()
                                     : QCoreApplication::translate("ShopFolder", "Пропущено: не обычный файл (FIFO, сокет или устройство)");
            if (!visit(prefix + entry.name, note))
                return false;
        }
        // Depth first, in name order: the stack takes them last first.
        std::reverse(subfolders.begin(), subfolders.end());
        for (QString &subfolder : subfolders)
            pending.push_back(std::move(subfolder));
    }
    return !stopped();
}

int defaultThreads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {

// A worker yields to the thread that shows the files: five steps of "nice"
// below the rest of the program (Linux sets it per thread).
void lowerThisThreadsPriority()
{
#if defined(__linux__)
    const id_t thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(now + 5, 19));
#endif
}

// The files found so far and what is read of them, shared by the finder,
// the workers and the taker. Each file has a slot, written by the worker
// that reads it and then marked done; slots stay where they are while more
// are found (a deque), and go once taken.
class Shelf
{
public:
    struct Slot
    {
        Found found;
        std::optional<ScannedFile> file;
        std::exception_ptr fault; // what reading it threw (out of memory), for the taker to throw
        std::atomic_bool done{false};
    };

    Shelf(const Catalog *catalog, int threads, const std::atomic_bool *stop)
        : m_catalog(catalog), m_maxWorkers(std::max(1, threads)), m_stop(stop)
    {
    }

    // The finder's: one file more. False once the reading has stopped.
    bool put(Found &&found)
    {
        const std::lock_guard lock(m_mutex);
        if (m_quit)
            return false;
        m_slots.emplace_back().found = std::move(found);
        // A worker more while none is waiting for a file, up to the bound.
        if (m_idleWorkers == 0 && int(m_workers.size()) < m_maxWorkers) {
            ++m_running;
            m_workers.emplace_back([this] { work(); });
        }
        if (m_idleWorkers > 0 || m_takerWaits)
            m_more.notify_all();
        return true;
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_more.notify_all();
    }

    void quit()
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_more.notify_all();
    }

    // The taker's: the slot of file `i` once it is found, and how many are
    // found by then; null when there is none and will be none.
    Slot *slot(qsizetype i, qsizetype &found)
    {
        std::unique_lock lock(m_mutex);
        m_takerWaits = true;
        m_more.wait(lock, [&] { return m_quit || i < end() || m_closed; });
        m_takerWaits = false;
        if (m_quit || i >= end())
            return nullptr;
        found = end();
        return &m_slots[size_t(i - m_first)];
    }

    // The taker is done with the slots before `i`.
    void drop(qsizetype i)
    {
        const std::lock_guard lock(m_mutex);
        for (; m_first < i; ++m_first)
            m_slots.pop_front();
    }

    // Waits for the workers, once the finder has ended.
    void join()
    {
        for (std::thread &worker : m_workers) {
            if (worker.joinable())
                worker.join();
        }
    }

    bool stopped() const noexcept
    {
        return m_stop && m_stop->load(std::memory_order_relaxed);
    }

    // Waits until the slot of file `number` is read.
    void waitFor(qsizetype number, Slot &slot)
    {
        std::unique_lock lock(m_takerMutex);
        waitingOn.store(number);
        m_taker.wait(lock, [&slot] { return slot.done.load(); });
    }

private:
    qsizetype end() const { return m_first + qsizetype(m_slots.size()); }

    void work()
    {
        lowerThisThreadsPriority();
        for (;;) {
            Slot *slot = nullptr;
            qsizetype number = 0;
            {
                std::unique_lock lock(m_mutex);
                ++m_idleWorkers;
                m_more.wait(lock, [&] { return m_quit || m_next < end() || m_closed || stopped(); });
                --m_idleWorkers;
                if (stopped())
                    m_quit = true;
                if (m_quit || m_next >= end()) {
                    if (--m_running == 0)
                        markTheRest();
                    m_more.notify_all();
                    return;
                }
                number = m_next++;
                slot = &m_slots[size_t(number - m_first)];
            }
            const Found &found = slot->found;
            try {
                slot->file.emplace(found.note.isEmpty() ? shopfolder::readShop(found.path, m_catalog)
                                                        : skipped(found.path, found.note));
            } catch (...) {
                slot->fault = std::current_exception();
            }
            slot->done.store(true);
            if (waitingOn.load() == number)
                wakeTaker();
        }
    }

    void wakeTaker()
    {
        // Taken and let go, so that the taker is either waiting already or
        // will see the slot done before it waits.
        { const std::lock_guard lock(m_takerMutex); }
        m_taker.notify_all();
    }

    // The last worker to end marks what no one will read, so that a taker
    // waiting on one of those goes on. Under the lock.
    void markTheRest()
    {
        for (Slot &slot : m_slots)
            slot.done.store(true);
        wakeTaker();
    }

    const Catalog *m_catalog;
    const int m_maxWorkers;
    const std::atomic_bool *m_stop;
    std::mutex m_mutex;
    std::condition_variable m_more; // a file found, the end of the finding, or a stop
    std::deque<Slot> m_slots;
    qsizetype m_first = 0; // the number of m_slots.front()
    qsizetype m_next = 0;  // the next file for a worker
    int m_idleWorkers = 0; // waiting on m_more
    bool m_takerWaits = false;
    int m_running = 0;
    bool m_closed = false;
    bool m_quit = false;
    std::vector<std::thread> m_workers;
    // The slot the taker waits on, set before it looks at the slot, so that
    // a worker marking it done after that look sees it and wakes the taker
    // (a wake costs a system call: only that slot's is made).
    std::atomic<qsizetype> waitingOn{-1};
    std::mutex m_takerMutex;
    std::condition_variable m_taker;
};

} // namespace

bool readFiles(const Finder &find, const Catalog *catalog, const std::function<bool(ScannedFile &&)> &take,
               const std::atomic_bool *stop, int threads)
{
    Shelf shelf(catalog, threads, stop);
    std::exception_ptr findFault;
    std::thread finder([&] {
        try {
            find([&shelf](Found &&found) { return shelf.put(std::move(found)); });
        } catch (...) {
            findFault = std::current_exception();
        }
        shelf.close();
    });
    // However the taking ends, the finder and the workers end before this
    // returns; what they threw is thrown here.
    const auto end = [&] {
        shelf.quit();
        finder.join();
        shelf.join();
    };
    // Files are read about in order: the taker waits for the one a run
    // ahead and then takes the run, so that it wakes once for many files.
    constexpr qsizetype kRun = 32;
    bool whole = true;
    try {
        qsizetype found = 0;
        for (qsizetype i = 0;; ++i) {
            Shelf::Slot *slot = shelf.slot(i, found);
            if (!slot) {
                whole = !shelf.stopped();
                break;
            }
            for (const qsizetype wanted : {std::min(i + kRun, found) - 1, i}) {
                if (slot->done.load())
                    break;
                Shelf::Slot *other = wanted == i ? slot : shelf.slot(wanted, found);
                if (!other)
                    break;
                shelf.waitFor(wanted, *other);
            }
            if (slot->fault)
                std::rethrow_exception(slot->fault);
            if (!slot->file || shelf.stopped() || !take(std::move(*slot->file))) {
                whole = false;
                break;
            }
            if (i % kRun == kRun - 1)
                shelf.drop(i + 1);
        }
    } catch (...) {
        end();
        throw;
    }
    end();
    if (findFault)
        std::rethrow_exception(findFault);
    return whole;
}

bool readFiles(const std::vector<Found> &files, const Catalog *catalog,
               const std::function<bool(ScannedFile &&)> &take, const std::atomic_bool *stop, int threads)
{
    return readFiles(
        [&files](const std::function<bool(Found &&)> &put) {
            for (const Found &file : files) {
                if (!put(Found(file)))
                    return;
            }
        },
        catalog, take, stop, threads);
}

std::vector<std::int32_t> itemsFor(QStringView text, const Catalog *catalog)
{
    std::vector<std::int32_t> items;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return items;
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
    for (int row = search.findFrom(1); row > 0; row = search.findFrom(row + 1)) {
        items.push_back(row);
        if (row >= catalog->rowCount())
            break;
    }
    return items;
}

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

std::vector<Index::Hit> Index::find(const std::vector<std::int32_t> &items) const
{
    std::vector<Hit> hits;
    std::vector<std::int32_t> wanted = items;
    std::sort(wanted.begin(), wanted.end());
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
