#pragma once

#include "core/folder/ShopFolder.h"

#include <atomic>
#include <functional>
#include <vector>

class Catalog;

// The readers of a folder's files: a pool of worker threads of its own, at a
// lower priority, handing the files back in the order they were found. Not
// the program's background threads (core/base/Background): a worker's lowered
// priority would stay with a shared thread, and the files are read while
// the walk still finds them, which a map over a list made first cannot do.
namespace shopfolder {

// The number of threads readFiles uses unless told: one a processor core.
// They run at a lower priority than the program's other threads, so that
// the window showing the files never waits for them.
int defaultThreads();

// The memory all the readers of one reading may hold at once: a quarter of
// the machine's memory, at most 2 GB, and no more than half of what the
// process may map (a limit set on it). A file's reading is counted as
// kReadingCostPerByte times its size from when it is started until its
// result is taken; a file waits until the files before it leave room, so
// that big files are read one after another instead of failing, and the
// same folder is read alike on any number of cores. A file larger than the
// whole budget is read alone.
qint64 readingBudget();
inline constexpr qint64 kReadingCostPerByte = 10;
// What a file of `bytes` is counted as.
qint64 readingCost(qint64 bytes);

// Finds the files to read and hands each to `put`, in order, until `put`
// returns false (the reading has stopped); it runs on a thread of its own
// while the files it found are being read.
using Finder = std::function<void(const std::function<bool(Found &&found)> &put)>;

// Reads the files `find` finds on up to `threads` worker threads and hands
// each file read to `take`, on the calling thread, in the order they were
// found, as soon as it and all before it are read. Stops early when `take`
// returns false or `stop` is set, and returns once the finder and the
// workers have ended, each within the file it was reading. Returns false
// when it stopped early. What `find`, `take` or a worker throws (out of
// memory) is thrown from here once they have all ended.
// Memory the readers gave back is returned to the system once they end.
bool readFiles(const Finder &find, const Catalog *catalog, const std::function<bool(ScannedFile &&file)> &take,
               const std::atomic_bool *stop = nullptr, int threads = defaultThreads(), qint64 budget = readingBudget());
// The same for files already found.
bool readFiles(const std::vector<Found> &files, const Catalog *catalog,
               const std::function<bool(ScannedFile &&file)> &take, const std::atomic_bool *stop = nullptr,
               int threads = defaultThreads(), qint64 budget = readingBudget());

// Another reading of files already found, by the same readers and within
// the same budget (the catalog's item data): `read` runs on a worker for
// each file, `number` its place in `files`, and keeps what it makes where
// the caller wants it; `take` runs on the calling thread for each file in
// that order once it is read (false stops the reading). A file of `bytes`
// is counted as `cost(bytes)`. Returns false when it stopped early.
bool readEach(const std::vector<Found> &files, const std::function<void(const Found &found, qsizetype number)> &read,
              const std::function<qint64(qint64 bytes)> &cost, const std::function<bool(qsizetype number)> &take,
              const std::atomic_bool *stop = nullptr, int threads = defaultThreads(), qint64 budget = readingBudget());

} // namespace shopfolder
