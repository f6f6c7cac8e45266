// The catalog as the user pays it: in a fresh process, once, cold. The
// program's own `--check` of an empty shop with a catalog of 1,000,000 items
// against the same with a catalog of 3 items and against `wc -l` reading the
// catalog and counting its lines; and the window's time from the splash to
// the editor with 1,000,000 items against 10. The kinds run in turn, so a busy
// spell of the machine meets all alike; the median run of each is reported,
// with the peak memory of each process.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "gui/AppWindows.h"
#include "gui/Unit1.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

using benchdata::Encoding;

namespace {

constexpr int kRuns = 15;

struct Run
{
    double ms = -1;         // wall-clock, from spawn to exit; -1 when it failed
    double peakBytes = 0;   // the process's peak resident memory
    std::string out;        // what it printed
};

// Runs `args` to its end; its standard output is kept, its error output
// dropped. It runs under /usr/bin/time, which reports its peak memory: a
// process spawned from this one would count this one's memory as its own
// (Linux keeps the high-water mark across the spawn and exec), while time
// forks from a small process. Every kind pays the same for it.
Run runProcess(const std::vector<std::string> &command, int exitStatus = 0)
{
    const std::string peakFile = (benchdata::workDir() + QStringLiteral("/peak.txt")).toStdString();
    std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    QFile peak(QString::fromStdString(peakFile));
    if (WIFEXITED(status) && WEXITSTATUS(status) == exitStatus && peak.open(QIODevice::ReadOnly)) {
        run.ms = ms;
        // time says KiB, on its last line (after a non-zero status, when expected).
        run.peakBytes = peak.readAll().trimmed().split('\n').last().toDouble() * 1024.0;
    }
    return run;
}

std::string smallCatalog(int items)
{
    const QString path = QStringLiteral("%1/items-small-%2.ini").arg(benchdata::workDir()).arg(items);
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray("[system]\r\nitemscount=") + QByteArray::number(items) + "\r\n\r\n[items]\r\n");
        for (int i = 1; i <= items; ++i)
            file.write(QByteArray::number(i) + "=Item " + QByteArray::number(i) + "\r\n");
    }
    return path.toStdString();
}

std::string emptyShop()
{
    const QString path = benchdata::workDir() + QStringLiteral("/empty-shop.xml");
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<list>\r\n\r\n</list>\r\n");
    return path.toStdString();
}

// Each iteration runs every kind once, the first kind moving on each time;
// the median time and peak memory of each become counters NAME_ms and
// NAME_peak. False, with the benchmark skipped, when a process failed.
bool runInTurns(benchmark::State &state, const std::vector<std::string> &names,
                const std::vector<std::vector<std::string>> &kinds)
{
    const size_t n = kinds.size();
    std::vector<std::vector<double>> ms(n), peak(n);
    size_t first = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (first + i) % n;
            const Run run = runProcess(kinds[k]);
            if (run.ms < 0) {
                state.SkipWithError("a fresh process failed");
                return false;
            }
            ms[k].push_back(run.ms);
            peak[k].push_back(run.peakBytes);
        }
        first = (first + 1) % n;
    }
    for (size_t k = 0; k < n; ++k) {
        state.counters[names[k] + "_ms"] = median(ms[k]);
        state.counters[names[k] + "_peak"] = median(peak[k]);
    }
    return true;
}

// `--check` with a catalog of 1,000,000 items (both encodings) and of 3 items,
// and `wc -l` over each large catalog.
void freshCheck(benchmark::State &state)
{
    const std::string maker = TRADELOOM_MAKER;
    const std::string shop = emptyShop();
    const std::string big[2] = {benchdata::itemsFile(1'000'000, Encoding::Windows1251).path.toStdString(),
                                benchdata::itemsFile(1'000'000, Encoding::Utf8).path.toStdString()};
    const std::vector<std::string> kinds[5] = {
        {maker, "--check", "--catalog", big[0], shop},
        {maker, "--check", "--catalog", big[1], shop},
        {maker, "--check", "--catalog", smallCatalog(3), shop},
        {"/usr/bin/wc", "-l", big[0]},
        {"/usr/bin/wc", "-l", big[1]},
    };
    if (!runInTurns(state, {"check_cp1251", "check_utf8", "check_small", "wc_cp1251", "wc_utf8"},
                    {kinds, kinds + 5}))
        return;
    state.counters["file_cp1251"] = double(benchdata::itemsFile(1'000'000, Encoding::Windows1251).bytes);
    state.counters["file_utf8"] = double(benchdata::itemsFile(1'000'000, Encoding::Utf8).bytes);
}

// The real start-up in a fresh process, the splash's tick and all: from the
// splash's showing to the editor's, with 1,000,000 items and with 10.
void freshSplash(benchmark::State &state)
{
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const std::vector<std::string> kinds[2] = {
        {exe, "--splash-child", benchdata::itemsFile(1'000'000, Encoding::Windows1251).path.toStdString()},
        {exe, "--splash-child", smallCatalog(10)},
    };
    std::vector<double> ms[2];
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const int k = (first + i) % 2;
            const Run run = runProcess(kinds[k]);
            if (run.ms < 0 || run.out.empty()) {
                state.SkipWithError("a start-up child process failed");
                return;
            }
            ms[k].push_back(std::strtod(run.out.c_str(), nullptr));
        }
        first ^= 1;
    }
    state.counters["large_ms"] = median(ms[0]);
    state.counters["small_ms"] = median(ms[1]);
}

