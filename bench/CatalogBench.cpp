// Catalog load at 10,000 / 100,000 / 1,000,000 items, side by side in one run:
// the limit (read the file, count its lines), a peer (libinih storing every
// name) and ours (the full load into the model the picker shows). Plus the
// memory the loaded catalog holds.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/catalog/Catalog.h"
#include "gui/CatalogModel.h"

#include <benchmark/benchmark.h>
#include <ini.h>

#include <QFile>

#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using benchdata::Encoding;

namespace {

// What no loader can beat: the bytes read into memory and their lines found.
std::int64_t readAndCountLines(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + native.toStdString());
    struct stat info;
    ::fstat(fd, &info);
    const auto size = size_t(info.st_size);
    // Plain new[] leaves the bytes unset; make_unique would zero them first and add that time to
    // the limit.
    std::unique_ptr<char[]> buffer(new char[size]);
    size_t got = 0;
    // One read may bring fewer bytes than asked for, so it is repeated until the size is reached.
    // End of file or an error stops it, and only the bytes that came are searched.
    while (got < size) {
        const ssize_t n = ::read(fd, buffer.get() + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);

    std::int64_t lines = 0;
    const char *p = buffer.get();
    const char *const end = p + got;
    while (const void *hit = std::memchr(p, '\n', size_t(end - p))) {
        ++lines;
        p = static_cast<const char *>(hit) + 1;
    }
    // A last line without a newline counts too: "a\nb" gives one in the loop and one here, while
    // "a\nb\n" leaves p at the end and gives two from the loop.
    if (p < end)
        ++lines;
    return lines;
}

struct PeerCatalog
{
    std::vector<std::string> names;
};

// Called by libinih for each name=value pair. The key is dropped, so the peer keeps less than a
// full catalog would: just the names, in file order.
int storeName(void *user, const char *section, const char *, const char *value)
{
    if (strcasecmp(section, "items") == 0)
        static_cast<PeerCatalog *>(user)->names.emplace_back(value);
    // libinih takes 0 from a handler as an error, so pairs outside the items section are answered
    // with 1 as well.
    return 1;
}

void loadLimit(benchmark::State &state, std::int64_t items, Encoding encoding)
{
    // Fetched ahead of the loop, so that any work to make the file stays out of the timing.
    const auto &file = benchdata::itemsFile(items, encoding);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndCountLines(file.path));
    state.SetBytesProcessed(state.iterations() * file.bytes);
}

