// Drafts of a large shop: what the editor's thread spends handing a state
// over (DraftKeeper::flush), against the JSON and the write that the draft
// thread does meanwhile, which the editor once waited for.

#include "bench/Benchmarks.h"
#include "bench/ItemsFile.h"

#include "core/drafts/ShopDraft.h"
#include "gui/DraftKeeper.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

ShopDraft largeShop(int entries)
{
    ShopDraft state;
    state.shopId = QStringLiteral("3001");
    state.shopText = benchdata::shopText(entries);
    return state;
}

void draftHandOver(benchmark::State &state)
{
    QTemporaryDir dir;
    ShopDraft shop = largeShop(int(state.range(0)));
    DraftKeeper keeper([&shop] { return shop; });
    auto store = std::make_unique<DraftStore>();
    store->open(dir.path());
    keeper.adopt(std::move(store));
    for (auto _ : state) {
        keeper.flush();
        state.PauseTiming();
        keeper.finish(DraftKeeper::kExitWait);
        shop.entry.counter++; // a change, so each draft is written
        state.ResumeTiming();
    }
    state.counters["MB"] = double(shop.shopText.toUtf8().size()) / (1 << 20);
}

void draftWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const ShopDraft shop = largeShop(int(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("draft-1.json"));
    for (auto _ : state)
        draft::writeDraft(shop, path);
}

} // namespace

void registerDraftBenchmarks()
{
    // About 73 MB of shop text, beyond the largest shop file the program opens (64 MB).
    for (auto *b : {benchmark::RegisterBenchmark("draft_hand_over", draftHandOver),
                    benchmark::RegisterBenchmark("draft_json_and_write", draftWrite)})
        repeated(b->Arg(330'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3));
}
