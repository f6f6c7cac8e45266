// A server's folder of shops read as a whole: 5,000 shop files of 100 entries
// each (made up here, in 50 subfolders), against a catalog of 10,000 items.
// The first scan (walk, read, check, index) against a bare read of the same
// bytes, the memory the index holds, and one where-used answer after the scan.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/catalog/Catalog.h"
#include "core/format/MultisellDocument.h"
#include "core/folder/FolderWalk.h"
#include "core/folder/ReaderPool.h"
#include "core/folder/ShopReading.h"
#include "core/folder/WhereUsed.h"
#include "gui/FolderWatcher.h"
#include "gui/Unit5.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 5000;
constexpr int kManyShops = 100'000;
constexpr int kEntries = 100;

struct Folder
{
    QString path;
    QStringList files;
    qint64 bytes = 0;
};

// Made once a run: each file the editor's layout, its ingredient and product
// IDs spread over the catalog so that every item is used somewhere.
const Folder &folder()
{
    static const Folder f = [] {
        Folder out;
        out.path = benchdata::workDir() + QStringLiteral("/shops");
        const QString base = benchdata::shopText(kEntries);
        for (int i = 0; i < kFiles; ++i) {
            const QString dir = out.path + QStringLiteral("/%1").arg(i / 100, 2, 10, QChar(u'0'));
            QDir().mkpath(dir);
            // The same entries with other IDs: the made-up shop's ids shifted.
            QString text = base;
            text.replace(QStringLiteral("id=\"1"), QStringLiteral("id=\"%1").arg(1 + i % 9));
            const QByteArray bytes =
                multisell::fileBytes(multisell::documentText(QStringLiteral("Shop %1").arg(i), text));
            const QString path = dir + QStringLiteral("/%1.xml").arg(10000 + i);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
            out.files << path;
            out.bytes += bytes.size();
        }
        return out;
    }();
    return f;
}

} // namespace

QString shopFolder()
{
    return folder().path;
}

QString usedItem()
{
    // The first file's first use.
    static const QString item = QString::number(shopfolder::readShop(folder().files.first(), nullptr).uses.front().item);
    return item;
}

// 100,000 small shops of one entry each, in 1,000 subfolders of 100: the
// window's rows at the scale of the largest servers. Made once a run.
QString manyShopsFolder()
{
    static const QString path = [] {
        const QString root = benchdata::workDir() + QStringLiteral("/many-shops");
        for (int i = 0; i < kManyShops; ++i) {
            const QString dir = root + QStringLiteral("/%1").arg(i / 100, 3, 10, QChar(u'0'));
            if (i % 100 == 0)
                QDir().mkpath(dir);
            const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Shop " + QByteArray::number(i)
                                     + " -->\r\n<list>\r\n<item id=\"1\"><production id=\"" + QByteArray::number(1 + i % 97)
                                     + "\" count=\"1\" enchant=\"0\"/>\r\n<ingredient id=\"57\" count=\"5\" enchant=\"0\"/></item>\r\n</list>\r\n";
            const QString file = dir + QStringLiteral("/%1.xml").arg(i);
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(file));
        }
        return root;
    }();
    return path;
}

QString smallShopFolder()
{
    const QString path = benchdata::workDir() + QStringLiteral("/one-shop");
    QDir().mkpath(path);
    QFile file(path + QStringLiteral("/3001.xml"));
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("<list>\r\n<item id=\"1\"><production id=\"" + usedItem().toLatin1()
                   + "\" count=\"1\" enchant=\"0\"/></item>\r\n</list>\r\n");
    return path;
}

