#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <vector>

// How often each timed benchmark is repeated, in random order with the
// others. The report takes the best repetition: on a shared machine the one
// that other work disturbed least.
inline constexpr int kRepetitions = 5;

inline double fastest(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

inline benchmark::internal::Benchmark *repeated(benchmark::internal::Benchmark *b)
{
    return b->Repetitions(kRepetitions)->ComputeStatistics("min", &fastest);
}

void registerCatalogBenchmarks();
void registerWindowBenchmarks();
void registerNameSearchBenchmarks();
void registerShopCheckBenchmarks();
void registerDraftBenchmarks();
void registerFreshProcessBenchmarks();
void registerShopFolderBenchmarks();
void registerPromptnessBenchmarks();

// The start-up work in a process of its own; returns the exit code.
// `what` is "four-windows" (with the catalog at `catalogPath`) or "empty-window".
int runStartupChild(int argc, char **argv, const char *what, const char *catalogPath);

// The real start-up with the catalog at `catalogPath`, the splash's tick and
// all; prints the milliseconds from the splash's showing to the editor's.
int runSplashChild(int argc, char **argv, const char *catalogPath);
// The same start-up, timing the longest gap between two ticks of a 1 ms
// timer until the picker has the catalog; prints it in milliseconds.
int runReadStallChild(int argc, char **argv, const char *catalogPath);

// The made-up folder of 5,000 shops (made on first use), an item its shops
// use, and a folder of one small shop that uses the same item.
QString shopFolder();
QString usedItem();
QString smallShopFolder();
// The made-up folder of 100,000 small shops, each using item 57.
QString manyShopsFolder();
// In a process of its own: walks `folder` and reads every shop file in it
// to the end, on one thread, as a bare read does; returns the exit code.
int runBareReadChild(const char *folder);
