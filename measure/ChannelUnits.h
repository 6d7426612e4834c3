#pragma once

#include "measure/Quantity.h"
#include "types/Probe.h"

namespace kvx::measure {

// A channel's measurement in its probe's quantity. The core measures volts
// (x10 applied: the samples carry it); a probe's gain and offset turn the
// levels into its quantity (a mean or an extreme: value(); a peak-to-peak or
// an AC RMS: span(); the RMS from the two, since the offset does not pass
// through a square), and leave times, duty cycles and edge counts alone. The
// x10 probe's numbers are the volts already.
Value inChannelUnits(Quantity quantity, const ChannelMeasurement& volts, const Probe& probe);

}  // namespace kvx::measure
