#pragma once

#include <array>
#include <cstdint>

#include "device/LoggerContract.h"

namespace kvx {

// Per-lane sums of a block's samples, kept beside its extremes so that a mean
// or an RMS over minutes of data reads 96 bytes a block instead of 7 KB. Lane j
// holds the samples whose flat index is j mod 8 (channel c of N is the sum of
// the lanes j with j mod N == c). Values are counted from the stored zero with
// bit 15 (the x10 flag) masked off: 448 of them fit the 32-bit sum, their
// squares the 64-bit one.
struct BlockSums {
    std::array<std::int32_t, 8> sum;
    std::array<std::int64_t, 8> squares;
};
static_assert(sizeof(BlockSums) == 96);

// The sums of one block's kSamplesPerPacket samples.
BlockSums sumLanes(const std::uint16_t* samples);

}  // namespace kvx
