/*
 * Collects shop file paths, reads them on a detached thread and reports through queued signals.
 * Each public request fills a Job and passes it to run(), which retires the previous job and
 * starts a worker. The worker lists what to read, then posts the start, any gone paths, the
 * batches and the end, in that order. Posts go through the Relay, shared by scanner and workers,
 * and act only while their job is still m_job. That pointer is touched on the scanner's thread
 * alone, so it needs no lock.
 */
#include "gui/ShopScanner.h"

#include "core/Catalog.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The way back to the scanner: cleared when it goes, under the lock, so that
// a worker still running posts nothing to a scanner destroyed.
struct ShopScanner::Relay
{
    std::mutex mutex;
    ShopScanner *target = nullptr;
    std::condition_variable idle;
    int running = 0;

    template <typename Call>
    void post(Call &&call)
    {
        // Held across the queuing itself: the destructor needs this mutex to clear the target, so
        // the target cannot go between the test and the call.
        const std::lock_guard lock(mutex);
        if (target)
            QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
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
    // The wait gives up the mutex, so a worker can still get through post() and lower the count.
    // After three seconds destruction goes on regardless; the worker's job keeps the Relay alive.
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
    // The job holds its own reference, so a later setCatalog() affects only later jobs.
    job->catalog = m_catalog;
    job->relay = m_relay;
    m_job = job;
    m_busy = true;
    {
        const std::lock_guard lock(m_relay->mutex);
        // Counted before the thread exists, so a destructor running right after sees it.
        ++m_relay->running;
    }
    // Each call from the worker checks that its job is still the current one.
    const auto current = [this, weak = std::weak_ptr<Job>(job)] { return m_job && m_job == weak.lock(); };
    // The worker itself reads no scanner member: it only passes the pointer into calls that run on
    // the scanner's thread.
    std::thread([job, current, this] {
        Relay &relay = *job->relay;
        const Catalog *catalog = job->catalog.get();
        // What to read, and what is gone.
        struct Item
        {
            QString path;
            QString note;
        };
        std::vector<Item> items;
        QStringList gone;
        if (job->kind == Job::Kind::Files) {
            for (const QString &path : std::as_const(job->files)) {
                // exists() follows links and is false for a dangling one; the link itself is still
                // there, so it is read rather than reported gone.
                if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                    items.push_back({path, QString()});
                else
                    gone << path;
            }
        } else {
            QHash<QString, Seen> unseen = job->seen;
            shopfolder::walk(
                job->folder,
                [&](const QString &path, const QString &note) {
                    const auto known = unseen.constFind(path);
                    // Each path met leaves `unseen`, so what remains after the walk is gone. A
                    // path with a note is always listed again, even if known.
                    if (job->kind == Job::Kind::Rescan && known != unseen.cend() && note.isEmpty()) {
                        const QFileInfo info(path);
                        const bool same = info.lastModified() == known->lastChange && info.size() == known->size;
                        unseen.erase(known);
                        if (same)
                            return true;
                    } else {
                        unseen.remove(path);
                    }
                    items.push_back({path, note});
                    return true;
                },
                &job->stop);
            if (job->kind == Job::Kind::Rescan)
                gone = unseen.keys();
        }
        const int total = int(items.size());
        // A stopped walk could leave unvisited paths in `gone`; cancel() also drops m_job, so
        // current() discards that list.
        relay.post([this, current, total, gone] {
            if (!current())
                return;
            emit started(total);
            if (!gone.isEmpty())
                emit removed(gone);
        });
        std::vector<shopfolder::ScannedFile> pending;
        auto lastPost = std::chrono::steady_clock::now();
        int done = 0;
        const auto flush = [&] {
            auto out = std::make_shared<std::vector<shopfolder::ScannedFile>>(std::move(pending));
            pending.clear();
            relay.post([this, current, out, done, total] {
                if (current())
                    emit batch(*out, done, total);
            });
            lastPost = std::chrono::steady_clock::now();
        };
        for (const Item &item : items) {
            if (job->stop)
                break;
            pending.push_back(item.note.isEmpty() ? shopfolder::readShop(item.path, catalog)
                                                  : shopfolder::skipped(item.path, item.note));
            ++done;
            // With 150 files read quickly, batches carry 64, 64 and 22, the last from the flush
            // after the loop. The time is checked only after a file is read.
            if (int(pending.size()) >= kBatchFiles
                || std::chrono::steady_clock::now() - lastPost > std::chrono::milliseconds(kBatchMs))
                flush();
        }
        if (!pending.empty())
            flush();
        const bool cancelled = job->stop;
        relay.post([this, current, cancelled] {
            if (!current())
                return;
            // State is reset before the signal, so a slot may start another job at once without it
            // being wiped here.
            m_busy = false;
            m_job.reset();
            emit finished(cancelled);
        });
        const std::lock_guard lock(relay.mutex);
        --relay.running;
        relay.idle.notify_all();
    }).detach();
}
