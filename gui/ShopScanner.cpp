#include "gui/ShopScanner.h"

#include "core/base/FileNames.h"
#include "core/catalog/Catalog.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"
#include "core/profile/LoaderRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

// Why the walk would skip the file at `path`, for a file told by the
// watcher: the same notes, so a row reads the same however it was found.
// What the file system has at `path`, by its own bytes: Qt's file info
// would take a name that is not UTF-8 for another file.
struct PathState
{
    bool exists = false; // a link to nothing too
    bool folder = false; // or a link to one
    qint64 size = 0;
    QDateTime lastChange; // in UTC, to the millisecond, as the readers give it
};

PathState pathState(const QString &path)
{
    const QByteArray native = filenames::toNative(path);
    PathState state;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return state;
    state.exists = true;
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return state;
    state.folder = S_ISDIR(st.st_mode);
    state.size = qint64(st.st_size);
    state.lastChange = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                      Qt::UTC);
    return state;
}

QString skipNote(const QString &path)
{
    struct stat st {};
    if (::stat(filenames::toNative(path).constData(), &st) != 0)
        return errno == ELOOP ? QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу") : QString();
    if (!S_ISREG(st.st_mode))
        return QCoreApplication::translate("ShopFolder", "Пропущено: не обычный файл (FIFO, сокет или устройство)");
    return {};
}

} // namespace

struct ShopScanner::Scan
{
    enum class Kind { Folder, Look } kind = Kind::Folder;
    QString folder;
    QHash<QString, Seen> seen;
    QStringList files;
    QStringList folders;
    std::shared_ptr<const Catalog> catalog;
    profile::Server server = profile::Server::Enchant;
    QString root; // the shops folder, '/' at its end
    std::shared_ptr<Background::Job> job;
    // Batches posted and not yet taken by the UI thread: the job posts the
    // next only once the last is taken, so the event loop is never handed
    // more than one batch between two of its other events.
    std::mutex mutex;
    std::condition_variable taken;
    int batches = 0;

    bool idle()
    {
        const std::lock_guard lock(mutex);
        return batches == 0;
    }

    // Waits until the batch before is taken or the job is stopped; then
    // posts the batch.
    template <typename Call>
    void postBatch(Background::Job &on, Call &&call)
    {
        {
            std::unique_lock lock(mutex);
            while (batches > 0 && !on.stopped())
                taken.wait_for(lock, std::chrono::milliseconds(50));
            if (on.stopped())
                return;
            ++batches;
        }
        on.post(std::forward<Call>(call));
    }

    void batchTaken()
    {
        const std::lock_guard lock(mutex);
        --batches;
        taken.notify_all();
    }
};

ShopScanner::ShopScanner(QObject *parent) : QObject(parent) {}

ShopScanner::~ShopScanner()
{
    cancel();
}

void ShopScanner::cancel()
{
    if (m_scan) {
        m_scan->job->stop();
        m_scan->taken.notify_all();
    }
    // The job stopped is no longer this scanner's: it is idle at once.
    m_scan.reset();
    m_busy = false;
}

void ShopScanner::scanFolder(const QString &folder)
{
    auto scan = std::make_shared<Scan>();
    scan->kind = Scan::Kind::Folder;
    scan->folder = folder;
    run(scan);
}

void ShopScanner::look(const QStringList &files, const QStringList &folders, const QHash<QString, Seen> &seen)
{
    auto scan = std::make_shared<Scan>();
    scan->kind = Scan::Kind::Look;
    scan->files = files;
    scan->folders = folders;
    scan->seen = seen;
    run(scan);
}

void ShopScanner::run(const std::shared_ptr<Scan> &scan)
{
    cancel();
    scan->catalog = m_catalog;
    scan->server = m_server;
    scan->root = m_root.endsWith(u'/') ? m_root : m_root + u'/';
    m_scan = scan;
    m_busy = true;
    // The job holds the scan; the scanner holds it while it is the current one.
    scan->job = m_background.start([this, scan](Background::Job &job) { work(scan, job, this); });
}