void loadPeer(benchmark::State &state, std::int64_t items, Encoding encoding)
{
    const auto &file = benchdata::itemsFile(items, encoding);
    const QByteArray native = QFile::encodeName(file.path);
    for (auto _ : state) {
        // Made anew in each iteration, so every parse starts from an empty list and pays for
        // growing and freeing it.
        PeerCatalog peer;
        if (ini_parse(native.constData(), &storeName, &peer) != 0)
            state.SkipWithError("libinih could not parse the file");
        benchmark::DoNotOptimize(peer.names.data());
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
}

void loadOurs(benchmark::State &state, std::int64_t items, Encoding encoding)
{
    const auto &file = benchdata::itemsFile(items, encoding);
    CatalogModel model;
    for (auto _ : state) {
        model.setCatalog(std::make_shared<const Catalog>(Catalog::load(file.path)));
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Checked after the timed loop. For 10,000 items there must be 10,001 rows, and the name at
    // index 10,000 must not be "Error!"; a load that stopped short would otherwise pass for a fast
    // one.
    if (model.catalog().rowCount() != items + 1 || model.catalog().name(int(items)) == QStringLiteral("Error!"))
        state.SkipWithError("the catalog did not load every item");
    state.SetBytesProcessed(state.iterations() * file.bytes);
}

// The 1,000,000-item rows, held to a close limit, as pairs: each round times
// the limit and ours back to back, in turn which goes first, so a busy spell
// of the machine meets both alike; the figure is the median round's ratio.
constexpr int kPairedRounds = 21;

// The time the library reports covers both loads of a round, so the figures to read are the
// counters set at the end.
void loadPaired(benchmark::State &state, std::int64_t items, Encoding encoding)
{
    const auto &file = benchdata::itemsFile(items, encoding);
    CatalogModel model;
    std::vector<double> limitMs, oursMs, ratios;
    bool oursFirst = false;
    const auto timed = [](auto &&work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto limit = [&] { benchmark::DoNotOptimize(readAndCountLines(file.path)); };
    const auto ours = [&] {
        model.setCatalog(std::make_shared<const Catalog>(Catalog::load(file.path)));
        benchmark::DoNotOptimize(model.rowCount());
    };
    // One round of each first, untimed: the heap then holds what they reuse.
    limit();
    ours();
    for (auto _ : state) {
        double l = 0;
        double o = 0;
        if (oursFirst) {
            o = timed(ours);
            l = timed(limit);
        } else {
            l = timed(limit);
            o = timed(ours);
        }
        oursFirst = !oursFirst;
        limitMs.push_back(l);
        oursMs.push_back(o);
        // Taken within the round: 30 ms against a limit of 20 ms gives 1.5.
        ratios.push_back(o / l);
    }
    if (model.catalog().rowCount() != items + 1 || model.catalog().name(int(items)) == QStringLiteral("Error!"))
        state.SkipWithError("the catalog did not load every item");
    state.counters["limit_ms"] = median(limitMs);
    state.counters["ours_ms"] = median(oursMs);
    // The median of the ratios, not the ratio of the medians. With limits 10, 10, 40 and ours 20,
    // 30, 40 the ratios are 2, 3, 1 and their median is 2, while the medians 30 and 10 would give
    // 3.
    state.counters["ratio"] = median(ratios);
}

std::int64_t heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    // glibc serves large blocks by mmap and counts them in hblkhd, apart from uordblks, so a big
    // catalog needs both. Signed, since a difference of two readings can be negative.
    return std::int64_t(info.uordblks + info.hblkhd);
}

// The heap the loaded catalog keeps, by the allocator's own count.
void catalogMemory(benchmark::State &state, std::int64_t items, Encoding encoding)
{
    const auto &file = benchdata::itemsFile(items, encoding);
    std::int64_t held = 0;
    int rows = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse();
        const Catalog catalog = Catalog::load(file.path);
        // Read while `catalog` is still alive: what the load used and freed again is not in the
        // figure, only what remains allocated.
        held = heapInUse() - before;
        rows = catalog.rowCount();
    }
    state.counters["held_bytes"] = double(held);
    state.counters["file_bytes"] = double(file.bytes);
    state.counters["rows"] = double(rows);
}

} // namespace

void registerCatalogBenchmarks()
{
    struct Case
    {
        std::int64_t items;
        Encoding encoding;
    };
    // The second encoding is run at the largest size only.
    const Case cases[] = {
        {10'000, Encoding::Windows1251},
        {100'000, Encoding::Windows1251},
        {1'000'000, Encoding::Windows1251},
        {1'000'000, Encoding::Utf8},
    };
    for (const Case &c : cases) {
        const std::string suffix = std::string(benchdata::encodingName(c.encoding)) + "/" + std::to_string(c.items);
        const double minTime = c.items >= 1'000'000 ? 0.5 : 0.25;
        const auto timed = [&](benchmark::internal::Benchmark *b) {
            // Wall-clock time, as the library otherwise goes by the main thread's CPU time and
            // would miss work done on other threads or spent waiting.
            repeated(b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime));
        };
        timed(benchmark::RegisterBenchmark(("load/limit/" + suffix).c_str(), loadLimit, c.items, c.encoding));
        timed(benchmark::RegisterBenchmark(("load/peer/" + suffix).c_str(), loadPeer, c.items, c.encoding));
        timed(benchmark::RegisterBenchmark(("load/ours/" + suffix).c_str(), loadOurs, c.items, c.encoding));
        // The round count is fixed, not left to a minimum time. Being odd, 21 rounds have a true
        // middle: median takes index 10, with ten values on either side.
        if (c.items >= 1'000'000) {
            benchmark::RegisterBenchmark(("load/paired/" + suffix).c_str(), loadPaired, c.items, c.encoding)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(kPairedRounds)
                ->Repetitions(1);
        }
        // One iteration is enough, as the result is a byte count and each pass would overwrite the
        // one before.
        benchmark::RegisterBenchmark(("memory/" + suffix).c_str(), catalogMemory, c.items, c.encoding)
            ->Iterations(1)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
    }
}
