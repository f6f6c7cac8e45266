#include "core/base/Background.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

// What the owner and its jobs share: the way back to the owner, cleared when
// it goes, and the jobs running.
struct Background::Shared
{
    std::mutex mutex;
    std::condition_variable ended; // a job ended
    QObject *owner = nullptr;
    std::vector<Job *> running; // each kept alive by its thread until it ends
};

namespace {

// Made once and never destroyed: Qt's global pool would be waited for
// without a time limit when the application object goes. Room for a few
// jobs hanging on a disk without holding the others back.
QThreadPool &threads()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::max(16, QThread::idealThreadCount()));
        return made;
    }();
    return *pool;
}

} // namespace

Background::Background(QObject *owner, std::chrono::milliseconds exitWait)
    : m_shared(std::make_shared<Shared>()), m_exitWait(exitWait)
{
    m_shared->owner = owner;
}

Background::~Background()
{
    stopAll();
    waitAll(m_exitWait);
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

std::shared_ptr<Background::Job> Background::start(Work work)
{
    std::shared_ptr<Job> job(new Job(m_shared));
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->running.push_back(job.get());
    }
    threads().start(QRunnable::create([job, work = std::move(work)] {
        try {
            work(*job);
        } catch (...) {
            // The job's own to report (each catches what it can tell the
            // user of); one that escapes ends it, and the thread goes on.
        }
        Shared &shared = *job->m_shared;
        const std::lock_guard lock(shared.mutex);
        job->m_done = true;
        shared.running.erase(std::find(shared.running.begin(), shared.running.end(), job.get()));
        shared.ended.notify_all();
    }));
    return job;
}

void Background::stopAll()
{
    const std::lock_guard lock(m_shared->mutex);
    for (Job *job : m_shared->running)
        job->stop();
}

bool Background::waitAll(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->ended.wait_for(lock, limit, [this] { return m_shared->running.empty(); });
}

void Background::Job::post(std::function<void()> call)
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->owner)
        QMetaObject::invokeMethod(m_shared->owner, std::move(call), Qt::QueuedConnection);
}

bool Background::Job::done() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_done;
}

bool Background::Job::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->ended.wait_for(lock, limit, [this] { return m_done; });
}