int runBareReadChild(const char *folderPath)
{
    std::vector<char> buffer(size_t(1) << 20);
    qint64 total = 0;
    shopfolder::walk(QFile::decodeName(folderPath), [&](shopfolder::Found &&found) {
        const int fd = ::open(QFile::encodeName(found.path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += n;
        ::close(fd);
        return true;
    });
    return total > 0 ? 0 : 1;
}

namespace {

const Catalog &catalog()
{
    static const Catalog c = Catalog::load(benchdata::itemsFile(10'000, benchdata::Encoding::Windows1251).path);
    return c;
}

// As the window reads a folder: the walk finds the files while the workers
// read them, and they are taken in as they come.
shopfolder::Index scan(int threads = shopfolder::defaultThreads())
{
    shopfolder::Index index;
    shopfolder::readFiles(
        [](const std::function<bool(shopfolder::Found &&)> &put) {
            shopfolder::walk(folder().path, put);
        },
        &catalog(),
        [&index](shopfolder::ScannedFile &&file) {
            index.put(std::move(file));
            return true;
        },
        nullptr, threads);
    return index;
}

// The first scan with as many workers as the window uses (one a core), or
// with one: what a machine of one core gets.
void firstScan(benchmark::State &state, int threads)
{
    folder();
    catalog();
    qsizetype uses = 0;
    for (auto _ : state) {
        shopfolder::Index index = scan(threads);
        uses = index.useCount();
        benchmark::DoNotOptimize(uses);
        // Letting the index go is not part of the scan: the window keeps it.
        state.PauseTiming();
        index.clear();
        state.ResumeTiming();
    }
    state.counters["threads"] = double(threads);
    state.counters["files"] = double(kFiles);
    state.counters["uses"] = double(uses);
    state.counters["MB"] = double(folder().bytes) / 1e6;
}

// Open, read to the end and close each file, into one buffer: the least any
// scan must do.
void bareRead(benchmark::State &state)
{
    const Folder &f = folder();
    std::vector<char> buffer(size_t(1) << 20);
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString &path : f.files) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ssize_t n;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                total += n;
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}

// The walk alone: listing the folders and looking at each entry.
void walkOnly(benchmark::State &state)
{
    folder();
    for (auto _ : state) {
        int files = 0;
        shopfolder::walk(folder().path, [&files](shopfolder::Found &&) {
            ++files;
            return true;
        });
        benchmark::DoNotOptimize(files);
    }
}

void whereUsed(benchmark::State &state)
{
    static const shopfolder::Index index = scan();
    const QString item = usedItem();
    size_t hits = 0;
    for (auto _ : state) {
        const std::vector<shopfolder::Index::Hit> found = index.find(shopfolder::itemsFor(item, &catalog()));
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = double(hits);
}

// What the scanned folder costs while the window shows it: the allocator's
// count of bytes held by the index (rows, findings, uses).
void memoryHeld(benchmark::State &state)
{
    folder();
    catalog();
    for (auto _ : state) {
        const size_t before = ::mallinfo2().uordblks;
        const shopfolder::Index index = scan();
        const size_t after = ::mallinfo2().uordblks;
        state.counters["held_bytes"] = double(after - before);
        benchmark::DoNotOptimize(index.fileCount());
    }
    state.counters["file_bytes"] = double(folder().bytes);
}

// How the window took a folder in: from showing it to the last row, and the
// longest gap meanwhile between two ticks of a 1 ms timer (the gap to the
// last row counts too). Time spent taking a batch in shows up in the gap.
struct WindowRead
{
    double ms = 0;
    qint64 worstGap = 0;
};

WindowRead readInWindow(TForm5 &window, const QString &path, int timeoutMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    WindowRead read;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        read.worstGap = std::max(read.worstGap, now - last);
        last = now;
    });
    QEventLoop loop;
    QObject::connect(&window, &TForm5::scanFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    tick.start();
    window.showFolder(path);
    loop.exec();
    read.ms = double(clock.nsecsElapsed()) / 1e6;
    read.worstGap = std::max(read.worstGap, clock.elapsed() - last);
    return read;
}

// The window reading 5,000 shops on its worker while the event loop runs,
// following an item's uses as rows come: the longest stall.
void scanStall(benchmark::State &state)
{
    folder();
    const auto shared = std::make_shared<const Catalog>(catalog());
    qint64 worst = 0;
    for (auto _ : state) {
        TForm5 window;
        window.setCatalog(shared);
        window.findUses(QStringLiteral("57"));
        window.show();
        worst = readInWindow(window, folder().path, 120'000).worstGap;
        if (window.index().fileCount() != kFiles)
            state.SkipWithError("the scan did not finish");
    }
    state.counters["worst_gap_ms"] = double(worst);
}

// The window filled with 100,000 small shops: the fill (the median of the
// runs) and the longest stall (the longest of the runs). Compared by the
// report with `--where` over the same folder in a fresh process.
void windowFill(benchmark::State &state)
{
    const QString path = manyShopsFolder();
    const auto shared = std::make_shared<const Catalog>(catalog());
    std::vector<double> fills;
    qint64 worst = 0;
    std::size_t watched = 0;
    for (auto _ : state) {
        TForm5 window;
        window.setCatalog(shared);
        window.show();
        QCoreApplication::processEvents();
        const WindowRead read = readInWindow(window, path, 600'000);
        fills.push_back(read.ms);
        worst = std::max(worst, read.worstGap);
        if (const auto *watcher = window.findChild<FolderWatcher *>())
            watched = size_t(watcher->folders().size());
        if (window.index().fileCount() != kManyShops) {
            state.SkipWithError("the window did not take every file");
            break;
        }
    }
    state.counters["files"] = double(kManyShops);
    state.counters["fill_ms"] = median(fills);
    state.counters["worst_gap_ms"] = double(worst);
    state.counters["folders_watched"] = double(watched);
}

} // namespace

void registerShopFolderBenchmarks()
{
    repeated(benchmark::RegisterBenchmark("shops/scan", firstScan, shopfolder::defaultThreads())
                 ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1));
    repeated(benchmark::RegisterBenchmark("shops/scan_one_worker", firstScan, 1)
                 ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1));
    repeated(benchmark::RegisterBenchmark("shops/bare", bareRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3));
    repeated(benchmark::RegisterBenchmark("shops/walk", walkOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3));
    repeated(benchmark::RegisterBenchmark("shops/where", whereUsed)->Unit(benchmark::kMillisecond)->UseRealTime());
    benchmark::RegisterBenchmark("shops/memory", memoryHeld)->Iterations(1);
    benchmark::RegisterBenchmark("shops/stall", scanStall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("shops/window_100000", windowFill)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(1);
}
