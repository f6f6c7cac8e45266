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
bool readFiles(const Finder &find, const Catalog *catalog, const std::function<bool(ScannedFile &&file)> &take,
               const std::atomic_bool *stop = nullptr, int threads = defaultThreads());
// The same for files already found.
bool readFiles(const std::vector<Found> &files, const Catalog *catalog,
               const std::function<bool(ScannedFile &&file)> &take, const std::atomic_bool *stop = nullptr,
               int threads = defaultThreads());

} // namespace shopfolder
