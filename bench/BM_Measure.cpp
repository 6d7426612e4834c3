// Eight measurements of eight channels over a full ring, as the fill thread
// runs them after each fill: at 10 s/div (a screen of 100 s, 13951 blocks) and
// at 10 ms/div. Each channel carries a signal of the kind shown at that time
// base, with noise; the rows measure the levels (from the block index), the
// timing (edges from samples), or both; in the last two sets row 8 names the
// math channel (CH1 x CH2, from every row of the screen up to the live budget
// of rows, levels from rows spread evenly beyond it) instead of a channel's RMS.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"
#include "measure/SyntheticSignal.h"  // tests/measure
#include "types/MathChannel.h"

namespace {

using kvx::measure::Quantity;
using kvx::test::Shape;
using kvx::test::Signal;

constexpr std::uint32_t kChannels = 8;

// A full ring of eight channels; slower signals for the slow time base.
struct Ring {
    std::vector<kvx::SampleBlock> blocks;
    std::unique_ptr<kvx::BlockIndex> index;
};

Ring& ringFor(bool slow) {
    static std::array<std::unique_ptr<Ring>, 2> rings;
    auto& ring = rings[slow ? 1 : 0];
    if (ring) return *ring;
    const double scale = slow ? 1.0 : 250.0;
    const std::array<Signal, kChannels> signals = {
        Signal{Shape::square, 0.5 * scale, 0.4, 0.0, 0.0, 5.0, 2},
        Signal{Shape::sine, 0.3 * scale, 0.5, 0.0, -2.0, 2.0, 2},
        Signal{Shape::pulse, 0.8 * scale, 0.2, 0.02 / scale, 0.0, 12.0, 2},
        Signal{Shape::triangle, 0.25 * scale, 0.5, 0.0, 0.5, 4.5, 2},
        Signal{Shape::square, 1.2 * scale, 0.7, 0.0, 1.0, 3.0, 2},
        Signal{Shape::sine, 2.0 * scale, 0.5, 0.0, 0.0, 1.0, 2},
        Signal{Shape::pulse, 0.4 * scale, 0.5, 0.05 / scale, -5.0, 5.0, 2},
        Signal{Shape::square, 0.2 * scale, 0.1, 0.0, 0.0, 14.0, 2, true},
    };
    ring = std::make_unique<Ring>();
    kvx::test::SyntheticRing synthetic;
    synthetic.writeChannels(signals.data(), kChannels, kvx::kRingMaxHeld);
    ring->blocks = std::move(synthetic.blocks);
    ring->index = std::move(synthetic.index);
    return *ring;
}

enum Rows { levels, timing, mixed, mixedMathLevels, mixedMathTiming };

void BM_Measure(benchmark::State& state) {
    const auto usPerDivision = static_cast<std::uint32_t>(state.range(0));
    const auto rows = static_cast<Rows>(state.range(1));
    Ring& ring = ringFor(usPerDivision >= 1000000);
    kvx::FillParams params;
    params.ring = ring.blocks.data();
    params.index = ring.index.get();
    params.writeIndex = kvx::kRingMaxHeld;
    params.oldestIndex = 0;
    params.channelCount = kChannels;
    params.usPerDivision = usPerDivision;
    // The live screen: ten divisions ending 200 ms before the newest block.
    const double screenBlocks = (10.0 * usPerDivision + 200000.0) / kvx::logger::kPacketDurationUs;
    params.screenStart = kvx::FillStart{kvx::kRingMaxHeld - static_cast<std::uint32_t>(screenBlocks) - 1, 17};

    kvx::measure::MeasurementSetup setup;
    const std::array<Quantity, 8> levelRows = {Quantity::minimum, Quantity::maximum, Quantity::peakToPeak,
                                               Quantity::mean,    Quantity::rms,     Quantity::acRms,
                                               Quantity::mean,    Quantity::rms};
    const std::array<Quantity, 8> timingRows = {Quantity::frequency,    Quantity::period,       Quantity::dutyPositive,
                                                Quantity::widthNegative, Quantity::riseTime,     Quantity::fallTime,
                                                Quantity::edges,         Quantity::frequency};
    for (std::uint8_t k = 0; k < 8; ++k) {
        const Quantity q = rows == levels ? levelRows[k] : rows == timing ? timingRows[k]
                                                                          : (k % 2 ? levelRows[k] : timingRows[k]);
        setup.rows[k] = kvx::measure::MeasurementRow{true, k, q};
    }
    if (rows == mixedMathLevels || rows == mixedMathTiming)
        setup.rows[7] = kvx::measure::MeasurementRow{true, kvx::kMathChannelIndex,
                                                     rows == mixedMathLevels ? Quantity::rms : Quantity::frequency};
    params.math.enabled = true;
    params.math.operation = kvx::MathOperation::Product;
    params.math.sourceA = 0;
    params.math.sourceB = 1;
    kvx::measure::LiveMeasurements live;
    live.setSetup(setup);
    for (auto _ : state) {
        live.followFill(params);
        benchmark::DoNotOptimize(live.results());
    }
    const auto results = live.results();
    int measured = 0;
    for (const auto& value : results.values) measured += value.measured() ? 1 : 0;
    state.counters["measured"] = measured;
}

BENCHMARK(BM_Measure)
    ->ArgNames({"usPerDiv", "rows"})
    ->Args({10000000, levels})
    ->Args({10000000, timing})
    ->Args({10000000, mixed})
    ->Args({10000000, mixedMathLevels})
    ->Args({10000000, mixedMathTiming})
    ->Args({100000, mixed})
    ->Args({100000, mixedMathTiming})
    ->Args({10000, levels})
    ->Args({10000, timing})
    ->Args({10000, mixed})
    ->Args({10000, mixedMathTiming})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
