// The checks of a shop over a 10,000-entry document, as the final-check
// window holds it, against a catalog of 10,000 items: the work of one live
// re-check after typing, and of `--check` on one file.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/catalog/Catalog.h"
#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "core/check/ShopCheck.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <utility>

namespace {

void checkShop(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const Catalog catalog =
        Catalog::load(benchdata::itemsFile(10'000, benchdata::Encoding::Windows1251).path);
    const QString document = multisell::documentText(QStringLiteral("New multisell shop"), benchdata::shopText(entries));
    std::int64_t findings = 0;
    for (auto _ : state) {
        QList<shopcheck::Finding> found;
        shopcheck::check(document, catalog, std::numeric_limits<qsizetype>::max(),
                         [&found](shopcheck::Finding &&f) { found.append(std::move(f)); });
        findings = found.size();
        benchmark::DoNotOptimize(found.constData());
    }
    state.counters["findings"] = double(findings);
    state.counters["lines"] = double(document.count(u'\n'));
}

} // namespace

void registerShopCheckBenchmarks()
{
    repeated(benchmark::RegisterBenchmark("shop_check", checkShop)
                 ->Arg(10'000)
                 ->Unit(benchmark::kMillisecond)
                 ->UseRealTime()
                 ->MinTime(0.5));
}
