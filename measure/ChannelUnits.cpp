/*
 * Converts one measured quantity from volts to the probe's own: levels go through value(), spreads
 * through span(), and anything unmeasured, not in volts or on a probe that shows volts is returned
 * as it is.
 */
#include "measure/ChannelUnits.h"

#include <cmath>

namespace kvx::measure {

Value inChannelUnits(Quantity quantity, const ChannelMeasurement& volts, const Probe& probe) {
    Value value = volts[quantity];
    if (!value.measured() || unitOf(quantity) != Unit::volt || probe.showsVolts()) return value;
    switch (quantity) {
    case Quantity::minimum:
    case Quantity::maximum:
    case Quantity::mean: value.value = probe.value(value.value); break;
    case Quantity::peakToPeak:
    case Quantity::acRms: value.value = std::fabs(probe.span(value.value)); break;
    case Quantity::rms: {
        // Mean and AC part are converted separately, then joined as squares: 3 and 4 give 5.
        const double mean = probe.value(volts[Quantity::mean].value);
        const double ac = probe.span(volts[Quantity::acRms].value);
        value.value = std::sqrt(mean * mean + ac * ac);
        break;
    }
    default: break;
    }
    // A negative gain turns the extremes round.
    if (probe.gain < 0.0 && (quantity == Quantity::minimum || quantity == Quantity::maximum))
        value.value = probe.value(volts[quantity == Quantity::minimum ? Quantity::maximum : Quantity::minimum].value);
    return value;
}

}  // namespace kvx::measure
