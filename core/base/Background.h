#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Work done off the user-interface thread: reading the catalog, opening and
// writing drafts, reading a folder of shops. The jobs run on the program's
// background threads (a pool of its own, never waited for when the program
// ends, so that a job hanging on a disk cannot hold the end up). Each owner
// has one Background: a job can be stopped (a flag it looks at between
// pieces of its work), and its calls back run on the owner's thread while
// the owner lives. When the owner goes, its jobs are stopped and waited for
// a bounded time; one still running after that goes on alone, reaching the
// owner no more and holding only what it shares with it.
class Background
{
public:
    class Job;
    using Work = std::function<void(Job &job)>;

    // Calls back to `owner` (may be null: then none are made); its going
    // waits at most `exitWait` for the jobs still running.
    Background(QObject *owner, std::chrono::milliseconds exitWait);
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // Starts `work` on a background thread. What it throws ends the job,
    // not the program: a job reports its own faults.
    std::shared_ptr<Job> start(Work work);
    // Sets the stop flag of every job running.
    void stopAll();
    // Waits at most `limit` until none of the jobs runs; true when none does.
    bool waitAll(std::chrono::milliseconds limit);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_exitWait;
};

class Background::Job
{
public:
    // For the work: set when the job is to stop.
    const std::atomic_bool &stopFlag() const noexcept { return m_stop; }
    bool stopped() const noexcept { return m_stop.load(std::memory_order_relaxed); }
    void stop() noexcept { m_stop.store(true, std::memory_order_relaxed); }

    // For the work: runs `call` on the owner's thread, queued; dropped when
    // the owner is gone first.
    void post(std::function<void()> call);

    // For the owner: whether the work has returned (what it wrote is then
    // the owner's to read), and waiting at most `limit` for it.
    bool done() const;
    bool wait(std::chrono::milliseconds limit);

private:
    friend class Background;
    explicit Job(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    std::atomic_bool m_stop{false};
    std::shared_ptr<Shared> m_shared;
    bool m_done = false; // under m_shared's mutex
};
