// One display fill on a full ring of random samples, live position.
// Arguments: channel count, time-base index (0 = 100 us/div .. 15 = 10 s/div), plot columns,
// trigger (0 = off; 1 = on at a level the samples never reach, so that the
// search walks its whole budget of ten divisions: the slowest search), OBD
// (0 = no answers in the ring and no rows, as before a data block; 1 = one
// answer per 50 ms in the ring, rows inactive; 2 = the same answers and eight
// active rows, one per answered PID).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

#include "acquisition/Fill.h"
#include "acquisition/LiveTriggerSearch.h"
#include "acquisition/SampleStore.h"
#include "graph/CGraphLayout.h"
#include "graph/TimeBaseTable.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowSet.h"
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
    bool answers = false;

    // The PIDs the logger polls in turn, one every 7 blocks (about 50 ms).
    static constexpr std::array<std::uint8_t, 8> kPids = {0x0C, 0x0D, 0x05, 0x11, 0x04, 0x0F, 0x10, 0x0B};
    static constexpr std::uint32_t kBlocksPerAnswer = 7;

    void fillWith(int n, bool withAnswers) {
        if (channels == n && answers == withAnswers) return;
        channels = n;
        answers = withAnswers;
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
            block.obd = {};
            if (withAnswers && b % kBlocksPerAnswer == 0) {
                const std::uint8_t pid = kPids[(b / kBlocksPerAnswer) % kPids.size()];
                block.obd[0] = kvx::ObdSlot{pid, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), 0, 0}};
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
    const int obd = static_cast<int>(state.range(4));
    Ring& r = ring();
    r.fillWith(n, obd != 0);
    kvx::GraphViewState view;
    kvx::CGraphLayout layout;
    kvx::ObdRowSet rows(r.store->obdChannels());
    r.store->setObdPositionDecoder(&kvx::obdvalue::rowY);
    kvx::view::defaultView(view, layout, &rows);
    std::array<kvx::ObdPidItem, 8> block{};
    if (obd == 2)
        for (std::size_t k = 0; k < block.size(); ++k) block[k] = kvx::ObdPidItem{Ring::kPids[k], 0};
    rows.applyDataBlock(block);
    kvx::FillPointArrays points;
    kvx::FillParams params;
    params.store = r.store.get();
    params.obdChannels = r.store->obdChannels().data();
    params.ring = r.store->ringData();
    params.index = r.store->blockIndex();  // as the store's own requests give them
    params.answerPositions = r.store->fillAnswerPositions();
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
    state.counters["obdPoints"] = r.store->obdChannel(0).pointCount();
    state.SetLabel(step.text().data());
}
BENCHMARK(BM_Fill)
    ->ArgNames({"channels", "timebase", "columns", "trigger", "obd"})
    ->Args({8, 15, 2000, 0, 0})
    ->Args({1, 15, 2000, 0, 0})
    ->Args({8, 12, 2000, 0, 0})
    ->Args({8, 6, 800, 0, 0})
    ->Args({1, 6, 800, 0, 0})
    ->Args({8, 0, 800, 0, 0})
    ->Args({8, 0, 2000, 0, 0})
    ->Args({1, 0, 2000, 0, 0})
    ->Args({1, 10, 2000, 1, 0})
    ->Args({8, 10, 2000, 1, 0})
    ->Args({1, 6, 800, 1, 0})
    // Eight OBD rows against none, on the same time bases.
    ->Args({8, 15, 2000, 0, 1})
    ->Args({8, 15, 2000, 0, 2})
    ->Args({8, 12, 2000, 0, 1})
    ->Args({8, 12, 2000, 0, 2})
    ->Args({8, 6, 800, 0, 1})
    ->Args({8, 6, 800, 0, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
