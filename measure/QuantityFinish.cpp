/*
 * Turns the sums and edge times gathered over a span into final values, or into reasons for having
 * none. Levels need only the extremes and means; timing comes either from a tracker's edges
 * through finishTiming() or, for a flat signal, from finishWithoutSwing(). Results are written
 * into the caller's ChannelMeasurement, and entries a function does not touch keep what they held.
 */
#include "measure/QuantityFinish.h"

#include <algorithm>
#include <cmath>

namespace kvx::measure {
namespace {

Value measured(double value) { return Value{value, Reason::none}; }
Value refused(Reason reason) { return Value{0.0, reason}; }

}  // namespace

void finishLevels(double minimum, double maximum, double mean, double meanSquare, double scale,
                  ChannelMeasurement& out) {
    out[Quantity::minimum] = measured(minimum * scale);
    out[Quantity::maximum] = measured(maximum * scale);
    out[Quantity::peakToPeak] = measured((maximum - minimum) * scale);
    out[Quantity::mean] = measured(mean * scale);
    // Signal values 3 and 5 in equal parts give mean 4 and mean square 17: rms is about 4.12,
    // acRms 1. The clamp matters most for acRms, where rounding on a steady signal can leave a
    // tiny negative difference and the root would be NaN.
    out[Quantity::rms] = measured(std::sqrt(std::max(0.0, meanSquare)) * scale);
    out[Quantity::acRms] = measured(std::sqrt(std::max(0.0, meanSquare - mean * mean)) * scale);
}

void refuseTiming(Reason reason, ChannelMeasurement& out) {
    for (Quantity q : kAllQuantities)
        if (needsEdges(q)) out[q] = refused(reason);
}

void finishWithoutSwing(ChannelMeasurement& out) {
    refuseTiming(Reason::noEdge, out);
    // Must follow refuseTiming(), which refuses the edge count too; zero edges is a valid result
    // here.
    out[Quantity::edges] = measured(0.0);
}

void finishTiming(const EdgeTracker& t, double step, bool slopes, bool countRefused, ChannelMeasurement& out) {
    const std::uint64_t edgeCount = t.rising() + t.falling();
    const Reason missing = edgeCount == 0 ? Reason::noEdge : Reason::tooFewPeriods;
    out[Quantity::edges] = countRefused ? refused(Reason::tooManyEdges) : measured(static_cast<double>(edgeCount));

    double period = 0.0;
    // N rising edges enclose N - 1 periods: rises at 10, 110 and 210 give 200 / 2 = 100 steps.
    // Falling edges serve only when there are fewer than two rises.
    if (t.rising() >= 2) period = (t.lastRise() - t.firstRise()) / static_cast<double>(t.rising() - 1);
    else if (t.falling() >= 2) period = (t.lastFall() - t.firstFall()) / static_cast<double>(t.falling() - 1);
    if (period > 0.0) {
        out[Quantity::period] = measured(period * step);
        out[Quantity::frequency] = measured(1.0 / (period * step));
    } else {
        out[Quantity::period] = out[Quantity::frequency] = refused(missing);
    }

    const bool positive = t.positiveWidths() > 0;
    const bool negative = t.negativeWidths() > 0;
    const double high = positive ? t.positiveWidthSum() / static_cast<double>(t.positiveWidths()) : 0.0;
    const double low = negative ? t.negativeWidthSum() / static_cast<double>(t.negativeWidths()) : 0.0;
    out[Quantity::widthPositive] = positive ? measured(high * step) : refused(missing);
    out[Quantity::widthNegative] = negative ? measured(low * step) : refused(missing);
    // Duty needs both mean widths: 30 steps high and 70 low give 30 % and 70 %.
    if (positive && negative && high + low > 0.0) {
        out[Quantity::dutyPositive] = measured(100.0 * high / (high + low));
        out[Quantity::dutyNegative] = measured(100.0 * low / (high + low));
    } else {
        out[Quantity::dutyPositive] = out[Quantity::dutyNegative] = refused(missing);
    }
    // Without slopes, rise and fall times keep their earlier entries, noData in a fresh result.
    if (!slopes) return;
    out[Quantity::riseTime] =
        t.rises() > 0 ? measured(t.riseSum() / static_cast<double>(t.rises()) * step) : refused(Reason::noEdge);
    out[Quantity::fallTime] =
        t.falls() > 0 ? measured(t.fallSum() / static_cast<double>(t.falls()) * step) : refused(Reason::noEdge);
}

}  // namespace kvx::measure
