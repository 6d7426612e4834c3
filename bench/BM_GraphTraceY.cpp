// Stored sample values to trace y for one full frame: 8 channels, 2000
// columns, a minimum and a maximum per column (what the fill produces).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "graph/Scales.h"
#include "types/FillPoints.h"

namespace {

constexpr std::size_t kPoints = kvx::kFillPointsPerChannel;

void BM_GraphTraceY(benchmark::State& state) {
    std::vector<std::uint16_t> values(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) values[i] = static_cast<std::uint16_t>(5000 + (i * 37) % 3000);
    std::vector<int> ys(kPoints);
    const std::array<int, 8> zeroY = {52, 112, 172, 232, 292, 352, 412, 472};
    const double vpp = kvx::scales::voltsPerPixel(2.0, 480);
    for (auto _ : state) {
        for (int zero : zeroY) {
            for (std::size_t i = 0; i < kPoints; ++i) ys[i] = kvx::scales::traceY(zero, vpp, values[i]);
            benchmark::DoNotOptimize(ys.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints * zeroY.size()));
}
BENCHMARK(BM_GraphTraceY);

}  // namespace
