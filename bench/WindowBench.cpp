// The windows at scale, offscreen: the picker with a large catalog, the editor
// with a long shop, the final check of a long shop, and start-up.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "gui/AppWindows.h"
#include "gui/Unit4.h"
#include "core/Catalog.h"
#include "core/MultisellDocument.h"
#include "core/EntryComposer.h"
#include "gui/Unit3.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "tests/WindowParts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

using benchdata::Encoding;

using guitest::box;
using guitest::child;
using guitest::shopText;
using guitest::inCount;
using guitest::inEnch;
using guitest::inId;

namespace {

// The picker's grid as designed holds this many rows.
constexpr std::int64_t kStartupItems = Catalog::kDesignRows;

void settle()
{
    QCoreApplication::processEvents();
}

// The program's windows as after start-up (the editor showing), kept for the
// whole run.
void ensureWindows()
{
    static const bool created = [] {
        new AppWindows; // lives until the process ends
        ss->setCatalogPath(benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path);
        ss->show();
        settle();
        ss->LoadCatalog();
        settle();
        return true;
    }();
    (void)created;
}

const Catalog &loadedCatalog(std::int64_t items)
{
    static std::map<std::int64_t, Catalog> catalogs;
    auto it = catalogs.find(items);
    if (it == catalogs.end())
        it = catalogs.emplace(items, Catalog::load(benchdata::itemsFile(items, Encoding::Windows1251).path)).first;
    return it->second;
}

// Opening the picker and jumping to a row by typing its number.
void pickerSearch(benchmark::State &state, std::int64_t items)
{
    ensureWindows();
    Form3->setCatalog(loadedCatalog(items));
    child<QLineEdit>(Form3, "Edit1")->clear();
    const int rows = Form3->catalog().rowCount();
    const int targets[2] = {rows - 7, rows / 2};
    int i = 0;
    for (auto _ : state) {
        const int target = targets[i++ & 1];
        Form3->show();
        child<QLineEdit>(Form3, "Edit1")->setText(QString::number(target));
        settle();
        Form3->hide();
        if (Form3->currentRow() != target) {
            state.SkipWithError("the search did not reach its row");
            break;
        }
    }
    Form3->setCatalog(loadedCatalog(kStartupItems));
}

void fillEntryFields()
{
    box("prod_id")->setText(QStringLiteral("4312"));
    box("prod_desc")->setText(QStringLiteral("Огненный Посох Рассвета"));
    inId(1)->setText(QStringLiteral("57"));
    inCount(1)->setText(QStringLiteral("250"));
    inId(2)->setText(QStringLiteral("1864"));
    inCount(2)->setText(QStringLiteral("3"));
}

// One "add the item to the shop" on a shop of `blocks` entries.
void editorAdd(benchmark::State &state, int blocks)
{
    ensureWindows();
    QPlainTextEdit *memo = shopText();
    memo->setPlainText(blocks > 0 ? benchdata::shopText(blocks) : QString());
    settle();
    for (auto _ : state) {
        if (blocks == 0) {
            state.PauseTiming();
            memo->clear();
            settle();
            state.ResumeTiming();
        }
        fillEntryFields();
        Form1->SpeedButton1Click();
        settle();
    }
    if (!memo->toPlainText().endsWith(QStringLiteral("  </item>\n")))
        state.SkipWithError("no entry was added");
    memo->clear();
}

// The final check shown for a shop of `entries` entries (the document built
// from the shop text as the save command builds it), then written with
// Готово.
void finalCheck(benchmark::State &state, int entries)
{
    ensureWindows();
    const QString text = multisell::documentText(QStringLiteral("Bench shop"), benchdata::shopText(entries));
    const QString path = benchdata::workDir() + QStringLiteral("/9001.xml");
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [] {
        if (Form2->isVisible())
            child<QPushButton>(Form2, QStringLiteral("BitBtn1"))->click();
    });
    driver.start();
    for (auto _ : state) {
        if (!Form2->check(text, path)) {
            state.SkipWithError("the final check did not write the file");
            break;
        }
    }
}

