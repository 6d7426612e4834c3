#pragma once

#include <cmath>

namespace kvx {

// The math channel's quantity per division steps through 1, 2 and 5 of every
// decade (its scale buttons and the wheel over its label box), as a channel's
// volts per division do through the logger's ranges. A scale between the
// steps (typed in its dialog) goes to the next one in the direction asked.
inline constexpr double kMathUnitsPerDivMin = 1e-6;
inline constexpr double kMathUnitsPerDivMax = 1e9;

inline double steppedUnitsPerDiv(double unitsPerDiv, bool up) {
    if (!(unitsPerDiv > 0.0) || !std::isfinite(unitsPerDiv)) return 1.0;
    constexpr double kSteps[] = {1.0, 2.0, 5.0, 10.0};
    constexpr double kTolerance = 1e-9;  // a step written in a decimal is that step
    const double decade = std::pow(10.0, std::floor(std::log10(unitsPerDiv) + kTolerance));
    const double mantissa = unitsPerDiv / decade;
    double next = up ? 10.0 * decade : 0.5 * decade;
    if (up) {
        for (const double step : kSteps) {
            if (step > mantissa * (1.0 + kTolerance)) {
                next = step * decade;
                break;
            }
        }
    } else {
        for (int i = 3; i >= 0; --i) {
            if (kSteps[i] * (1.0 + kTolerance) < mantissa) {
                next = kSteps[i] * decade;
                break;
            }
        }
    }
    return next < kMathUnitsPerDivMin ? unitsPerDiv : (next > kMathUnitsPerDivMax ? unitsPerDiv : next);
}

}  // namespace kvx
