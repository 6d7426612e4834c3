/*
 * Works out a starting scale and a first definition for the math channel from its sources' probes
 * and volts per division.
 */
#include "graph/MathChannelDefaults.h"

#include <cmath>

#include "graph/Scales.h"

namespace kvx {

double mathScaleFromSources(MathOperation operation, const ChannelView& a, const ChannelView& b) {
    // The magnitude is taken so that a probe with negative gain still gives a positive scale.
    const double perDivA = std::abs(probeOf(a).span(a.voltsPerDiv));
    const double perDivB = std::abs(probeOf(b).span(b.voltsPerDiv));
    double scale = perDivA;
    if (operation == MathOperation::Product) scale = perDivA * perDivB;
    if (operation == MathOperation::Quotient) scale = perDivA / perDivB;
    // A source scale of 0 makes the quotient infinite or NaN, and the product 0; both end as 1.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

MathChannel firstMathChannel(const ChannelViews& channels, int channelCount, const Rect& plot) {
    MathChannel math;
    if (channelCount < 2) math.sourceB = 0;
    math.unitsPerDiv = mathScaleFromSources(math.operation, mathSource(channels, math.sourceA),
                                            mathSource(channels, math.sourceB));
    math.zeroY = scales::zeroLineY(0.0, 1.0, plot);
    return math;
}

}  // namespace kvx
