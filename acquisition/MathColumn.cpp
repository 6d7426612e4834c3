#include "acquisition/MathColumn.h"

#include <algorithm>
#include <cmath>

#include "acquisition/SampleStore.h"

namespace kvx {
namespace {

// y of a math value, in FillScale's arithmetic (see yOf).
std::int32_t mathY(const MathFill& math, double value) {
    double pixels = value / math.unitsPerPixel + 0.5;
    if (std::isnan(pixels)) pixels = 0.0;
    pixels = std::clamp(pixels, -1e6, 1e6);
    return math.zeroY - static_cast<std::int32_t>(pixels);
}

}  // namespace

void mathColumnPoints(const MathFill& math, const SampleBlock* ring, MathSamplePosition last, std::uint32_t rows,
                      std::uint32_t samplesPerBlock, std::uint32_t n, std::int32_t x, PixelPoint* out) {
    const std::uint32_t taken = std::clamp<std::uint32_t>(rows, 1, kMathSamplesPerColumn);
    // Rows back from the last one: (rows - 1) x k / (taken - 1) for k = 0 .. taken - 1,
    // so that the first row after `after` and the last one are always among them.
    double low = INFINITY;
    double high = -INFINITY;
    for (std::uint32_t k = 0; k < taken; ++k) {
        const std::uint32_t back = taken == 1 ? 0 : static_cast<std::uint32_t>(std::uint64_t{rows - 1} * k / (taken - 1));
        // Whole blocks back, then within the block.
        std::uint32_t block = last.block;
        std::uint32_t sample = last.sample;
        if (back > sample) {
            const std::uint32_t behind = back - sample - 1;  // rows before the last block's first
            block = (block - 1 - behind / samplesPerBlock) & kRingMask;
            sample = samplesPerBlock - 1 - behind % samplesPerBlock;
        } else {
            sample -= back;
        }
        double value = 0.0;
        if (!mathValue(math, ring[block].samples.data() + std::size_t{sample} * n, value)) continue;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    if (low > high) {
        out[0] = PixelPoint{x, kFillGapY};
        out[1] = PixelPoint{x, kFillGapY};
        return;
    }
    out[0] = PixelPoint{x, mathY(math, low)};
    out[1] = PixelPoint{x, mathY(math, high)};
}

}  // namespace kvx
