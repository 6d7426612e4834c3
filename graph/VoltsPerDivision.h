#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "device/LoggerContract.h"

namespace kvx {

// The four input ranges of a channel, in volts per division, smallest first.
// Index i is the logger's divider code i and range code i + 1.
inline constexpr std::array<double, 4> kVoltsPerDivSteps = {0.2, 0.5, 2.0, 5.0};
static_assert(logger::kRangeCode02V == 1 && logger::kRangeCode05V == 2 && logger::kRangeCode2V == 3 &&
              logger::kRangeCode5V == 4);

// Divider code (two bits of the divider word) to volts per division.
constexpr double voltsPerDivOfDividerCode(unsigned code) { return kVoltsPerDivSteps[code & 3u]; }

// Channel k's divider code in the logger's divider word.
constexpr unsigned dividerCodeOf(std::uint16_t word, int channel) {
    return (static_cast<unsigned>(word) >> (logger::kDividerBitsPerChannel * channel)) & 3u;
}

// Range code of the set command (1..4) for an exact range value; 0 when it is none of them.
constexpr std::uint8_t rangeCodeOf(double voltsPerDiv) {
    for (std::size_t i = 0; i < kVoltsPerDivSteps.size(); ++i)
        if (voltsPerDiv == kVoltsPerDivSteps[i]) return static_cast<std::uint8_t>(i + 1);
    return 0;
}

// The scale buttons: the next larger or smaller range, compared exactly. At the
// end of the range, or for a value that is none of the four, the value stays.
constexpr double raisedVoltsPerDiv(double voltsPerDiv) {
    const std::uint8_t code = rangeCodeOf(voltsPerDiv);
    return code == 0 || code == kVoltsPerDivSteps.size() ? voltsPerDiv : kVoltsPerDivSteps[code];
}
constexpr double loweredVoltsPerDiv(double voltsPerDiv) {
    const std::uint8_t code = rangeCodeOf(voltsPerDiv);
    return code <= 1 ? voltsPerDiv : kVoltsPerDivSteps[code - 2u];
}

// The range nearest to a value read from outside; 2.0 for anything that is not
// a positive finite number.
inline double nearestVoltsPerDiv(double voltsPerDiv) {
    if (!std::isfinite(voltsPerDiv) || voltsPerDiv <= 0.0) return 2.0;
    double best = kVoltsPerDivSteps[0];
    for (double step : kVoltsPerDivSteps)
        if (std::fabs(step - voltsPerDiv) < std::fabs(best - voltsPerDiv)) best = step;
    return best;
}

}  // namespace kvx
