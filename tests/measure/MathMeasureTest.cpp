// The math channel's measurements: levels computed from the math values of
// the sample rows, edges of the computed trace, rows without a value left
// out, and the live budget of rows at a slow time base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "SyntheticSignal.h"
#include "WholeSpan.h"
#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"
#include "measure/MathSpanMeasurement.h"
#include "types/MathChannel.h"

namespace kvx::measure {
namespace {

using test::Shape;
using test::Signal;

constexpr std::uint32_t kChannels = 2;
constexpr std::uint32_t kRowsPerBlock = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / kChannels;

MathFill mathOf(MathOperation operation, double gainB = 1.0, double offsetB = 0.0) {
    MathFill math;
    math.enabled = true;
    math.operation = operation;
    math.sourceA = 0;
    math.sourceB = 1;
    math.gainB = gainB;
    math.offsetB = offsetB;
    return math;
}

ChannelMeasurement measureMath(const test::SyntheticRing& ring, std::uint32_t blocks, const MathFill& math) {
    MathSpanMeasurement work;
    ChannelMeasurement out;
    work.measure(test::wholeRun(ring, kChannels, blocks), math, true, true, MathRowBudget{}, out);
    return out;
}

// The channel's own measurement of source A over the same blocks.
ChannelMeasurement measureChannel(const test::SyntheticRing& ring, std::uint32_t blocks) {
    return test::measureWhole(ring, kChannels, blocks);
}

// The levels of `combine(a, b)` over every row where it has a value, from
// the stored samples read plainly.
struct PlainLevels {
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    double squares = 0.0;
    double count = 0.0;
};

template <typename Combine>
PlainLevels plainLevels(const test::SyntheticRing& ring, std::uint32_t blocks, double gainB, double offsetB,
                        Combine combine) {
    PlainLevels levels;
    for (std::uint32_t k = 0; k < blocks; ++k) {
        for (std::uint32_t i = 0; i < kRowsPerBlock; ++i) {
            const std::uint16_t* row = ring.blocks[k].samples.data() + std::size_t{i} * kChannels;
            double value = 0.0;
            if (!combine(test::storedVolts(row[0]), test::storedVolts(row[1]) * gainB + offsetB, value)) continue;
            levels.minimum = std::min(levels.minimum, value);
            levels.maximum = std::max(levels.maximum, value);
            levels.sum += value;
            levels.squares += value * value;
            levels.count += 1.0;
        }
    }
    return levels;
}

void expectLevels(const ChannelMeasurement& m, const PlainLevels& truth) {
    ASSERT_GT(truth.count, 0.0);
    const double mean = truth.sum / truth.count;
    const double meanSquare = truth.squares / truth.count;
    const double scale = std::max({1.0, std::abs(truth.minimum), std::abs(truth.maximum)});
    const double tolerance = 1e-9 * scale;
    EXPECT_NEAR(m[Quantity::minimum].value, truth.minimum, tolerance);
    EXPECT_NEAR(m[Quantity::maximum].value, truth.maximum, tolerance);
    EXPECT_NEAR(m[Quantity::peakToPeak].value, truth.maximum - truth.minimum, tolerance);
    EXPECT_NEAR(m[Quantity::mean].value, mean, tolerance);
    EXPECT_NEAR(m[Quantity::rms].value, std::sqrt(meanSquare), tolerance);
    EXPECT_NEAR(m[Quantity::acRms].value, std::sqrt(std::max(0.0, meanSquare - mean * mean)), 1e-6 * scale);
    for (Quantity q : {Quantity::minimum, Quantity::maximum, Quantity::mean, Quantity::rms, Quantity::acRms})
        EXPECT_TRUE(m[q].measured()) << jsonKey(q);
}

TEST(MathMeasure, LevelsAreThoseOfTheRowsMathValues) {
    // A: a noisy 50 Hz sine of 0.5 .. 4.5 V; B: a probe of 100 units per
    // volt and an offset of 2 on a noisy 30 Hz triangle of -1 .. 2 V.
    test::SyntheticRing ring;
    const Signal signals[] = {Signal{Shape::sine, 50.0, 0.5, 0.0, 0.5, 4.5, 3},
                              Signal{Shape::triangle, 30.0, 0.3, 0.0, -1.0, 2.0, 2}};
    constexpr std::uint32_t kBlocks = 40;  // 287 ms
    ring.writeChannels(signals, kChannels, kBlocks);
    constexpr double kGain = 100.0;
    constexpr double kOffset = 2.0;
    struct Row {
        const char* name;
        MathOperation operation;
        double (*combine)(double, double);
    };
    const Row rows[] = {
        {"A+B", MathOperation::Sum, [](double a, double b) { return a + b; }},
        {"A-B", MathOperation::Difference, [](double a, double b) { return a - b; }},
        {"AxB", MathOperation::Product, [](double a, double b) { return a * b; }},
        {"-A", MathOperation::Negate, [](double a, double) { return -a; }},
        {"|A|", MathOperation::Absolute, [](double a, double) { return std::abs(a); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChannelMeasurement m = measureMath(ring, kBlocks, mathOf(row.operation, kGain, kOffset));
        expectLevels(m, plainLevels(ring, kBlocks, kGain, kOffset, [&](double a, double b, double& value) {
                         value = row.combine(a, b);
                         return true;
                     }));
    }
}

TEST(MathMeasure, ASquaresTimingThroughNegationAndMagnitude) {
    // A square of 1 kHz, 30 % high, with noise: −A is high where A is low;
    // |A| of a square between −2 and 3 V is high where A is.
    test::SyntheticRing ring;
    constexpr std::uint32_t kBlocks = 30;  // 215 ms: 215 periods
    struct Row {
        const char* name;
        MathOperation operation;
        double low;
        double high;
        double duty;  // of the math trace, %
    };
    const Row rows[] = {
        {"-A", MathOperation::Negate, 0.0, 5.0, 70.0},
        {"|A|", MathOperation::Absolute, -2.0, 3.0, 30.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ring.write(Signal{Shape::square, 1000.0, 0.3, 0.0, row.low, row.high, 2}, kChannels, 0, kBlocks);
        const ChannelMeasurement m = measureMath(ring, kBlocks, mathOf(row.operation));
        const ChannelMeasurement a = measureChannel(ring, kBlocks);
        for (Quantity q : kAllQuantities)
            if (needsEdges(q)) {
                ASSERT_TRUE(m[q].measured()) << jsonKey(q) << ": " << reasonEnglish(m[q].reason);
            }
        EXPECT_NEAR(m[Quantity::frequency].value, 1000.0, 0.5);
        EXPECT_NEAR(m[Quantity::dutyPositive].value, row.duty, 0.4);
        EXPECT_NEAR(m[Quantity::dutyPositive].value + m[Quantity::dutyNegative].value, 100.0, 1e-9);
        // The same edges as the channel's own, turned round where the trace is
        // (−A's rises are A's falls, which its frequency is not timed by).
        EXPECT_EQ(m[Quantity::edges].value, a[Quantity::edges].value);
        const Quantity same = row.operation == MathOperation::Negate ? Quantity::dutyNegative : Quantity::dutyPositive;
        EXPECT_NEAR(m[Quantity::dutyPositive].value, a[same].value, 0.01);
    }
}

TEST(MathMeasure, AQuotientLeavesOutTheRowsWhoseDivisorIsNearZero) {
    // B a 20 Hz triangle through 0 V: rows with |B| within one converter step
    // of 0 have no value, and the levels are those of the others.
    test::SyntheticRing ring;
    constexpr std::uint32_t kBlocks = 40;
    const Signal signals[] = {Signal{Shape::sine, 35.0, 0.5, 0.0, 1.0, 3.0},
                              Signal{Shape::triangle, 20.0, 0.5, 0.0, -1.0, 1.0}};
    ring.writeChannels(signals, kChannels, kBlocks);
    const ChannelMeasurement m = measureMath(ring, kBlocks, mathOf(MathOperation::Quotient));
    const PlainLevels truth = plainLevels(ring, kBlocks, 1.0, 0.0, [](double a, double b, double& value) {
        if (std::abs(b) <= kVoltsPerUnit) return false;
        value = a / b;
        return true;
    });
    ASSERT_LT(truth.count, kBlocks * kRowsPerBlock);  // some rows were near 0
    expectLevels(m, truth);
    EXPECT_TRUE(std::isfinite(m[Quantity::maximum].value));

    // A 1 kHz square over a divisor of 1 V that drops to 0 V for a tenth of
    // each 3.3 ms: the rows at 0 V have no value, and the edges between
    // them are still the square's, none made or lost by the gaps.
    const Signal gaps[] = {Signal{Shape::square, 1000.0, 0.5, 0.0, 0.0, 4.0},
                           Signal{Shape::square, 303.0, 0.9, 0.0, 0.0, 1.0}};
    ring.writeChannels(gaps, kChannels, kBlocks);
    const ChannelMeasurement divided = measureMath(ring, kBlocks, mathOf(MathOperation::Quotient));
    const ChannelMeasurement a = measureChannel(ring, kBlocks);
    ASSERT_TRUE(divided[Quantity::frequency].measured()) << reasonEnglish(divided[Quantity::frequency].reason);
    EXPECT_EQ(divided[Quantity::maximum].value, 4.0);
    EXPECT_EQ(divided[Quantity::edges].value, a[Quantity::edges].value);
    EXPECT_NEAR(divided[Quantity::frequency].value, 1000.0, 1.0);
    EXPECT_NEAR(divided[Quantity::dutyPositive].value, 50.0, 1.0);
}

TEST(MathMeasure, ANoisyLevelHasNoEdgesAndADivisorAlwaysNearZeroNoData) {
    test::SyntheticRing ring;
    constexpr std::uint32_t kBlocks = 10;
    // A product of two noisy levels: its swing is a few steps of either source.
    const Signal levels[] = {Signal{Shape::square, 1.0, 1.0, 0.0, 3.0, 3.0, 3},
                             Signal{Shape::square, 1.0, 1.0, 0.0, 2.0, 2.0, 3}};
    ring.writeChannels(levels, kChannels, kBlocks);
    const ChannelMeasurement product = measureMath(ring, kBlocks, mathOf(MathOperation::Product));
    EXPECT_EQ(product[Quantity::frequency].reason, Reason::noEdge);
    EXPECT_EQ(product[Quantity::edges].value, 0.0);

    // Divided by 0 V everywhere: no row has a value.
    ring.write(Signal{Shape::square, 1.0, 1.0, 0.0, 3.0, 3.0}, kChannels, 0, kBlocks);
    const ChannelMeasurement none = measureMath(ring, kBlocks, mathOf(MathOperation::Quotient));
    for (Quantity q : kAllQuantities) EXPECT_EQ(none[q].reason, Reason::noData) << jsonKey(q);
}

// The live rows over a full screen of a ring of two channels at `usPerDivision`.
struct LiveScreen {
    test::SyntheticRing ring;
    FillParams params;

    LiveScreen(const Signal (&signals)[kChannels], std::uint32_t usPerDivision) {
        const auto blocks =
            static_cast<std::uint32_t>(10.0 * usPerDivision / static_cast<double>(logger::kPacketDurationUs)) + 4;
        ring.writeChannels(signals, kChannels, blocks);
        params.ring = ring.blocks.data();
        params.index = ring.index.get();
        params.writeIndex = blocks;
        params.oldestIndex = 0;
        params.channelCount = kChannels;
        params.usPerDivision = usPerDivision;
        params.screenStart = FillStart{1, 100};
        params.math = mathOf(MathOperation::Sum);
    }
    static MeasurementSetup setupOf(std::initializer_list<MeasurementRow> rows) {
        MeasurementSetup setup;
        std::copy(rows.begin(), rows.end(), setup.rows.begin());
        return setup;
    }
    MeasurementResults measure(const MeasurementSetup& setup) {
        LiveMeasurements live;
        live.setSetup(setup);
        live.followFill(params);
        return live.results();
    }
};

TEST(MathMeasure, TheLiveBudgetTakesSpreadRowsForLevelsAndRefusesTheTiming) {
    // 2 Hz sine of 0 .. 4 V plus a 1 V level, at 1 s/div: 2.5 million rows on
    // the screen, one in 153 read.
    const Signal signals[] = {Signal{Shape::sine, 2.0, 0.5, 0.0, 0.0, 4.0},
                              Signal{Shape::square, 1.0, 1.0, 0.0, 1.0, 1.0}};
    LiveScreen screen(signals, 1000000);
    const MeasurementSetup setup = LiveScreen::setupOf({{true, kMathChannelIndex, Quantity::maximum},
                                                        {true, kMathChannelIndex, Quantity::frequency},
                                                        {true, 0, Quantity::frequency},
                                                        {true, 0, Quantity::mean}});
    const MeasurementResults results = screen.measure(setup);

    const ChannelMeasurement& math = results.math;
    ASSERT_TRUE(math[Quantity::maximum].measured());
    EXPECT_NEAR(math[Quantity::maximum].value, 5.0, 0.01);
    EXPECT_NEAR(math[Quantity::minimum].value, 1.0, 0.01);
    EXPECT_NEAR(math[Quantity::mean].value, 3.0, 0.01);
    EXPECT_EQ(results.values[0].value, math[Quantity::maximum].value);
    for (Quantity q : kAllQuantities)
        if (needsEdges(q)) {
            EXPECT_EQ(math[q].reason, Reason::tooSparse) << jsonKey(q);
        }
    EXPECT_EQ(results.values[1].reason, Reason::tooSparse);
    EXPECT_EQ(reasonText(Reason::tooSparse), "Túl hosszú tartomány a matematikai csatorna időzítéséhez");
    // The channel's own timing is not the math channel's: measured.
    ASSERT_TRUE(results.values[2].measured());
    EXPECT_NEAR(results.values[2].value, 2.0, 0.01);

    // The channel rows measure what they measure without a math row.
    MeasurementSetup without = setup;
    without.rows[0].shown = without.rows[1].shown = false;
    const MeasurementResults plain = screen.measure(without);
    for (std::size_t k : {std::size_t{2}, std::size_t{3}}) {
        EXPECT_EQ(plain.values[k].value, results.values[k].value);
        EXPECT_EQ(plain.values[k].reason, results.values[k].reason);
    }
}

TEST(MathMeasure, TheLiveBudgetReadsEveryRowOfAFastScreen) {
    // The same sum at 10 ms/div, 25000 rows: all read, and timed.
    const Signal signals[] = {Signal{Shape::square, 500.0, 0.25, 0.0, 0.0, 4.0},
                              Signal{Shape::square, 1.0, 1.0, 0.0, 1.0, 1.0}};
    LiveScreen screen(signals, 10000);
    const MeasurementSetup setup = LiveScreen::setupOf({{true, kMathChannelIndex, Quantity::frequency},
                                                        {true, kMathChannelIndex, Quantity::dutyPositive},
                                                        {true, kMathChannelIndex, Quantity::maximum}});
    const MeasurementResults results = screen.measure(setup);
    ASSERT_TRUE(results.values[0].measured()) << reasonEnglish(results.values[0].reason);
    EXPECT_NEAR(results.values[0].value, 500.0, 0.5);
    EXPECT_NEAR(results.values[1].value, 25.0, 0.2);
    EXPECT_EQ(results.values[2].value, 5.0);

    // Switched off: every quantity says so, nothing is measured from the definition left behind.
    screen.params.math.enabled = false;
    const MeasurementResults off = screen.measure(setup);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(off.values[k].reason, Reason::mathOff);
    EXPECT_EQ(reasonText(Reason::mathOff), "A matematikai csatorna ki van kapcsolva");
}

}  // namespace
}  // namespace kvx::measure
