#include "gui/DraftKeeper.h"

#include "core/base/AppError.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

struct DraftKeeper::Writer
{
    struct Job
    {
        ShopDraft state;
        std::optional<ShopDraft> savedState;
    };

    std::mutex mutex;
    std::condition_variable wake; // a job or the stop
    std::condition_variable idle; // a job done
    std::shared_ptr<DraftStore> store;
    std::optional<Job> pending;
    bool busy = false;
    bool stop = false;
    bool lastOk = true;
    DraftKeeper *keeper = nullptr; // told of failures while it lives
    std::thread thread;
};

DraftKeeper::DraftKeeper(State state, QObject *parent)
    : QObject(parent)
    , m_state(std::move(state))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DraftKeeper::flush);
}

DraftKeeper::~DraftKeeper()
{
    if (!m_writer)
        return;
    const bool done = waitIdle(kExitWait);
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->keeper = nullptr;
        m_writer->stop = true;
    }
    m_writer->wake.notify_all();
    // Idle, it ends at once; a write that hangs on the disk is left to the
    // system, which ends it with the program.
    if (done)
        m_writer->thread.join();
    else
        m_writer->thread.detach();
}

void DraftKeeper::adopt(std::unique_ptr<DraftStore> store)
{
    if (m_writer || !store)
        return; // one store a run
    m_store = std::move(store);
    auto writer = std::make_shared<Writer>();
    writer->store = m_store;
    writer->keeper = this;
    try {
        writer->thread = std::thread(&DraftKeeper::run, writer);
    } catch (const std::system_error &error) { // no thread to be had
        failed(QString::fromLocal8Bit(error.what()));
        return;
    }
    m_writer = std::move(writer);
    if (m_changedBeforeStore)
        m_timer.start();
    m_changedBeforeStore = false;
}

void DraftKeeper::run(const std::shared_ptr<Writer> &writer)
{
    std::unique_lock lock(writer->mutex);
    for (;;) {
        writer->wake.wait(lock, [&] { return writer->pending || writer->stop; });
        if (!writer->pending)
            return; // stopped
        const Writer::Job job = std::move(*writer->pending);
        writer->pending.reset();
        writer->busy = true;
        lock.unlock();

        QString error;
        try {
            if (!isUnsaved(job.state, job.savedState))
                writer->store->remove();
            else
                writer->store->save(job.state);
        } catch (const AppError &e) {
            error = e.message();
        } catch (const std::bad_alloc &) {
            error = systemReason(ENOMEM);
        }

        lock.lock();
        writer->busy = false;
        writer->lastOk = error.isEmpty();
        if (!error.isEmpty() && writer->keeper) {
            DraftKeeper *keeper = writer->keeper;
            // Posted while the keeper is known to live; dropped if it goes first.
            QMetaObject::invokeMethod(keeper, [keeper, error] { keeper->failed(error); }, Qt::QueuedConnection);
        }
        writer->idle.notify_all();
    }
}

void DraftKeeper::failed(const QString &reason)
{
    if (m_told)
        return;
    m_told = true;
    emit notKept(reason);
}

std::optional<ShopDraft> DraftKeeper::recoverable() const
{
    return m_store ? m_store->recoverable() : std::nullopt;
}

void DraftKeeper::discardRecovered()
{
    if (m_store)
        m_store->discardRecovered();
}

void DraftKeeper::leaveRecovered()
{
    if (m_store)
        m_store->leaveRecovered();
}

std::vector<DraftStore::SetAside> DraftKeeper::setAside() const
{
    return m_store ? m_store->setAside() : std::vector<DraftStore::SetAside>();
}

void DraftKeeper::changed()
{
    if (!m_writer) {
        m_changedBeforeStore = true;
        return;
    }
    // Not restarted by later changes: steady typing is saved every second.
    if (!m_timer.isActive())
        m_timer.start();
}

void DraftKeeper::saved()
{
    m_savedState = withoutTime(m_state());
    flush();
}

void DraftKeeper::setSavedState(std::optional<ShopDraft> state)
{
    if (state)
        state = withoutTime(*state);
    m_savedState = std::move(state);
    flush();
}

void DraftKeeper::flush()
{
    m_timer.stop();
    if (!m_writer)
        return;
    // Copying the state shares its strings; the comparison with the saved
    // state and the JSON are the writer's.
    Writer::Job job{withoutTime(m_state()), m_savedState};
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->pending = std::move(job);
    }
    m_writer->wake.notify_one();
}

bool DraftKeeper::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_writer->mutex);
    return m_writer->idle.wait_for(lock, limit, [&] { return !m_writer->pending && !m_writer->busy; });
}

bool DraftKeeper::finish(std::chrono::milliseconds limit)
{
    if (!m_writer)
        return true;
    if (!waitIdle(limit))
        return false;
    const std::lock_guard lock(m_writer->mutex);
    return m_writer->lastOk;
}

bool DraftKeeper::isUnsaved() const
{
    return isUnsaved(withoutTime(m_state()), m_savedState);
}

bool DraftKeeper::isUnsaved(const ShopDraft &state, const std::optional<ShopDraft> &savedState)
{
    return draft::holdsWork(state) && state != savedState;
}

ShopDraft DraftKeeper::withoutTime(ShopDraft draft)
{
    draft.savedAt = {};
    return draft;
}
