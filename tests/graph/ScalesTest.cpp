#include <gtest/gtest.h>

#include <limits>

#include "graph/Scales.h"
#include "types/VoltsPerDivision.h"

namespace kvx {
namespace {

using namespace scales;

// Plot of the 1024 x 768 layout: 650 x 480, centre (517, 262).
constexpr Rect kPlot{192, 22, 842, 502};

ChannelView channel(double voltsPerDiv, int zeroY, bool x10 = false) {
    ChannelView v;
    v.voltsPerDiv = voltsPerDiv;
    v.zeroY = zeroY;
    v.x10 = x10 ? 1 : 0;
    return v;
}

TEST(Scales, StoredValuesToVolts) {
    struct Case {
        std::uint16_t value;
        double volts;       // with the x10 factor of bit 15
        double inputVolts;  // what the trace is drawn from
    };
    const Case cases[] = {
        {6400, 0.0, 0.0},
        {6560, 1.0, 1.0},
        {6560 | 0x8000, 10.0, 1.0},
        {6240, -1.0, -1.0},
        {6400 | 0x8000, 0.0, 0.0},
        {0, -40.0, -40.0},
        {0x7FFF, (0x7FFF - 6400) * 0.00625, (0x7FFF - 6400) * 0.00625},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(storedToVolts(c.value), c.volts) << c.value;
        EXPECT_DOUBLE_EQ(inputVolts(c.value), c.inputVolts) << c.value;
    }
}

TEST(Scales, ShownNumbersCarryTheX10FactorButTheTraceDoesNot) {
    const ChannelView plain = channel(2.0, 262);
    const ChannelView probe = channel(2.0, 262, true);
    EXPECT_DOUBLE_EQ(shownVolts(plain, inputVolts(6560)), 1.0);
    EXPECT_DOUBLE_EQ(shownVolts(probe, inputVolts(6560 | 0x8000)), 10.0);
    EXPECT_EQ(storedToY(plain, 480, 6560), storedToY(probe, 480, 6560 | 0x8000));
}

TEST(Scales, StoredValueToTraceY) {
    // 2 V/div on 480 pixels: 60 pixels per division, 30 per volt.
    const ChannelView v = channel(2.0, 262);
    struct Case {
        std::uint16_t value;
        int y;
    };
    const Case cases[] = {
        {6400, 262},          // 0 V lies on the zero line
        {6560, 232},          // +1 V: 30 pixels up
        {6560 | 0x8000, 232}, // bit 15 does not move the trace
        {6240, 291},          // -1 V: trunc(-30 + 0.5) = -29
        {6401, 262},          // 6.25 mV: 0.1875 pixel
        {6416, 259},          // 0.1 V: 3 pixels
        {8000, 262 - 300},    // +10 V, off the plot
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedToY(v, 480, c.value), c.y) << c.value;
        EXPECT_EQ(traceY(v.zeroY, voltsPerPixel(2.0, 480), c.value), c.y) << c.value;
    }
}

TEST(Scales, TraceYStaysDefinedWithoutAScale) {
    // Records before the default view are all zero: vpp 0 must not be undefined behaviour.
    EXPECT_EQ(traceY(100, 0.0, 6400), 100);
    EXPECT_EQ(traceY(0, 0.0, 6560), -kPixelLimit);
    EXPECT_EQ(traceY(0, 0.0, 6240), kPixelLimit);
    EXPECT_EQ(storedToY(channel(0.0, 50), 480, 6560), 50 - kPixelLimit);
}

TEST(Scales, YToVolts) {
    const ChannelView v = channel(2.0, 262);
    EXPECT_NEAR(yToVolts(v, 480, 232), 1.0, 1e-12);
    EXPECT_NEAR(yToVolts(v, 480, 322), -2.0, 1e-12);
    EXPECT_NEAR(yToVolts(channel(0.2, 100), 480, 40), 0.2, 1e-12);
}

TEST(Scales, ZeroLinesFromOffsets) {
    struct Case {
        double offset, voltsPerDiv;
        int zeroY;
    };
    // The whole expression is truncated: 262 - 7.5 gives 254, 262 + 7.5 gives 269.
    const Case cases[] = {
        {0.0, 2.0, 262},    {7.0, 2.0, 52},   {-7.0, 2.0, 472},  {1.0, 0.2, 262 - 300},
        {1.0, 5.0, 250},    {0.25, 2.0, 254}, {-0.25, 2.0, 269}, {0.1, 0.5, 262 - 12},
        {1e300, 2.0, -kPixelLimit}, {-1e300, 2.0, kPixelLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeroLineY(c.offset, c.voltsPerDiv, kPlot), c.zeroY) << c.offset << " " << c.voltsPerDiv;
    EXPECT_EQ(zeroLineY(3.0, 0.0, kPlot), 262);  // no scale yet: the centre
}

TEST(Scales, ADraggedZeroLineLandsOnThePixelItWasDraggedTo) {
    for (double vdiv : logger::kVoltsPerDivSteps) {
        for (const Rect& plot : {kPlot, Rect{235, 22, 1035, 662}, Rect{30, 22, 80, 62}}) {
            for (int y = plot.top; y <= plot.bottom; ++y) {
                const double offset = offsetForZeroY(vdiv, plot, y);
                ASSERT_EQ(zeroLineY(offset, vdiv, plot), y) << vdiv << " " << y;
            }
        }
    }
}

TEST(Scales, TimesAndColumns) {
    // 10 ms/div over 650 columns: 153.85 microseconds per column, centre 517.
    EXPECT_EQ(timeToX(kPlot, 10000, 0), 517);
    EXPECT_EQ(timeToX(kPlot, 10000, 50000), 842);
    EXPECT_EQ(timeToX(kPlot, 10000, -50000), 192);
    EXPECT_EQ(timeToX(kPlot, 10000, 153), 517);
    EXPECT_EQ(timeToX(kPlot, 10000, 154), 518);
    EXPECT_EQ(xToTime(kPlot, 10000, 842), 50000);
    EXPECT_EQ(xToTime(kPlot, 10000, 518), 153);
    EXPECT_EQ(xToTime(kPlot, 10000, 516), -153);
    // 100 us/div over 2000 columns: half a microsecond per column, no division by zero.
    const Rect wide{300, 22, 2300, 662};
    EXPECT_EQ(timeToX(wide, 100, 100), 1300 + 200);
    EXPECT_EQ(xToTime(wide, 100, 1301), 0);
    EXPECT_EQ(xToTime(wide, 100, 1302), 1);
}

}  // namespace
}  // namespace kvx
