#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "acquisition/FillRequest.h"
#include "types/FillPoints.h"
#include "types/SampleBlock.h"

namespace kvx {

// At slow time bases the fill takes a column's extremes from the block
// index's per-block minimum and maximum, which a product or a quotient of two
// channels cannot be made from. The math trace is therefore computed from
// samples, at most this many a column, evenly spread over it and always with
// its last one: at fast time bases, where a column holds no more, every
// sample counts; at slow ones the cost stays bounded (one read per sample, so
// a few thousand a fill at 10 s/div) and narrow spikes between the samples
// taken may be missed.
inline constexpr std::uint32_t kMathSamplesPerColumn = 4;

// A sample row of the ring: block slot and sample within it.
struct MathSamplePosition {
    std::uint32_t block = 0;
    std::uint32_t sample = 0;
};

// The input volts of a stored sample (the x10 flag aside: the probe's gain has it).
inline double mathInputVolts(std::uint16_t stored) {
    return (static_cast<int>(stored & 0x7FFF) - static_cast<int>(kStoredZero)) * kVoltsPerUnit;
}

// The math value of one sample row of N-channel samples, or nothing: false
// for a quotient whose divisor lies within one converter step of zero. Inline:
// the fill, the exports and the measurements call it for every row they read.
inline bool mathValue(const MathFill& math, const std::uint16_t* row, double& value) {
    const double a = mathInputVolts(row[math.sourceA]) * math.gainA + math.offsetA;
    const double b =
        usesSourceB(math.operation) ? mathInputVolts(row[math.sourceB]) * math.gainB + math.offsetB : 0.0;
    switch (math.operation) {
    case MathOperation::Sum: value = a + b; return true;
    case MathOperation::Difference: value = a - b; return true;
    case MathOperation::Product: value = a * b; return true;
    case MathOperation::Quotient:
        // One converter step of B, in B's quantity: nearer zero the quotient is noise.
        if (std::abs(b) <= std::abs(math.gainB) * kVoltsPerUnit) return false;
        value = a / b;
        return true;
    case MathOperation::Negate: value = -a; return true;
    case MathOperation::Absolute: value = std::abs(a); return true;
    }
    return false;
}

// The math trace's two points of a column at client column x: the extremes of
// its value over the sample rows after `after` up to and including `last`
// (`rows` of them, counted by the caller; 0: `last` alone), as y on the math
// channel's scale, the minimum first; kFillGapY when no row has a value.
void mathColumnPoints(const MathFill& math, const SampleBlock* ring, MathSamplePosition last, std::uint32_t rows,
                      std::uint32_t samplesPerBlock, std::uint32_t n, std::int32_t x, PixelPoint* out);

}  // namespace kvx
