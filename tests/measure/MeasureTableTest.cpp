// The measurements of synthetic signals of known frequency, duty, rise time and
// levels, over the screen and between the cursors, at three time bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "SyntheticSignal.h"
#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"

namespace kvx::measure {
namespace {

using test::Shape;
using test::Signal;

struct Case {
    const char* name;
    Signal signal;
    std::uint32_t channels;
    std::uint32_t usPerDivision;
    // Where a check is left out, the case says why in its name.
    bool checkRiseTime = true;
};

// Sample step of channel count n, in seconds.
double stepOf(std::uint32_t n) { return 2e-6 * n; }

// The plain levels of the samples whose times t (from the screen's start)
// satisfy the span, read sample by sample from the blocks.
struct PlainLevels {
    double minimum = 1e300, maximum = -1e300, sum = 0, squares = 0;
    std::uint64_t count = 0;
    double first = -1, last = -1;  // times of the first and last sample, seconds from the data's start
};

PlainLevels plainLevels(const test::SyntheticRing& ring, std::uint32_t blocks, std::uint32_t n, std::uint32_t channel,
                        double screenStartUs, double fromUs, double toUs, bool inclusiveEnd) {
    PlainLevels levels;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::uint32_t i = 0; i < spb; ++i) {
            const double t = static_cast<double>(b) * logger::kPacketDurationUs + 2.0 * n * i;
            const double offset = t - screenStartUs;
            if (offset < fromUs || offset > toUs || (!inclusiveEnd && offset == toUs)) continue;
            const double v = test::storedVolts(ring.blocks[b].samples[std::size_t{i} * n + channel]);
            levels.minimum = std::min(levels.minimum, v);
            levels.maximum = std::max(levels.maximum, v);
            levels.sum += v;
            levels.squares += v * v;
            if (levels.count++ == 0) levels.first = t * 1e-6;
            levels.last = t * 1e-6;
        }
    }
    return levels;
}

// Edges of an ideal square between two sample times: each mid crossing c with first < c <= last.
double squareEdges(const Signal& s, double first, double last) {
    double count = 0;
    const double p = s.period();
    for (double k = std::floor(first / p) - 1; k * p <= last + p; k += 1)
        for (double c : {k * p, k * p + s.duty * p})
            if (c > first && c <= last) count += 1;
    return count;
}

class MeasureTable : public ::testing::TestWithParam<Case> {
protected:
    static test::SyntheticRing& ring() {
        static test::SyntheticRing shared;
        return shared;
    }
};

void expectTime(const char* what, const Value& value, double truth, double step) {
    ASSERT_TRUE(value.measured()) << what << ": " << reasonEnglish(value.reason);
    const double tolerance = std::max(1e-3 * truth, step);
    EXPECT_NEAR(value.value, truth, tolerance) << what;
}

