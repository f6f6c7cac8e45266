// The benchmark program: Google Benchmark on a QApplication (offscreen unless
// told otherwise), since half of what it measures are windows.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "gui/AppWindows.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <malloc.h>

#include <cstring>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A start-up child runs with the allocator as the program has it.
    if (argc == 4 && std::strcmp(argv[1], "--startup-child") == 0)
        return runStartupChild(argc, argv, argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--splash-child") == 0)
        return runSplashChild(argc, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--read-stall-child") == 0)
        return runReadStallChild(argc, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--bare-read-child") == 0)
        return runBareReadChild(argv[2]);

    // Every block from the heap, and freed memory kept for reuse: each
    // iteration then meets warm memory whatever its size and whatever ran
    // before (glibc would otherwise map blocks above a threshold that moves
    // as blocks are freed, so page faults would come and go between runs).
    // The figures are then the work done, not the kernel's page handling.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    // The windows keep their settings and drafts in a home of the run's own:
    // a user's unsaved shop would stop them with the restore question.
    const QByteArray home = QFile::encodeName(benchdata::workDir() + QStringLiteral("/home"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, home);

    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerCatalogBenchmarks();
    registerWindowBenchmarks();
    registerNameSearchBenchmarks();
    registerShopCheckBenchmarks();
    registerDraftBenchmarks();
    registerFreshProcessBenchmarks();
    registerShopFolderBenchmarks();
    registerPromptnessBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