// The folder of 5,000 shops as a script pays for it: `--where ITEM` over it
// (read on every core) against a bare read of the same files (walked and
// read on one thread), each less the same process over a folder of one
// small shop (what its start costs).
void freshWhere(benchmark::State &state)
{
    const std::string maker = TRADELOOM_MAKER;
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const std::string big = shopFolder().toStdString();
    const std::string small = smallShopFolder().toStdString();
    const std::string item = usedItem().toStdString();
    const std::vector<std::string> kinds[4] = {
        {maker, "--where", item, big},
        {maker, "--where", item, small},
        {exe, "--bare-read-child", big},
        {exe, "--bare-read-child", small},
    };
    runInTurns(state, {"where", "where_small", "bare", "bare_small"}, {kinds, kinds + 4});
}

// The bounds on reading as the user pays them: `--where` over sixteen shops
// of some 60 MB (hard links to one), which the readers' one memory budget
// reads a few at a time, and `--check` of a 60 MB file of "<a>" unclosed,
// refused at the 257th level; the median time and peak memory of each.
void freshBounds(benchmark::State &state)
{
    const QString dir = benchdata::workDir() + QStringLiteral("/bounds");
    const QString shops = dir + QStringLiteral("/shops");
    const QString deep = dir + QStringLiteral("/deep60.xml");
    const QString first = shops + QStringLiteral("/shop01.xml");
    if (!QFile::exists(deep) || !QFile::exists(shops + QStringLiteral("/shop16.xml"))) {
        QDir().mkpath(shops);
        QFile out(deep);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return state.SkipWithError("cannot write the deep file");
        out.write("<list>");
        const QByteArray opens = QByteArray("<a>").repeated(1 << 20);
        for (int i = 0; i < 20; ++i)
            out.write(opens);
        out.close();
        QFile shop(first);
        if (!shop.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return state.SkipWithError("cannot write the shop");
        shop.write("<list>\n<item id=\"1\">\n");
        const QByteArray uses = QByteArray("<ingredient id=\"58\" count=\"1\" enchant=\"0\"/>\n").repeated(100'000);
        for (int i = 0; i < 14; ++i)
            shop.write(uses);
        shop.write("<ingredient id=\"57\" count=\"2\" enchant=\"0\"/>\n<production id=\"1\" count=\"1\" enchant=\"0\"/>\n</item>\n</list>\n");
        shop.close();
        for (int i = 2; i <= 16; ++i) {
            const QByteArray other = QFile::encodeName(shops + QStringLiteral("/shop%1.xml").arg(i, 2, 10, QLatin1Char('0')));
            ::unlink(other.constData());
            if (::link(QFile::encodeName(first).constData(), other.constData()) != 0)
                return state.SkipWithError("cannot link the shops");
        }
    }
    const std::string maker = TRADELOOM_MAKER;
    const std::vector<std::string> where = {maker, "--where", "57", shops.toStdString()};
    const std::vector<std::string> check = {maker, "--check", "--catalog", smallCatalog(3), deep.toStdString()};
    std::vector<double> ms[2], peak[2];
    for (auto _ : state) {
        const Run runs[2] = {runProcess(where), runProcess(check, 1)};
        for (int k = 0; k < 2; ++k) {
            if (runs[k].ms < 0)
                return state.SkipWithError("a fresh process failed");
            ms[k].push_back(runs[k].ms);
            peak[k].push_back(runs[k].peakBytes);
        }
    }
    state.counters["where_ms"] = median(ms[0]);
    state.counters["where_peak"] = median(peak[0]);
    state.counters["check_ms"] = median(ms[1]);
    state.counters["check_peak"] = median(peak[1]);
    state.counters["shop_bytes"] = double(QFileInfo(first).size());
    state.counters["deep_bytes"] = double(QFileInfo(deep).size());
}

// `--where 57` over the folder of 100,000 small shops, less the same over a
// folder of one shop: what the shops window's fill is held against.
void freshWhereMany(benchmark::State &state)
{
    const std::string maker = TRADELOOM_MAKER;
    const std::vector<std::string> kinds[2] = {
        {maker, "--where", "57", manyShopsFolder().toStdString()},
        {maker, "--where", usedItem().toStdString(), smallShopFolder().toStdString()},
    };
    runInTurns(state, {"where", "where_small"}, {kinds, kinds + 2});
}

// Made-up item data of `items` items in `files` files (as a server keeps
// it: a folder of `list` files, each item with a few `set` children, the
// IDs with gaps), made on first use.
QString itemDataFolder(int items, int files)
{
    const QString dir = QStringLiteral("%1/item-data-%2-%3").arg(benchdata::workDir()).arg(items).arg(files);
    if (QFileInfo::exists(dir + QStringLiteral("/done")))
        return dir;
    QDir().mkpath(dir);
    static const char *const kTypes[] = {"Weapon", "Armor", "EtcItem"};
    static const char *const kNames[] = {"Кусок руды", "Лёгкий щит", "Iron Sword", "Свиток телепорта", "Moss Pebble",
                                         "Тяжёлый доспех", "Bone Arrow", "Зелье лечения"};
    const int perFile = items / files;
    int item = 0;
    for (int f = 0; f < files; ++f) {
        QFile out(QStringLiteral("%1/%2.xml").arg(dir).arg(f * perFile, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list>\n";
        for (int i = 0; i < perFile; ++i, ++item) {
            const QByteArray id = QByteArray::number(item + item / 10 + 1);
            const int kind = item % 3;
            text += "\t<item id=\"" + id + "\" type=\"" + kTypes[kind] + "\" name=\"" + kNames[item % 8] + ' ' + id + "\"";
            if (item % 7 == 0)
                text += " additionalName=\"Tier " + QByteArray::number(item % 5) + '"';
            text += ">\n\t\t<set name=\"icon\" val=\"icon.item_" + id + "\"/>\n\t\t<set name=\"weight\" val=\""
                    + QByteArray::number(item % 900 + 10) + "\"/>\n\t\t<set name=\"price\" val=\""
                    + QByteArray::number(item * 7 % 100'000) + "\"/>\n\t\t<set name=\"is_stackable\" val=\""
                    + (kind == 2 ? "true" : "false") + "\"/>\n\t</item>\n";
        }
        text += "</list>\n";
        out.write(text);
    }
    QFile done(dir + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    return dir;
}

// Item data of 100,000 items in 200 files as the catalog, as a user pays
// it: `--check` of an empty shop with it, less the same with item data of
// 3 items (what any start costs), against `wc -l` reading its files in a
// process of its own, as the catalog row holds an items.ini to it.
void freshItemData(benchmark::State &state)
{
    const std::string maker = TRADELOOM_MAKER;
    const std::string shop = emptyShop();
    const QString big = itemDataFolder(100'000, 200);
    std::vector<std::string> wc = {"/usr/bin/wc", "-l"};
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(big).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        wc.push_back(file.filePath().toStdString());
        bytes += file.size();
    }
    const std::vector<std::string> kinds[3] = {
        {maker, "--check", "--catalog", big.toStdString(), shop},
        {maker, "--check", "--catalog", itemDataFolder(3, 1).toStdString(), shop},
        wc,
    };
    if (!runInTurns(state, {"check", "check_small", "wc"}, {kinds, kinds + 3}))
        return;
    state.counters["bytes"] = double(bytes);
    // The window meanwhile: the longest gap between two ticks of a 1 ms
    // timer while the splash reads it, until the picker has taken it (the
    // longest of five starts).
    const std::vector<std::string> stall = {QCoreApplication::applicationFilePath().toStdString(), "--read-stall-child",
                                            big.toStdString()};
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        const Run run = runProcess(stall);
        if (run.ms < 0 || run.out.empty())
            return state.SkipWithError("the window's start failed");
        worst = std::max(worst, std::strtod(run.out.c_str(), nullptr));
    }
    state.counters["worst_gap_ms"] = worst;
}

} // namespace

int runSplashChild(int argc, char **argv, const char *catalogPath)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindows windows;
    windows.setCatalogPath(QString::fromLocal8Bit(catalogPath));
    QElapsedTimer shown;
    // Connected after the windows' own wiring, so it runs once the editor is shown.
    QObject::connect(ss, &Tss::catalogLoaded, [&shown] {
        const qint64 ns = shown.nsecsElapsed();
        const bool ok = Form1->isVisible() && Form3->catalog().rowCount() > 1;
        std::printf("%.3f\n", double(ns) / 1e6);
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    });
    shown.start();
    windows.start();
    app.exec();
    return 1; // only the editor's showing ends it well
}

int runReadStallChild(int argc, char **argv, const char *catalogPath)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindows windows;
    windows.setCatalogPath(QString::fromLocal8Bit(catalogPath));
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    // Connected after the windows' own wiring: it runs once the picker has
    // taken the catalog, the gap until then counted.
    QObject::connect(ss, &Tss::catalogRead, [&] {
        worst = std::max(worst, clock.elapsed() - last);
        const bool ok = Form3->catalog().rowCount() > 1;
        std::printf("%lld\n", static_cast<long long>(worst));
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    });
    windows.start();
    // From the splash's first showing on: the reading runs behind it.
    QTimer::singleShot(0, [&] {
        clock.start();
        tick.start();
    });
    app.exec();
    return 1;
}

void registerFreshProcessBenchmarks()
{
    benchmark::RegisterBenchmark("fresh/check", freshCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kRuns)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("fresh/where", freshWhere)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kRuns)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("fresh/bounds", freshBounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("fresh/where_100000", freshWhereMany)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("fresh/item_data", freshItemData)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kRuns)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("fresh/splash", freshSplash)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kRuns)
        ->Repetitions(1);
}
