#include "core/folder/ReaderPool.h"

#include "core/base/FileNames.h"
#include "core/folder/ShopReading.h"
#include "core/format/MultisellReader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shopfolder {

int defaultThreads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

qint64 readingBudget()
{
    qint64 budget = qint64(2) << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        budget = std::min(budget, qint64(pages) * pageSize / 4);
    // Under a limit on the address space, which also holds the program,
    // the threads' stacks and the allocator's arenas.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        budget = std::min(budget, qint64(limit.rlim_cur / 2));
    return std::max(budget, qint64(64) << 20);
}

qint64 readingCost(qint64 bytes)
{
    // What reading any file costs besides its text: a row, a few tables.
    constexpr qint64 kFixed = qint64(1) << 20;
    return kFixed + std::clamp<qint64>(bytes, 0, multisell::kMaxDocumentBytes) * kReadingCostPerByte;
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
// are found (a deque), and go once taken. `Result` is what reading one file
// gives: a shop's row and uses, or another reading's own.
template<typename Result>
class Shelf
{
public:
    using Read = std::function<Result(const Found &found, qsizetype number)>;
    using Cost = std::function<qint64(qint64 bytes)>;

    struct Slot
    {
        Found found;
        std::optional<Result> file;
        std::exception_ptr fault; // what reading it threw (out of memory), for the taker to throw
        qint64 cost = 0;          // of the budget, held from its reading's start until it is taken
        std::atomic_bool done{false};
    };

    Shelf(Read read, Cost cost, int threads, const std::atomic_bool *stop, qint64 budget)
        : m_read(std::move(read)), m_cost(std::move(cost)), m_maxWorkers(std::max(1, threads)), m_stop(stop),
          m_budget(budget)
    {
    }

    // The finder's: one file more. False once the reading has stopped.
    bool put(Found &&found)
    {
        const std::lock_guard lock(m_mutex);
        if (m_quit)
            return false;
        Slot &slot = m_slots.emplace_back();
        slot.found = std::move(found);
        slot.cost = costOf(slot.found);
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
        m_room.notify_all();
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

    // The taker has taken the file of `slot`: its part of the budget is free.
    void taken(Slot &slot)
    {
        const std::lock_guard lock(m_mutex);
        m_used -= slot.cost;
        slot.cost = 0;
        if (m_roomWaiters.load() > 0)
            m_room.notify_all();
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

    // Waits until the slot of file `number` is read; for a file further on
    // than the next (`ahead`), only while no file waits for room in the
    // budget, which may be held by the files before it, read and not taken.
    void waitFor(qsizetype number, Slot &slot, bool ahead)
    {
        std::unique_lock lock(m_takerMutex);
        waitingOn.store(number);
        m_taker.wait(lock, [&] { return slot.done.load() || (ahead && m_roomWaiters.load() > 0); });
    }

private:
    qsizetype end() const { return m_first + qsizetype(m_slots.size()); }

    // What reading the file of `found` is counted as. A file the walk gave
    // no size for is looked at here, on the finder's thread.
    qint64 costOf(const Found &found) const
    {
        if (!found.note.isEmpty())
            return 0;
        qint64 size = found.size;
        if (size < 0) {
            struct stat st{};
            const QByteArray name = filenames::toNative(found.path);
            size = ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        }
        return m_cost(size);
    }

    void work()
    {
        lowerThisThreadsPriority();
        qsizetype number = 0;
        while (Slot *slot = next(number)) {
            try {
                slot->file.emplace(m_read(slot->found, number));
            } catch (...) {
                slot->fault = std::current_exception();
            }
            slot->done.store(true);
            if (waitingOn.load() == number)
                wakeTaker();
        }
    }

    // The next file to read, once it fits in the budget with those read and
    // not yet taken; null when there is none and will be none. Files are let
    // in in their order, under the lock that numbers them, so the file the
    // taker waits for never waits on files after it, and when nothing is
    // held it goes in whatever its size.
    Slot *next(qsizetype &number)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (stopped())
                m_quit = true;
            if (m_quit || (m_next >= end() && m_closed)) {
                if (--m_running == 0)
                    markTheRest();
                m_more.notify_all();
                return nullptr;
            }
            if (m_next >= end()) {
                ++m_idleWorkers;
                m_more.wait(lock);
                --m_idleWorkers;
                continue;
            }
            Slot &slot = m_slots[size_t(m_next - m_first)];
            if (m_used == 0 || m_used + slot.cost <= m_budget) {
                m_used += slot.cost;
                number = m_next++;
                return &slot;
            }
            // The taker, waiting on a file further on, is to take those before.
            ++m_roomWaiters;
            wakeTaker();
            m_room.wait(lock);
            --m_roomWaiters;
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

    const Read m_read;
    const Cost m_cost;
    const int m_maxWorkers;
    const std::atomic_bool *m_stop;
    const qint64 m_budget;
    std::mutex m_mutex;
    std::condition_variable m_room; // a part of the budget freed, or a stop
    qint64 m_used = 0;              // of the budget, by the files let in and not yet taken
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
    std::atomic_int m_roomWaiters{0}; // readers waiting for room in next()
    std::mutex m_takerMutex;
    std::condition_variable m_taker;
};

// The readers' one way of working, whatever a file's reading gives.
template<typename Result>
bool readAll(const Finder &find, typename Shelf<Result>::Read read, typename Shelf<Result>::Cost cost,
             const std::function<bool(Result &&)> &take, const std::atomic_bool *stop, int threads, qint64 budget)
{
    using Slot = typename Shelf<Result>::Slot;
    Shelf<Result> shelf(std::move(read), std::move(cost), threads, stop, budget);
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
#if defined(__GLIBC__)
        // The readers' texts were freed into the allocator's arenas, one a
        // thread; hand them back rather than keep them for the next scan.
        ::malloc_trim(0);
#endif
    };
    // Files are read about in order: the taker waits for the one a run
    // ahead and then takes the run, so that it wakes once for many files.
    constexpr qsizetype kRun = 32;
    bool whole = true;
    try {
        qsizetype found = 0;
        for (qsizetype i = 0;; ++i) {
            Slot *slot = shelf.slot(i, found);
            if (!slot) {
                whole = !shelf.stopped();
                break;
            }
            for (const qsizetype wanted : {std::min(i + kRun, found) - 1, i}) {
                if (slot->done.load())
                    break;
                Slot *other = wanted == i ? slot : shelf.slot(wanted, found);
                if (!other)
                    break;
                shelf.waitFor(wanted, *other, wanted != i);
            }
            if (slot->fault)
                std::rethrow_exception(slot->fault);
            if (!slot->file || shelf.stopped() || !take(std::move(*slot->file))) {
                whole = false;
                break;
            }
            slot->file.reset();
            shelf.taken(*slot);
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

} // namespace

bool readFiles(const Finder &find, const Catalog *catalog, const std::function<bool(ScannedFile &&)> &take,
               const std::atomic_bool *stop, int threads, qint64 budget)
{
    return readAll<ScannedFile>(
        find, [catalog](const Found &found, qsizetype) { return readFound(found, catalog); }, readingCost, take, stop,
        threads, budget);
}

bool readEach(const std::vector<Found> &files, const std::function<void(const Found &found, qsizetype number)> &read,
              const std::function<qint64(qint64 bytes)> &cost, const std::function<bool(qsizetype number)> &take,
              const std::atomic_bool *stop, int threads, qint64 budget)
{
    return readAll<qsizetype>(
        [&files](const std::function<bool(Found &&)> &put) {
            for (const Found &file : files) {
                if (!put(Found(file)))
                    return;
            }
        },
        [&read](const Found &found, qsizetype number) {
            read(found, number);
            return number;
        },
        cost, [&take](qsizetype &&number) { return take(number); }, stop, threads, budget);
}

bool readFiles(const std::vector<Found> &files, const Catalog *catalog,
               const std::function<bool(ScannedFile &&)> &take, const std::atomic_bool *stop, int threads,
               qint64 budget)
{
    return readFiles(
        [&files](const std::function<bool(Found &&)> &put) {
            for (const Found &file : files) {
                if (!put(Found(file)))
                    return;
            }
        },
        catalog, take, stop, threads, budget);
}

} // namespace shopfolder