void ShopScanner::work(const std::shared_ptr<Scan> &held, Background::Job &job, ShopScanner *scanner)
{
    Scan &scan = *held;
    // Each call back holds the scan and checks that it is still the current one.
    const auto current = [scanner, held] { return scanner->m_scan == held; };
    job.post([scanner, current] {
        if (current())
            emit scanner->started(0); // counted as they are found
    });
    // The files are found (walked, or checked for) on the readers' own
    // thread while those found are read.
    std::atomic_int found{0};
    std::atomic_bool allFound{false};
    const shopfolder::Finder find = [&](const std::function<bool(shopfolder::Found &&)> &put) {
        QStringList gone;
        const auto add = [&](shopfolder::Found &&file) {
            // As the command line's --server: the server's checks, from the
            // file's place inside the shops folder.
            if (scan.server != profile::Server::Enchant && file.note.isEmpty()) {
                file.server = scan.server;
                file.relative = file.path.startsWith(scan.root) ? file.path.sliced(scan.root.size())
                                                                : QFileInfo(file.path).fileName();
            }
            if (!put(std::move(file)))
                return false;
            ++found;
            return true;
        };
        // The rows of `seen` under `folder`, or all of them for the folder read whole.
        const auto seenUnder = [&](const QString &folder) {
            if (scan.kind == Scan::Kind::Folder)
                return QHash<QString, Seen>();
            QHash<QString, Seen> under;
            const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
            for (auto it = scan.seen.cbegin(); it != scan.seen.cend(); ++it) {
                if (it.key().startsWith(prefix))
                    under.insert(it.key(), it.value());
            }
            return under;
        };
        // Walks `folder`, putting what is new or changed since `seen`; what the
        // walk did not meet of `seen` is gone, unless it was cut short.
        const auto walkFolder = [&](const QString &folder) {
            QHash<QString, Seen> unseen = seenUnder(folder);
            if (scan.kind == Scan::Kind::Look && !pathState(folder).folder) {
                gone += unseen.keys();
                return true;
            }
            bool putStopped = false;
            const bool whole = shopfolder::walk(
                folder,
                [&](shopfolder::Found &&file) {
                    const auto known = unseen.constFind(file.path);
                    if (known != unseen.cend()) {
                        const PathState now = pathState(file.path);
                        const bool same = file.note.isEmpty() && now.lastChange == known->lastChange
                                          && now.size == known->size;
                        unseen.erase(known);
                        if (same)
                            return true;
                    }
                    if (!add(std::move(file))) {
                        putStopped = true;
                        return false;
                    }
                    return true;
                },
                &job.stopFlag(),
                profile::takesEveryFile(scan.server) ? shopfolder::Names::EveryFile : shopfolder::Names::ShopFiles);
            if (whole)
                gone += unseen.keys();
            return !putStopped;
        };
        for (const QString &path : std::as_const(scan.files)) {
            const PathState state = pathState(path);
            if (!state.exists)
                gone << path;
            else if (state.folder) {
                if (!walkFolder(path))
                    return;
            } else if (!add({path, skipNote(path)}))
                return;
        }
        if (scan.kind == Scan::Kind::Folder)
            walkFolder(scan.folder);
        for (const QString &folder : std::as_const(scan.folders)) {
            if (!walkFolder(folder))
                return;
        }
        allFound = true;
        if (!gone.isEmpty()) {
            job.post([scanner, current, gone] {
                if (current())
                    emit scanner->removed(gone);
            });
        }
    };
    std::vector<shopfolder::ScannedFile> pending;
    // The first file goes at once, so that the window shows a row as soon as it can.
    auto lastPost = std::chrono::steady_clock::now() - std::chrono::milliseconds(kBatchMs);
    int done = 0;
    const auto flush = [&] {
        auto out = std::make_shared<std::vector<shopfolder::ScannedFile>>(std::move(pending));
        pending.clear();
        const int total = allFound ? std::max(done, found.load()) : 0;
        scan.postBatch(job, [scanner, current, out, done, total, held] {
            if (current())
                emit scanner->batch(*out, done, total);
            held->batchTaken();
        });
        lastPost = std::chrono::steady_clock::now();
    };
    bool outOfMemory = false;
    try {
        shopfolder::readFiles(
            find, scan.catalog.get(),
            [&](shopfolder::ScannedFile &&file) {
                pending.push_back(std::move(file));
                ++done;
                // A full batch waits for the one before; else the readers
                // go on gathering until the window has taken it.
                if (int(pending.size()) >= kMaxBatchFiles
                    || (std::chrono::steady_clock::now() - lastPost >= std::chrono::milliseconds(kBatchMs)
                        && scan.idle()))
                    flush();
                return !job.stopped();
            },
            &job.stopFlag());
        if (!pending.empty() && !job.stopped())
            flush();
    } catch (const std::bad_alloc &) {
        // The rows read so far stay; the reading ends as if cancelled.
        outOfMemory = true;
    }
    const bool cancelled = job.stopped() || outOfMemory;
    job.post([scanner, current, cancelled] {
        if (!current())
            return;
        scanner->m_busy = false;
        scanner->m_scan.reset();
        emit scanner->finished(cancelled);
    });
}
