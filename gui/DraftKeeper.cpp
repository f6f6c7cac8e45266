/*
 * Turns notices of change into background writes, one at a time. changed() starts the timer and
 * its timeout runs flush(), which takes the state, leaves it as the single pending job in the
 * Writer and starts write() only when none is running. The writer saves or removes the draft and
 * posts failures back to the keeper. The mutex guards pending, busy and lastOk, and nothing is
 * written before adopt() has brought the store.
 */
#include "gui/DraftKeeper.h"

#include "core/base/AppError.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>

struct DraftKeeper::Writer
{
    struct Job
    {
        ShopDraft state;
        std::optional<ShopDraft> savedState;
    };

    std::mutex mutex;
    std::condition_variable idle; // everything handed over written
    std::shared_ptr<DraftStore> store;
    std::optional<Job> pending;
    bool busy = false; // a write job started and not yet ended
    bool lastOk = true;
};

DraftKeeper::DraftKeeper(State state, QObject *parent)
    : QObject(parent)
    , m_state(std::move(state))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DraftKeeper::flush);
}

DraftKeeper::~DraftKeeper() = default;

void DraftKeeper::adopt(std::unique_ptr<DraftStore> store)
{
    if (m_writer || !store)
        return; // one store a run
    m_store = std::move(store);
    m_writer = std::make_shared<Writer>();
    m_writer->store = m_store;
    if (m_changedBeforeStore)
        m_timer.start();
    m_changedBeforeStore = false;
}

void DraftKeeper::write(Writer &writer, Background::Job &job, DraftKeeper *keeper)
{
    // The lock is let go during the disk work, so flush() can leave a newer job without waiting
    // for it; the loop then finds that job.
    std::unique_lock lock(writer.mutex);
    while (writer.pending) {
        const Writer::Job next = std::move(*writer.pending);
        writer.pending.reset();
        lock.unlock();

        QString error;
        try {
            if (!isUnsaved(next.state, next.savedState))
                writer.store->remove();
            else
                writer.store->save(next.state);
        } catch (const AppError &e) {
            error = e.message();
        } catch (const std::bad_alloc &) {
            error = systemReason(ENOMEM);
        }

        lock.lock();
        writer.lastOk = error.isEmpty();
        // Dropped if the keeper goes first.
        if (!error.isEmpty())
            job.post([keeper, error] { keeper->failed(error); });
    }
    // Cleared under the same lock that found nothing pending: a flush() either has its job taken
    // by this loop or sees busy false and starts another, so no job is left lying.
    writer.busy = false;
    writer.idle.notify_all();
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
    // The time is stripped here and from each state compared later, so a different savedAt alone
    // never counts as unsaved work.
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
    bool start = false;
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->pending = std::move(job);
        // exchange() gives the old value: false means no write is running and this call starts
        // one, true leaves the job to the running loop.
        start = !std::exchange(m_writer->busy, true);
    }
    // The write under way takes the new state up when it is done.
    if (start) {
        // The captured pointer keeps the Writer, and the store it shares, alive if the job
        // outlasts the keeper.
        m_background.start([this, writer = m_writer](Background::Job &background) { write(*writer, background, this); });
    }
}

bool DraftKeeper::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_writer->mutex);
    return m_writer->idle.wait_for(lock, limit, [&] { return !m_writer->pending && !m_writer->busy; });
}

bool DraftKeeper::finish(std::chrono::milliseconds limit)
{
    // Hands nothing over itself, so the latest changes need a flush() first. This test also guards
    // waitIdle(), which uses m_writer unchecked.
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
