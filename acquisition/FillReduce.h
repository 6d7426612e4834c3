#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "acquisition/BlockIndex.h"
#include "acquisition/FillParams.h"
#include "acquisition/LaneRange.h"

namespace kvx {

// The fill's arithmetic on one block: folding a stretch of its samples into a
// column's running range, and the column's client y values.

// Folds flat samples [begin, end) of one block (begin a multiple of n) into
// `into`, lane c < n for channel c.
void mergeSamples(const std::uint16_t* samples, std::size_t begin, std::size_t end, std::uint32_t n,
                  LaneRange& into);

// The same for block `slot` of the ring, taking what lies wholly inside the
// stretch from the block index where there is one: only the samples of the
// parts or cuts the stretch's ends fall in are read raw.
void mergeBlockRange(const SampleBlock& block, const BlockIndex* index, std::uint32_t slot, std::size_t begin,
                     std::size_t end, std::uint32_t n, LaneRange& into);

// Client y of a stored value on channel `channel`; bit 15 (x10) is ignored.
inline std::int32_t yOf(const FillScale& scale, std::size_t channel, std::uint16_t value) {
    const double volts = (static_cast<int>(value & 0x7FFF) - static_cast<int>(kStoredZero)) * kVoltsPerUnit;
    double pixels = volts / scale.voltsPerPixel[channel] + 0.5;
    // A scale of zero (no layout yet) must not become an undefined conversion.
    if (std::isnan(pixels)) pixels = 0.0;
    pixels = std::clamp(pixels, -1e6, 1e6);
    return scale.zeroY[channel] - static_cast<std::int32_t>(pixels);
}

// The same for all eight lanes, lane c on channel c's scale, with the same
// results to the bit.
void yOfLanes(const FillScale& scale, const LaneRange::Lanes& values, std::array<std::int32_t, 8>& ys);

}  // namespace kvx
