/*
 * Checks the math channel that a fill computes next to the ordinary channels, by working out every
 * expected point a second time in plain code. Synthetic signals are written straight into the
 * store's ring, runFill() fills the shared point arrays, and the results are compared with values
 * derived from the same signal functions. For that, columnRows() gives the sample rows behind each
 * point pair, volts() and formula() turn those rows into a math value, and mathY() turns that
 * value into a pixel row. Each test therefore places its signal before it builds fill parameters
 * and runs the fill. A separate test checks the unit text formed for an operation and needs no
 * store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/Fill.h"
#include "acquisition/SampleStore.h"
#include "platform/MemoryStatus.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/StoreFillParams.h"
#include "types/MathOperation.h"

namespace kvx {
namespace {

constexpr std::uint32_t kChannels = 2;
// Samples of the channels are interleaved, so two channels leave 1792 rows in a block. Row numbers
// run on across blocks: row 1792 is the first row of block 1.
constexpr std::uint32_t kRowsPerBlock = 3584 / kChannels;

// Stored value of channel c at sample row `row` of the recording.
using Signal = std::uint16_t (*)(std::uint64_t row, std::uint32_t channel);

// The stored values stay between 5500 and 7300 for channel 0 and between 6060 and 6740 for channel
// 1, so both signals swing to either side of the zero code 6400. The cast to int drops the
// fraction towards zero.
std::uint16_t waves(std::uint64_t row, std::uint32_t channel) {
    const double t = static_cast<double>(row);
    const double v = channel == 0 ? 900.0 * std::sin(t * 0.011) : 300.0 * std::cos(t * 0.017) + 40.0 * std::sin(t * 0.3);
    return static_cast<std::uint16_t>(6400 + static_cast<int>(v));
}

// B walks through -1, 0, +1 and +2 converter steps around 0 V, 50 rows each.
std::uint16_t nearZeroDivisor(std::uint64_t row, std::uint32_t channel) {
    if (channel == 0) return static_cast<std::uint16_t>(6400 + 320);  // 2 V
    return static_cast<std::uint16_t>(6400 - 1 + static_cast<int>((row / 50) % 4));
}

// The top bit is masked off before scaling, and code 6400 is 0 V. For example 6720 gives 320 *
// 0.00625 = 2 V, and 6399 gives -0.00625 V.
double volts(std::uint16_t stored) { return (static_cast<int>(stored & 0x7FFF) - 6400) * 0.00625; }

// Sample rows [first, last] of each point pair the fill writes, as the walk is
// defined: every column adds its step, every sample time it passes is taken,
// and a column that took none writes no point.
std::vector<std::pair<std::uint64_t, std::uint64_t>> columnRows(std::uint32_t t, std::uint32_t columns) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    // With 2000 columns the step is t / 200: 0.5 at t = 100 and 5 at t = 1000. The division
    // columns / 10 is an integer one, so columns must be at least 10.
    const double step = static_cast<double>(t) / static_cast<double>(columns / 10);
    const double p = 2.0 * kChannels;
    double acc = 0.0;
    std::uint64_t row = 0;
    for (std::uint32_t u = 0; u < columns; ++u) {
        // The row reached is recorded before this column's step is added, so the first pair is row
        // 0 alone. At t = 1000 the pairs run (0,0), (1,1), (2,2), (3,3), (4,4), (5,6): a pair
        // starts right after the previous one ended, so no row is skipped or counted twice.
        if (out.empty()) out.emplace_back(0, 0);
        else if (row != out.back().second) out.emplace_back(out.back().second + 1, row);
        acc += step;
        // The comparison is strict: an accumulator of exactly 4.0 does not yet pass a row. At t =
        // 100 row 1 is reached on the ninth step, when the sum is 4.5, and after that a row passes
        // every eighth step.
        while (acc > p) {
            acc -= p;
            ++row;
        }
    }
    return out;
}

class MathFillTest : public ::testing::Test {
protected:
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    // The store is constructed from the three members above, so they have to be declared before
    // it. They are then also destroyed after it.
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>(memory, prompts, sink);
    std::unique_ptr<FillPointArrays> points = std::make_unique<FillPointArrays>();
    Signal signal = waves;

    // Blocks go into ring slots 0 to blocks - 1 without a bounds check, so the count must not
    // exceed the slots of the ring.
    void place(std::uint32_t blocks, Signal values) {
        signal = values;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            SampleBlock& block = store->ringData()[b];
            block = SampleBlock{};
            for (std::uint32_t s = 0; s < kRowsPerBlock; ++s)
                for (std::uint32_t c = 0; c < kChannels; ++c)
                    block.samples[std::size_t{s} * kChannels + c] = values(std::uint64_t{b} * kRowsPerBlock + s, c);
        }
        // The slots were filled directly instead of being appended, so the held range has to be
        // set by hand.
        store->setHeldRange(0, blocks);
        ASSERT_TRUE(store->setChannelCount(kChannels));
    }

    // A browse fill from the first sample on.
    FillParams params(std::uint32_t t, std::uint16_t columns, const MathFill& math) {
        // The parameters point at the fixture's one set of arrays, so each fill writes over the
        // points of the one before.
        FillParams p = test::storeFillParams(*store, points.get());
        p.usPerDivision = t;
        p.position = 0;
        p.columns = columns;
        p.scale.plotLeft = 192;
        for (std::size_t i = 0; i < logger::kMaxChannels; ++i) {
            p.scale.zeroY[i] = 262;
            p.scale.voltsPerPixel[i] = 2.0 * 8 / 480;
        }
        p.math = math;
        return p;
    }

    static MathFill mathOf(MathOperation operation) {
        MathFill math;
        math.enabled = true;
        math.operation = operation;
        math.sourceA = 0;
        math.sourceB = 1;
        math.gainA = 1.0;
        math.offsetA = 0.0;
        math.gainB = 100.0;  // a 10 mV/A clamp
        math.offsetB = 0.5;
        // Differs from the channels' zero row 262, so a math point placed with a channel's zero
        // would not match.
        math.zeroY = 300;
        math.unitsPerPixel = 0.01;
        return math;
    }
};

// Truncation works towards zero after 0.5 is added, so the two signs round differently: 1.0 gives
// trunc(100.5) = 100 and y 200, while -1.0 gives trunc(-99.5) = -99 and y 399.
std::int32_t mathY(const MathFill& math, double value) {
    return math.zeroY - static_cast<std::int32_t>(std::trunc(value / math.unitsPerPixel + 0.5));
}

double formula(MathOperation operation, double a, double b) {
    switch (operation) {
    case MathOperation::Sum: return a + b;
    case MathOperation::Difference: return a - b;
    case MathOperation::Product: return a * b;
    case MathOperation::Quotient: return a / b;
    case MathOperation::Negate: return -a;
    case MathOperation::Absolute: return std::abs(a);
    }
    // Reached only for a value that is none of the listed operations.
    return 0.0;
}

TEST_F(MathFillTest, PointsAreTheFormulaOfTheChannelsSamplesOverEachColumn) {
    place(40, waves);
    // 100 us/div: one sample a point; 1 ms/div: one or two a column (every one counts).
    for (std::uint32_t t : {100u, 1000u}) {
        // Quotient is not in this list because formula() knows nothing of gaps; the next test
        // covers it.
        for (MathOperation operation : {MathOperation::Sum, MathOperation::Difference, MathOperation::Product,
                                        MathOperation::Negate, MathOperation::Absolute}) {
            SCOPED_TRACE(testing::Message() << "T " << t << " " << mathOperationText(operation));
            const MathFill math = mathOf(operation);
            FillParams p = params(t, 2000, math);
            const std::uint32_t count = runFill(p, {});
            const auto rows = columnRows(t, 2000);
            ASSERT_EQ(count, 2 * rows.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                double low = INFINITY;
                double high = -INFINITY;
                for (std::uint64_t row = rows[k].first; row <= rows[k].second; ++row) {
                    const double a = volts(waves(row, 0)) * math.gainA + math.offsetA;
                    const double b = volts(waves(row, 1)) * math.gainB + math.offsetB;
                    // The extremes are taken over the results for each row. Combining the extremes
                    // of A and B instead would be wrong, for example for a product of values with
                    // mixed signs.
                    low = std::min(low, formula(operation, a, b));
                    high = std::max(high, formula(operation, a, b));
                }
                const PixelPoint* pair = &points->math[2 * k];
                ASSERT_EQ(pair[0], (PixelPoint{points->channel[0][2 * k].x, mathY(math, low)})) << "point " << k;
                ASSERT_EQ(pair[1], (PixelPoint{points->channel[0][2 * k].x, mathY(math, high)})) << "point " << k;
            }
        }
    }
}

TEST_F(MathFillTest, DivisionByLessThanOneConverterStepIsAGap) {
    place(4, nearZeroDivisor);
    MathFill math = mathOf(MathOperation::Quotient);
    math.gainB = 1.0;
    math.offsetB = 0.0;
    // 2000 columns at this setting cover rows 0 to 249, one full 200-row cycle of the divisor and
    // 50 rows more. That makes 250 pairs, 200 of them gaps.
    FillParams p = params(100, 2000, math);
    const std::uint32_t count = runFill(p, {});
    const auto rows = columnRows(100, 2000);
    ASSERT_EQ(count, 2 * rows.size());
    std::size_t gaps = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::uint64_t row = rows[k].second;  // one sample a point
        const int steps = static_cast<int>(nearZeroDivisor(row, 1)) - 6400;
        // Steps of -1, 0 and +1 all count as gaps. At +2 the quotient is 2 / 0.0125 = 160, which
        // lands at y 300 - 16000 = -15700.
        if (std::abs(steps) <= 1) {
            ++gaps;
            ASSERT_EQ(points->math[2 * k].y, kFillGapY) << "point " << k;
            ASSERT_EQ(points->math[2 * k + 1].y, kFillGapY) << "point " << k;
        } else {
            const std::int32_t y = mathY(math, 2.0 / (steps * 0.00625));
            ASSERT_EQ(points->math[2 * k].y, y) << "point " << k;
        }
    }
    // Both bounds together prove that the gap branch and the value branch above were each taken.
    EXPECT_GT(gaps, 0u);
    EXPECT_LT(gaps, rows.size());
}

TEST_F(MathFillTest, ChannelsPointsAreTheSameWithTheMathChannelOnAndOff) {
    // The slowest setting passes 12500 rows a column, about 25 million over 2000 columns; 16000
    // blocks hold 28,672,000.
    place(16000, waves);
    for (std::uint32_t t : {100u, 10000u, 10000000u}) {
        SCOPED_TRACE(testing::Message() << "T " << t);
        FillParams off = params(t, 2000, MathFill{});
        const std::uint32_t count = runFill(off, {});
        // Kept before the second fill, which writes to the same arrays.
        const auto channels = points->channel;
        // Off writes no math point at all.
        EXPECT_TRUE(std::all_of(points->math.begin(), points->math.end(),
                                [](const PixelPoint& point) { return point == PixelPoint{}; }));
        FillParams on = params(t, 2000, mathOf(MathOperation::Product));
        EXPECT_EQ(runFill(on, {}), count);
        EXPECT_EQ(points->channel, channels);
        // At 10 s/div from a bounded number of samples, still one pair a column at the channels' x.
        for (std::uint32_t k = 0; k < count; ++k) EXPECT_EQ(points->math[k].x, points->channel[0][k].x);
        // The next round again expects untouched math points after its fill with math off, so the
        // ones just written must be cleared.
        points->math.fill(PixelPoint{});
    }
}

TEST(MathUnitTest, UnitsCombineByTheOperation) {
    struct Case {
        MathOperation operation;
        const char* a;
        const char* b;
        const char* unit;
    };
    const Case cases[] = {
        {MathOperation::Product, "V", "A", "W"},     {MathOperation::Product, "A", "V", "W"},
        {MathOperation::Quotient, "V", "A", "Ω"},    {MathOperation::Quotient, "W", "V", "A"},
        {MathOperation::Product, "V", "bar", "V·bar"}, {MathOperation::Quotient, "bar", "A", "bar/A"},
        {MathOperation::Sum, "A", "A", "A"},         {MathOperation::Difference, "bar", "bar", "bar"},
        {MathOperation::Negate, "°C", "V", "°C"},    {MathOperation::Absolute, "A", "V", "A"},
        // Cut to eight bytes without splitting "°" (two bytes).
        {MathOperation::Product, "kPa", "°C°C", "kPa·°C"},
    };
    for (const Case& c : cases) {
        // Room for eight bytes and the terminator. The last case fills it exactly: "kPa" takes
        // three bytes, "·" two, "°" two and "C" one.
        char buffer[9];
        EXPECT_EQ(std::string(mathUnit(buffer, sizeof buffer, c.operation, c.a, c.b)), c.unit)
            << c.a << " " << mathOperationText(c.operation) << " " << c.b;
    }
}

}  // namespace
}  // namespace kvx
