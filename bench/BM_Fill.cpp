// One display fill on a full ring of random samples, live position.
// Arguments: channel count, time-base index (0 = 100 us/div .. 15 = 10 s/div), plot columns,
// trigger (0 = off; 1 = on at a level the samples never reach, so that the
// search walks its whole budget of ten divisions: the slowest search).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "acquisition/Fill.h"
#include "acquisition/LiveTriggerSearch.h"
#include "acquisition/SampleStore.h"
#include "graph/TimeBaseTable.h"
#include "platform/MemoryStatus.h"
#include "support/ScriptedPrompts.h"
#include "platform/WorkerEvents.h"

namespace {

struct Ring {
    kvx::FixedMemoryStatus memory{kvx::kRingBytes + 1};
    kvx::ScriptedPrompts prompts;
    kvx::WorkerEvents sink;  // every event ignored
    std::unique_ptr<kvx::SampleStore> store = std::make_unique<kvx::SampleStore>(memory, prompts, sink);
    int channels = 0;

    void fillWith(int n) {
        if (channels == n) return;
        channels = n;
        std::mt19937 random(1);
        store->clear();
        store->setChannelCount(n);
        kvx::SampleBlock block{};
        for (std::uint32_t b = 0; b < kvx::kRingMaxHeld; ++b) {
            block.minimum.fill(0xFFFF);
            block.maximum.fill(0);
            for (std::size_t k = 0; k < block.samples.size(); ++k) {
                const auto v = static_cast<std::uint16_t>(5000 + random() % 3000);
                block.samples[k] = v;
                const std::size_t c = k % static_cast<std::size_t>(n);
                if (v < block.minimum[c]) block.minimum[c] = v;
                if (v > block.maximum[c]) block.maximum[c] = v;
            }
            store->appendBlock(block);
        }
    }
};

Ring& ring() {
    static Ring shared;
    return shared;
}

void BM_Fill(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto step = kvx::kTimeBaseTable[static_cast<std::size_t>(state.range(1))];
    const auto columns = static_cast<std::uint16_t>(state.range(2));
    Ring& r = ring();
    r.fillWith(n);
    kvx::FillPointArrays points;
    kvx::FillParams params;
    params.store = r.store.get();
    params.obdChannels = r.store->obdChannels().data();
    params.ring = r.store->ringData();
    params.index = r.store->blockIndex();  // as the store's own requests give it
    params.writeIndex = r.store->writeIndex();
    params.oldestIndex = r.store->oldestIndex();
    params.points = &points;
    params.channelCount = static_cast<std::uint32_t>(n);
    params.usPerDivision = step.usPerDiv;
    params.position = kvx::kLivePosition;
    params.columns = columns;
    params.scale.plotLeft = 192;
    for (std::size_t i = 0; i < 8; ++i) {
        params.scale.zeroY[i] = 262;
        params.scale.voltsPerPixel[i] = 2.0 * 8 / 480;
    }
    kvx::LiveTriggerSearch search;
    kvx::FillHooks hooks;
    params.trigger.enabled = state.range(3) != 0;
    params.trigger.rawLevel = 9000;  // above every sample
    if (params.trigger.enabled) hooks.trigger = &search;
    std::uint32_t count = 0;
    for (auto _ : state) {
        count = kvx::runFill(params, hooks);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = count;
    state.SetLabel(step.text().data());
}
BENCHMARK(BM_Fill)
    ->ArgNames({"channels", "timebase", "columns", "trigger"})
    ->Args({8, 15, 2000, 0})
    ->Args({1, 15, 2000, 0})
    ->Args({8, 12, 2000, 0})
    ->Args({8, 6, 800, 0})
    ->Args({1, 6, 800, 0})
    ->Args({8, 0, 800, 0})
    ->Args({8, 0, 2000, 0})
    ->Args({1, 0, 2000, 0})
    ->Args({1, 10, 2000, 1})
    ->Args({8, 10, 2000, 1})
    ->Args({1, 6, 800, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
