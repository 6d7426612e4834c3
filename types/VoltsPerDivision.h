#pragma once

#include <cmath>
#include <cstdint>

#include "device/LoggerContract.h"

namespace kvx {

// The graph's steps over the logger's four ranges (logger::kVoltsPerDivSteps).

// The scale buttons: the next larger or smaller range, compared exactly. At the
// end of the range, or for a value that is none of the four, the value stays.
constexpr double raisedVoltsPerDiv(double voltsPerDiv) {
    const std::uint8_t code = logger::rangeCodeOf(voltsPerDiv);
    return code == logger::kNoRangeCode || code == logger::kVoltsPerDivSteps.size()
               ? voltsPerDiv
               : logger::kVoltsPerDivSteps[code];
}
constexpr double loweredVoltsPerDiv(double voltsPerDiv) {
    const std::uint8_t code = logger::rangeCodeOf(voltsPerDiv);
    return code <= logger::kRangeCode02V ? voltsPerDiv : logger::kVoltsPerDivSteps[code - 2u];
}

// The range nearest to a value read from outside; 2.0 for anything that is not
// a positive finite number.
inline double nearestVoltsPerDiv(double voltsPerDiv) {
    if (!std::isfinite(voltsPerDiv) || voltsPerDiv <= 0.0) return 2.0;
    double best = logger::kVoltsPerDivSteps[0];
    for (double step : logger::kVoltsPerDivSteps)
        if (std::fabs(step - voltsPerDiv) < std::fabs(best - voltsPerDiv)) best = step;
    return best;
}

}  // namespace kvx
