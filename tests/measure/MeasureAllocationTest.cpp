// The live measurements allocate nothing per fill: channel rows and math rows,
// every row read (a fast screen) or rows spread over a slow one.
#include <gtest/gtest.h>

#include "SyntheticSignal.h"
#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"
#include "types/MathChannel.h"

#include "support/CountingAllocator.h"

namespace kvx::measure {
namespace {

class MeasureAllocation : public ::testing::TestWithParam<std::uint32_t> {};

// Repeats one fill with two rows on plain channels and two on the math channel, and requires the
// running allocation total to stay put.
TEST_P(MeasureAllocation, AFillsMeasurementsAllocateNothing) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    constexpr std::uint32_t kChannels = 2;
    const std::uint32_t usPerDivision = GetParam();
    // The screen spans ten divisions, and the cast drops the fraction before the margin is added.
    // With blocks of 7168 µs, 10 ms/div gives 13 + 4 = 17 blocks. The screen starts at block 1 and
    // ends 13.95 blocks later, so its end stays inside the data written.
    const auto blocks =
        static_cast<std::uint32_t>(10.0 * usPerDivision / static_cast<double>(logger::kPacketDurationUs)) + 4;
    test::SyntheticRing ring;
    const test::Signal signals[] = {test::Signal{test::Shape::square, 50.0, 0.3, 0.0, 0.0, 5.0, 2},
                                    test::Signal{test::Shape::sine, 20.0, 0.5, 0.0, 1.0, 3.0, 2}};
    ring.writeChannels(signals, kChannels, blocks);
    FillParams params;
    params.ring = ring.blocks.data();
    params.index = ring.index.get();
    params.writeIndex = blocks;
    params.channelCount = kChannels;
    params.usPerDivision = usPerDivision;
    params.screenStart = FillStart{1, 0};
    params.math.enabled = true;
    params.math.operation = MathOperation::Product;
    MeasurementSetup setup;
    setup.rows[0] = MeasurementRow{true, 0, Quantity::frequency};
    setup.rows[1] = MeasurementRow{true, 1, Quantity::rms};
    setup.rows[2] = MeasurementRow{true, kMathChannelIndex, Quantity::riseTime};
    setup.rows[3] = MeasurementRow{true, kMathChannelIndex, Quantity::mean};
    LiveMeasurements live;
    live.setSetup(setup);
    // This fill runs before the count is read, so storage set up by a first fill does not enter
    // the difference.
    live.followFill(params);
    const long before = gAllocations.load();
    for (int fill = 0; fill < 5; ++fill) live.followFill(params);
    EXPECT_EQ(gAllocations.load() - before, 0);
    // A fill that measured nothing could also pass the count, so the math mean must have a value.
    EXPECT_TRUE(live.results().values[3].measured());
#endif
}

// 10 ms/div: every row of the screen; 1 s/div: rows spread over it.
INSTANTIATE_TEST_SUITE_P(TimeBases, MeasureAllocation, ::testing::Values(10000u, 1000000u));

}  // namespace
}  // namespace kvx::measure
