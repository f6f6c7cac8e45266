#pragma once

#include <benchmark/benchmark.h>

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

// The start-up work in a process of its own; returns the exit code.
// `what` is "four-windows" (with the catalog at `catalogPath`) or "empty-window".
int runStartupChild(int argc, char **argv, const char *what, const char *catalogPath);

// The real start-up with the catalog at `catalogPath`, the splash's tick and
// all; prints the milliseconds from the splash's showing to the editor's.
int runSplashChild(int argc, char **argv, const char *catalogPath);
