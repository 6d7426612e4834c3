// Quantities that cannot be measured say why; the live budget bounds the edge scan.
#include <gtest/gtest.h>

#include "SyntheticSignal.h"
#include "WholeSpan.h"
#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"

namespace kvx::measure {
namespace {

using test::Shape;
using test::Signal;

// Every quantity of channel 0 of one channel over `blocks` blocks from slot 0.
ChannelMeasurement measureWhole(const test::SyntheticRing& ring, std::uint32_t blocks, std::uint64_t budget = 0) {
    return test::measureWhole(ring, 1, blocks, budget);
}

TEST(MeasureReasons, EachTimingQuantityWithoutItsEdgesSaysWhy) {
    test::SyntheticRing ring;
    struct Row {
        const char* name;
        Signal signal;
        Reason timing;   // frequency, period, duty, widths
        double edges;    // counted
    };
    // A level; one step up (one edge, no period); a level with noise below the swing an edge needs.
    const Row rows[] = {
        {"level", Signal{Shape::square, 1.0, 1.0, 0.0, 2.0, 2.0}, Reason::noEdge, 0},
        {"one step", Signal{Shape::square, 0.01, 0.5, 0.0, 0.0, 3.0}, Reason::tooFewPeriods, 1},
        {"noise on a level", Signal{Shape::square, 1.0, 1.0, 0.0, 1.0, 1.0, 6}, Reason::noEdge, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The step: low for the first 50 s of a 100 s period, so the data of
        // 60 s (8371 blocks at one channel) cross it once, at 50 s.
        Signal s = row.signal;
        if (s.frequency == 0.01) s.duty = 0.5, s.low = 3.0, s.high = 0.0;
        ring.write(s, 1, 0, 8371);
        const ChannelMeasurement m = measureWhole(ring, 8371);
        ASSERT_TRUE(m[Quantity::mean].measured());
        for (Quantity q : {Quantity::frequency, Quantity::period, Quantity::dutyPositive, Quantity::dutyNegative})
            EXPECT_EQ(m[q].reason, row.timing) << jsonKey(q);
        EXPECT_EQ(m[Quantity::edges].reason, Reason::none);
        EXPECT_EQ(m[Quantity::edges].value, row.edges);
    }
}

TEST(MeasureReasons, NoDataAnywhereIsNoData) {
    test::SyntheticRing ring;
    const ChannelMeasurement m = measureWhole(ring, 0);
    for (Quantity q : kAllQuantities) EXPECT_EQ(m[q].reason, Reason::noData) << jsonKey(q);

    // A screen wholly after the data held.
    FillParams params;
    params.ring = ring.blocks.data();
    params.index = ring.index.get();
    params.writeIndex = 2;
    params.screenStart = FillStart{2, 0};
    params.usPerDivision = 1000;
    EXPECT_EQ(screenRun(params, SpanChoice{}).count, 0u);
}

TEST(MeasureReasons, TheLiveBudgetRefusesTheEdgeCountButKeepsTheTiming) {
    // 1 kHz on one channel for 100 s: edges in every eighth of every block.
    test::SyntheticRing ring;
    const Signal s{Shape::square, 1000.0, 0.25, 0.0, 0.0, 5.0};
    ring.write(s, 1, 0, 13951);
    const ChannelMeasurement bounded = measureWhole(ring, 13951, kLiveScanBudget);
    EXPECT_EQ(bounded[Quantity::edges].reason, Reason::tooManyEdges);
    ASSERT_TRUE(bounded[Quantity::frequency].measured());
    EXPECT_NEAR(bounded[Quantity::frequency].value, 1000.0, 0.5);
    EXPECT_NEAR(bounded[Quantity::dutyPositive].value, 25.0, 0.2);

    const ChannelMeasurement whole = measureWhole(ring, 13951);
    ASSERT_TRUE(whole[Quantity::edges].measured());
    EXPECT_NEAR(whole[Quantity::edges].value, 2.0 * 13951 * 7.168, 2.0);
}

}  // namespace
}  // namespace kvx::measure
