/*
 * Turns a math channel's definition and its sources' probes into the numbers a fill computes with.
 */
#include "graph/MathChannelFill.h"

#include <cmath>

namespace kvx {

MathFill mathFillOf(const MathChannel& math, const std::array<ChannelView, logger::kMaxChannels>& channels,
                    double ratio, double plotRows) {
    MathFill fill;
    fill.enabled = math.enabled;
    fill.operation = math.operation;
    fill.sourceA = math.sourceA;
    fill.sourceB = math.sourceB;
    const Probe a = probeOf(mathSource(channels, math.sourceA));
    const Probe b = probeOf(mathSource(channels, math.sourceB));
    fill.gainA = a.gain;
    fill.offsetA = a.offset;
    fill.gainB = b.gain;
    fill.offsetB = b.offset;
    fill.zeroY = static_cast<std::int32_t>(std::lround(math.zeroY * ratio));
    // Quantity per image row: 2 units per division over 800 rows gives 16 / 800 = 0.02.
    fill.unitsPerPixel = math.unitsPerDiv * 8 / plotRows;
    return fill;
}

}  // namespace kvx
