// Appending decoded blocks to a full sample ring (each append drops the oldest
// block), as the converter does at 500,000 samples/s: 139.5 blocks per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "acquisition/SampleStore.h"
#include "platform/MemoryStatus.h"
#include "support/ScriptedPrompts.h"
#include "platform/WorkerEvents.h"

namespace {

void BM_AppendBlock(benchmark::State& state) {
    kvx::FixedMemoryStatus memory(kvx::kRingBytes + 1);
    kvx::ScriptedPrompts prompts;
    kvx::WorkerEvents sink;  // every event ignored
    auto store = std::make_unique<kvx::SampleStore>(memory, prompts, sink);
    kvx::SampleBlock block{};
    for (std::size_t k = 0; k < block.samples.size(); ++k) block.samples[k] = static_cast<std::uint16_t>(6400 + k % 500);
    for (std::uint32_t k = 0; k < kvx::kRingMaxHeld; ++k) store->appendBlock(block);  // full, every page touched
    for (auto _ : state) {
        block.samples[0] = static_cast<std::uint16_t>(block.samples[0] + 1);
        store->appendBlock(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kvx::kSampleBlockBytes));
}
BENCHMARK(BM_AppendBlock);

}  // namespace