TEST_P(MeasureTable, QuantitiesOverTheScreenAndBetweenTheCursors) {
    const Case& c = GetParam();
    const std::uint32_t n = c.channels;
    const std::uint32_t channel = n - 1;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const double screenUs = 10.0 * c.usPerDivision;
    // A screen that starts inside a block and ends inside another one.
    const FillStart start{3, spb / 3 + 1};
    const double screenStartUs = 3.0 * logger::kPacketDurationUs + 2.0 * n * start.sample;
    const auto blocks = static_cast<std::uint32_t>((screenStartUs + screenUs) / logger::kPacketDurationUs) + 2;
    ASSERT_LT(blocks, kRingSlots);
    test::SyntheticRing& data = ring();
    data.write(c.signal, n, channel, blocks);

    FillParams params;
    params.ring = data.blocks.data();
    params.index = data.index.get();
    params.writeIndex = blocks;
    params.oldestIndex = 0;
    params.channelCount = n;
    params.usPerDivision = c.usPerDivision;
    params.screenStart = start;

    const double step = stepOf(n);
    struct Span {
        const char* name;
        SpanChoice choice;
        double fromUs, toUs;
        bool inclusiveEnd;
    };
    const Span spans[] = {
        {"screen", SpanChoice{}, 0.0, screenUs, false},
        {"cursors", SpanChoice{true, 0.13 * screenUs, 0.87 * screenUs}, 0.13 * screenUs, 0.87 * screenUs, true},
    };
    for (const Span& span : spans) {
        SCOPED_TRACE(std::string(c.name) + " over the " + span.name);
        // Without the live scan's budget (the tool's way): a noisy slow slope
        // at 10 s/div needs more samples than the window's fills read, and
        // what the budget does is tested on its own.
        LiveMeasurements live(0);
        MeasurementSetup setup;
        setup.span = span.choice;
        // Two passes of the eight rows: the level quantities, then the timing.
        const PlainLevels plain =
            plainLevels(data, blocks, n, channel, screenStartUs, span.fromUs, span.toUs, span.inclusiveEnd);
        ASSERT_GT(plain.count, 0u);
        const double mean = plain.sum / static_cast<double>(plain.count);
        const double rms = std::sqrt(plain.squares / static_cast<double>(plain.count));
        const double acRms = std::sqrt(std::max(0.0, rms * rms - mean * mean));

        const Quantity groups[2][8] = {
            {Quantity::minimum, Quantity::maximum, Quantity::peakToPeak, Quantity::mean, Quantity::rms,
             Quantity::acRms, Quantity::frequency, Quantity::period},
            {Quantity::dutyPositive, Quantity::dutyNegative, Quantity::widthPositive, Quantity::widthNegative,
             Quantity::riseTime, Quantity::fallTime, Quantity::edges, Quantity::frequency},
        };
        // Without the index (as the tool reads a file: every sample), the same values.
        {
            SpanMeasurement plainWork;
            BlockRun run = screenRun(params, span.choice);
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << channel);
            std::array<ChannelMeasurement, logger::kMaxChannels> indexed;
            std::array<ChannelMeasurement, logger::kMaxChannels> read;
            for (auto* out : {&indexed, &read}) {
                plainWork.begin(n, bit, bit, bit);
                plainWork.addLevels(run);
                plainWork.beginEdges();
                plainWork.addEdges(run);
                plainWork.finish(*out);
                run.index = nullptr;
            }
            for (Quantity q : kAllQuantities) {
                EXPECT_EQ(read[channel][q].reason, indexed[channel][q].reason) << jsonKey(q);
                EXPECT_NEAR(read[channel][q].value, indexed[channel][q].value,
                            1e-9 * std::max(1.0, std::fabs(indexed[channel][q].value))) << jsonKey(q);
            }
        }
        for (const auto& group : groups) {
            for (std::size_t k = 0; k < kMeasurementRows; ++k)
                setup.rows[k] = MeasurementRow{true, static_cast<std::uint8_t>(channel), group[k]};
            live.setSetup(setup);
            live.followFill(params);
            const MeasurementResults results = live.results();
            for (std::size_t k = 0; k < kMeasurementRows; ++k) {
                const Quantity q = group[k];
                const Value& v = results.values[k];
                SCOPED_TRACE(std::string(jsonKey(q)));
                ASSERT_TRUE(v.measured()) << reasonEnglish(v.reason);
                const Signal& s = c.signal;
                const double p = s.period();
                // The levels agree with the samples to rounding; the timing with the signal's truth.
                switch (q) {
                case Quantity::minimum: EXPECT_NEAR(v.value, plain.minimum, 1e-9); break;
                case Quantity::maximum: EXPECT_NEAR(v.value, plain.maximum, 1e-9); break;
                case Quantity::peakToPeak: EXPECT_NEAR(v.value, plain.maximum - plain.minimum, 1e-9); break;
                case Quantity::mean: EXPECT_NEAR(v.value, mean, 1e-9); break;
                case Quantity::rms: EXPECT_NEAR(v.value, rms, 1e-9); break;
                case Quantity::acRms: EXPECT_NEAR(v.value, acRms, 1e-6); break;
                case Quantity::frequency:
                    // Within 0.05 %: the edges' interpolated crossings; an ideal
                    // square's edge lies anywhere between two samples, so its
                    // period is held to one sample's time instead.
                    if (s.shape != Shape::square) {
                        EXPECT_NEAR(v.value, s.frequency, 5e-4 * s.frequency);
                    } else if (std::fabs(v.value - s.frequency) > 5e-4 * s.frequency) {
                        EXPECT_NEAR(1.0 / v.value, p, step) << "frequency " << v.value;
                    }
                    break;
                case Quantity::period: expectTime("period", v, p, step); break;
                case Quantity::dutyPositive:
                    EXPECT_NEAR(v.value, s.dutyPercent(), std::max(0.1, 100.0 * step / p)); break;
                case Quantity::dutyNegative:
                    EXPECT_NEAR(v.value, 100.0 - s.dutyPercent(), std::max(0.1, 100.0 * step / p)); break;
                case Quantity::widthPositive: expectTime("width+", v, s.dutyPercent() / 100.0 * p, step); break;
                case Quantity::widthNegative:
                    expectTime("width-", v, (1.0 - s.dutyPercent() / 100.0) * p, step); break;
                case Quantity::riseTime:
                    if (c.checkRiseTime) expectTime("rise", v, s.riseTime(), step);
                    break;
                case Quantity::fallTime:
                    if (c.checkRiseTime) expectTime("fall", v, s.fallTime(), step);
                    break;
                case Quantity::edges:
                    if (s.shape == Shape::square) {
                        EXPECT_EQ(v.value, squareEdges(s, plain.first, plain.last));
                    }
                    break;
                }
            }
        }
    }
}

