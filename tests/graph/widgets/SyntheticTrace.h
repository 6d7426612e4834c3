#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/CGraphLayout.h"
#include "types/ChannelView.h"
#include "graph/Scales.h"

namespace kvx::testing {

struct TracePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Stored sample value of a sine of `amplitudeVolts` with `periodColumns` plot
// columns per period, at column u (plus `phase` radians).
inline std::uint16_t sineValue(double amplitudeVolts, double periodColumns, double phase, double u) {
    const double volts = amplitudeVolts * std::sin(2.0 * 3.14159265358979 * u / periodColumns + phase);
    return static_cast<std::uint16_t>(std::lround(scales::kZeroValue + volts * scales::kUnitsPerVolt));
}

// Points as the display fill writes them: per plot column its minimum and
// maximum, both at x = plot.left + 1 + column, of a sine sampled four times
// per column; y in rows of an image of `ratio` pixels per client pixel.
inline std::vector<TracePoint> sineTrace(const CGraphLayout& layout, const ChannelView& channel,
                                         double amplitudeVolts, double periodColumns, double phase,
                                         double ratio = 1.0) {
    std::vector<TracePoint> points;
    const int columns = layout.plotWidth();
    ChannelView rows = channel;
    rows.zeroY = static_cast<int>(std::lround(channel.zeroY * ratio));
    const int plotRows = static_cast<int>(std::lround(layout.plotHeight() * ratio));
    points.reserve(static_cast<std::size_t>(columns) * 2);
    for (int u = 0; u < columns; ++u) {
        int lo = 1 << 30;
        int hi = -(1 << 30);
        for (int k = 0; k < 4; ++k) {
            const std::uint16_t value = sineValue(amplitudeVolts, periodColumns, phase, u + k / 4.0);
            const int y = scales::storedToY(rows, plotRows, value);
            lo = y < lo ? y : lo;
            hi = y > hi ? y : hi;
        }
        const int x = layout.plot().left + 1 + u;
        // Screen y grows downwards: the minimum value is the larger y.
        points.push_back({x, hi});
        points.push_back({x, lo});
    }
    return points;
}

}  // namespace kvx::testing
