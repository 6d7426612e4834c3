/*
 * Both ends are widened by a margin and then pushed out to multiples of one round step, so the
 * range holds every answer and starts and stops on round numbers.
 */
#include "types/ObdRowRange.h"

#include <algorithm>
#include <cmath>

namespace kvx {
namespace {

// The 1, 2 or 5 times a power of ten at or above `rough`.
double roundStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10.0 * power;
}

}  // namespace

ObdRowRange automaticRange(double minimum, double maximum) {
    ObdRowRange range{ObdRangeMode::Automatic, minimum, maximum};
    // Non-finite or inverted input comes back as given.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum) return range;
    double span = maximum - minimum;
    const double size = std::max(std::fabs(minimum), std::fabs(maximum));
    // A near-zero span would give a uselessly small step, so a constant 50 becomes 47.5 to 52.5.
    if (span <= size * 1e-9) {
        span = std::max(size * 0.1, 1.0);
        minimum -= span / 2;
        maximum += span / 2;
    }
    const double margin = span / 20;
    // For 0 to 100 the margin is 5 and roundStep(11) gives 20, so the ends become -20 and 120.
    const double step = roundStep((span + 2 * margin) / 10);
    range.lower = std::floor((minimum - margin) / step) * step;
    range.upper = std::ceil((maximum + margin) / step) * step;
    return range;
}

}  // namespace kvx