Signal sine(double f, double low, double high) { return Signal{Shape::sine, f, 0.5, 0.0, low, high}; }
Signal square(double f, double duty, double low, double high) { return Signal{Shape::square, f, duty, 0.0, low, high}; }
Signal pulse(double f, double duty, double ramp, double low, double high) {
    return Signal{Shape::pulse, f, duty, ramp, low, high};
}
Signal triangle(double f, double low, double high) { return Signal{Shape::triangle, f, 0.5, 0.0, low, high}; }
Signal noisy(Signal s, int units) {
    s.noise = units;
    return s;
}
Signal probed(Signal s) {
    s.x10 = true;
    return s;
}

// Noise widens the extremes, and the 10 and 90 % levels with them: the rise
// and fall times of a noisy slope are checked only where that stays within
// a sample's time.
INSTANTIATE_TEST_SUITE_P(
    Signals, MeasureTable,
    ::testing::Values(
        Case{"sine_5kHz_100us", sine(5000, -1.0, 3.0), 1, 100},
        Case{"square_4kHz_noise_100us", noisy(square(4000, 0.3, 0.0, 5.0), 2), 1, 100},
        Case{"pulse_2k5Hz_x10_100us", probed(pulse(2500, 0.25, 40e-6, 0.0, 50.0)), 2, 100},
        Case{"triangle_3kHz_100us", triangle(3000, -1.0, 3.0), 1, 100},
        Case{"sine_200Hz_noise_10ms", noisy(sine(200, 0.0, 4.0), 2), 8, 10000},
        Case{"square_150Hz_x10_10ms", probed(square(150, 0.6, -20.0, 30.0)), 8, 10000},
        Case{"pulse_120Hz_10ms", pulse(120, 0.2, 400e-6, 1.0, 4.0), 4, 10000},
        Case{"triangle_80Hz_10ms", triangle(80, 0.5, 2.5), 8, 10000},
        Case{"square_0Hz5_noise_10s", noisy(square(0.5, 0.4, 0.0, 5.0), 2), 8, 10000000},
        Case{"sine_0Hz3_x10_10s", probed(sine(0.3, -30.0, 30.0)), 8, 10000000},
        Case{"pulse_0Hz4_10s", pulse(0.4, 0.3, 20e-3, 0.0, 5.0), 8, 10000000},
        Case{"triangle_0Hz25_noise_10s_no_rise_check", noisy(triangle(0.25, 0.0, 5.0), 2), 8, 10000000, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx::measure
