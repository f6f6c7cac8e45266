#include "gui/ShopScanner.h"

#include "core/catalog/Catalog.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// The way back to the scanner: cleared when it goes, under the lock, so that
// a worker still running posts nothing to a scanner destroyed.
struct ShopScanner::Relay
{
    std::mutex mutex;
    ShopScanner *target = nullptr;
    std::condition_variable idle;
    int running = 0;
    // Batches posted and not yet taken by the UI thread: a worker posts the
    // next only once the last is taken, so the event loop is never handed
    // more than one batch between two of its other events.
    int batches = 0;
    std::condition_variable taken;

    template <typename Call>
    void post(Call &&call)
    {
        const std::lock_guard lock(mutex);
        if (target)
            QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
    }

    // Waits until the batch before is taken, the job is stopped or the
    // scanner is gone; then posts the batch.
    template <typename Call>
    void postBatch(const std::atomic_bool &stop, Call &&call)
    {
        std::unique_lock lock(mutex);
        while (batches > 0 && target && !stop)
            taken.wait_for(lock, std::chrono::milliseconds(50));
        if (!target || stop)
            return;
        ++batches;
        QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
    }

    void batchTaken()
    {
        const std::lock_guard lock(mutex);
        --batches;
        taken.notify_all();
    }
};

struct ShopScanner::Job
{
    enum class Kind { Folder, Rescan, Files } kind = Kind::Folder;
    QString folder;
    QHash<QString, Seen> seen;
    QStringList files;
    std::shared_ptr<const Catalog> catalog;
    std::atomic_bool stop{false};
    std::shared_ptr<Relay> relay;
};

ShopScanner::ShopScanner(QObject *parent) : QObject(parent), m_relay(std::make_shared<Relay>())
{
    m_relay->target = this;
}

ShopScanner::~ShopScanner()
{
    cancel();
    std::unique_lock lock(m_relay->mutex);
    m_relay->target = nullptr;
    // A worker ends within one file once stopped; it is not waited for longer.
    m_relay->idle.wait_for(lock, std::chrono::seconds(3), [this] { return m_relay->running == 0; });
}

void ShopScanner::cancel()
{
    if (m_job)
        m_job->stop = true;
    m_job.reset();
    // The job stopped is no longer this scanner's: it is idle at once.
    m_busy = false;
    m_relay->taken.notify_all();
}

void ShopScanner::scanFolder(const QString &folder)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Folder;
    job->folder = folder;
    run(std::move(job));
}

void ShopScanner::rescan(const QString &folder, const QHash<QString, Seen> &seen)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Rescan;
    job->folder = folder;
    job->seen = seen;
    run(std::move(job));
}

void ShopScanner::readFiles(const QStringList &paths)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Files;
    job->files = paths;
    run(std::move(job));
}

void ShopScanner::run(std::shared_ptr<Job> job)
{
    cancel();
    job->catalog = m_catalog;
    job->relay = m_relay;
    m_job = job;
    m_busy = true;
    {
        const std::lock_guard lock(m_relay->mutex);
        ++m_relay->running;
    }
    // Each call from the worker checks that its job is still the current one.
    const auto current = [this, weak = std::weak_ptr<Job>(job)] { return m_job && m_job == weak.lock(); };
    std::thread([job, current, this] {
        Relay &relay = *job->relay;
        relay.post([this, current] {
            if (current())
                emit started(0); // counted as they are found
        });
        // The files are found (walked, or checked for) on the readers' own
        // thread while those found are read.
        std::atomic_int found{0};
        std::atomic_bool allFound{false};
        const shopfolder::Finder find = [&](const std::function<bool(shopfolder::Found &&)> &put) {
            QStringList gone;
            const auto add = [&](const QString &path, const QString &note) {
                if (!put({path, note}))
                    return false;
                ++found;
                return true;
            };
            if (job->kind == Job::Kind::Files) {
                for (const QString &path : std::as_const(job->files)) {
                    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                        gone << path;
                    else if (!add(path, QString()))
                        return;
                }
            } else {
                QHash<QString, Seen> unseen = job->seen;
                const bool whole = shopfolder::walk(
                    job->folder,
                    [&](const QString &path, const QString &note) {
                        const auto known = unseen.constFind(path);
                        if (job->kind == Job::Kind::Rescan && known != unseen.cend() && note.isEmpty()) {
                            const QFileInfo info(path);
                            const bool same = info.lastModified() == known->lastChange && info.size() == known->size;
                            unseen.erase(known);
                            if (same)
                                return true;
                        } else {
                            unseen.remove(path);
                        }
                        return add(path, note);
                    },
                    &job->stop);
                // What a walk cut short did not see is not gone.
                if (job->kind == Job::Kind::Rescan && whole)
                    gone = unseen.keys();
            }
            allFound = true;
            if (!gone.isEmpty()) {
                relay.post([this, current, gone] {
                    if (current())
                        emit removed(gone);
                });
            }
        };
        std::vector<shopfolder::ScannedFile> pending;
        auto lastPost = std::chrono::steady_clock::now();
        int done = 0;
        const auto flush = [&] {
            auto out = std::make_shared<std::vector<shopfolder::ScannedFile>>(std::move(pending));
            pending.clear();
            const int total = allFound ? std::max(done, found.load()) : 0;
            relay.postBatch(job->stop, [this, current, out, done, total] {
                if (current())
                    emit batch(*out, done, total);
                m_relay->batchTaken();
            });
            lastPost = std::chrono::steady_clock::now();
        };
        bool outOfMemory = false;
        try {
            shopfolder::readFiles(
                find, job->catalog.get(),
                [&](shopfolder::ScannedFile &&file) {
                    pending.push_back(std::move(file));
                    ++done;
                    if (int(pending.size()) >= kBatchFiles
                        || std::chrono::steady_clock::now() - lastPost > std::chrono::milliseconds(kBatchMs))
                        flush();
                    return !job->stop;
                },
                &job->stop);
            if (!pending.empty() && !job->stop)
                flush();
        } catch (const std::bad_alloc &) {
            // The rows read so far stay; the reading ends as if cancelled.
            outOfMemory = true;
        }
        const bool cancelled = job->stop || outOfMemory;
        relay.post([this, current, cancelled] {
            if (!current())
                return;
            m_busy = false;
            m_job.reset();
            emit finished(cancelled);
        });
        const std::lock_guard lock(relay.mutex);
        --relay.running;
        relay.idle.notify_all();
    }).detach();
}
