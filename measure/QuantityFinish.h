#pragma once

#include "measure/EdgeTracker.h"
#include "measure/Quantity.h"

namespace kvx::measure {

// The quantities of one span made from what its passes gathered, alike for a
// channel (SpanMeasurement) and for the math channel (MathSpanMeasurement).

// The levels from the extremes, the mean and the mean square, in a unit
// `scale` times the measured one (the stored values' steps: kVoltsPerUnit).
void finishLevels(double minimum, double maximum, double mean, double meanSquare, double scale,
                  ChannelMeasurement& out);

// Every quantity that needs edges refused for `reason`.
void refuseTiming(Reason reason, ChannelMeasurement& out);

// A level without swing: no edge to time, and none counted.
void finishWithoutSwing(ChannelMeasurement& out);

// The timing quantities from the edges `tracker` found, sample steps of
// `step` seconds apart; rise and fall times with `slopes`. With
// `countRefused` the edge count is refused (the scan's budget ended before
// the span did), the timing taken from the edges before.
void finishTiming(const EdgeTracker& tracker, double step, bool slopes, bool countRefused, ChannelMeasurement& out);

}  // namespace kvx::measure