// Start-up in this process: the four windows created, the splash shown, the
// catalog loaded and the editor shown.
void startupFourWindows(benchmark::State &state)
{
    const QString path = benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path;
    for (auto _ : state) {
        Tss *const keptSs = ss;
        TForm1 *const keptForm1 = Form1;
        TForm3 *const keptForm3 = Form3;
        TForm2 *const keptForm2 = Form2;
        auto windows = std::make_unique<AppWindows>();
        ss->setCatalogPath(path);
        ss->show();
        settle();
        ss->LoadCatalog();
        settle();
        state.PauseTiming();
        windows.reset();
        ss = keptSs;
        Form1 = keptForm1;
        Form3 = keptForm3;
        Form2 = keptForm2;
        state.ResumeTiming();
    }
}

void startupEmptyWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->show();
        settle();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The same, each in a fresh process, from exec until the window is shown:
// the kinds run in turn (their order rotating), so a busy spell of the
// machine meets all alike; the median run of each is reported. Besides ours
// and the empty window, a window showing one line of text: what any window
// with text pays for Qt's font set-up, for information.
void startupProcesses(benchmark::State &state)
{
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    std::string exeArg = exe;
    std::string flag = "--startup-child";
    std::string catalog = benchdata::itemsFile(kStartupItems, Encoding::Windows1251).path.toStdString();
    std::string kinds[3] = {"four-windows", "empty-window", "text-window"};
    char *args[3][5];
    for (int k = 0; k < 3; ++k) {
        args[k][0] = exeArg.data();
        args[k][1] = flag.data();
        args[k][2] = kinds[k].data();
        args[k][3] = catalog.data();
        args[k][4] = nullptr;
    }
    // The child's Qt chatter (offscreen plugin notes) stays out of the report.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto run = [&](char **childArgs) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid;
        if (::posix_spawn(&pid, exe.c_str(), &quiet, nullptr, childArgs, environ) != 0)
            return -1.0;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ms[3];
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const int k = (first + i) % 3;
            const double taken = run(args[k]);
            if (taken < 0) {
                state.SkipWithError("a start-up child process failed");
                break;
            }
            ms[k].push_back(taken);
        }
        first = (first + 1) % 3;
    }
    ::posix_spawn_file_actions_destroy(&quiet);
    state.counters["four_windows_ms"] = median(ms[0]);
    state.counters["empty_window_ms"] = median(ms[1]);
    state.counters["text_window_ms"] = median(ms[2]);
}

} // namespace

int runStartupChild(int argc, char **argv, const char *what, const char *catalogPath)
{
    QApplication app(argc, argv);
    if (std::strcmp(what, "text-window") == 0) {
        QLabel window(QStringLiteral("Loading..."));
        window.show();
        settle();
        std::_Exit(window.isVisible() ? 0 : 1);
    }
    if (std::strcmp(what, "empty-window") == 0) {
        QWidget window;
        window.show();
        settle();
        std::_Exit(window.isVisible() ? 0 : 1);
    }
    setUpApplication(app);
    AppWindows windows;
    windows.setCatalogPath(QString::fromLocal8Bit(catalogPath));
    windows.start();
    ss->Timer1.stop(); // its second is waited for nowhere here
    settle();
    ss->LoadCatalog();
    settle();
    std::_Exit(Form1->isVisible() && Form3->catalog().rowCount() == kStartupItems + 1 ? 0 : 1);
}

void registerWindowBenchmarks()
{
    const auto micro = [](benchmark::internal::Benchmark *b, double minTime) {
        repeated(b->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(minTime));
    };
    for (const std::int64_t items : {std::int64_t(100), std::int64_t(1'000'000)})
        micro(benchmark::RegisterBenchmark(("picker/" + std::to_string(items)).c_str(), pickerSearch, items), 0.3);
    micro(benchmark::RegisterBenchmark("editor_add/0", editorAdd, 0), 0.2);
    repeated(benchmark::RegisterBenchmark("editor_add/10000", editorAdd, 10'000)
                 ->Unit(benchmark::kMicrosecond)
                 ->UseRealTime()
                 ->Iterations(200));
    for (const int entries : {1'000, 10'000})
        micro(benchmark::RegisterBenchmark(("final_check/" + std::to_string(entries)).c_str(), finalCheck, entries),
              0.5);
    micro(benchmark::RegisterBenchmark("startup/empty_window", startupEmptyWindow), 0.3);
    micro(benchmark::RegisterBenchmark("startup/four_windows", startupFourWindows), 0.5);
    benchmark::RegisterBenchmark("startup_process", startupProcesses)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(25)
        ->Repetitions(1);
}
